// The main window's commands: the workflow from a background picture to a
// saved or copied result.  Each runs through guarded(), computes into
// temporaries and commits at its end, so that a failure leaves the working
// image and the preview as they were.
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <string_view>

#include "app/Drawing.h"
#include "app/Wallpaper.h"
#include "app/WallpaperTimer.h"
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
#include "engine/FileIO.h"
#include "pictures/BitmapCanvas.h"
#include "pictures/Jpeg.h"
#include "pictures/png/PngGraphic.h"

namespace koyomaru {

namespace {

std::filesystem::path LocalPath(const QString& name) { return QFile::encodeName(name).toStdString(); }

bool SameFile(const QString& a, const QString& b) {
  const QFileInfo first(a), second(b);
  if (first.exists() && second.exists()) return first.canonicalFilePath() == second.canonicalFilePath();
  return first.absoluteFilePath() == second.absoluteFilePath();
}

// The extension a name without a type's own gets.
QString ForcedExtension(int type) {
  switch (type) {
    case TSavePictureDialog::kJpeg: return QStringLiteral(".jpeg");
    case TSavePictureDialog::kPng: return QStringLiteral(".png");
    default: return QStringLiteral(".bmp");
  }
}

// Said in the language chosen, which the interface speaks only from the
// next start: neither text goes through the translation.
QString LanguageChangeNote(TLanguage language) {
  return language == TLanguage::Japanese ? QStringLiteral("次回の起動から日本語で表示します。")
                                         : QStringLiteral("Koyomaru will be shown in English the next time it starts.");
}

}  // namespace

TForm1::TForm1(const TSettingsLocation& location, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      store_(location),
      image_(UserWorkingImageOptions()),
      clipboard_(std::make_unique<TQtClipboard>()),
      preview_(std::make_unique<TfrmCanvas>()) {
  setObjectName(QStringLiteral("mainWindow"));
  setWindowTitle(QStringLiteral("Koyomaru"));
  liveDrawTimer_ = new QTimer(this);
  liveDrawTimer_->setSingleShot(true);
  liveDrawTimer_->setInterval(kLiveDrawDelayMs);
  createActions();
  createMenus();
  createPages();
  statusBar()->setObjectName(QStringLiteral("statusBar"));
  bindRanges();
  readSettings();
  holidays_ = readDayList(TDayListKind::Holiday);
  schedules_ = readDayList(TDayListKind::Schedule);
  image_.OnChange = [this](void*) { pictureChanged(); };
  pages_->setCurrentIndex(0);
  PlacePreview();
  try {
    wallpaperTimerAction_->setChecked(WallpaperTimerStatus().on);
  } catch (const std::exception&) {
    // Without a home folder there is no timer to show.
  }
  createConnections();
  updateActions();
}

TForm1::~TForm1() = default;

void TForm1::reportFailure(const std::exception& error) {
  preview_->HideProgress();
  showError(QString::fromUtf8(error.what()));
}

void TForm1::showError(const QString& message) { QMessageBox::critical(this, QStringLiteral("Koyomaru"), message); }

void TForm1::updateActions() {
  const bool picture = !image_.Empty();
  saveAsAction_->setEnabled(picture);
  wallpaperAction_->setEnabled(picture);
  copyAction_->setEnabled(picture);
  pasteAction_->setEnabled(image_.CanPaste(*clipboard_));
  for (QAction* zoom : {zoomToFitAction_, actualSizeAction_, zoomInAction_, zoomOutAction_}) zoom->setEnabled(picture);
  monthGroup_->setEnabled(otherMonth_->isChecked());
  rokuyoGroup_->setEnabled(rokuyo_->isChecked());
  fitSizeAction_->setEnabled(picture);
  calendarShadowGroup_->setEnabled(calendarShadow_->isChecked());
  calendarBackdropGroup_->setEnabled(calendarBackdrop_->isChecked());
  holidayGroup_->setEnabled(showHolidays_->isChecked());
  memoShadowGroup_->setEnabled(memoShadow_->isChecked());
  memoBackdropGroup_->setEnabled(memoBackdrop_->isChecked());
}

void TForm1::LoadPicture(const QString& fileName) {
  guarded([&] { readPicture(fileName); });
}

// A file that cannot be read (missing, a folder, a FIFO, behind a folder
// without permission) raises the reader's message.
void TForm1::readPicture(const QString& fileName) {
  const std::filesystem::path path = LocalPath(fileName);
  RequireReadableFile(path);
  image_.OnProgress = preview_->ProgressHandler();
  image_.LoadFromFile(path);
  recentFiles_->AddHistory(fileName);
  sourcePicture_ = fileName;
  setDocumentName(fileName);
}

// A file that vanished between the drag and the drop is passed over in
// silence; anything else there is read and its failure reported.
void TForm1::dropPicture(const QString& fileName) {
  std::error_code ec;
  if (std::filesystem::symlink_status(LocalPath(fileName), ec).type() == std::filesystem::file_type::not_found) return;
  readPicture(fileName);
}

void TForm1::openRecentFile(const QString& fileName) { readPicture(fileName); }

void TForm1::setDocumentName(const QString& name) {
  preview_->SetDocumentTitle(QFileInfo(name).fileName());
  proposeSaveAs(name);
}

// The picture's own type (BMP for a type that cannot be written), under a
// name beside the picture that is never the picture itself: saving over a
// photo by a mere Enter would lose it.
void TForm1::proposeSaveAs(const QString& name) {
  const int type = TSavePictureDialog::TypeOfName(name);
  proposedSaveType_ = type ? type : int(TSavePictureDialog::kBmp);
  proposedSaveName_ = type ? name : WithExtension(name, ForcedExtension(proposedSaveType_));
  if (!sourcePicture_.isEmpty() && SameFile(proposedSaveName_, sourcePicture_)) {
    const QString extension = proposedSaveName_.mid(WithExtension(proposedSaveName_, QString()).size());
    proposedSaveName_ = WithExtension(proposedSaveName_, QStringLiteral("-koyomaru") + extension);
  }
}

void TForm1::pictureChanged() {
  // Before the fields' new limits report their changes.
  stopLiveDrawing();
  drawingUnsaved_ = false;
  statusBar()->clearMessage();
  const int w = image_.Width(), h = image_.Height();
  calendarLeft_->setMaximum(w);
  memoLeft_->setMaximum(w);
  calendarTop_->setMaximum(h);
  memoTop_->setMaximum(h);
  lastDrawn_ = TDrawn::Nothing;
  preview_->FitToPicture(image_.Bitmap(), frameGeometry(), FrameMargins(*this));
  updateActions();
}

// The window manager's frame is known once the main window shows; until
// then the preview guesses it has none.
void TForm1::PlacePreview() { preview_->PlaceBeside(frameGeometry(), FrameMargins(*this)); }

void TForm1::openPicture() {
  QFileDialog dialog(this, tr("背景画像を開く"));
  dialog.setObjectName(QStringLiteral("openPictureDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(OpenPictureFilters(image_.Formats()));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  readPicture(dialog.selectedFiles().first());
}

void TForm1::draw() {
  if (image_.Empty()) {
    AlertBox(this, tr("背景がありません"), TAlertKind::Information);
    return;
  }
  if (pages_->currentWidget() == memoPage_)
    drawMemo();
  else
    drawCalendar();
  // What this Draw changed on its way (the memo history) is drawn already.
  drawingShown_ = true;
  liveDrawTimer_->stop();
}

void TForm1::settingChanged() {
  if (drawingShown_ && autoDraw_->isChecked()) liveDrawTimer_->start();
}

// Draw again, without asking anything: a month that forms no date or an
// empty memo, met halfway through typing, waits for the next change.  The
// memo history is Draw's alone, or it would fill with every prefix typed.
void TForm1::redrawLive() {
  if (!drawingShown_ || image_.Empty()) return;
  if (pages_->currentWidget() == memoPage_) {
    const QString text = memoText_->currentText();
    if (!text.isEmpty()) showMemoDrawing(text);
    return;
  }
  const TSettings s = CurrentSettings();
  if (!s.UseToday || s.ChosenMonth()) drawCalendar();
}

void TForm1::stopLiveDrawing() {
  drawingShown_ = false;
  liveDrawTimer_->stop();
}

void TForm1::drawCalendar() {
  const TSettings s = CurrentSettings();
  if (s.UseToday && !s.ChosenMonth()) {
    preview_->ShowWorkingImage(image_.Bitmap());
    showError(tr(kDateErrorText));
    return;
  }
  TBitmap drawing = image_.Bitmap();
  TBitmapCanvas canvas(drawing);
  const TDrawing painted = DrawCalendar(canvas, s, s.MonthToDraw(LocalToday()) / 1, holidays_, schedules_);
  showDrawing(std::move(drawing), painted, TDrawn::Calendar);
}

void TForm1::showDrawing(TBitmap drawing, const TDrawing& painted, TDrawn what) {
  if (TextsOutside(painted.texts, drawing.Width(), drawing.Height()) > 0)
    statusBar()->showMessage(tr("カレンダーの一部が画像の外にあります"));
  else
    statusBar()->clearMessage();
  preview_->ShowDrawing(std::move(drawing), GrabBox(painted));
  lastDrawn_ = what;
  drawingUnsaved_ = true;
  emit drawn();
}

void TForm1::addMemoToHistory(const QString& text) {
  for (int i = memoText_->count() - 1; i >= 0; --i)
    if (memoText_->itemText(i).compare(text, Qt::CaseInsensitive) == 0) memoText_->removeItem(i);
  memoText_->insertItem(0, text);
  if (memoText_->count() > kMemoHistoryMax) memoText_->removeItem(kMemoHistoryMax);
  memoText_->setCurrentIndex(0);
}

void TForm1::drawMemo() {
  const QString text = memoText_->currentText();
  if (text.isEmpty()) {
    AlertBox(this, tr("メモがありません"), TAlertKind::Information);
    return;
  }
  showMemoDrawing(text);
  addMemoToHistory(text);
}

void TForm1::showMemoDrawing(const QString& text) {
  TBitmap drawing = image_.Bitmap();
  TBitmapCanvas canvas(drawing);
  const TDrawing painted = DrawMemo(canvas, CurrentSettings(), text.toStdString());
  showDrawing(std::move(drawing), painted, TDrawn::Memo);
}

void TForm1::clearDrawing() {
  stopLiveDrawing();
  drawingUnsaved_ = false;
  statusBar()->clearMessage();
  preview_->ShowWorkingImage(image_.Bitmap());
  lastDrawn_ = TDrawn::Nothing;
}

// A redraw after this would draw a second time over the committed drawing.
void TForm1::renew() {
  stopLiveDrawing();
  preview_->RenewInto(image_.Bitmap());
  lastDrawn_ = TDrawn::Nothing;
}

void TForm1::movePositionsTo(QPoint point) {
  // Taken as 16-bit values; the fields then limit them to their ranges.
  const auto x16 = static_cast<std::int16_t>(point.x()), y16 = static_cast<std::int16_t>(point.y());
  calendarLeft_->setValue(x16);
  calendarTop_->setValue(y16);
  memoLeft_->setValue(x16);
  memoTop_->setValue(y16);
}

// The double click: calendar and memo both move to the point, then Draw.
void TForm1::drawAtPoint(QPoint point) {
  movePositionsTo(point);
  draw();
}

// The drawing dragged in the preview: its fields take the new place
// (limited as they limit what is typed), then it is drawn there once.
void TForm1::moveDrawing(QPoint offset) {
  if (lastDrawn_ == TDrawn::Calendar) {
    calendarLeft_->setValue(calendarLeft_->value() + offset.x());
    calendarTop_->setValue(calendarTop_->value() + offset.y());
    drawCalendar();
  } else if (lastDrawn_ == TDrawn::Memo) {
    memoLeft_->setValue(memoLeft_->value() + offset.x());
    memoTop_->setValue(memoTop_->value() + offset.y());
    drawMemo();
  }
}

void TForm1::showBesidePreview(QPoint screenPoint) {
  // On Wayland the compositor places windows, and the pointer's place on
  // the screen is not told: the window only comes to the front, as far as
  // the compositor lets it (Qt asks through the activation protocol where
  // there is one, and quietly does nothing where there is none).
  if (!OnWayland()) moveOnScreen(screenPoint);
  raise();
  activateWindow();
}

QPoint TForm1::frameOnScreen(QPoint framePoint) const {
  const QScreen* target = QGuiApplication::screenAt(framePoint);
  if (!target) target = screen();
  if (!target) return framePoint;
  const QRect area = target->availableGeometry();
  const QSize outer = frameGeometry().size();
  return {std::max(area.left(), std::min(framePoint.x(), area.right() + 1 - outer.width())),
          std::max(area.top(), std::min(framePoint.y(), area.bottom() + 1 - outer.height()))};
}

void TForm1::moveOnScreen(QPoint framePoint) { move(frameOnScreen(framePoint)); }

bool TForm1::confirmOverwrite(const QString& name) {
  if (!QFileInfo::exists(name)) return true;
  const QString text = tr("%1\nこのファイルはすでに存在します。\n\n上書きしてよろしいですか？").arg(name);
  return AlertBox(this, text, TAlertKind::Warning, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

void TForm1::saveAs() { saveDrawing(); }

void TForm1::setAsWallpaper() {
  if (image_.Empty()) return;
  const TBitmap& drawing = preview_->Picture();
  const TWallpaperReport report = PutWallpaper(
      CurrentSettings().MonthToDraw(LocalToday()),
      [&drawing](const std::filesystem::path& file) { SaveJpegFile(drawing, file, kWallpaperQuality, false); });
  if (!report.set) showError(QString::fromStdString(report.message));
}

void TForm1::setWallpaperTimer(bool on) {
  // Whatever happens, the box ends showing what is on disk.
  struct TShowState {
    QAction* action;
    ~TShowState() {
      try {
        action->setChecked(WallpaperTimerStatus().on);
      } catch (const std::exception&) {
        action->setChecked(false);
      }
    }
  } showState{wallpaperTimerAction_};
  if (!on) {
    TurnWallpaperTimerOff();
    return;
  }
  if (sourcePicture_.isEmpty()) {
    AlertBox(this, tr("毎月の壁紙には画像ファイルが要ります。先に背景画像を開いてください。"), TAlertKind::Information);
    return;
  }
  // The timer's runs read the settings file: it holds what is shown now.
  if (!writeSettings()) return;
  const std::string message = TurnWallpaperTimerOn(LocalPath(sourcePicture_), store_.Location().IniFile);
  AlertBox(this, QString::fromStdString(message), TAlertKind::Information);
}

bool TForm1::saveDrawing() {
  if (image_.Empty()) {
    AlertBox(this, tr("画像がありません"), TAlertKind::Warning);
    return false;
  }
  TSavePictureDialog dialog(this, proposedSaveName_, proposedSaveType_);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  QString name = dialog.selectedFiles().first();
  // A typed extension that names a type chooses it, whatever the list
  // shows: wallpaper.jpg is a JPEG even with the BMP type left chosen.
  int type = TSavePictureDialog::TypeOfName(name);
  if (!type) {
    type = dialog.FilterIndex();
    name = WithExtension(name, ForcedExtension(type));
  }
  // A cancel from here on still starts the next Save As where this one was.
  if (!confirmOverwrite(name)) {
    proposeSaveAs(name);
    return false;
  }
  const TBitmap& drawing = preview_->Picture();
  if (type == TSavePictureDialog::kJpeg) {
    TdlgJpeg options(this, jpegQuality_);
    if (ShowCentered(options, this) != QDialog::Accepted) {
      proposeSaveAs(name);
      return false;
    }
    // Typed settings above 10 give qualities the writer takes as 100.
    jpegQuality_ = std::clamp(options.QualitySetting(), 0, kJpegQualityMax);
    // The working image takes the decoded file only once it is written.
    TEffectBitmap written(kWithoutPluginHost);
    written.Bitmap() = drawing;
    written.SaveToJpegFile(LocalPath(name), options.Quality(), options.Progressive());
    image_.Bitmap() = std::move(written.Bitmap());
    pictureChanged();
  } else {
    if (type == TSavePictureDialog::kPng)
      // The batch mode's writer, so a saved PNG and a rendered one agree.
      TPngGraphic().SaveToFile(drawing, LocalPath(name));
    else
      drawing.SaveToFile(LocalPath(name));
    renew();
  }
  setDocumentName(name);
  drawingUnsaved_ = false;
  return true;
}

void TForm1::paste() {
  if (image_.PasteFromClipboard(*clipboard_)) {
    sourcePicture_.clear();
    setDocumentName(tr("クリップボード"));
  }
  updateActions();
}

void TForm1::copy() {
  if (preview_->Picture().Empty()) return;
  clipboard_->SetBitmap(preview_->Picture());
  drawingUnsaved_ = false;
  updateActions();
}

void TForm1::about() { aboutDialog_.Execute(this); }

// Stored with the other settings at closing; the windows are built in one
// language and keep it until then.
void TForm1::chooseLanguage(QAction* choice) {
  language_ = choice->data().toString().toStdString();
  const TLanguage next = ChooseLanguage(language_);
  if (next == InterfaceLanguage()) return;
  QMessageBox note(QMessageBox::Information, QStringLiteral("Koyomaru"), LanguageChangeNote(next), QMessageBox::Ok,
                   this);
  note.setObjectName(QStringLiteral("languageChangeNote"));
  note.exec();
}

void TForm1::zoomToFit() { preview_->ZoomToFit(); }

void TForm1::zoomToActualSize() { preview_->ZoomActualSize(); }

void TForm1::zoomIn() { preview_->ZoomIn(); }

void TForm1::zoomOut() { preview_->ZoomOut(); }

void TForm1::CloseAtLogout() {
  askBeforeClosing_ = false;
  close();
  askBeforeClosing_ = true;
}

bool TForm1::settleUnsavedDrawing() {
  if (!drawingUnsaved_) return true;
  QMessageBox box(QMessageBox::Question, QStringLiteral("Koyomaru"), tr("描画した画像を保存しますか?"),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
  box.setObjectName(QStringLiteral("unsavedDrawingQuestion"));
  box.button(QMessageBox::Save)->setText(tr("保存"));
  box.button(QMessageBox::Discard)->setText(tr("破棄"));
  box.button(QMessageBox::Cancel)->setText(tr("キャンセル"));
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Save: {
      // A Save As given up or failed keeps the window open with the drawing.
      bool saved = false;
      guarded([&] { saved = saveDrawing(); });
      return saved;
    }
    case QMessageBox::Discard: return true;
    default: return false;
  }
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (askBeforeClosing_ && !settleUnsavedDrawing()) {
    event->ignore();
    return;
  }
  if (!writeSettings()) {
    event->ignore();
    return;
  }
  event->accept();
  preview_->hide();
  emit Closed();
}

void TForm1::fitSizeToPicture() {
  if (image_.Empty()) return;
  TBitmap probe;
  probe.SetSize(1, 1, 24);  // text is measured, never drawn
  TBitmapCanvas measure(probe);
  showCalendarSize(FitCalendarToPicture(CurrentSettings(), image_.Width(), measure));
  // A drawing shown follows at once, drawn once rather than once per field.
  liveDrawTimer_->stop();
  redrawLive();
}

void TForm1::showCalendarSize(const TSettings& sized) {
  calendarFont_ = sized.CalendarFont;
  const std::pair<const char*, int> fields[] = {{"columnGap", sized.H_Space},
                                                {"rowGap", sized.V_Space},
                                                {"calendarShadowX", sized.OffsetLeft},
                                                {"calendarShadowY", sized.OffsetTop}};
  for (const auto& [name, value] : fields) findChild<QSpinBox*>(QString::fromLatin1(name))->setValue(value);
}

void TForm1::showMemoSize(const TSettings& sized) {
  memoFont_ = sized.MemoFont;
  findChild<QSpinBox*>(QStringLiteral("memoShadowX"))->setValue(sized.MemoOffsetLeft);
  findChild<QSpinBox*>(QStringLiteral("memoShadowY"))->setValue(sized.MemoOffsetTop);
}

// The size handle dragged in the preview: the drawing's font, gaps and
// shadow offsets take the new size, then it is drawn once.
void TForm1::scaleDrawing(double factor) {
  if (lastDrawn_ == TDrawn::Calendar) {
    showCalendarSize(ScaleCalendar(CurrentSettings(), factor));
    liveDrawTimer_->stop();
    drawCalendar();
  } else if (lastDrawn_ == TDrawn::Memo) {
    showMemoSize(ScaleMemo(CurrentSettings(), factor));
    liveDrawTimer_->stop();
    drawMemo();
  }
}

void TForm1::chooseCalendarFont() {
  if (EditFont(this, calendarFont_)) settingChanged();
}

void TForm1::chooseMemoFont() {
  if (EditFont(this, memoFont_)) settingChanged();
}

void TForm1::chooseColor(TColorPanel* panel) {
  QColorDialog dialog(ToQColor(panel->Color()), this);
  dialog.setObjectName(QStringLiteral("colorDialog"));
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (dialog.exec() == QDialog::Accepted) panel->SetColor(FromQColor(dialog.selectedColor()));
}

void TForm1::chosenMonthEdited() { showChosenMonth(true); }

// The dialog can fill the table for the month that Draw would draw.
void TForm1::editKyureki() {
  if (EditKyureki(this, kyureki_, CurrentSettings().MonthToDraw(LocalToday()))) settingChanged();
}

void TForm1::editHolidays() { editDayList(TDayListKind::Holiday, holidays_); }

void TForm1::editSchedules() { editDayList(TDayListKind::Schedule, schedules_); }

// The edited list is kept even when its file cannot be written: the error
// box tells why, and the next OK tries again.
void TForm1::editDayList(TDayListKind kind, DayList& list) {
  std::optional<DayList> edited = EditDayList(this, kind, list);
  if (!edited) return;
  list = std::move(*edited);
  settingChanged();
  store_.WriteDayList(kind, list);
}

}  // namespace koyomaru
