#include "app/windows/ColorPanel.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace koyomaru {

TColor FromQColor(const QColor& color) {
  return RGBColor(static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
                  static_cast<std::uint8_t>(color.blue()));
}

QString ColorName(TColor color) { return ToQColor(color).name(QColor::HexRgb); }

TColorPanel::TColorPanel(const QString& objectName, const QString& caption, QWidget* parent) : QFrame(parent) {
  setObjectName(objectName);
  setAccessibleName(caption);
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  setCursor(Qt::PointingHandCursor);
  setMinimumSize(40, 20);
  SetColor(0);
}

void TColorPanel::SetColor(TColor color) {
  color_ = color;
  QPalette p = palette();
  p.setColor(QPalette::Window, ToQColor(color));
  setPalette(p);
  setAccessibleDescription(ColorName(color));
  setToolTip(ColorName(color));
}

void TColorPanel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

void TColorPanel::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: emit clicked(); break;
    default: QFrame::keyPressEvent(event);
  }
}

}  // namespace koyomaru
