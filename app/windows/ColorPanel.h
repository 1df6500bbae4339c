#pragma once
// A panel that shows a colour setting and opens the colour dialog when it
// is clicked (or pressed with Space or Enter, for keyboard users).  It takes
// the focus by Tab and shows it with a frame.

#include <QFrame>

#include "components/DragEdit.h"  // ToQColor
#include "engine/Types.h"

namespace koyomaru {

class TColorPanel : public QFrame {
  Q_OBJECT

 public:
  // `caption` is the panel's label text; it becomes the accessible name.
  TColorPanel(const QString& objectName, const QString& caption, QWidget* parent = nullptr);

  // The stored colour, a system colour included, kept as it was set.
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  // As a click: opens the colour dialog through whoever listens.
  void Click();

 signals:
  void clicked();
  // The colour became another one.
  void colorChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TColor color_ = 0;
};

// "#rrggbb" of a colour setting, system colours resolved.
QString ColorName(TColor color);
TColor FromQColor(const QColor& color);

}  // namespace koyomaru
