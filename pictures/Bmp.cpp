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

enum BmpCompression : std::uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6 };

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
  if (!in.U16LE(magic) || !in.U32LE(fileSize) || !in.U32LE(reserved) || !in.U32LE(pixelOffset)) Fail("file too short");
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
      if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 16 && h.bitCount != 24 &&
          h.bitCount != 32)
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
        if (x & 1)
          row[x >> 1] = (row[x >> 1] & 0xF0) | (index & 0x0F);
        else
          row[x >> 1] = static_cast<std::uint8_t>((row[x >> 1] & 0x0F) | (index << 4));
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
      for (int i = 0; i < count; ++i) put(four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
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
      for (int i = 0; i < value; ++i) put(four ? ((i & 1) ? literal[i / 2] & 0x0F : literal[i / 2] >> 4) : literal[i]);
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

// Refuses data that cannot hold the declared picture, before allocating it.
void CheckDataSize(const BmpHeader& h, std::uint64_t available) {
  const bool rle = h.compression == BI_RLE8 || h.compression == BI_RLE4;
  const auto needed = CheckedMul(AlignedRowBytes(h.width, h.bitCount), static_cast<std::size_t>(h.height));
  if (rle ? !RleCanFill(h, available) : !needed || *needed > available) throw EPictureDataShort(h.width, h.height);
}

// True when the file's rows are the picture's rows, byte for byte.
bool RowsAsStored(const BmpHeader& h) {
  if (h.compression == BI_RLE8 || h.compression == BI_RLE4) return false;
  if (TargetBits(h) != 32 || !h.hasMasks) return true;
  return h.bitCount == 32 && h.masks[0] == 0x00FF0000 && h.masks[1] == 0x0000FF00 && h.masks[2] == 0x000000FF &&
         (h.masks[3] == 0xFF000000 || h.masks[3] == 0);
}

TBitmap EmptyPicture(const BmpHeader& h, std::vector<TRGBQuad> palette) {
  TBitmap result;
  result.SetSize(static_cast<int>(h.width), static_cast<int>(h.height), TargetBits(h));
  result.SetPalette(std::move(palette));
  return result;
}

// The row of the picture that file row `fileRow` holds.
int PictureRow(const BmpHeader& h, std::int64_t fileRow) {
  return static_cast<int>(h.topDown ? fileRow : h.height - 1 - fileRow);
}

// Decodes the pixels that `in` holds from its current position.
TBitmap DecodePixels(const BmpHeader& h, std::vector<TRGBQuad> palette, ByteCursor& in) {
  CheckDataSize(h, in.Remaining());
  TBitmap result = EmptyPicture(h, std::move(palette));
  if (h.compression == BI_RLE8 || h.compression == BI_RLE4) {
    DecodeRle(h, in, result);
  } else if (!RowsAsStored(h)) {
    ConvertBitFields(h, in, AlignedRowBytes(h.width, h.bitCount), result);
  } else {
    const std::uint8_t* src = in.Data().data() + in.Position();
    for (int r = 0; r < result.Height(); ++r)
      std::copy_n(src + static_cast<std::size_t>(r) * result.RowBytes(), result.RowBytes(),
                  result.ScanLine(PictureRow(h, r)));
  }
  return result;
}

// Everything before the pixels: headers, palette, and where the pixels start
// in a file of `fileSize` bytes, of which `in` holds at least the headers.
struct BmpLayout {
  BmpHeader header;
  std::vector<TRGBQuad> palette;
  std::size_t pixelStart = 0;
};

BmpLayout ReadLayout(ByteCursor& in, std::uint64_t fileSize) {
  BmpLayout l;
  const std::uint32_t pixelOffset = ReadFileHeader(in);
  l.header = ReadInfoHeader(in);
  l.header.pixelOffset = pixelOffset;
  CheckHeader(l.header);
  l.palette = ReadPalette(in, l.header);
  l.pixelStart = in.Position();
  if (pixelOffset != 0 && pixelOffset >= kFileHeaderSize + l.header.headerSize) {
    if (pixelOffset > fileSize) Fail("pixel data offset beyond the end of the file");
    l.pixelStart = pixelOffset;
  }
  return l;
}

// Headers and palette end well within this; the largest header is 4096
// bytes and the largest palette 1024.
constexpr std::size_t kLayoutBytes = 16384;

// The file header, the information header and the table after it.
std::vector<std::uint8_t> HeaderBytes(const TBitmap& bmp) {
  const int bits = bmp.BitsPerPixel();
  const bool indexed = bits <= 8;
  const int fileBits = bits == 15 ? 16 : bits;
  const bool fields = bits == 16;
  std::vector<TRGBQuad> palette = bmp.Palette();
  if (indexed && palette.empty()) {
    // A picture without colours still needs a table; use a grey ramp.
    int n = 1 << bits;
    for (int i = 0; i < n; ++i) {
      auto v = static_cast<std::uint8_t>(i * 255 / (n - 1));
      palette.push_back({v, v, v, 0});
    }
  }
  std::size_t tableBytes = indexed ? palette.size() * 4 : fields ? 12 : 0;
  std::size_t offset = kFileHeaderSize + kInfoHeaderSize + tableBytes;
  std::size_t imageBytes = bmp.RowBytes() * static_cast<std::size_t>(bmp.Height());
  std::size_t fileSize = offset + imageBytes;

  std::vector<std::uint8_t> out;
  out.reserve(offset);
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
  u32(static_cast<std::uint32_t>(bmp.Width()));
  u32(static_cast<std::uint32_t>(bmp.Height()));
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
  return out;
}

// The whole file, handed to `put` piece by piece: headers, then the rows
// from the bottom up.
template <typename Put>
void WriteBmp(const TBitmap& bmp, Put&& put) {
  if (bmp.Empty()) throw EPictureError("Cannot save an empty picture");
  put(std::span<const std::uint8_t>(HeaderBytes(bmp)));
  for (int y = bmp.Height() - 1; y >= 0; --y) put(std::span(bmp.ScanLine(y), bmp.RowBytes()));
}

}  // namespace

void TBitmap::LoadFromBytes(std::span<const std::uint8_t> bytes) {
  ByteCursor in(bytes);
  BmpLayout l = ReadLayout(in, bytes.size());
  in.Seek(l.pixelStart);
  *this = DecodePixels(l.header, std::move(l.palette), in);
}

void TBitmap::LoadFromDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> pixels) {
  ByteCursor header(info);
  BmpHeader h = ReadInfoHeader(header);
  CheckHeader(h);
  std::vector<TRGBQuad> palette = ReadPalette(header, h);
  ByteCursor in(pixels);
  *this = DecodePixels(h, std::move(palette), in);
}

// Only the headers are read before the size is checked; rows stored as the
// picture holds them go straight into it, without the file in memory.
void TBitmap::LoadFromFile(const std::filesystem::path& path) {
  TFileReader file(path);
  std::vector<std::uint8_t> head(static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), kLayoutBytes)));
  head.resize(file.ReadAt(0, head));
  ByteCursor headIn(head);
  BmpLayout l = ReadLayout(headIn, file.Size());
  const std::uint64_t available = file.Size() - l.pixelStart;
  CheckDataSize(l.header, available);
  if (!RowsAsStored(l.header)) {
    const std::vector<std::uint8_t> rest = file.ReadRest(l.pixelStart);
    ByteCursor in(rest);
    *this = DecodePixels(l.header, std::move(l.palette), in);
    return;
  }
  TBitmap result = EmptyPicture(l.header, std::move(l.palette));
  const std::size_t rowBytes = result.RowBytes();
  for (int r = 0; r < result.Height(); ++r) {
    std::span<std::uint8_t> row(result.ScanLine(PictureRow(l.header, r)), rowBytes);
    // A file that shrank while it was read.
    if (file.ReadAt(l.pixelStart + static_cast<std::uint64_t>(r) * rowBytes, row) != rowBytes)
      throw EPictureDataShort(l.header.width, l.header.height);
  }
  *this = std::move(result);
}

std::vector<std::uint8_t> TBitmap::SaveToBytes() const {
  std::vector<std::uint8_t> out;
  out.reserve(rowBytes_ * static_cast<std::size_t>(height_) + 2048);
  WriteBmp(*this, [&out](std::span<const std::uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); });
  return out;
}

// Rows go to the file as they are; the file is never built in memory.
void TBitmap::SaveToFile(const std::filesystem::path& path) const {
  if (Empty()) throw EPictureError("Cannot save an empty picture");
  TAtomicFileWriter file(path);
  WriteBmp(*this, [&file](std::span<const std::uint8_t> bytes) { file.Write(bytes); });
  file.Commit();
}

}  // namespace koyomaru
