/*
 * Builds the Open dialog's filter list from the registered formats and runs a Qt-drawn Save dialog
 * with three types, each carrying extension patterns. A type's number is its place in the type
 * list, and PatternsOf turns that number into patterns. Those patterns drive two things: the
 * listing filter on the dialog's file model, and the extension rewrite in its file-name box when
 * the user picks another type. The name helpers look for an extension only after the last slash,
 * so a dot in a directory name is never taken for one.
 */
#include "app/windows/PictureDialogs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <array>

namespace koyomaru {

QStringList OpenPictureFilters(const std::vector<TPictureFormat>& formats) {
  QStringList all, entries;
  for (const TPictureFormat& f : formats) {
    const QString pattern = QStringLiteral("*.") + QString::fromStdString(f.Extension);
    all << pattern;
    // The working image names its formats in the interface's language.
    entries << QStringLiteral("%1 (%2)").arg(QString::fromStdString(f.Description), pattern);
  }
  // The all-formats entry goes first, its patterns joined by blanks: formats bmp and png give
  // "(*.bmp *.png)".
  entries.prepend(
      QCoreApplication::translate("koyomaru::OpenPictureFilters", "すべての画像 (%1)").arg(all.join(QLatin1Char(' '))));
  return entries;
}

namespace {

// The save types, in the order of their numbers: the name the type list
// shows (translated there) and the patterns the listing uses.
struct TSaveType {
  const char* name;
  const char* patterns;
};
constexpr std::array<TSaveType, 3> kSaveTypes = {{
    {QT_TRANSLATE_NOOP("koyomaru::TSavePictureDialog", "ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)"), "*.bmp"},
    {QT_TRANSLATE_NOOP("koyomaru::TSavePictureDialog", "JPEG Image File (*.jpg; *.jpeg)"), "*.jpg; *.jpeg"},
    {QT_TRANSLATE_NOOP("koyomaru::TSavePictureDialog", "PNG Image File (*.png)"), "*.png"},
}};

// The patterns of a type (1 to 3), without the ";" between them: Qt
// separates patterns by blanks only.  None for another number.
QStringList PatternsOf(int filterIndex) {
  // Any number out of range, including the 0 from a filter not in the list, gives an empty list.
  if (filterIndex < 1 || filterIndex > static_cast<int>(kSaveTypes.size())) return {};
  QString patterns = QString::fromUtf8(kSaveTypes[static_cast<std::size_t>(filterIndex - 1)].patterns);
  // "*.jpg; *.jpeg" becomes "*.jpg  *.jpeg"; skipping empty parts then drops the blank between the
  // two spaces, leaving two patterns.
  patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
  return patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Start of the extension (its dot) in the file part, or -1.
qsizetype ExtensionStart(const QString& name) {
  const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // For "dir.v2/name" the dot comes before the slash, so the result is -1.
  return dot > slash ? dot : -1;
}

}  // namespace

QString WithExtension(const QString& name, const QString& extension) {
  const qsizetype dot = ExtensionStart(name);
  return (dot < 0 ? name : name.left(dot)) + extension;
}

QString LowerExtensionOf(const QString& name) {
  const qsizetype dot = ExtensionStart(name);
  QString ext = dot < 0 ? QString() : name.mid(dot);
  for (QChar& c : ext)
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
  return ext;
}

TSavePictureDialog::TSavePictureDialog(QWidget* parent, const QString& proposedName, int proposedType)
    : QFileDialog(parent) {
  setObjectName(QStringLiteral("SavePictureDialog1"));
  setWindowTitle(tr("名前を付けて保存"));
  // Qt's own dialog is needed because ShowFilesOfType and FileNameBox look up its child widgets,
  // which a native dialog does not create.
  setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  for (const TSaveType& type : kSaveTypes) filters << tr(type.name);
  setNameFilters(filters);
  // A proposed type out of range falls back to the bitmap type, so the filter index below stays
  // inside the list.
  if (proposedType < kBmp || proposedType > kPng) proposedType = kBmp;
  selectNameFilter(filters.value(proposedType - 1));
  ShowFilesOfType(proposedType);
  if (!proposedName.isEmpty()) selectFile(proposedName);
  connect(this, &QFileDialog::filterSelected, this, [this](const QString& filter) {
    // indexOf gives -1 for a filter not in the list, which makes 0 here, and the helpers treat 0
    // as no type.
    const int index = static_cast<int>(nameFilters().indexOf(filter)) + 1;
    ShowFilesOfType(index);
    SavePictureDialog1TypeChange(index);
  });
}

void TSavePictureDialog::ShowFilesOfType(int filterIndex) {
  // Setting the model's name filters narrows the listing to the type's patterns; without the model
  // nothing changes.
  if (auto* model = findChild<QFileSystemModel*>()) model->setNameFilters(PatternsOf(filterIndex));
}

int TSavePictureDialog::FilterIndex() const {
  const qsizetype index = nameFilters().indexOf(selectedNameFilter());
  // A selected filter not found in the list reads as the bitmap type.
  return index < 0 ? kBmp : static_cast<int>(index) + 1;
}

QString TSavePictureDialog::FileNameBox() const {
  const auto* box = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  return box ? box->text() : QString();
}

// The first pattern without its star, so type 2 gives ".jpg" and not ".jpeg"; an unknown type
// gives "".
QString TSavePictureDialog::ExtensionOfType(int filterIndex) { return PatternsOf(filterIndex).value(0).mid(1); }

int TSavePictureDialog::TypeOfName(const QString& name) {
  // "Photo.JPEG" gives "*.jpeg", which is found among type 2's patterns.
  const QString pattern = QLatin1Char('*') + LowerExtensionOf(name);
  for (int type = kBmp; type <= kPng; ++type)
    if (PatternsOf(type).contains(pattern)) return type;
  return 0;
}

void TSavePictureDialog::SavePictureDialog1TypeChange(int filterIndex) {
  const QString name = FileNameBox();
  const QString extension = ExtensionOfType(filterIndex);
  if (name.isEmpty() || extension.isEmpty()) return;
  // Only the file part goes back into the box, so a directory typed there is dropped.
  selectFile(QFileInfo(WithExtension(name, extension)).fileName());
}

}  // namespace koyomaru
