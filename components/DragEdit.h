#pragma once
// A one-line numeric edit with a button inside its right edge: dragging the
// button sideways steps the value, typing is limited to number characters.
//
// Properties are getter/setter pairs named like the component's properties
// (Increment / SetIncrement ...); colours are TColor (0x00BBGGRR).  Every
// change of the text, typed or dragged, is told by QLineEdit::textChanged.
//
// Dragging with Alt scales by 100 (or moves the exponent); Ctrl does the
// same, because many Linux desktops keep Alt+drag for moving windows.

#include <QFrame>
#include <QLineEdit>
#include <stdexcept>

#include "engine/Types.h"

namespace koyomaru {

// A text that does not convert to the number asked for:
// "'%s' は整数ではありません" or "'%s' は浮動小数点数ではありません".
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TValueType { Int, Float };
enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

constexpr TColor clBtnFace = static_cast<TColor>(0x8000000Fu);
constexpr TColor clRed = 255;

class TDragEdit;

// The button of the edit.  It shows a mark and hands press, move and
// release (with the modifier keys) to its edit.
class TDragButton : public QFrame {
  Q_OBJECT
 public:
  explicit TDragButton(TDragEdit* edit);

  void SetMark(const QString& mark, TColor color);
  const QString& Mark() const { return mark_; }
  TColor MarkColor() const { return markColor_; }
  void SetButtonColor(TColor color);
  void SetLowered(bool lowered);
  bool Lowered() const { return frameShadow() == QFrame::Sunken; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TDragEdit* edit_;
  QString mark_;
  TColor markColor_ = clBlack;
};

class TDragEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TDragEdit(QWidget* parent = nullptr);

  TValueType ValueType() const { return valueType_; }
  void SetValueType(TValueType type) { valueType_ = type; }
  TFloatFormat FloatFormat() const { return floatFormat_; }
  void SetFloatFormat(TFloatFormat format) { floatFormat_ = format; }
  int FloatDigits() const { return floatDigits_; }
  void SetFloatDigits(int digits) { floatDigits_ = digits; }
  int FloatPrecision() const { return floatPrecision_; }
  void SetFloatPrecision(int precision) { floatPrecision_ = precision; }
  // The three number properties read back in the edit's own number form and
  // throw EConvertError on a text that is not a number, keeping the old value.
  QString Increment() const;
  void SetIncrement(const QString& text);
  QString MinValue() const;
  void SetMinValue(const QString& text);
  QString MaxValue() const;
  void SetMaxValue(const QString& text);
  int IncStep() const { return incStep_; }
  void SetIncStep(int pixels) { incStep_ = pixels; }
  bool RangeLimited() const { return rangeLimited_; }
  void SetRangeLimited(bool limited) { rangeLimited_ = limited; }
  // The text as an integer, 0 when it is not one; setting writes the text.
  int Position() const;
  void SetPosition(int value);
  int ButtonWidth() const;
  // Keeps the button's right edge where it is.
  void SetButtonWidth(int width);
  TColor ButtonColor() const { return buttonColor_; }
  void SetButtonColor(TColor color);
  const QString& ActiveMark() const { return activeMark_; }
  void SetActiveMark(const QString& mark) { activeMark_ = mark; }
  const QString& InactiveMark() const { return inactiveMark_; }
  void SetInactiveMark(const QString& mark);
  TColor ActiveColor() const { return activeColor_; }
  void SetActiveColor(TColor color) { activeColor_ = color; }
  TColor InactiveColor() const { return inactiveColor_; }
  void SetInactiveColor(TColor color);
  bool AutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool on) { autoSelect_ = on; }

  TDragButton* Button() const { return button_; }
  bool Dragging() const { return dragging_; }

 signals:
  // A typed character was refused (and the beep sounded).
  void KeyRefused();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Shows a conversion error of a press; a message box by default.
  virtual void ShowConversionError(const QString& message);

 private:
  friend class TDragButton;
  void ButtonPressed(const QPoint& pos);
  void ButtonMoved(const QPoint& pos, Qt::KeyboardModifiers modifiers);
  void ButtonReleased();
  bool TakeStartValue();
  void DragInt(int steps, Qt::KeyboardModifiers modifiers);
  void DragFixed(int steps, Qt::KeyboardModifiers modifiers);
  void DragExponent(int steps, Qt::KeyboardModifiers modifiers);
  bool AcceptsCharacter(QChar c) const;
  void PlaceButton();

  struct TNumber {
    float f = 0;
    int i = 0;
  };
  void SetNumber(TNumber& number, const QString& text, bool roundedIncrement);
  QString NumberText(const TNumber& number) const;

  TDragButton* button_;
  int buttonWidth_;
  TValueType valueType_ = TValueType::Int;
  TFloatFormat floatFormat_ = TFloatFormat::ffFixed;
  int floatDigits_ = 2;
  int floatPrecision_ = 8;
  TNumber increment_{1.0f, 1};
  TNumber minValue_, maxValue_;
  int incStep_ = 2;
  bool rangeLimited_ = false;
  TColor buttonColor_ = clBtnFace;
  QString activeMark_ = QStringLiteral("◆");
  QString inactiveMark_ = QStringLiteral("◇");
  TColor activeColor_ = clRed;
  TColor inactiveColor_ = clBlack;
  bool autoSelect_ = true;

  // Drag state, taken at the press.
  bool dragging_ = false;
  QPoint pressed_;
  int startInt_ = 0;
  float startFloat_ = 0;
  int startExponent_ = 0;
};

// Qt colour of a TColor, system colours resolved.
QColor ToQColor(TColor color);

// `value` as text in `format` with `precision` significant digits and
// `digits` decimals (or exponent digits for ffExponent).
QString FormatFloat(double value, TFloatFormat format, int precision, int digits);
// Strict conversions; they throw EConvertError with the texts above.
int StrToInt(const QString& text);
float StrToFloat(const QString& text);

}  // namespace koyomaru
