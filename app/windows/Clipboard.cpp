#include "app/windows/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "app/windows/ImageBridge.h"

namespace koyomaru {

bool TQtClipboard::HasBitmap() const {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasImage();
}

// Qt offers every picture on the clipboard as an image, so nothing else
// needs a reader of its own.
bool TQtClipboard::HasOtherPicture() const { return false; }

std::optional<TBitmap> TQtClipboard::GetBitmap() const {
  const QImage image = QGuiApplication::clipboard()->image();
  if (image.isNull()) return std::nullopt;
  return BitmapFromImage(image);
}

void TQtClipboard::SetBitmap(const TBitmap& bitmap) {
  // The view shares the bitmap's memory; the clipboard keeps its own copy.
  QGuiApplication::clipboard()->setImage(ImageView(bitmap).copy());
}

}  // namespace koyomaru
