#pragma once
// The picture Open dialog's file types and the Save dialog, Qt's own
// dialogs (not the desktop's), which behave the same everywhere.

#include <QFileDialog>
#include <vector>

#include "pictures/EffectBmp.h"

namespace koyomaru {

// "All pictures" first, then one entry per registered format, the names
// in the interface's language.
QStringList OpenPictureFilters(const std::vector<TPictureFormat>& formats);

// The name with its extension replaced (or added when it has none).
QString WithExtension(const QString& name, const QString& extension);
// The extension with its dot, ASCII letters lower-cased ("" when none).
QString LowerExtensionOf(const QString& name);

class TSavePictureDialog : public QFileDialog {
  Q_OBJECT

 public:
  // The types, in the order of the type list.
  enum { kBmp = 1, kJpeg = 2, kPng = 3 };

  // Opens on `proposedName` with the type `proposedType` chosen.
  TSavePictureDialog(QWidget* parent, const QString& proposedName, int proposedType = kBmp);

  // The chosen file type, 1 to 3.
  int FilterIndex() const;
  // The text of the file-name box.
  QString FileNameBox() const;
  // A new type renames the extension in the file-name box: ".bmp", ".jpg"
  // for the JPEG type, or ".png".
  void SavePictureDialog1TypeChange(int filterIndex);

  // The extension the filter names for a type.
  static QString ExtensionOfType(int filterIndex);
  // The type whose extension `name` has (.bmp, .jpg, .jpeg, .png in any
  // case), 0 when it names none.
  static int TypeOfName(const QString& name);

 private:
  void ShowFilesOfType(int filterIndex);
};

}  // namespace koyomaru
