#include "pictures/Icon.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <string>

#include "pictures/GuiApplication.h"
#include "pictures/SizeLimits.h"

namespace koyomaru {

void TIcon::LoadFromBytes(std::span<const std::uint8_t> bytes) {
  RequireGuiApplication();
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "ico");
  QSize size = reader.size();
  if (size.isValid() && !PictureSizeAllowed(size.width(), size.height()))
    throw EPictureError("Icon too large");
  QImage image;
  if (!reader.read(&image) || image.isNull())
    throw EPictureError("Invalid icon: " + reader.errorString().toStdString());
  if (!PictureSizeAllowed(image.width(), image.height())) throw EPictureError("Icon too large");
  image = image.convertToFormat(QImage::Format_ARGB32);

  TBitmap picture;
  picture.SetSize(image.width(), image.height(), 24);
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    std::uint8_t* dst = picture.ScanLine(y);
    for (int x = 0; x < image.width(); ++x, dst += 3) {
      // Non-premultiplied alpha over white.
      int a = qAlpha(src[x]);
      auto over = [a](int c) { return static_cast<std::uint8_t>((c * a + 255 * (255 - a) + 127) / 255); };
      dst[0] = over(qBlue(src[x]));
      dst[1] = over(qGreen(src[x]));
      dst[2] = over(qRed(src[x]));
    }
  }
  bitmap_ = std::move(picture);
}

}  // namespace koyomaru
