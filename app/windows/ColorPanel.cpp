/*
 * Shows one colour setting as a sunken panel filled with that colour. Mouse clicks, key presses
 * and the accessibility press action all become the clicked signal through Click. SetColor stores
 * the colour and refreshes the fill, tooltip and accessible description; colorChanged fires only
 * when the value differs. An accessibility factory, installed once when the first panel is built,
 * presents each panel as a pressable button.
 */
#include "app/windows/ColorPanel.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace koyomaru {

TColor FromQColor(const QColor& color) {
  // Alpha is dropped; each channel is already 0 to 255, so the casts lose nothing.
  return RGBColor(static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
                  static_cast<std::uint8_t>(color.blue()));
}

namespace {

// To assistive technology a colour panel is a button that can be pressed.
class TColorPanelAccessible : public QAccessibleWidget {
 public:
  explicit TColorPanelAccessible(TColorPanel* panel) : QAccessibleWidget(panel, QAccessible::Button) {}
  // Press is listed first, ahead of the widget's own actions.
  QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
  void doAction(const QString& name) override {
    if (name == pressAction())
      static_cast<TColorPanel*>(widget())->Click();
    else
      QAccessibleWidget::doAction(name);
  }
};

QAccessibleInterface* ColorPanelAccessible(const QString& className, QObject* object) {
  if (className == QLatin1String("koyomaru::TColorPanel") && object->isWidgetType())
    return new TColorPanelAccessible(static_cast<TColorPanel*>(object));
  // Any other class gets null, so Qt goes on to its other factories.
  return nullptr;
}

}  // namespace

QString ColorName(TColor color) { return ToQColor(color).name(QColor::HexRgb); }

TColorPanel::TColorPanel(const QString& objectName, const QString& caption, QWidget* parent) : QFrame(parent) {
  // A function-local static runs its initialiser once, so only the first panel installs the
  // factory, however many panels are made.
  static const bool factoryInstalled = (QAccessible::installFactory(ColorPanelAccessible), true);
  (void)factoryInstalled;
  setObjectName(objectName);
  setAccessibleName(caption);
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  setCursor(Qt::PointingHandCursor);
  setMinimumSize(40, 20);
  // color_ already starts at 0, so this emits nothing, but it still gives the panel its fill,
  // tooltip and description.
  SetColor(0);
}

void TColorPanel::SetColor(TColor color) {
  const bool changed = color != color_;
  color_ = color;
  QPalette p = palette();
  p.setColor(QPalette::Window, ToQColor(color));
  setPalette(p);
  setAccessibleDescription(ColorName(color));
  setToolTip(ColorName(color));
  // When the colour is set to the same value, the palette is still refreshed but no signal goes
  // out.
  if (changed) emit colorChanged();
}

// The focus frame is drawn here rather than by the style, which may show
// it only after a key press or not at all; white under black dashes shows
// on any colour the panel holds.
void TColorPanel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  if (!hasFocus()) return;
  QPainter painter(this);
  // The frame sits two pixels inside on each side. Right and bottom take one more because a
  // stroked rectangle reaches a pen width past its size.
  const QRect inside = contentsRect().adjusted(2, 2, -3, -3);
  painter.setPen(QPen(Qt::white, 1));
  painter.drawRect(inside);
  painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
  painter.drawRect(inside);
}

void TColorPanel::Click() { emit clicked(); }

void TColorPanel::mouseReleaseEvent(QMouseEvent* event) {
  // Only a left button released inside the panel counts, so dragging off before the release
  // cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Click();
}

void TColorPanel::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: Click(); break;
    // Other keys, Tab among them, go to the frame's own handling so focus still moves.
    default: QFrame::keyPressEvent(event);
  }
}

}  // namespace koyomaru
