/*
 * Decodes MAG pictures in two steps. Constructing TMagData checks the whole file and records where
 * each stream starts: the signature, the comment ending at 0x1A, the 32-byte header, the palette,
 * and the stream offsets counted from the first zero byte. Decode then reads flag A bits, flag B
 * bytes and the pixel stream together. It fills each line in 2-byte units, either from the pixel
 * stream or by copying a unit already decoded. TMAGImage first reads 64 KiB of a file to refuse an
 * oversized picture early. It reports progress while decoding and replaces its bitmap and data
 * only when decoding succeeds.
 */
#include "pictures/Mag.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "engine/FileIO.h"
#include "pictures/ByteCursor.h"
#include "pictures/SizeLimits.h"

namespace koyomaru {
namespace {

// Only the first 8 bytes are compared (memcmp of 8), so the terminating NUL plays no part.
constexpr char kSignature[] = "MAKI02  ";
// The comment search starts at this offset, and the user name is taken from bytes 13 to 30 inside
// this block.
constexpr std::size_t kSignatureBlock = 32;
constexpr std::size_t kHeaderSize = 32;
// The first 0x1A at or after offset 32 ends the comment, and the header begins at the next byte.
constexpr std::uint8_t kCommentEnd = 0x1A;

// Copy vectors by code: dx in 2-byte units to the left, dy in lines upward.
// Code 0 is not a copy.
constexpr std::array<int, 16> kDx = {0, 1, 2, 4, 0, 1, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0};
// Units are 2 bytes: 4 pixels at 4 bits, or 2 pixels at 8 bits. For example, code 5 copies the
// unit one to the left on the line above, and code 15 copies the same unit 16 lines up.
constexpr std::array<int, 16> kDy = {0, 0, 0, 0, 1, 1, 2, 2, 2, 4, 4, 4, 8, 8, 8, 16};

// The cursor's results are ignored, so callers must keep the 2 bytes inside the span; all callers
// pass a 32-byte header with offsets up to 10.
std::uint16_t U16At(std::span<const std::uint8_t> s, std::size_t at) {
  ByteCursor c(s);
  std::uint16_t v = 0;
  c.Seek(at);
  c.U16LE(v);
  return v;
}

// The picture's place and size from the 32-byte header.
struct TMagGeometry {
  // Colors256 comes from bit 7 of the mode byte and Line200 from bit 0.
  bool Colors256, Line200;
  int LeftX, TopY, Width, Height;
};

// The span is widened to whole alignment blocks. For example, with 16 colours (a = 8), left 3 and
// right 20 give LeftX 0 and Width 16 + 8 - 0 = 24. The height counts both edge lines.
TMagGeometry GeometryOf(std::span<const std::uint8_t> header) {
  TMagGeometry g{};
  const std::uint8_t mode = header[3];
  g.Colors256 = (mode & 0x80) != 0;
  g.Line200 = (mode & 0x01) != 0;
  const int left = U16At(header, 4), top = U16At(header, 6);
  const int right = U16At(header, 8), bottom = U16At(header, 10);
  if (right < left) throw EMagError(TMagFault::BadWidth);
  if (bottom < top) throw EMagError(TMagFault::BadHeight);
  // The whole aligned span is kept, so the width is a multiple of A.
  const int a = g.Colors256 ? 4 : 8;
  g.LeftX = left / a * a;
  g.TopY = top;
  g.Width = right / a * a + a - g.LeftX;
  g.Height = bottom - top + 1;
  return g;
}

// Refuses a picture beyond the size limit from the file's first bytes,
// when its header lies within them, before the rest is read.
void CheckDeclaredSize(std::span<const std::uint8_t> prefix) {
  // Returns without a verdict when the header does not lie within the prefix; TMagData's
  // constructor does the full checks later.
  if (prefix.size() <= kSignatureBlock || std::memcmp(prefix.data(), kSignature, 8) != 0) return;
  const auto end = std::find(prefix.begin() + kSignatureBlock, prefix.end(), kCommentEnd);
  // At least 33 bytes must follow from the 0x1A (the marker plus the 32-byte header), or nothing
  // is checked.
  if (end == prefix.end() || prefix.end() - end <= static_cast<std::ptrdiff_t>(kHeaderSize)) return;
  const TMagGeometry g = GeometryOf(std::span(end + 1, kHeaderSize));
  CheckPictureSize(g.Width, g.Height);
}

std::uint32_t U32At(std::span<const std::uint8_t> s, std::size_t at) {
  ByteCursor c(s);
  std::uint32_t v = 0;
  c.Seek(at);
  c.U32LE(v);
  return v;
}

// base + offset, when it lies within the data.
std::optional<std::size_t> Within(std::size_t base, std::size_t offset, std::size_t size) {
  // The result is empty on an empty CheckedAdd result or when the sum exceeds size. A sum equal to
  // size is accepted, so an empty stream may end exactly at the end of the data.
  std::optional<std::size_t> r = CheckedAdd(base, offset);
  if (!r || *r > size) return std::nullopt;
  return r;
}

// Flag A: one bit per flag byte, most significant first, running on across
// lines without realignment.
class FlagBits {
 public:
  explicit FlagBits(std::span<const std::uint8_t> data) : cursor_(data) {}
  // Fails only when a new byte is needed and none is left. Bits are spent high to low, so 0xA0
  // yields 1, 0, 1, 0, 0, 0, 0, 0.
  bool Next(bool& bit) {
    if (bitsLeft_ == 0) {
      if (!cursor_.U8(byte_)) return false;
      bitsLeft_ = 8;
    }
    --bitsLeft_;
    bit = (byte_ >> bitsLeft_) & 1;
    return true;
  }

 private:
  ByteCursor cursor_;
  std::uint8_t byte_ = 0;
  int bitsLeft_ = 0;
};

// Fills unit `u` of line `y` (2 bytes) from the pixel stream or by copying
// from the picture decoded so far.  The checks on dx and dy keep every copy
// inside lines and units already written.
void FillUnit(TBitmap& picture, int y, int u, int code, ByteCursor& pixels) {
  std::uint8_t* dst = picture.ScanLine(y) + 2 * static_cast<std::size_t>(u);
  if (code == 0) {
    if (!pixels.Read(dst, 2)) throw EMagError(TMagFault::PixelsRunOut);
    return;
  }
  const int dx = kDx[static_cast<std::size_t>(code)];
  const int dy = kDy[static_cast<std::size_t>(code)];
  if (dy > y) throw EMagError(TMagFault::CopyAboveTop);
  // dx counts units, so unit 1 may copy with dx 1 (from unit 0) but not with dx 2.
  if (dx > u) throw EMagError(TMagFault::CopyLeftOfLine);
  const std::uint8_t* src = picture.ScanLine(y - dy) + 2 * static_cast<std::size_t>(u - dx);
  dst[0] = src[0];
  dst[1] = src[1];
}

// One entry per colour, three bytes each. ReadStreams has already checked that the palette fits,
// so PaletteCut here guards the cursor only.
std::vector<TRGBQuad> ReadPalette(const TMagData& data) {
  std::vector<TRGBQuad> palette(static_cast<std::size_t>(data.ColorMode()));
  ByteCursor c(data.Bytes());
  c.Seek(data.PaletteStart());
  for (TRGBQuad& q : palette) {
    std::uint8_t grb[3];
    if (!c.Read(grb, 3)) throw EMagError(TMagFault::PaletteCut);
    q = TRGBQuad{grb[2], grb[0], grb[1], 0};
  }
  return palette;
}

using LineDone = std::function<void(int line)>;

TBitmap Decode(const TMagData& data, const LineDone& lineDone) {
  TBitmap picture;
  picture.SetSize(data.Width(), data.Height(), data.ColorMode() == 256 ? 8 : 4);
  picture.SetPalette(ReadPalette(data));
  const std::span<const std::uint8_t> bytes = data.Bytes();
  FlagBits flagA(bytes.subspan(data.FlagAStart()));
  ByteCursor flagB(bytes.subspan(data.FlagBStart()));
  ByteCursor pixels(bytes.subspan(data.PixelStart()));
  // The flag line is never reset: a flag A bit of 0 keeps the code pair of
  // the line above.
  std::vector<std::uint8_t> flags(static_cast<std::size_t>(data.FlagBytesPerLine()), 0);
  // Each flag byte drives two units, the high nibble first. For example, flags[x] = 0x50 copies
  // the left unit with code 5 and reads the right unit's 2 bytes from the pixel stream.
  for (int y = 0; y < data.Height(); ++y) {
    for (std::size_t x = 0; x < flags.size(); ++x) {
      bool changed = false;
      if (!flagA.Next(changed)) throw EMagError(TMagFault::FlagARunsOut);
      if (changed) {
        std::uint8_t delta = 0;
        if (!flagB.U8(delta)) throw EMagError(TMagFault::FlagBRunsOut);
        flags[x] ^= delta;
      }
      const int u = static_cast<int>(2 * x);
      FillUnit(picture, y, u, flags[x] >> 4, pixels);
      FillUnit(picture, y, u + 1, flags[x] & 0x0F, pixels);
    }
    // Called only after every unit of line y is filled.
    if (lineDone) lineDone(y);
  }
  return picture;
}

}  // namespace

const char* toText(TMagFault fault) {
  switch (fault) {
    case TMagFault::NotMag: return "is not MAG.";
    case TMagFault::NoCommentEnd: return "no comment end (0x1A) after offset 32.";
    case TMagFault::HeaderCut: return "the header is cut short.";
    case TMagFault::NoHeaderStart: return "no zero byte marks the header.";
    case TMagFault::BadWidth: return "right X is less than left X.";
    case TMagFault::BadHeight: return "bottom Y is less than top Y.";
    case TMagFault::PaletteCut: return "the palette is cut short.";
    case TMagFault::OffsetPastData: return "a stream offset points past the data.";
    case TMagFault::SizePastData: return "a stream size runs past the data.";
    case TMagFault::FlagARunsOut: return "flag A runs out.";
    case TMagFault::FlagBRunsOut: return "flag B runs out.";
    case TMagFault::PixelsRunOut: return "the pixel data runs out.";
    case TMagFault::CopyAboveTop: return "a copy reaches above the first line.";
    case TMagFault::CopyLeftOfLine: return "a copy reaches left of the line start.";
  }
  return "unknown fault.";
}

EMagError::EMagError(TMagFault fault) : EPictureError(std::string("MAG image error:") + toText(fault)), fault_(fault) {}

TMagData::TMagData(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {
  // The 8-byte signature check comes first, so files shorter than 8 bytes report NotMag rather
  // than NoCommentEnd.
  if (bytes_.size() < 8 || std::memcmp(bytes_.data(), kSignature, 8) != 0) throw EMagError(TMagFault::NotMag);
  if (bytes_.size() <= kSignatureBlock) throw EMagError(TMagFault::NoCommentEnd);
  auto end = std::find(bytes_.begin() + kSignatureBlock, bytes_.end(), kCommentEnd);
  if (end == bytes_.end()) throw EMagError(TMagFault::NoCommentEnd);
  comment_.assign(bytes_.begin() + kSignatureBlock, end);
  // These 18 bytes always lie inside the data, because the check above guarantees more than 32
  // bytes.
  userName_.assign(bytes_.begin() + 13, bytes_.begin() + 31);
  ReadHeader(static_cast<std::size_t>(end - bytes_.begin()) + 1);
}

void TMagData::ReadHeader(std::size_t headerPos) {
  ByteCursor cursor(bytes_);
  std::span<const std::uint8_t> header;
  // The full 32 bytes must be present after the 0x1A.
  if (!cursor.Seek(headerPos) || !cursor.Take(kHeaderSize, header)) throw EMagError(TMagFault::HeaderCut);
  // The streams count from the first zero byte of the file, which in a
  // well-formed file is the header's first byte.
  auto zero = std::find(bytes_.begin(), bytes_.end(), std::uint8_t{0});
  if (zero == bytes_.end()) throw EMagError(TMagFault::NoHeaderStart);
  base_ = static_cast<std::size_t>(zero - bytes_.begin());

  const TMagGeometry g = GeometryOf(header);
  colors256_ = g.Colors256;
  line200_ = g.Line200;
  leftX_ = g.LeftX;
  topY_ = g.TopY;
  width_ = g.Width;
  height_ = g.Height;
  // The size is checked before ReadStreams computes any stream length from it.
  CheckPictureSize(width_, height_);
  ReadStreams(header);
}

void TMagData::ReadStreams(std::span<const std::uint8_t> header) {
  const std::size_t size = bytes_.size();
  // The palette needs 3 bytes for each of ColorMode() colours, counted from PaletteStart().
  if (!Within(PaletteStart(), 3 * static_cast<std::size_t>(ColorMode()), size)) throw EMagError(TMagFault::PaletteCut);
  auto start = [&](std::size_t field) {
    std::optional<std::size_t> at = Within(base_, U32At(header, field), size);
    if (!at) throw EMagError(TMagFault::OffsetPastData);
    return *at;
  };
  // Header fields 12, 16 and 24 are stream offsets from base_; fields 20 and 28 are the sizes of
  // flag B and the pixel stream.
  flagA_ = start(12);
  flagB_ = start(16);
  pixels_ = start(24);
  if (!Within(flagB_, U32At(header, 20), size) || !Within(pixels_, U32At(header, 28), size))
    throw EMagError(TMagFault::SizePastData);
  // Flag A has no size field, but its length follows from the geometry.
  const std::size_t flagBits = static_cast<std::size_t>(height_) * static_cast<std::size_t>(FlagBytesPerLine());
  if (!Within(flagA_, (flagBits + 7) / 8, size)) throw EMagError(TMagFault::FlagARunsOut);
}

void TMAGImage::LoadFromBytes(std::span<const std::uint8_t> bytes) {
  LoadFromData(std::make_shared<const TMagData>(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
}

void TMAGImage::LoadFromFile(const std::filesystem::path& path) {
  TFileReader file(path);
  constexpr std::uint64_t kProbe = 64 * 1024;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(file.Size(), kProbe)));
  bytes.resize(file.ReadAt(0, bytes));
  CheckDeclaredSize(bytes);
  // The rest is read only when the probe came back full and the file is larger. The final resize
  // trims the buffer to what ReadAt actually delivered.
  if (bytes.size() == kProbe && file.Size() > kProbe) {
    bytes.resize(static_cast<std::size_t>(file.Size()));
    bytes.resize(kProbe + file.ReadAt(kProbe, std::span(bytes).subspan(kProbe)));
  }
  LoadFromData(std::make_shared<const TMagData>(std::move(bytes)));
}

void TMAGImage::LoadFromData(std::shared_ptr<const TMagData> data) {
  Progress(TProgressStage::psStarting, 0);
  int lastPercent = 0;
  const int height = data->Height();
  LineDone lineDone;
  if (OnProgress) {
    lineDone = [&](int y) {
      // For example, height 400 and y = 199 give 50. The value 100 is skipped because psEnding
      // reports it, and lastPercent starts at 0 so psStarting's 0 is not repeated.
      const int percent = static_cast<int>((static_cast<std::int64_t>(y) + 1) * 100 / height);
      if (percent == lastPercent || percent >= 100) return;
      lastPercent = percent;
      Progress(TProgressStage::psRunning, static_cast<std::uint8_t>(percent));
    };
  }
  TBitmap decoded;
  // On failure, psEnding is still reported and the exception propagates, leaving bitmap_ and data_
  // unchanged.
  try {
    decoded = Decode(*data, lineDone);
  } catch (...) {
    Progress(TProgressStage::psEnding, 100);
    throw;
  }
  bitmap_ = std::move(decoded);
  data_ = std::move(data);
  Progress(TProgressStage::psEnding, 100);
  // OnChange fires only after both bitmap_ and data_ hold the new picture.
  if (OnChange) OnChange(this);
}

}  // namespace koyomaru
