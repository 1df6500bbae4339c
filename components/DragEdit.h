#pragma once
// A one-line integer edit with a button inside its right edge: dragging the
// button sideways steps the value, typing is limited to what an integer
// can hold.  Every change of the text, typed or dragged, is told by
// QLineEdit::textChanged.
//
// Dragging steps by one every IncStep pixels; Shift scales by 10, Alt by
// 100.  Ctrl does what Alt does, because many Linux desktops keep Alt+drag
// for moving windows.

#include <QFrame>
#include <QLineEdit>
#include <stdexcept>

#include "engine/Types.h"

namespace koyomaru {

// A text that is not an integer: "'%s' は整数ではありません".
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr TColor clBtnFace = static_cast<TColor>(0x8000000Fu);

class TDragEdit;

// The button of the edit.  It shows a mark, ◇ at rest and a red ◆ while
// held, and hands press, move and release (with the modifier keys) to its
// edit.
class TDragButton : public QFrame {
  Q_OBJECT
 public:
  explicit TDragButton(TDragEdit* edit);

  void SetMark(const QString& mark, TColor color);
  const QString& Mark() const { return mark_; }
  TColor MarkColor() const { return markColor_; }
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

  // Pixels of drag per step; fewer than one count as one.
  int IncStep() const { return incStep_; }
  void SetIncStep(int pixels) { incStep_ = pixels; }
  // The text as an integer, 0 when it is not one; setting writes the text.
  int Position() const;
  void SetPosition(int value);
  int ButtonWidth() const;
  // Keeps the button's right edge where it is.
  void SetButtonWidth(int width);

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
  bool AcceptsCharacter(QChar c) const;
  void PlaceButton();

  TDragButton* button_;
  int buttonWidth_;
  int incStep_ = 2;

  // Drag state, taken at the press.
  bool dragging_ = false;
  QPoint pressed_;
  int startValue_ = 0;
};

// Qt colour of a TColor, system colours resolved.
QColor ToQColor(TColor color);

// Strict conversion; throws EConvertError with the text above.
int StrToInt(const QString& text);

}  // namespace koyomaru
