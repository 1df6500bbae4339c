#pragma once
// The main window: every drawing choice lives in one of its controls, and
// its commands carry the workflow (open, draw, renew, save, copy).  The
// controls, actions and connections are built in MainWindowControls.cpp,
// the commands live in MainWindowCommands.cpp and the binding of the
// controls to TSettings in MainWindowSettings.cpp.

#include <QMainWindow>
#include <QMargins>
#include <QString>
#include <exception>
#include <memory>
#include <string>

#include "app/Drawing.h"
#include "app/Settings.h"
#include "app/SettingsLocation.h"
#include "app/SettingsStore.h"
#include "app/windows/AboutDialog.h"
#include "engine/DayList.h"
#include "pictures/EffectBmp.h"

class QAction;
class QActionGroup;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;
class QWidget;

namespace koyomaru {

class TColorPanel;
class TDragEdit;
class THistoryMenu;
class TfrmCanvas;
class TQtClipboard;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // Reads the settings and the two lists through a store at `location` and
  // creates the working image.  The preview window is created hidden;
  // RunDesktop shows both.
  explicit TForm1(const TSettingsLocation& location, QWidget* parent = nullptr);
  ~TForm1() override;

  // The start-up's picture; a failure is reported in the error box.
  void LoadPicture(const QString& fileName);
  TfrmCanvas& Preview() { return *preview_; }
  // Places the preview beside this window's frame.
  void PlacePreview();
  TEffectBitmap& WorkingImage() { return image_; }

  // Every setting as the controls hold it now, and the reverse.
  TSettings CurrentSettings() const;
  void ApplySettings(const TSettings& settings);

  // Closes as the session ends (SIGTERM at a logout): nobody is there to
  // answer, so an unsaved drawing is not asked about; the settings are
  // saved as at any closing.
  void CloseAtLogout();

 signals:
  // The window closed with its settings saved: the program ends.
  void Closed();
  // A Draw or a live redraw has put a new drawing on the preview.
  void drawn();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // What a drawing on the preview shows.
  enum class TDrawn { Nothing, Calendar, Memo };

  // MainWindowControls.cpp
  void createActions();
  void createMenus();
  QWidget* createToolBar();
  void createPages();
  QWidget* createDatePage();
  QWidget* createPositionPage();
  QWidget* createStylePage();
  QWidget* createHolidayPage();
  QWidget* createMemoPage();
  void createConnections();

  // MainWindowCommands.cpp
  // Runs a command; any std::exception it raises (std::bad_alloc among
  // them) is shown in the error box and the program goes on.
  template <typename Command>
  void guarded(Command&& command) {
    try {
      command();
    } catch (const std::exception& error) {
      reportFailure(error);
    }
  }
  // A slot that runs `member` through guarded().
  template <typename... Args>
  auto command(void (TForm1::*member)(Args...)) {
    return [this, member](Args... args) { guarded([&] { (this->*member)(args...); }); };
  }
  // Gives the command up: the error box shows why.
  void reportFailure(const std::exception& error);
  void updateActions();
  void showError(const QString& message);

  void openPicture();
  void readPicture(const QString& fileName);
  void dropPicture(const QString& fileName);
  void openRecentFile(const QString& fileName);
  void saveAs();
  // The preview as it stands, as the desktop's wallpaper (app/Wallpaper.h).
  void setAsWallpaper();
  // The monthly wallpaper timer, for the picture file opened last.
  void setWallpaperTimer(bool on);
  // Save As: name, then overwrite, then the JPEG quality; the drawing
  // becomes the working image only once its file is written.  True when
  // the file was written.
  bool saveDrawing();
  // Asks what becomes of a drawing not yet saved or copied; true when the
  // window may close.
  bool settleUnsavedDrawing();
  void paste();
  void copy();
  void about();
  // Stores the language of `choice` for the next start and tells so.
  void chooseLanguage(QAction* choice);
  void zoomToFit();
  void zoomToActualSize();
  void zoomIn();
  void zoomOut();
  void draw();
  void clearDrawing();
  void renew();
  void drawAtPoint(QPoint point);
  void showBesidePreview(QPoint screenPoint);
  // Moves the window's frame to `framePoint`, or as near as keeps the
  // window whole on the screen's available area.
  void moveOnScreen(QPoint framePoint);
  QPoint frameOnScreen(QPoint framePoint) const;
  // The calendar a quarter of the picture's width: font, gaps and shadow
  // offsets scaled together.
  void fitSizeToPicture();
  // The fields and fonts take the size of `sized`.
  void showCalendarSize(const TSettings& sized);
  void showMemoSize(const TSettings& sized);
  void scaleDrawing(double factor);
  void chooseCalendarFont();
  void chooseMemoFont();
  void chooseColor(TColorPanel* panel);
  void editKyureki();
  void editHolidays();
  void editSchedules();
  void editDayList(TDayListKind kind, DayList& list);
  void chosenMonthEdited();
  // A setting the drawing uses changed: with AutoDraw on and a drawing
  // shown, a redraw follows once the changes pause.
  void settingChanged();
  void redrawLive();
  // The drawing is gone or committed: changes redraw nothing until the
  // next Draw.
  void stopLiveDrawing();

  void pictureChanged();
  void setDocumentName(const QString& name);
  // The next save dialog's name and type follow `name`.
  void proposeSaveAs(const QString& name);
  bool confirmOverwrite(const QString& name);
  void drawCalendar();
  void drawMemo();
  // Puts `drawing`, with `painted` drawn on it, on the preview; the status
  // line tells when its texts reach past the picture.
  void showDrawing(TBitmap drawing, const TDrawing& painted, TDrawn what);
  void showMemoDrawing(const QString& text);
  void addMemoToHistory(const QString& text);
  void movePositionsTo(QPoint point);
  void moveDrawing(QPoint offset);

  // MainWindowSettings.cpp
  void bindRanges();
  // Connects the change signal of every bound control, and of the month
  // fields, to settingChanged().
  void connectSettingChanges();
  void readSettings();
  DayList readDayList(TDayListKind kind);
  // False when the file could not be written (the window then stays open);
  // a file that could not be read at start is left as it was.
  bool writeSettings();
  // Sets the month view to the chosen month; a year above 9999 reports the
  // date error when `reportErrors`.
  void showChosenMonth(bool reportErrors);
  // The month the user paged to in the month view becomes the chosen one.
  void chooseShownMonth(int year, int month);
  int chosenYear() const;
  // The language menu checks the stored choice.
  void showLanguage();

  TSettingsStore store_;
  TEffectBitmap image_;
  DayList holidays_;
  DayList schedules_;
  // Settings without a control of their own.
  TFont calendarFont_;
  TFont memoFont_;
  TKyureki kyureki_{};
  // The interface's language as stored: "ja", "en" or "" for the locale's.
  std::string language_;
  // The place read from the settings, written back unchanged where the
  // window's place is not known (Wayland).
  QPoint placeRead_;
  std::unique_ptr<TQtClipboard> clipboard_;
  std::unique_ptr<TfrmCanvas> preview_;
  // What the last Draw put on the preview, which a drag there moves.
  TDrawn lastDrawn_ = TDrawn::Nothing;
  // The save dialog's proposal, set by setDocumentName.
  QString proposedSaveName_;
  int proposedSaveType_ = 1;  // the save dialog's type: BMP
  // The picture file last opened, never proposed as a save's target.
  QString sourcePicture_;
  // The JPEG dialog's quality setting chosen last (JpegSave/Quality).
  int jpegQuality_ = 0;
  // The preview holds a drawing that was neither saved nor copied: Draw
  // sets it; a written Save As, Copy, Clear and a new picture clear it.
  // Renew keeps it, as the working image then differs from its file.
  bool drawingUnsaved_ = false;
  // Off only while closing at a logout.
  bool askBeforeClosing_ = true;
  TAboutDialog aboutDialog_;
  // Restarted by each change of a setting, so that a burst of changes
  // redraws once.
  QTimer* liveDrawTimer_ = nullptr;
  // A Draw has drawn since the last Clear, Renew or picture change.
  bool drawingShown_ = false;

  // Actions, shared by the menus and the tool buttons.
  QAction* openAction_ = nullptr;
  QAction* saveAsAction_ = nullptr;
  QAction* wallpaperAction_ = nullptr;
  QAction* wallpaperTimerAction_ = nullptr;
  QAction* exitAction_ = nullptr;
  QAction* pasteAction_ = nullptr;
  QAction* copyAction_ = nullptr;
  QAction* aboutAction_ = nullptr;
  QAction* drawAction_ = nullptr;
  QAction* clearAction_ = nullptr;
  QAction* renewAction_ = nullptr;
  QAction* zoomToFitAction_ = nullptr;
  QAction* actualSizeAction_ = nullptr;
  QAction* zoomInAction_ = nullptr;
  QAction* zoomOutAction_ = nullptr;
  QAction* fitSizeAction_ = nullptr;
  QAction* recentFilesSeparator_ = nullptr;
  QActionGroup* languageGroup_ = nullptr;
  QAction* systemLanguageAction_ = nullptr;
  QAction* japaneseAction_ = nullptr;
  QAction* englishAction_ = nullptr;
  THistoryMenu* recentFiles_ = nullptr;

  QTabWidget* pages_ = nullptr;
  QWidget* memoPage_ = nullptr;

  // The controls that take part in more than their setting; the others
  // are reached by the binding through their object names.
  QCheckBox* otherMonth_ = nullptr;
  QWidget* monthGroup_ = nullptr;
  TDragEdit* yearField_ = nullptr;
  QComboBox* monthList_ = nullptr;
  QCalendarWidget* monthView_ = nullptr;
  QCheckBox* rokuyo_ = nullptr;
  QWidget* rokuyoGroup_ = nullptr;
  QPushButton* kyurekiButton_ = nullptr;

  QSpinBox* calendarLeft_ = nullptr;
  QSpinBox* calendarTop_ = nullptr;
  QCheckBox* calendarShadow_ = nullptr;
  QWidget* calendarShadowGroup_ = nullptr;
  QCheckBox* calendarBackdrop_ = nullptr;
  QWidget* calendarBackdropGroup_ = nullptr;
  QPushButton* calendarFontButton_ = nullptr;
  QCheckBox* autoDraw_ = nullptr;

  QCheckBox* showHolidays_ = nullptr;
  QWidget* holidayGroup_ = nullptr;
  QPushButton* editHolidaysButton_ = nullptr;
  QPushButton* editSchedulesButton_ = nullptr;

  QComboBox* memoText_ = nullptr;
  QSpinBox* memoLeft_ = nullptr;
  QSpinBox* memoTop_ = nullptr;
  QPushButton* memoFontButton_ = nullptr;
  QCheckBox* memoShadow_ = nullptr;
  QWidget* memoShadowGroup_ = nullptr;
  QCheckBox* memoBackdrop_ = nullptr;
  QWidget* memoBackdropGroup_ = nullptr;
};

// The settings' date error, as the window tells it (through tr()).
inline constexpr const char* kDateErrorText =
    QT_TRANSLATE_NOOP("koyomaru::TForm1", "日付に変換できない値が渡されました");

// The memo history keeps this many entries once it has reached them.
constexpr int kMemoHistoryMax = 33;

// The pause after a change of a setting before the live redraw, short
// enough that the redraw shows within 100 ms of the last change.
constexpr int kLiveDrawDelayMs = 20;

}  // namespace koyomaru
