// The main window's commands: the workflow from a background picture to a
// saved or copied result.
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <filesystem>

#include "app/Drawing.h"
#include "app/windows/AboutDialog.h"
#include "app/windows/Clipboard.h"
#include "app/windows/ColorPanel.h"
#include "app/windows/DayEdit.h"
#include "app/windows/FontDialog.h"
#include "app/windows/JpegSave.h"
#include "app/windows/Kyureki.h"
#include "app/windows/MainWindow.h"
#include "app/windows/PictureDialogs.h"
#include "app/windows/PreviewWindow.h"
#include "app/windows/WindowHelpers.h"
#include "components/HistMenu.h"
#include "components/PanelEx.h"
#include "pictures/BitmapCanvas.h"

namespace koyomaru {

namespace {

std::filesystem::path LocalPath(const QString& name) { return QFile::encodeName(name).toStdString(); }

}  // namespace

TForm1::TForm1(const TSettingsLocation& location, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      location_(location),
      image_(UserWorkingImageOptions()),
      clipboard_(std::make_unique<TQtClipboard>()) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Koyomaru"));
  CreateControls();
  CreateMenus();
  ReadSettings();
  CreateHistoryMenu();
  holidayList_ = DayList::LoadFromFile(location_.HolidayFile());
  scheduleList_ = DayList::LoadFromFile(location_.ScheduleFile());
  image_.OnChange = [this](void*) { PictureChanged(); };
  PageControl1->setCurrentIndex(0);
  preview_ = std::make_unique<TfrmCanvas>(*this);
  CreateConnections();
  UpdateActions();
}

TForm1::~TForm1() = default;

void TForm1::ShowError(const QString& message) {
  QMessageBox::critical(this, QStringLiteral("Koyomaru"), message);
}

void TForm1::UpdateActions() {
  const bool picture = !image_.Empty();
  actSaveAs->setEnabled(picture);
  actCopy->setEnabled(picture);
  btnSave->setEnabled(actSaveAs->isEnabled());
  btnCopy->setEnabled(actCopy->isEnabled());
  // btnPaste stays usable: with nothing to paste it does nothing.
  actPaste->setEnabled(image_.CanPaste(*clipboard_));
}

void TForm1::EnableGroups() {
  pnlUseToday->SetEnabled(chkUseToday->isChecked());
  pnlRokuyo->SetEnabled(chkRokuyo->isChecked());
  pnlShadow->SetEnabled(chkShadow->isChecked());
  PanelEx1->SetEnabled(chkHoliday->isChecked());
  pnlMemoShadow->SetEnabled(chkMemoShadow->isChecked());
}

void TForm1::LoadPicture(const QString& fileName) {
  // Anything but an existing file (a folder, a vanished file) is ignored
  // without a word.
  std::error_code ec;
  const std::filesystem::path path = LocalPath(fileName);
  if (!std::filesystem::is_regular_file(path, ec)) return;
  image_.OnProgress = preview_->ProgressHandler();
  try {
    image_.LoadFromFile(path);
  } catch (const std::exception& e) {
    preview_->HideProgress();
    ShowError(QString::fromUtf8(e.what()));
    return;
  }
  AddToRecentFiles(fileName);
  SetDocumentName(fileName);
}

void TForm1::SetDocumentName(const QString& name) {
  preview_->setWindowTitle(QFileInfo(name).fileName() + QStringLiteral(" - プレビュー"));
  proposedSaveName_ = WithExtension(name, QStringLiteral(".bmp"));
}

void TForm1::PictureChanged() {
  const int w = image_.Width(), h = image_.Height();
  updLeft->setMaximum(w);
  updMemoLeft->setMaximum(w);
  updTop->setMaximum(h);
  updMemoTop->setMaximum(h);
  preview_->FitToPicture(image_.Bitmap());
  UpdateActions();
}

void TForm1::actOpenExecute() {
  QFileDialog dialog(this, QStringLiteral("背景画像を開く"));
  dialog.setObjectName(QStringLiteral("OpenPictureDialog1"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(OpenPictureFilters(image_.Formats()));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  LoadPicture(dialog.selectedFiles().first());
}

void TForm1::btnDrawClick() {
  if (image_.Empty()) {
    AlertBox(this, QStringLiteral("背景がありません"), TAlertKind::Information);
    return;
  }
  if (PageControl1->currentWidget() == tbsMemo)
    DrawMemoOnPreview();
  else
    DrawCalendarOnPreview();
}

void TForm1::DrawCalendarOnPreview() {
  const TSettings s = CurrentSettings();
  if (s.UseToday && !s.ChosenMonth()) {
    preview_->ShowWorkingImage(image_.Bitmap());
    ShowError(QString::fromUtf8(kDateErrorText));
    return;
  }
  TBitmapCanvas canvas(preview_->StartDrawing(image_.Bitmap()));
  DrawCalendar(canvas, s, s.MonthToDraw(LocalToday()) / 1, holidayList_, scheduleList_);
  preview_->PictureUpdated();
}

void TForm1::AddMemoToHistory(const QString& text) {
  for (int i = cmbMemo->count() - 1; i >= 0; --i)
    if (cmbMemo->itemText(i).compare(text, Qt::CaseInsensitive) == 0) cmbMemo->removeItem(i);
  cmbMemo->insertItem(0, text);
  if (cmbMemo->count() > kMemoHistoryMax) cmbMemo->removeItem(kMemoHistoryMax);
  cmbMemo->setCurrentIndex(0);
}

void TForm1::DrawMemoOnPreview() {
  const QString text = cmbMemo->currentText();
  if (text.isEmpty()) {
    AlertBox(this, QStringLiteral("メモがありません"), TAlertKind::Information);
    return;
  }
  AddMemoToHistory(text);
  TBitmapCanvas canvas(preview_->StartDrawing(image_.Bitmap()));
  DrawMemo(canvas, CurrentSettings(), text.toStdString());
  preview_->PictureUpdated();
}

void TForm1::btnClearClick() { preview_->ShowWorkingImage(image_.Bitmap()); }

void TForm1::btnRenewalClick() { preview_->RenewInto(image_.Bitmap()); }

void TForm1::MovePositionsTo(int x, int y) {
  // Taken as 16-bit values; the fields then limit them to their ranges.
  const auto x16 = static_cast<std::int16_t>(x), y16 = static_cast<std::int16_t>(y);
  updLeft->setValue(x16);
  updTop->setValue(y16);
  updMemoLeft->setValue(x16);
  updMemoTop->setValue(y16);
}

bool TForm1::ConfirmOverwrite(const QString& name) {
  if (!QFileInfo::exists(name)) return true;
  const QString text = name + QStringLiteral("\nこのファイルはすでに存在します。\n\n上書きしてよろしいですか？");
  return AlertBox(this, text, TAlertKind::Warning, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

void TForm1::actSaveAsExecute() {
  if (image_.Empty()) {
    AlertBox(this, QStringLiteral("画像がありません"), TAlertKind::Warning);
    return;
  }
  TSavePictureDialog dialog(this, proposedSaveName_);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  QString name = dialog.selectedFiles().first();
  const QString given = LowerExtensionOf(name);
  btnRenewalClick();
  try {
    if (dialog.FilterIndex() == TSavePictureDialog::kJpeg) {
      if (given != QLatin1String(".jpg") && given != QLatin1String(".jpeg"))
        name = WithExtension(name, QStringLiteral(".jpeg"));
      TdlgJpeg options(this);
      if (ShowCentered(options, this) == QDialog::Accepted && ConfirmOverwrite(name))
        image_.SaveToJpegFile(LocalPath(name), options.Quality(), options.Progressive());
    } else {
      if (given != QLatin1String(".bmp")) name = WithExtension(name, QStringLiteral(".bmp"));
      if (ConfirmOverwrite(name)) image_.SaveToFile(LocalPath(name));
    }
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
    return;
  }
  SetDocumentName(name);
}

void TForm1::actPasteExecute() {
  try {
    if (image_.PasteFromClipboard(*clipboard_)) SetDocumentName(QStringLiteral("クリップボード"));
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
  }
  UpdateActions();
}

void TForm1::actCopyExecute() {
  if (preview_->Picture().Empty()) return;
  clipboard_->SetBitmap(preview_->Picture());
  UpdateActions();
}

void TForm1::actAboutExecute() { AboutDialog1.Execute(this); }

void TForm1::mnuExitClick() { close(); }

void TForm1::closeEvent(QCloseEvent* event) {
  if (!WriteSettings()) {
    event->ignore();
    return;
  }
  event->accept();
  preview_->hide();
  emit Closed();
}

void TForm1::btnFontClick() { EditFont(this, calendarFont_); }

void TForm1::btnMemoFontClick() { EditFont(this, memoFont_); }

void TForm1::pnlWeekColorClick(TColorPanel& panel) {
  QColorDialog dialog(ToQColor(panel.Color()), this);
  dialog.setObjectName(QStringLiteral("dlgColor"));
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (dialog.exec() == QDialog::Accepted) panel.SetColor(FromQColor(dialog.selectedColor()));
}

void TForm1::edtYearChange() { ShowChosenMonth(true); }

// The dialog can fill the table for the month that Draw would draw.
void TForm1::btnKyurekiClick() { EditKyureki(this, kyureki_, CurrentSettings().MonthToDraw(LocalToday())); }

// The editors write their files themselves, on OK.
void TForm1::btnEditHolidayClick() {
  EditDayList(this, TDayListKind::Holiday, holidayList_, location_.HolidayFile());
}

void TForm1::btnEditScheduleClick() {
  EditDayList(this, TDayListKind::Schedule, scheduleList_, location_.ScheduleFile());
}

void TForm1::AddToRecentFiles(const QString& fileName) { HistoryMenu1->AddHistory(fileName); }

void TForm1::HistoryMenu1HistorySelected(const QString& fileName) { LoadPicture(fileName); }

}  // namespace koyomaru
