/*
 * Converts between TBitmap and QImage: ImageView wraps the bitmap's own rows for 1, 8, 24 and 32
 * bits per pixel and builds an RGB copy for any other depth. BitmapFromImage goes the other way by
 * copying, keeping an 8-bit indexed image with its palette and turning every other format into
 * 24-bit BGR rows.
 */
#include "app/windows/ImageBridge.h"

#include <cstring>
#include <vector>

namespace koyomaru {

namespace {

QList<QRgb> ColorTable(const TBitmap& bitmap, int entries) {
  // A palette shorter than `entries` leaves the rest black, and extra palette entries are dropped;
  // a 16-colour palette asked for 256 fills indexes 16 to 255 with black.
  QList<QRgb> table(entries, qRgb(0, 0, 0));
  const auto& palette = bitmap.Palette();
  for (int i = 0; i < entries && i < static_cast<int>(palette.size()); ++i)
    table[i] = qRgb(palette[i].Red, palette[i].Green, palette[i].Blue);
  return table;
}

// Depths with no matching Qt format are copied row by row through RowToRGB, so this image does not
// share the bitmap's memory.
QImage Converted(const TBitmap& bitmap) {
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB888);
  for (int y = 0; y < bitmap.Height(); ++y) bitmap.RowToRGB(y, image.scanLine(y));
  return image;
}

}  // namespace

QImage ImageView(const TBitmap& bitmap) {
  if (bitmap.Empty()) return {};
  const uchar* bits = bitmap.ScanLine(0);
  // The row length comes from the bitmap, so any padding at the end of each row is skipped.
  const auto stride = static_cast<qsizetype>(bitmap.RowBytes());
  QImage image;
  switch (bitmap.BitsPerPixel()) {
    case 24: return QImage(bits, bitmap.Width(), bitmap.Height(), stride, QImage::Format_BGR888);
    case 32: return QImage(bits, bitmap.Width(), bitmap.Height(), stride, QImage::Format_RGB32);
    case 8:
      image = QImage(bits, bitmap.Width(), bitmap.Height(), stride, QImage::Format_Indexed8);
      image.setColorTable(ColorTable(bitmap, 256));
      return image;
    case 1:
      image = QImage(bits, bitmap.Width(), bitmap.Height(), stride, QImage::Format_Mono);
      image.setColorTable(ColorTable(bitmap, 2));
      return image;
    default: return Converted(bitmap);
  }
}

TBitmap BitmapFromImage(const QImage& image) {
  TBitmap bitmap;
  // A null image gives an empty, default-constructed bitmap.
  if (image.isNull()) return bitmap;
  if (image.format() == QImage::Format_Indexed8) {
    std::vector<TRGBQuad> palette;
    // TRGBQuad takes blue, green, red and a zero fourth byte, so each colour's alpha is dropped.
    for (QRgb c : image.colorTable())
      palette.push_back(TRGBQuad{static_cast<std::uint8_t>(qBlue(c)), static_cast<std::uint8_t>(qGreen(c)),
                                 static_cast<std::uint8_t>(qRed(c)), 0});
    bitmap.SetPalette(std::move(palette));
    bitmap.SetSize(image.width(), image.height(), 8);
    // Copies one byte per pixel; the padding beyond the width in either row is not copied.
    for (int y = 0; y < image.height(); ++y) std::memcpy(bitmap.ScanLine(y), image.constScanLine(y), image.width());
    return bitmap;
  }
  // Mono, 32-bit and every other format go through BGR888, whose byte order is the one the 24-bit
  // rows copy as is.
  const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
  bitmap.SetSize(bgr.width(), bgr.height(), 24);
  for (int y = 0; y < bgr.height(); ++y)
    std::memcpy(bitmap.ScanLine(y), bgr.constScanLine(y), static_cast<std::size_t>(bgr.width()) * 3);
  return bitmap;
}

}  // namespace koyomaru
