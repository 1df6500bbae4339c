// BMP reading and writing for TBitmap.
#include <algorithm>
#include <bit>
#include <string>

#include "engine/FileIO.h"
#include "pictures/Bitmap.h"
#include "pictures/ByteCursor.h"
#include "pictures/PictureError.h"
#include "pictures/SizeLimits.h"

namespace koyomaru {
namespace {

enum BmpCompression : std::uint32_t {
  BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6
};

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kCoreHeaderSize = 12;
constexpr std::size_t kInfoHeaderSize = 40;

[[noreturn]] void Fail(const std::string& why) { throw EPictureError("Invalid bitmap: " + why); }

struct BmpHeader {
  std::uint32_t pixelOffset = 0;
  std::uint32_t headerSize = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;  // positive; see topDown
  bool topDown = false;
  int bitCount = 0;
  std::uint32_t compression = BI_RGB;
  std::uint32_t colorsUsed = 0;
  std::uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  bool hasMasks = false;
};

// One channel of a bit-field pixel: where it sits and how to widen it to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  std::uint8_t Extract(std::uint32_t pixel) const {
    if (bits == 0) return 0;
    std::uint32_t v = (pixel & mask) >> shift;
    if (bits >= 8) return static_cast<std::uint8_t>(v >> (bits - 8));
    // Repeat the bits to fill the byte: 5 bits 10110 become 10110101.
    std::uint32_t out = 0;
    for (int filled = 0; filled < 8; filled += bits) out = (out << bits) | v;
    int total = ((8 + bits - 1) / bits) * bits;
    return static_cast<std::uint8_t>(out >> (total - 8));
  }
};

Channel MakeChannel(std::uint32_t mask) {
  Channel c;
  c.mask = mask;
  if (mask == 0) return c;
  c.shift = std::countr_zero(mask);
  c.bits = std::countr_one(mask >> c.shift);
  return c;
}

// The 14-byte file header; the information header follows.
std::uint32_t ReadFileHeader(ByteCursor& in) {
  std::uint16_t magic = 0;
  std::uint32_t fileSize = 0, reserved = 0, pixelOffset = 0;
  if (!in.U16LE(magic) || !in.U32LE(fileSize) || !in.U32LE(reserved) || !in.U32LE(pixelOffset))
    Fail("file too short");
  if (magic != 0x4D42) Fail("no BM signature");
  return pixelOffset;
}

BmpHeader ReadInfoHeader(ByteCursor& in) {
  BmpHeader h;
  if (!in.U32LE(h.headerSize)) Fail("file too short");
  if (h.headerSize == kCoreHeaderSize) {
    std::uint16_t w = 0, ht = 0, planes = 0, bits = 0;
    if (!in.U16LE(w) || !in.U16LE(ht) || !in.U16LE(planes) || !in.U16LE(bits)) Fail("file too short");
    h.width = w;
    h.height = ht;
    h.bitCount = bits;
    return h;
  }
  // 40 is the info header; 16 and 64 are OS/2 2.x, 52, 56, 108 and 124 the
  // later Windows versions.  All share the first fields of the info header.
  if (h.headerSize < 16 || h.headerSize > 4096) Fail("unknown header size " + std::to_string(h.headerSize));
  std::size_t headerStart = in.Position() - 4;
  std::int32_t w = 0, ht = 0;
  std::uint16_t planes = 0, bits = 0;
  if (!in.I32LE(w) || !in.I32LE(ht) || !in.U16LE(planes) || !in.U16LE(bits)) Fail("file too short");
  h.width = w;
  h.height = ht < 0 ? -static_cast<std::int64_t>(ht) : ht;
  h.topDown = ht < 0;
  h.bitCount = bits;
  if (h.headerSize >= 20 && !in.U32LE(h.compression)) Fail("file too short");
  std::uint32_t ignored = 0;
  if (h.headerSize >= 36) {
    if (!in.U32LE(ignored) || !in.U32LE(ignored) || !in.U32LE(ignored) || !in.U32LE(h.colorsUsed))
      Fail("file too short");
  }
  // OS/2 headers use compression 3 for Huffman coding, not bit fields.
  if (h.headerSize == 16 || h.headerSize == 64) {
    if (h.compression != BI_RGB && h.compression != BI_RLE8 && h.compression != BI_RLE4)
      Fail("unsupported OS/2 compression");
  }
  if (h.compression == BI_BITFIELDS || h.compression == BI_ALPHABITFIELDS) {
    // The masks follow a 40-byte header, or sit inside a later one.
    int count = (h.compression == BI_ALPHABITFIELDS || h.headerSize >= 56) ? 4 : 3;
    if (!in.Seek(headerStart + kInfoHeaderSize)) Fail("file too short");
    for (int i = 0; i < count; ++i)
      if (!in.U32LE(h.masks[i])) Fail("file too short");
    h.hasMasks = true;
  } else if (h.headerSize >= 56 && h.bitCount == 32 && h.compression == BI_RGB) {
    // Later headers may carry an alpha mask even without bit fields.
    if (!in.Seek(headerStart + kInfoHeaderSize + 12) || !in.U32LE(h.masks[3])) Fail("file too short");
  }
  if (!in.Seek(headerStart + h.headerSize)) Fail("file too short");
  if (h.compression == BI_BITFIELDS && h.headerSize == kInfoHeaderSize) in.Skip(12);
  if (h.compression == BI_ALPHABITFIELDS && h.headerSize == kInfoHeaderSize) in.Skip(16);
  return h;
}

void CheckHeader(const BmpHeader& h) {
  switch (h.compression) {
    case BI_RGB:
      if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 16 &&
          h.bitCount != 24 && h.bitCount != 32)
        Fail("unsupported bit count " + std::to_string(h.bitCount));
      break;
    case BI_RLE8:
      if (h.bitCount != 8) Fail("RLE8 needs 8 bits per pixel");
      break;
    case BI_RLE4:
      if (h.bitCount != 4) Fail("RLE4 needs 4 bits per pixel");
      break;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS:
      if (h.bitCount != 16 && h.bitCount != 32) Fail("bit fields need 16 or 32 bits per pixel");
      break;
    default: Fail("unsupported compression " + std::to_string(h.compression));
  }
  if (h.width <= 0 || h.height <= 0) Fail("zero or negative size");
  CheckPictureSize(h.width, h.height);
}

std::vector<TRGBQuad> ReadPalette(ByteCursor& in, const BmpHeader& h) {
  if (h.bitCount > 8) return {};
  std::size_t maxColors = std::size_t{1} << h.bitCount;
  std::size_t count = h.colorsUsed == 0 ? maxColors : std::min<std::size_t>(h.colorsUsed, maxColors);
  std::size_t entrySize = h.headerSize == kCoreHeaderSize ? 3 : 4;
  // A palette may be shorter than declared when the pixels start earlier.
  if (h.pixelOffset > in.Position()) {
    std::size_t room = (h.pixelOffset - in.Position()) / entrySize;
    count = std::min(count, room);
  }
  count = std::min(count, in.Remaining() / entrySize);
  std::vector<TRGBQuad> palette(count);
  for (auto& q : palette) {
    std::uint8_t bgr[4] = {0, 0, 0, 0};
    in.Read(bgr, entrySize);
    q = TRGBQuad{bgr[0], bgr[1], bgr[2], 0};
  }
  return palette;
}

// Picks the depth of the picture held in memory.  Bit fields that match a
// native layout are kept; any other layout is widened to 32 bits.
int TargetBits(const BmpHeader& h) {
  if (h.bitCount == 16) {
    if (!h.hasMasks) return 15;
    const auto* m = h.masks;
    if (m[0] == 0x7C00 && m[1] == 0x03E0 && m[2] == 0x001F) return 15;
    if (m[0] == 0xF800 && m[1] == 0x07E0 && m[2] == 0x001F) return 16;
    return 32;
  }
  return h.bitCount;
}

void ConvertBitFields(const BmpHeader& h, ByteCursor& in, std::size_t srcRowBytes, TBitmap& bmp) {
  Channel r = MakeChannel(h.masks[0]), g = MakeChannel(h.masks[1]), b = MakeChannel(h.masks[2]),
          a = MakeChannel(h.masks[3]);
  std::span<const std::uint8_t> src = in.Data().subspan(in.Position());
  int bytesPerPixel = h.bitCount / 8;
  for (int y = 0; y < bmp.Height(); ++y) {
    int fileRow = h.topDown ? y : bmp.Height() - 1 - y;
    const std::uint8_t* s = src.data() + static_cast<std::size_t>(fileRow) * srcRowBytes;
    std::uint8_t* d = bmp.ScanLine(y);
    for (int x = 0; x < bmp.Width(); ++x, s += bytesPerPixel, d += 4) {
      std::uint32_t p = s[0] | (s[1] << 8);
      if (bytesPerPixel == 4) p |= (std::uint32_t{s[2]} << 16) | (std::uint32_t{s[3]} << 24);
      d[0] = b.Extract(p);
      d[1] = g.Extract(p);
      d[2] = r.Extract(p);
      d[3] = a.Extract(p);
    }
  }
}

// Run-length data: pixels left unset stay index 0; runs beyond the picture
// are cut off at its edges.
void DecodeRle(const BmpHeader& h, ByteCursor& in, TBitmap& bmp) {
  const bool four = h.compression == BI_RLE4;
  const std::int64_t width = bmp.Width(), height = bmp.Height();
  std::int64_t x = 0, line = 0;  // line counted from the bottom
  auto put = [&](std::uint8_t index) {
    if (x < width && line < height) {
      int y = h.topDown ? static_cast<int>(line) : static_cast<int>(height - 1 - line);
      std::uint8_t* row = bmp.ScanLine(y);
      if (four) {
        if (x & 1) row[x >> 1] = (row[x >> 1] & 0xF0) | (index & 0x0F);
        else row[x >> 1] = static_cast<std::uint8_t>((row[x >> 1] & 0x0F) | (index << 4));
      } else {
        row[x] = index;
      }
    }
    ++x;
  };
  while (line < height) {
    std::uint8_t count = 0, value = 0;
    if (!in.U8(count) || !in.U8(value)) Fail("run-length data ends early");
    if (count > 0) {
      for (int i = 0; i < count; ++i)
        put(four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++line;
    } else if (value == 1) {  // end of picture
      return;
    } else if (value == 2) {  // move right and up
      std::uint8_t dx = 0, dy = 0;
      if (!in.U8(dx) || !in.U8(dy)) Fail("run-length data ends early");
      x += dx;
      line += dy;
    } else {  // literal pixels, padded to a 16-bit boundary
      std::size_t bytes = four ? (value + 1) / 2 : value;
      std::span<const std::uint8_t> literal;
      if (!in.Take(bytes, literal)) Fail("run-length data ends early");
      for (int i = 0; i < value; ++i)
        put(four ? ((i & 1) ? literal[i / 2] & 0x0F : literal[i / 2] >> 4) : literal[i]);
      if (bytes & 1) in.Skip(1);
    }
  }
}

// Run-length data fills at most 255 pixels per two bytes; a header that
// declares more than its data could fill is refused before allocating.
bool RleCanFill(const BmpHeader& h, std::size_t available) {
  const std::uint64_t pixels = static_cast<std::uint64_t>(h.width) * static_cast<std::uint64_t>(h.height);
  return DataCanFill(pixels, available, 128);
}

// Decodes the pixels that `in` holds from its current position.
TBitmap DecodePixels(const BmpHeader& h, std::vector<TRGBQuad> palette, ByteCursor& in) {
  const bool rle = h.compression == BI_RLE8 || h.compression == BI_RLE4;
  const std::size_t srcRowBytes = AlignedRowBytes(h.width, h.bitCount);
  const auto needed = CheckedMul(srcRowBytes, static_cast<std::size_t>(h.height));
  if (rle ? !RleCanFill(h, in.Remaining()) : !needed || *needed > in.Remaining())
    throw EPictureDataShort(h.width, h.height);

  TBitmap result;
  result.SetSize(static_cast<int>(h.width), static_cast<int>(h.height), TargetBits(h));
  result.SetPalette(std::move(palette));
  if (rle) {
    DecodeRle(h, in, result);
    return result;
  }
  if (result.BitsPerPixel() == 32 && h.hasMasks &&
      !(h.bitCount == 32 && h.masks[0] == 0x00FF0000 && h.masks[1] == 0x0000FF00 && h.masks[2] == 0x000000FF &&
        (h.masks[3] == 0xFF000000 || h.masks[3] == 0))) {
    ConvertBitFields(h, in, srcRowBytes, result);
  } else {
    const std::uint8_t* src = in.Data().data() + in.Position();
    std::size_t copy = std::min(srcRowBytes, result.RowBytes());
    for (int y = 0; y < result.Height(); ++y) {
      int fileRow = h.topDown ? y : result.Height() - 1 - y;
      std::copy_n(src + static_cast<std::size_t>(fileRow) * srcRowBytes, copy, result.ScanLine(y));
    }
  }
  return result;
}

}  // namespace

void TBitmap::LoadFromBytes(std::span<const std::uint8_t> bytes) {
  ByteCursor in(bytes);
  BmpHeader h;
  h.pixelOffset = ReadFileHeader(in);
  const std::uint32_t pixelOffset = h.pixelOffset;
  h = ReadInfoHeader(in);
  h.pixelOffset = pixelOffset;
  CheckHeader(h);
  std::vector<TRGBQuad> palette = ReadPalette(in, h);
  if (h.pixelOffset != 0 && h.pixelOffset >= kFileHeaderSize + h.headerSize) {
    if (!in.Seek(h.pixelOffset)) Fail("pixel data offset beyond the end of the file");
  }
  *this = DecodePixels(h, std::move(palette), in);
}

void TBitmap::LoadFromDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> pixels) {
  ByteCursor header(info);
  BmpHeader h = ReadInfoHeader(header);
  CheckHeader(h);
  std::vector<TRGBQuad> palette = ReadPalette(header, h);
  ByteCursor in(pixels);
  *this = DecodePixels(h, std::move(palette), in);
}

void TBitmap::LoadFromFile(const std::filesystem::path& path) { LoadFromBytes(ReadFileBytes(path)); }

std::vector<std::uint8_t> TBitmap::SaveToBytes() const {
  if (Empty()) throw EPictureError("Cannot save an empty picture");
  const bool indexed = bitsPerPixel_ <= 8;
  const int fileBits = bitsPerPixel_ == 15 ? 16 : bitsPerPixel_;
  const bool fields = bitsPerPixel_ == 16;
  std::vector<TRGBQuad> palette = palette_;
  if (indexed && palette.empty()) {
    // A picture without colours still needs a table; use a grey ramp.
    int n = 1 << bitsPerPixel_;
    for (int i = 0; i < n; ++i) {
      auto v = static_cast<std::uint8_t>(i * 255 / (n - 1));
      palette.push_back({v, v, v, 0});
    }
  }
  std::size_t tableBytes = indexed ? palette.size() * 4 : fields ? 12 : 0;
  std::size_t offset = kFileHeaderSize + kInfoHeaderSize + tableBytes;
  std::size_t imageBytes = rowBytes_ * static_cast<std::size_t>(height_);
  std::size_t fileSize = offset + imageBytes;

  std::vector<std::uint8_t> out;
  out.reserve(fileSize);
  auto u16 = [&](std::uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
  };
  auto u32 = [&](std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  // Sizes over 4 GiB do not fit the header; PictureLimits keeps us below.
  u16(0x4D42);
  u32(static_cast<std::uint32_t>(fileSize));
  u32(0);
  u32(static_cast<std::uint32_t>(offset));
  u32(kInfoHeaderSize);
  u32(static_cast<std::uint32_t>(width_));
  u32(static_cast<std::uint32_t>(height_));
  u16(1);
  u16(static_cast<std::uint32_t>(fileBits));
  u32(fields ? BI_BITFIELDS : BI_RGB);
  u32(static_cast<std::uint32_t>(imageBytes));
  u32(3780);  // 96 dots per inch in dots per metre
  u32(3780);
  u32(indexed ? static_cast<std::uint32_t>(palette.size()) : 0);
  u32(0);
  if (indexed) {
    for (const auto& q : palette) {
      out.push_back(q.Blue);
      out.push_back(q.Green);
      out.push_back(q.Red);
      out.push_back(0);
    }
  } else if (fields) {
    u32(0xF800);
    u32(0x07E0);
    u32(0x001F);
  }
  for (int y = height_ - 1; y >= 0; --y) out.insert(out.end(), ScanLine(y), ScanLine(y) + rowBytes_);
  return out;
}

void TBitmap::SaveToFile(const std::filesystem::path& path) const { WriteFileAtomically(path, SaveToBytes()); }

}  // namespace koyomaru
