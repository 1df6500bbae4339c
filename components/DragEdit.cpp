/*
 * Implements the drag edit and its button. The button is a framed child of the edit that paints
 * its mark and forwards press, move and release, with positions in its own coordinates, to the
 * edit's private handlers. A press records the pointer position and the current integer, each move
 * rewrites the text from the horizontal distance since the press, and a release restores the
 * resting look. If conversion fails at the press, dragging stays off and moves do nothing. Typed
 * characters are filtered one by one, and the button is placed again whenever the edit is resized.
 */
#include "components/DragEdit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <limits>

#include "components/IniGT.h"

namespace koyomaru {

namespace {

const QString kRestingMark = QStringLiteral("◇");
const QString kHeldMark = QStringLiteral("◆");
constexpr TColor kHeldColor = 255;  // red

QString NotInteger(const QString& text) {
  return QCoreApplication::translate("koyomaru::TDragEdit", "'%1' は整数ではありません").arg(text);
}

// Clamps to the int range: a drag result of 3,000,000,000 becomes 2,147,483,647 instead of
// wrapping to a negative value.
int SaturatedInt(long long value) {
  return static_cast<int>(
      std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Ctrl stands in for Alt: many desktops take Alt+drag to move the window.
bool WithAlt(Qt::KeyboardModifiers modifiers) { return modifiers & (Qt::AltModifier | Qt::ControlModifier); }

}  // namespace

// System colour codes such as clBtnFace go through ResolveSystemColor first, so only a concrete
// colour is split into channels.
QColor ToQColor(TColor color) {
  const TColor c = ResolveSystemColor(color);
  return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

// Surrounding whitespace is trimmed before parsing, while the error message quotes the text as
// given.
int StrToInt(const QString& text) {
  const std::optional<std::int32_t> value = ParseIniInteger(text.trimmed().toStdString());
  if (!value) throw EConvertError(NotInteger(text).toStdString());
  return *value;
}

// Parented to the edit, so Qt deletes it with the edit; autofill paints the Window colour that is
// set below.
TDragButton::TDragButton(TDragEdit* edit) : QFrame(edit), edit_(edit) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
  setAutoFillBackground(true);
  setCursor(Qt::SizeHorCursor);
  setAccessibleName(tr("左右にドラッグして値を変える"));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ToQColor(clBtnFace));
  setPalette(pal);
}

void TDragButton::SetMark(const QString& mark, TColor color) {
  mark_ = mark;
  markColor_ = color;
  setAccessibleDescription(mark);
  update();
}

void TDragButton::SetLowered(bool lowered) { setFrameShadow(lowered ? QFrame::Sunken : QFrame::Raised); }

void TDragButton::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  painter.setPen(ToQColor(markColor_));
  painter.drawText(contentsRect(), Qt::AlignCenter, mark_);
}

void TDragButton::mousePressEvent(QMouseEvent* event) { edit_->ButtonPressed(event->position().toPoint()); }

// Qt keeps the pointer with the pressed widget, so moves outside still
// arrive here, in button coordinates.
void TDragButton::mouseMoveEvent(QMouseEvent* event) {
  edit_->ButtonMoved(event->position().toPoint(), event->modifiers());
}

void TDragButton::mouseReleaseEvent(QMouseEvent*) { edit_->ButtonReleased(); }

TDragEdit::TDragEdit(QWidget* parent)
    : QLineEdit(parent), button_(new TDragButton(this)), buttonWidth_(sizeHint().height() - 3) {
  button_->SetMark(kRestingMark, clBlack);
  button_->show();
  PlaceButton();
}

// Unlike StrToInt, this never throws.
int TDragEdit::Position() const {
  const std::optional<std::int32_t> value = ParseIniInteger(text().trimmed().toStdString());
  return value.value_or(0);
}

void TDragEdit::SetPosition(int value) { setText(QString::number(value)); }

int TDragEdit::ButtonWidth() const { return buttonWidth_; }

void TDragEdit::SetButtonWidth(int width) {
  buttonWidth_ = std::max(width, 0);
  PlaceButton();
}

// An empty text becomes "0" so a drag can start from it, and that setText emits textChanged. If
// the text still fails to convert, the error is shown and dragging_ stays false, so later moves
// are ignored.
void TDragEdit::ButtonPressed(const QPoint& pos) {
  if (isReadOnly() || !isEnabled()) return;
  pressed_ = pos;
  if (text().isEmpty()) setText(QStringLiteral("0"));
  try {
    startValue_ = StrToInt(text());
  } catch (const EConvertError& error) {
    ShowConversionError(QString::fromStdString(error.what()));
    return;
  }
  button_->SetMark(kHeldMark, kHeldColor);
  QPalette pal = palette();
  pal.setColor(QPalette::Text, Qt::black);
  setPalette(pal);
  button_->SetLowered(true);
  dragging_ = true;
}

void TDragEdit::ButtonMoved(const QPoint& pos, Qt::KeyboardModifiers modifiers) {
  if (!dragging_ || isReadOnly() || !isEnabled()) return;
  // A step of no pixels would divide by zero; it counts as one pixel.
  const int steps = (pos.x() - pressed_.x()) / std::max(incStep_, 1);
  // Shift together with Alt or Ctrl gives 1000; the product is computed in long long, so it cannot
  // overflow before it is saturated.
  long long factor = (modifiers & Qt::ShiftModifier) ? 10 : 1;
  if (WithAlt(modifiers)) factor *= 100;
  // Far drags saturate instead of wrapping round.
  setText(QString::number(SaturatedInt(steps * factor + startValue_)));
}

// Also runs when no drag started, which only resets the look.
void TDragEdit::ButtonReleased() {
  button_->SetMark(kRestingMark, clBlack);
  button_->SetLowered(false);
  dragging_ = false;
}

bool TDragEdit::AcceptsCharacter(QChar c) const {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return true;
  // Control characters other than CR pass, so backspace and tab still reach QLineEdit.
  if ((u < 0x20 || u == 0x7F) && u != u'\r') return true;
  const int caret = hasSelectedText() ? selectionStart() : cursorPosition();
  // A sign is accepted only at the start: "-" with the caret at 0, or with a selection starting
  // there, is accepted; at position 2 it is refused.
  return (u == u'+' || u == u'-') && caret == 0;
}

void TDragEdit::keyPressEvent(QKeyEvent* event) {
  // Shortcuts (copy, paste, undo...) and keys without a character pass.
  const QString typed = event->text();
  if (typed.isEmpty() || (event->modifiers() & Qt::ControlModifier)) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  // One refused character refuses the key's whole text; accepting the event keeps it from reaching
  // the parent.
  for (QChar c : typed) {
    if (!AcceptsCharacter(c)) {
      event->accept();
      QApplication::beep();
      emit KeyRefused();
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

// Reached by the keyboard the whole number is selected, ready to be typed
// over; a click places the caret where it lands.
void TDragEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (event->reason() != Qt::MouseFocusReason) selectAll();
}

void TDragEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  PlaceButton();
}

void TDragEdit::PlaceButton() {
  const int frame = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
  // For example, a 100 × 24 edit with a frame of 2 and a button width of 20 places the button at x
  // 78, y 2, with size 20 × 20.
  button_->setGeometry(width() - buttonWidth_ - frame, frame, buttonWidth_, height() - 2 * frame);
  // Keeps the text from running under the button.
  setTextMargins(0, 0, buttonWidth_ + 2, 0);
}

void TDragEdit::ShowConversionError(const QString& message) {
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), message, QMessageBox::Ok, this);
  // exec() is modal and holds up the press handler until the box is closed; subclasses may
  // override ShowConversionError to report differently.
  box.exec();
}

}  // namespace koyomaru
