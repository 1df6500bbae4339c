#pragma once
// The font dialog: Qt's own font chooser (face, size, style) with a colour
// panel beside it, since a font setting carries its colour.  Bold and italic
// are held by the two check boxes alone: the chooser's style list only
// shows them and sets them.

#include <QDialog>

#include "engine/Types.h"

class QCheckBox;
class QFontDialog;

namespace koyomaru {

class TColorPanel;

class TFontDialog : public QDialog {
  Q_OBJECT

 public:
  TFontDialog(const TFont& font, QWidget* parent = nullptr);

  // The chosen font.  A face that draws as the original one keeps its
  // original name, so a settings file from Windows keeps "ＭＳ Ｐゴシック".
  TFont Font() const;

  QFontDialog& Chooser() { return *chooser_; }
  TColorPanel& ColorPanel() { return *color_; }

 private:
  void ColorClick();
  void ChooserChanged(const QFont& chosen);
  void ShowStyle();

  TFont original_;
  // The face and style the chooser showed last, to tell the user's pick
  // of a style from a change of face or size.
  QString shownFamily_;
  QString shownStyle_;
  QFontDialog* chooser_;
  QCheckBox* bold_;
  QCheckBox* italic_;
  TColorPanel* color_;
};

// Asks for a font; false when cancelled.
bool EditFont(QWidget* owner, TFont& font);

}  // namespace koyomaru
