/*
 * Decodes an icon file into a 24-bit picture drawn over white. The directory is walked to pick one
 * entry; an entry starting with the PNG signature goes through Qt's PNG reader and is blended by
 * alpha, any other is read as a BMP info header followed by colours and an AND mask. Those colours
 * are decoded by putting a made-up BMP file header in front for TBitmap, then each pixel is
 * blended by alpha or combined with the mask. Sizes pass PictureSizeAllowed before pixel memory is
 * taken.
 */
#include "pictures/Icon.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <array>
#include <string>

#include "pictures/ByteCursor.h"
#include "pictures/GuiApplication.h"
#include "pictures/SizeLimits.h"

namespace koyomaru {
namespace {

[[noreturn]] void Invalid(const std::string& why) { throw EPictureError("Invalid icon: " + why); }

struct IconEntry {
  int width = 0, height = 0, bitCount = 0;  // as the directory says
  std::span<const std::uint8_t> bytes;
};

// The directory's largest entry; of equal sizes the deepest.
IconEntry LargestEntry(std::span<const std::uint8_t> file) {
  ByteCursor in(file);
  std::uint16_t reserved = 0, type = 0, count = 0;
  // The header must be reserved 0, type 1 and a nonzero count; anything else is refused.
  if (!in.U16LE(reserved) || !in.U16LE(type) || !in.U16LE(count) || reserved != 0 || type != 1 || count == 0)
    Invalid("no icon directory");
  IconEntry best;
  for (std::uint16_t i = 0; i < count; ++i) {
    std::uint8_t width = 0, height = 0, colours = 0, zero = 0;
    std::uint16_t planes = 0, bitCount = 0;
    std::uint32_t size = 0, offset = 0;
    if (!in.U8(width) || !in.U8(height) || !in.U8(colours) || !in.U8(zero) || !in.U16LE(planes) ||
        !in.U16LE(bitCount) || !in.U32LE(size) || !in.U32LE(offset))
      Invalid("directory cut short");
    // Two comparisons so that offset + size cannot overflow: offset 10 and size 20 in a 25-byte
    // file fail, since 20 > 15.
    if (offset > file.size() || size > file.size() - offset) Invalid("entry beyond the end of the file");
    // A stored width or height of 0 stands for 256.
    IconEntry entry{width == 0 ? 256 : width, height == 0 ? 256 : height, bitCount, file.subspan(offset, size)};
    // Ranked by area, then bit depth: 32x32 at 8 bits (1024, 8) loses to 48x48 at 4 bits (2304,
    // 4). Only a strictly greater rank replaces best, so of equal ranks the first entry wins.
    const auto rank = [](const IconEntry& e) { return std::array{e.width * e.height, e.bitCount}; };
    if (best.bytes.empty() || rank(entry) > rank(best)) best = entry;
  }
  return best;
}

std::uint8_t OverWhite(int c, int alpha) {
  // Blends over white and rounds to nearest: colour 0 at alpha 128 gives (0 + 32385 + 127) / 255 =
  // 127.
  return static_cast<std::uint8_t>((c * alpha + 255 * (255 - alpha) + 127) / 255);
}

// Newer icons hold a PNG file, with alpha.
TBitmap DecodePngEntry(std::span<const std::uint8_t> bytes) {
  RequireGuiApplication();
  QByteArray data =
      QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "png");
  // Checked before the reader allocates for the picture.
  const QSize size = reader.size();
  if (size.isValid() && !PictureSizeAllowed(size.width(), size.height())) throw EPictureError("Icon too large");
  QImage image;
  if (!reader.read(&image) || image.isNull()) Invalid("broken PNG entry");
  if (!PictureSizeAllowed(image.width(), image.height())) throw EPictureError("Icon too large");
  // ARGB32 is not premultiplied, so OverWhite gets straight colour values.
  image = image.convertToFormat(QImage::Format_ARGB32);
  TBitmap picture;
  picture.SetSize(image.width(), image.height(), 24);
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    std::uint8_t* dst = picture.ScanLine(y);
    for (int x = 0; x < image.width(); ++x, dst += 3) {
      const int a = qAlpha(src[x]);
      // The destination rows hold blue, green, red in that order.
      dst[0] = OverWhite(qBlue(src[x]), a);
      dst[1] = OverWhite(qGreen(src[x]), a);
      dst[2] = OverWhite(qRed(src[x]), a);
    }
  }
  return picture;
}

struct DibLayout {
  int width = 0, height = 0, bitCount = 0;  // height of the picture, half the header's
  std::size_t headerSize = 0, paletteBytes = 0, colourBytes = 0, maskRowBytes = 0;
};

std::size_t RowBytes(int width, int bitCount) {
  // Rows are padded to whole 4-byte words: width 10 at 4 bits is 40 bits, and (40 + 31) / 32 * 4 =
  // 8 bytes.
  return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount) + 31) / 32 * 4;
}

DibLayout ReadDibLayout(std::span<const std::uint8_t> bytes) {
  ByteCursor in(bytes);
  std::uint32_t headerSize = 0, compression = 0, coloursUsed = 0;
  std::int32_t width = 0, doubledHeight = 0;
  std::uint16_t planes = 0, bitCount = 0;
  // Skip(12) steps over the image size and both resolutions to reach colours-used at offset 32.
  if (!in.U32LE(headerSize) || headerSize < 40 || !in.I32LE(width) || !in.I32LE(doubledHeight) || !in.U16LE(planes) ||
      !in.U16LE(bitCount) || !in.U32LE(compression) || !in.Skip(12) || !in.U32LE(coloursUsed))
    Invalid("entry header cut short");
  // The header's height counts colour rows and mask rows together, so it is halved: 64 gives a
  // 32-row picture. headerSize is kept whole so longer headers are stepped over later.
  DibLayout d{width, doubledHeight / 2, bitCount, headerSize};
  if (compression != 0) Invalid("compressed entry");
  // Zero or negative sizes are refused here too, with the same error.
  if (!PictureSizeAllowed(d.width, d.height) || d.width <= 0 || d.height <= 0) throw EPictureError("Icon too large");
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
    Invalid("entry of " + std::to_string(bitCount) + " bits");
  // Only depths up to 8 have a palette: colours-used when given, capped at 256, else 2^bitCount; 4
  // bits with colours-used 0 gives 16 entries, 64 bytes.
  const std::size_t colours =
      bitCount <= 8 ? (coloursUsed ? std::min<std::size_t>(coloursUsed, 256) : 1u << bitCount) : 0;
  d.paletteBytes = colours * 4;
  d.colourBytes = RowBytes(d.width, bitCount) * static_cast<std::size_t>(d.height);
  d.maskRowBytes = RowBytes(d.width, 1);
  return d;
}

// The entry's colours, read by the BMP reader from a file header put before
// it; its mask rows follow the colours and are read here.
TBitmap ReadColours(std::span<const std::uint8_t> entry, const DibLayout& d) {
  // Only header, palette and colour rows must be present here; the mask is optional and checked in
  // DecodeDibEntry.
  const std::size_t colourEnd = d.headerSize + d.paletteBytes + d.colourBytes;
  if (colourEnd > entry.size()) Invalid("entry cut short");
  std::vector<std::uint8_t> bmp(14, 0);
  // The 14-byte BMP file header: bytes 2..5 hold the total size, 10..13 the offset of the pixels,
  // the rest stay zero.
  const std::uint32_t fileSize = static_cast<std::uint32_t>(14 + colourEnd);
  const std::uint32_t pixelOffset = static_cast<std::uint32_t>(14 + d.headerSize + d.paletteBytes);
  bmp[0] = 'B';
  bmp[1] = 'M';
  for (int i = 0; i < 4; ++i) bmp[2 + i] = static_cast<std::uint8_t>(fileSize >> (8 * i));
  for (int i = 0; i < 4; ++i) bmp[10 + i] = static_cast<std::uint8_t>(pixelOffset >> (8 * i));
  bmp.insert(bmp.end(), entry.begin(), entry.begin() + static_cast<std::ptrdiff_t>(colourEnd));
  // Replaces the copied height 8 bytes into the info header with the halved one, so the BMP reader
  // decodes only the colour rows.
  for (int i = 0; i < 4; ++i) bmp[14 + 8 + i] = static_cast<std::uint8_t>(d.height >> (8 * i));  // one picture high
  TBitmap colours;
  colours.LoadFromBytes(bmp);
  return colours;
}

// Whether a 32-bit entry carries alpha; old ones leave it zero and use the mask.
bool HasAlpha(const TBitmap& colours) {
  // Reads 4 bytes per pixel, which holds because the caller tests bitCount == 32 before calling.
  for (int y = 0; y < colours.Height(); ++y)
    for (int x = 0; x < colours.Width(); ++x)
      if (colours.ScanLine(y)[x * 4 + 3] != 0) return true;
  return false;
}

// Drawn over white as the system draws an icon: white AND mask XOR colour,
// so masked pixels show white (or white inverted by their colour).
TBitmap DecodeDibEntry(std::span<const std::uint8_t> entry) {
  const DibLayout d = ReadDibLayout(entry);
  const TBitmap colours = ReadColours(entry, d);
  const bool alpha = d.bitCount == 32 && HasAlpha(colours);
  const std::size_t maskStart = d.headerSize + d.paletteBytes + d.colourBytes;
  // The subtraction cannot wrap, since ReadColours checked that colourEnd fits. The mask is used
  // only without alpha and only when all its rows fit; a cut-short mask leaves every pixel opaque.
  const bool masked = !alpha && entry.size() - maskStart >= d.maskRowBytes * static_cast<std::size_t>(d.height);
  TBitmap picture;
  picture.SetSize(d.width, d.height, 24);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(d.width) * 3);
  for (int y = 0; y < d.height; ++y) {
    // The row comes as RGB triples, written below in reverse into the blue-green-red destination.
    colours.RowToRGB(y, rgb.data());
    // Mask rows are stored bottom-up, like the colours.
    const std::uint8_t* mask = entry.data() + maskStart + d.maskRowBytes * static_cast<std::size_t>(d.height - 1 - y);
    std::uint8_t* dst = picture.ScanLine(y);
    for (int x = 0; x < d.width; ++x, dst += 3) {
      const std::uint8_t* c = rgb.data() + x * 3;
      if (alpha) {
        const int a = colours.ScanLine(y)[x * 4 + 3];
        dst[0] = OverWhite(c[2], a);
        dst[1] = OverWhite(c[1], a);
        dst[2] = OverWhite(c[0], a);
      } else {
        // Bit 7 of each mask byte is the leftmost pixel: x 10 reads byte 1, bit 5.
        const bool transparent = masked && ((mask[x / 8] >> (7 - x % 8)) & 1);
        // XOR with 0xFF turns a masked black pixel white and inverts any other masked colour;
        // unmasked pixels keep theirs.
        const std::uint8_t under = transparent ? 0xFF : 0x00;
        dst[0] = static_cast<std::uint8_t>(under ^ c[2]);
        dst[1] = static_cast<std::uint8_t>(under ^ c[1]);
        dst[2] = static_cast<std::uint8_t>(under ^ c[0]);
      }
    }
  }
  return picture;
}

bool IsPng(std::span<const std::uint8_t> bytes) {
  // The eight-byte PNG signature, compared against the entry's first bytes.
  static constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return bytes.size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), bytes.begin());
}

}  // namespace

void TIcon::LoadFromBytes(std::span<const std::uint8_t> bytes) {
  // Only the chosen entry is decoded; bitmap_ is assigned only after decoding succeeds, so a throw
  // leaves the previous picture.
  const IconEntry entry = LargestEntry(bytes);
  bitmap_ = IsPng(entry.bytes) ? DecodePngEntry(entry.bytes) : DecodeDibEntry(entry.bytes);
}

}  // namespace koyomaru
