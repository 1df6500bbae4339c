#include "components/DragEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <limits>

#include "components/IniGT.h"

namespace koyomaru {

namespace {

QString NotInteger(const QString& text) { return QStringLiteral("'%1' は整数ではありません").arg(text); }
QString NotFloat(const QString& text) { return QStringLiteral("'%1' は浮動小数点数ではありません").arg(text); }

// Float to integer, halves to the even neighbour, kept inside the int range.
int RoundToInt(float value) {
  const double rounded = std::nearbyint(static_cast<double>(value));
  if (std::isnan(rounded)) return 0;
  return static_cast<int>(
      std::clamp(rounded, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

int SaturatedInt(long long value) {
  return static_cast<int>(
      std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Ctrl stands in for Alt: many desktops take Alt+drag to move the window.
bool WithAlt(Qt::KeyboardModifiers modifiers) { return modifiers & (Qt::AltModifier | Qt::ControlModifier); }

QString GroupThousands(QString fixed) {
  const qsizetype sign = fixed.startsWith(QLatin1Char('-')) ? 1 : 0;
  qsizetype point = fixed.indexOf(QLatin1Char('.'));
  if (point < 0) point = fixed.size();
  for (qsizetype at = point - 3; at > sign; at -= 3) fixed.insert(at, QLatin1Char(','));
  return fixed;
}

QString ExponentForm(double value, int precision, int digits) {
  // Qt writes "1.5000000E+03"; the edit writes the exponent with its sign
  // and at least `digits` digits.
  const QString text = QString::number(value, 'E', std::clamp(precision, 1, 18) - 1);
  const qsizetype e = text.indexOf(QLatin1Char('E'));
  if (e < 0) return text;  // inf or nan
  const int exponent = text.mid(e + 1).toInt();
  return text.left(e) + (exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+")) +
         QString::number(std::abs(exponent)).rightJustified(std::clamp(digits, 0, 4), QLatin1Char('0'));
}

}  // namespace

QColor ToQColor(TColor color) {
  const TColor c = ResolveSystemColor(color);
  return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

QString FormatFloat(double value, TFloatFormat format, int precision, int digits) {
  precision = std::clamp(precision, 1, 18);
  digits = std::clamp(digits, 0, 18);
  if (format == TFloatFormat::ffExponent) return ExponentForm(value, precision, digits);
  if (format == TFloatFormat::ffGeneral) return QString::number(value, 'G', precision);
  // A value with more integer digits than the precision holds only fits
  // the exponent form.
  if (!std::isfinite(value) || std::fabs(value) >= std::pow(10.0, precision)) return ExponentForm(value, precision, 3);
  const double significant = QString::number(value, 'E', precision - 1).toDouble();
  const QString fixed = QString::number(significant, 'f', digits);
  switch (format) {
    case TFloatFormat::ffNumber: return GroupThousands(fixed);
    case TFloatFormat::ffCurrency: return QStringLiteral("¥") + GroupThousands(fixed);
    default: return fixed;
  }
}

int StrToInt(const QString& text) {
  const std::optional<std::int32_t> value = ParseIniInteger(text.trimmed().toStdString());
  if (!value) throw EConvertError(NotInteger(text).toStdString());
  return *value;
}

float StrToFloat(const QString& text) {
  static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
  bool ok = number.match(text).hasMatch();
  const double value = ok ? text.trimmed().toDouble(&ok) : 0;
  const auto single = static_cast<float>(value);
  if (!ok || !std::isfinite(single)) throw EConvertError(NotFloat(text).toStdString());
  return single;
}

TDragButton::TDragButton(TDragEdit* edit) : QFrame(edit), edit_(edit) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
  setAutoFillBackground(true);
  setCursor(Qt::SizeHorCursor);
  setAccessibleName(QStringLiteral("左右にドラッグして値を変える"));
}

void TDragButton::SetMark(const QString& mark, TColor color) {
  mark_ = mark;
  markColor_ = color;
  setAccessibleDescription(mark);
  update();
}

void TDragButton::SetButtonColor(TColor color) {
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ToQColor(color));
  setPalette(pal);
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
  button_->SetMark(inactiveMark_, clBlack);
  button_->SetButtonColor(buttonColor_);
  button_->show();
  PlaceButton();
}

QString TDragEdit::Increment() const { return NumberText(increment_); }
void TDragEdit::SetIncrement(const QString& text) { SetNumber(increment_, text, true); }
QString TDragEdit::MinValue() const { return NumberText(minValue_); }
void TDragEdit::SetMinValue(const QString& text) { SetNumber(minValue_, text, false); }
QString TDragEdit::MaxValue() const { return NumberText(maxValue_); }
void TDragEdit::SetMaxValue(const QString& text) { SetNumber(maxValue_, text, false); }

void TDragEdit::SetNumber(TNumber& number, const QString& text, bool increment) {
  const float value = StrToFloat(text);
  number.f = value;
  if (!increment) {
    number.i = RoundToInt(value);
  } else if (valueType_ == TValueType::Int) {
    number.i = std::max(RoundToInt(value), 1);
  }
}

QString TDragEdit::NumberText(const TNumber& number) const {
  if (valueType_ == TValueType::Int) return QString::number(number.i);
  return FormatFloat(number.f, floatFormat_, floatPrecision_, floatDigits_);
}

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

void TDragEdit::SetButtonColor(TColor color) {
  buttonColor_ = color;
  button_->SetButtonColor(color);
}

void TDragEdit::SetInactiveMark(const QString& mark) {
  inactiveMark_ = mark;
  if (!dragging_) button_->SetMark(mark, button_->MarkColor());
}

void TDragEdit::SetInactiveColor(TColor color) {
  inactiveColor_ = color;
  if (!dragging_) button_->SetMark(button_->Mark(), color);
}

void TDragEdit::ButtonPressed(const QPoint& pos) {
  if (isReadOnly() || !isEnabled()) return;
  pressed_ = pos;
  if (text().isEmpty()) setText(QStringLiteral("0"));
  if (!TakeStartValue()) return;
  button_->SetMark(activeMark_, activeColor_);
  QPalette pal = palette();
  pal.setColor(QPalette::Text, Qt::black);
  setPalette(pal);
  button_->SetLowered(true);
  dragging_ = true;
}

bool TDragEdit::TakeStartValue() {
  const QString current = text();
  try {
    if (valueType_ == TValueType::Int) {
      startInt_ = StrToInt(current);
    } else if (floatFormat_ == TFloatFormat::ffFixed) {
      startFloat_ = StrToFloat(current);
    } else if (floatFormat_ == TFloatFormat::ffExponent) {
      qsizetype e = current.indexOf(QLatin1Char('E'));
      if (e < 0) e = current.indexOf(QLatin1Char('e'));
      startFloat_ = StrToFloat(e < 0 ? current : current.left(e));
      startExponent_ = e < 0 ? 0 : StrToInt(current.mid(e + 1));
    }
  } catch (const EConvertError& error) {
    ShowConversionError(QString::fromStdString(error.what()));
    return false;
  }
  return true;
}

void TDragEdit::ButtonMoved(const QPoint& pos, Qt::KeyboardModifiers modifiers) {
  if (!dragging_ || isReadOnly() || !isEnabled()) return;
  // A step of no pixels would divide by zero; it counts as one pixel.
  const int steps = (pos.x() - pressed_.x()) / std::max(incStep_, 1);
  if (valueType_ == TValueType::Int) {
    DragInt(steps, modifiers);
  } else if (floatFormat_ == TFloatFormat::ffFixed) {
    DragFixed(steps, modifiers);
  } else if (floatFormat_ == TFloatFormat::ffExponent) {
    DragExponent(steps, modifiers);
  }
}

void TDragEdit::DragInt(int steps, Qt::KeyboardModifiers modifiers) {
  long long factor = (modifiers & Qt::ShiftModifier) ? 10 : 1;
  if (WithAlt(modifiers)) factor *= 100;
  // Far drags of large increments saturate instead of wrapping round.
  int value = SaturatedInt(steps * static_cast<long long>(increment_.i) * factor + startInt_);
  if (rangeLimited_) {
    if (value > maxValue_.i) {
      value = maxValue_.i;
    } else if (value < minValue_.i) {
      value = minValue_.i;
    }
  }
  setText(QString::number(value));
}

void TDragEdit::DragFixed(int steps, Qt::KeyboardModifiers modifiers) {
  float factor = (modifiers & Qt::ShiftModifier) ? 10.0f : 1.0f;
  if (WithAlt(modifiers)) factor *= 100.0f;
  float value = static_cast<float>(steps) * increment_.f * factor + startFloat_;
  if (rangeLimited_) {
    if (value > maxValue_.f) {
      value = maxValue_.f;
    } else if (value < minValue_.f) {
      value = minValue_.f;
    }
  }
  setText(FormatFloat(value, TFloatFormat::ffFixed, floatPrecision_, floatDigits_));
}

void TDragEdit::DragExponent(int steps, Qt::KeyboardModifiers modifiers) {
  float mantissa = startFloat_;
  int exponent = startExponent_;
  if (WithAlt(modifiers)) {
    exponent = SaturatedInt(static_cast<long long>(startExponent_) + steps);
  } else {
    const float factor = (modifiers & Qt::ShiftModifier) ? 10.0f : 1.0f;
    mantissa = static_cast<float>(steps) * increment_.f * factor + startFloat_;
  }
  const double value = std::pow(10.0, exponent) * mantissa;
  // This form does not clamp: a value outside the range is left alone.
  if (rangeLimited_ && (value > maxValue_.f || value < minValue_.f)) return;
  const QString sign = exponent >= 0 ? QStringLiteral("E+") : QStringLiteral("E");
  setText(FormatFloat(mantissa, TFloatFormat::ffFixed, 8, floatDigits_) + sign + QString::number(exponent));
}

void TDragEdit::ButtonReleased() {
  button_->SetMark(inactiveMark_, inactiveColor_);
  button_->SetLowered(false);
  dragging_ = false;
}

bool TDragEdit::AcceptsCharacter(QChar c) const {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return true;
  if ((u < 0x20 || u == 0x7F) && u != u'\r') return true;
  const int caret = hasSelectedText() ? selectionStart() : cursorPosition();
  if ((u == u'+' || u == u'-') && caret == 0) return true;
  const bool fixed = floatFormat_ == TFloatFormat::ffFixed;
  const bool exponent = floatFormat_ == TFloatFormat::ffExponent;
  if (valueType_ != TValueType::Float || !(fixed || exponent)) return false;
  const QString current = text();
  if (u == u'.' && !current.contains(QLatin1Char('.'))) return true;
  if (!exponent) return false;
  const bool hasE = current.contains(QLatin1Char('E'), Qt::CaseInsensitive);
  if ((u == u'E' || u == u'e') && !hasE) return true;
  const QChar before = caret > 0 ? current.at(caret - 1) : QChar();
  return (u == u'+' || u == u'-') && (before == QLatin1Char('E') || before == QLatin1Char('e'));
}

void TDragEdit::keyPressEvent(QKeyEvent* event) {
  // Shortcuts (copy, paste, undo...) and keys without a character pass.
  const QString typed = event->text();
  if (typed.isEmpty() || (event->modifiers() & Qt::ControlModifier)) {
    QLineEdit::keyPressEvent(event);
    return;
  }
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

void TDragEdit::focusInEvent(QFocusEvent* event) {
  const bool hadSelection = hasSelectedText();
  QLineEdit::focusInEvent(event);
  if (autoSelect_ && event->reason() != Qt::MouseFocusReason) {
    selectAll();
  } else if (!autoSelect_ && !hadSelection) {
    deselect();  // QLineEdit selects everything on Tab by itself
  }
}

void TDragEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  PlaceButton();
}

void TDragEdit::PlaceButton() {
  const int frame = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
  button_->setGeometry(width() - buttonWidth_ - frame, frame, buttonWidth_, height() - 2 * frame);
  // Keeps the text from running under the button.
  setTextMargins(0, 0, buttonWidth_ + 2, 0);
}

void TDragEdit::ShowConversionError(const QString& message) {
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), message, QMessageBox::Ok, this);
  box.exec();
}

}  // namespace koyomaru
