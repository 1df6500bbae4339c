#include "app/windows/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "pictures/QtImage.h"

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
  return FromQImage(image);
}

void TQtClipboard::SetBitmap(const TBitmap& bitmap) { QGuiApplication::clipboard()->setImage(ToQImage(bitmap)); }

}  // namespace koyomaru
