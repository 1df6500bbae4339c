/*
 * Converts between TBitmap and QImage. BitmapView wraps the bitmap's own rows when Qt has a format
 * with the same layout, and builds a converted image otherwise; ToQImage then detaches that into
 * memory of its own. FromQImage copies rows straight across for the layouts both sides share. It
 * converts every other image to 32-bit ARGB if it has alpha, or to 24-bit BGR, before copying.
 */
#include "pictures/QtImage.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace koyomaru {
namespace {

// The 15, 16 and 32-bit layouts are little-endian words; Qt reads them in
// the machine's order.
constexpr bool kWordsMatch = std::endian::native == std::endian::little;

QList<QRgb> ColorTable(const TBitmap& bitmap) {
  // A table as long as the depth allows, capped at 256 (4 bits gives 16 entries); palette entries
  // that are missing stay black, and extra ones are dropped.
  const int entries = 1 << std::min(bitmap.BitsPerPixel(), 8);
  QList<QRgb> table(entries, qRgb(0, 0, 0));
  const auto& palette = bitmap.Palette();
  for (std::size_t i = 0; i < palette.size() && i < static_cast<std::size_t>(entries); ++i)
    table[static_cast<qsizetype>(i)] = qRgb(palette[i].Red, palette[i].Green, palette[i].Blue);
  return table;
}

std::vector<TRGBQuad> PaletteOf(const QImage& image) {
  std::vector<TRGBQuad> palette;
  // Qt's alpha is not kept; the fourth byte is 0.
  for (QRgb c : image.colorTable())
    palette.push_back({static_cast<std::uint8_t>(qBlue(c)), static_cast<std::uint8_t>(qGreen(c)),
                       static_cast<std::uint8_t>(qRed(c)), 0});
  return palette;
}

// Qt's format for a depth whose rows it can read as they are.
QImage::Format ViewFormat(int bitsPerPixel) {
  // Depths with no entry here, such as 4 bits, and the word layouts on a big-endian machine fall
  // to ConvertedCopy.
  switch (bitsPerPixel) {
    case 1: return QImage::Format_Mono;
    case 8: return QImage::Format_Indexed8;
    case 15: return kWordsMatch ? QImage::Format_RGB555 : QImage::Format_Invalid;
    case 16: return kWordsMatch ? QImage::Format_RGB16 : QImage::Format_Invalid;
    case 24: return QImage::Format_BGR888;
    case 32: return kWordsMatch ? QImage::Format_RGB32 : QImage::Format_Invalid;
    default: return QImage::Format_Invalid;
  }
}

// Depths without a Qt format: indexed ones as Indexed8, others as RGB32.
QImage ConvertedCopy(const TBitmap& bitmap) {
  // Indexed depths get one byte per pixel through PixelIndex; the others go through PixelColor
  // into RGB32 words.
  const bool indexed = bitmap.BitsPerPixel() <= 8;
  QImage image(bitmap.Width(), bitmap.Height(), indexed ? QImage::Format_Indexed8 : QImage::Format_RGB32);
  if (indexed) image.setColorTable(ColorTable(bitmap));
  for (int y = 0; y < bitmap.Height(); ++y) {
    uchar* row = image.scanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      if (indexed) {
        row[x] = bitmap.PixelIndex(x, y);
      } else {
        const TColor c = bitmap.PixelColor(x, y);
        reinterpret_cast<QRgb*>(row)[x] = qRgb(RedOf(c), GreenOf(c), BlueOf(c));
      }
    }
  }
  return image;
}

// Copies the rows of an image already in the bitmap's layout.
TBitmap CopyRows(const QImage& image, int bitsPerPixel) {
  TBitmap bitmap;
  bitmap.SetSize(image.width(), image.height(), bitsPerPixel);
  // Copies no more bytes per row than the shorter stride holds, so a difference in padding never
  // overruns either buffer.
  const std::size_t used = std::min(bitmap.RowBytes(), static_cast<std::size_t>(image.bytesPerLine()));
  for (int y = 0; y < image.height(); ++y) std::memcpy(bitmap.ScanLine(y), image.constScanLine(y), used);
  return bitmap;
}

}  // namespace

QImage BitmapView(const TBitmap& bitmap) {
  if (bitmap.Empty()) return {};
  const QImage::Format format = ViewFormat(bitmap.BitsPerPixel());
  if (format == QImage::Format_Invalid) return ConvertedCopy(bitmap);
  // Qt does not copy these rows. The view shares the bitmap's memory from ScanLine(0) on, RowBytes
  // apart, and stays valid only while the bitmap lives and keeps its size.
  QImage view(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(), static_cast<qsizetype>(bitmap.RowBytes()), format);
  if (bitmap.BitsPerPixel() <= 8) view.setColorTable(ColorTable(bitmap));
  return view;
}

// copy() gives the image memory of its own, so it outlives the bitmap.
QImage ToQImage(const TBitmap& bitmap) { return BitmapView(bitmap).copy(); }

TBitmap FromQImage(const QImage& image) {
  if (image.isNull()) return {};
  TBitmap bitmap;
  // An indexed image without a colour table leaves its colours to Qt.
  const bool hasTable = !image.colorTable().isEmpty();
  // Layouts that match a bitmap depth are copied as they are, and indexed ones take their colour
  // table as the palette; anything else breaks out to the conversions below.
  switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
      if (!hasTable) break;
      // MonoLSB is first turned into Mono, the bit order that ViewFormat pairs with 1-bit bitmaps.
      bitmap = CopyRows(image.convertToFormat(QImage::Format_Mono), 1);
      bitmap.SetPalette(PaletteOf(image));
      return bitmap;
    case QImage::Format_Indexed8:
      if (!hasTable) break;
      bitmap = CopyRows(image, 8);
      bitmap.SetPalette(PaletteOf(image));
      return bitmap;
    case QImage::Format_RGB555:
      if (kWordsMatch) return CopyRows(image, 15);
      break;
    case QImage::Format_RGB16:
      if (kWordsMatch) return CopyRows(image, 16);
      break;
    case QImage::Format_RGB32:
      if (kWordsMatch) return CopyRows(image, 32);
      break;
    default: break;
  }
  // Little-endian ARGB32 words are blue, green, red, alpha in memory.
  if (image.hasAlphaChannel() && kWordsMatch) return CopyRows(image.convertToFormat(QImage::Format_ARGB32), 32);
  // Everything else, indexed images without a table included, becomes 24-bit rows of blue, green
  // and red bytes.
  return CopyRows(image.convertToFormat(QImage::Format_BGR888), 24);
}

}  // namespace koyomaru
