#pragma once
// The main window: every drawing choice lives in one of its controls, and
// its commands carry the workflow (open, draw, renew, save, copy).  The
// controls are built in MainWindowControls.cpp, the commands live in
// MainWindowCommands.cpp and the mapping to and from TSettings in
// MainWindowSettings.cpp.

#include <QMainWindow>
#include <QString>
#include <memory>

#include "app/Settings.h"
#include "app/SettingsLocation.h"
#include "app/windows/AboutDialog.h"
#include "engine/DayList.h"
#include "pictures/EffectBmp.h"

class QAction;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QWidget;

namespace koyomaru {

class TColorPanel;
class TDragEdit;
class THistoryMenu;
class TPanelEx;
class TfrmCanvas;
class TQtClipboard;
class TSavePictureDialog;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // Reads the settings and the two lists from `location` and creates the
  // working image.  The preview window is created hidden; RunDesktop shows
  // both.
  explicit TForm1(const TSettingsLocation& location, QWidget* parent = nullptr);
  ~TForm1() override;

  // Operations the preview window and the start-up use.
  void LoadPicture(const QString& fileName);
  void btnDrawClick();
  // The double click: calendar and memo both move to the point.
  void MovePositionsTo(int x, int y);
  TfrmCanvas& Preview() { return *preview_; }
  TEffectBitmap& WorkingImage() { return image_; }

  // Every setting as the controls hold it now, and the reverse.
  TSettings CurrentSettings() const;
  void ApplySettings(const TSettings& settings);

  // The commands.
  void actOpenExecute();
  void actSaveAsExecute();
  void actPasteExecute();
  void actCopyExecute();
  void actAboutExecute();
  void btnClearClick();
  void btnRenewalClick();
  void mnuExitClick();

 signals:
  // The window closed with its settings saved: the program ends.
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // MainWindowControls.cpp
  void CreateControls();
  QWidget* CreateToolBar();
  QWidget* CreateDatePage();
  QWidget* CreatePositionPage();
  QWidget* CreateStylePage();
  QWidget* CreateHolidayPage();
  QWidget* CreateMemoPage();
  void CreateMenus();
  void CreateHistoryMenu();
  void CreateConnections();

  // MainWindowCommands.cpp
  void UpdateActions();
  void PictureChanged();
  void SetDocumentName(const QString& name);
  bool ConfirmOverwrite(const QString& name);
  void DrawCalendarOnPreview();
  void DrawMemoOnPreview();
  void AddMemoToHistory(const QString& text);
  void SaveRenewedImage(const QString& chosenName, bool jpeg);
  void AddToRecentFiles(const QString& fileName);
  void HistoryMenu1HistorySelected(const QString& fileName);
  void btnFontClick();
  void btnMemoFontClick();
  void pnlWeekColorClick(TColorPanel& panel);
  void edtYearChange();
  void EnableGroups();
  void btnKyurekiClick();
  void btnEditHolidayClick();
  void btnEditScheduleClick();
  void ShowError(const QString& message);

  // MainWindowSettings.cpp
  void ReadSettings();
  bool WriteSettings();
  // Sets the month view to the chosen month; a year above 9999 reports the
  // date error when `reportErrors`.
  void ShowChosenMonth(bool reportErrors);
  int ChosenYear() const;

  TSettingsLocation location_;
  TEffectBitmap image_;
  DayList holidayList_;
  DayList scheduleList_;
  // Settings without a control of their own.
  TFont calendarFont_;
  TFont memoFont_;
  TKyureki kyureki_{};
  std::unique_ptr<TQtClipboard> clipboard_;
  std::unique_ptr<TfrmCanvas> preview_;
  // The save dialog's proposal, set by SetDocumentName.
  QString proposedSaveName_;
  TAboutDialog AboutDialog1;

  // Menus and actions.
  QAction* actOpen = nullptr;
  QAction* actSaveAs = nullptr;
  QAction* actPaste = nullptr;
  QAction* actCopy = nullptr;
  QAction* actAbout = nullptr;
  QAction* mnuExit = nullptr;
  QAction* N2 = nullptr;
  QMenu* mnuFile = nullptr;
  THistoryMenu* HistoryMenu1 = nullptr;

  // Tool buttons.
  QToolButton* btnBack = nullptr;
  QToolButton* btnSave = nullptr;
  QToolButton* btnPaste = nullptr;
  QToolButton* btnCopy = nullptr;
  QToolButton* btnDraw = nullptr;
  QToolButton* btnClear = nullptr;
  QToolButton* btnRenewal = nullptr;

  QTabWidget* PageControl1 = nullptr;
  QWidget* tbsMemo = nullptr;

  // Page "日付".
  QCheckBox* chkUseToday = nullptr;
  TPanelEx* pnlUseToday = nullptr;
  TDragEdit* edtYear = nullptr;
  QComboBox* cmbMonth = nullptr;
  QCalendarWidget* Calendar1 = nullptr;
  QCheckBox* chkRokuyo = nullptr;
  TPanelEx* pnlRokuyo = nullptr;
  QComboBox* cmbRokuyoType = nullptr;
  QPushButton* btnKyureki = nullptr;

  // Page "位置/色/影".
  QSpinBox* updLeft = nullptr;
  QSpinBox* updTop = nullptr;
  QSpinBox* updH_Space = nullptr;
  QSpinBox* updV_Space = nullptr;
  TColorPanel* pnlWeekColor = nullptr;
  TColorPanel* pnlSaturdayColor = nullptr;
  TColorPanel* pnlHolidayColor = nullptr;
  QCheckBox* chkShadow = nullptr;
  TPanelEx* pnlShadow = nullptr;
  QSpinBox* updOffsetLeft = nullptr;
  QSpinBox* updOffsetTop = nullptr;
  QCheckBox* chkItalic = nullptr;
  TColorPanel* pnlShadowColor = nullptr;

  // Page "設定".
  QComboBox* cmbYearType = nullptr;
  QComboBox* cmbYearNum = nullptr;
  QCheckBox* chkNen = nullptr;
  QComboBox* cmbMonthType = nullptr;
  QComboBox* cmbMonthNum = nullptr;
  QComboBox* cmbWeekType = nullptr;
  QComboBox* cmbDayNum = nullptr;
  QPushButton* btnFont = nullptr;

  // Page "休日と予定".
  QCheckBox* chkHoliday = nullptr;
  TPanelEx* PanelEx1 = nullptr;
  QCheckBox* chkHolidayName = nullptr;
  QPushButton* btnEditHoliday = nullptr;
  QCheckBox* chkName = nullptr;
  QPushButton* btnEditSchedule = nullptr;

  // Page "メモ".
  QComboBox* cmbMemo = nullptr;
  QSpinBox* updMemoLeft = nullptr;
  QSpinBox* updMemoTop = nullptr;
  QPushButton* btnMemoFont = nullptr;
  QCheckBox* chkMemoShadow = nullptr;
  TPanelEx* pnlMemoShadow = nullptr;
  QSpinBox* updMemoOffsetLeft = nullptr;
  QSpinBox* updMemoOffsetTop = nullptr;
  QCheckBox* chkMemoItalic = nullptr;
  TColorPanel* pnlMemoShadowColor = nullptr;
};

inline constexpr const char* kDateErrorText = "日付に変換できない値が渡されました";

// The memo history keeps this many entries once it has reached them.
constexpr int kMemoHistoryMax = 33;

}  // namespace koyomaru
