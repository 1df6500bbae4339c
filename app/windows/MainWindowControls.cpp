// Construction of the main window's actions, menus, controls and connections.
#include <QActionGroup>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTextCharFormat>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/windows/ColorPanel.h"
#include "app/windows/MainWindow.h"
#include "app/windows/PreviewWindow.h"
#include "components/DragEdit.h"
#include "components/HistMenu.h"

namespace koyomaru {

namespace {

// The year styles offered in the yearStyle drop-down, each caption showing its style on a sample
// year; the combo box reports a choice as its index in this list, so reordering the items changes
// which index each style has.
const QStringList kYearTypes = {"西暦(1997)", "略('97)", "和暦(平成9)", "(なし)"};
// One list of numeral styles serves the year, month and day alike (yearNumerals, monthNumerals and
// dayNumerals on the style page), so an entry added here appears in all three drop-downs.
const QStringList kNumerals = {"半角英数(1997)",        "全角英数(１９９７)",    "漢字(一九九七)",
                               "古漢字(壱玖玖漆)",      "半角ギリシャ(MCMXCVI)", "半角ギリシャ(mcmxcvi)",
                               "全角ギリシャ(ＭＣＭⅩⅥ)"};
// The month styles for monthStyle, in the order whose index the drop-down reports.
const QStringList kMonthTypes = {"数字のみ(1)",       "英語(January)",          "通常(1月)",          "日本語(睦月)",
                                 "ローマ(Januarius)", "フランス共和(Pluviose)", "フランス共和(雨月)", "(なし)"};
// The weekday styles for weekdayStyle; like the year and month lists, the last entry is the choice
// that shows nothing.
const QStringList kWeekTypes = {"英語(Sunday)", "略(Sun)",       "頭文字(S)",     "日本語(日曜日)",
                                "頭文字(日)",   "サクソン(Sun)", "ラテン(Solis)", "インドネシア(Minggu)",
                                "(なし)"};
// The rokuyo styles for the rokuyoStyle drop-down on the date page.
const QStringList kRokuyoTypes = {"現在(先勝)", "寛政享和頃(泰安)", "鎌倉室町時代(大安)"};

// Each helper below gives its control an object name and a parent that owns and deletes it; the
// commands find some controls by these names alone, so a name changed here must change there too.
QCheckBox* CheckBox(QWidget* parent, const char* name, const QString& caption) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

// The items go in as given, so the drop-down's index is the position in the list passed.
QComboBox* DropDown(QWidget* parent, const char* name, const QStringList& items) {
  auto* list = new QComboBox(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->addItems(items);
  return list;
}

// Used for the buttons the window keeps in fields and connects in createConnections.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

// Its range comes from the settings table, set by the binding.
QSpinBox* PositionField(QWidget* parent, const char* name) {
  // showCalendarSize and showMemoSize look spin boxes up by name (columnGap, rowGap,
  // calendarShadowX and the like) and set their values, so these names are part of how the size
  // commands reach the fields.
  auto* field = new QSpinBox(parent);
  field->setObjectName(QString::fromLatin1(name));
  return field;
}

// The controls under an option's check box, greyed out with it.
QWidget* Group(QWidget* parent, const char* name) {
  // A plain widget, so setEnabled(false) from updateActions greys every control inside it at once.
  auto* group = new QWidget(parent);
  group->setObjectName(QString::fromLatin1(name));
  return group;
}

// The number fields' look: a narrow drag button.
TDragEdit* NumberField(QWidget* parent, const char* name) {
  auto* field = new TDragEdit(parent);
  field->setObjectName(QString::fromLatin1(name));
  // The button width in pixels, the same for every number field made here.
  field->SetButtonWidth(15);
  return field;
}

// Adds "caption field" as a row of a grid; the caption labels the field for
// the keyboard and for assistive technology.
void AddRow(QGridLayout* grid, const QString& caption, QWidget* field, int column = 0) {
  // An empty grid still counts one row.
  const int rows = grid->count() == 0 ? 0 : grid->rowCount();
  // A field at column 0 starts a new row; one at column 2 joins the last row. On an empty grid,
  // column 0 gives row 0; a column 2 call then sees a rowCount of 1 and lands on row 0, beside it.
  const int row = column == 0 ? rows : rows - 1;
  auto* label = new QLabel(caption, field->parentWidget());
  label->setBuddy(field);
  // The label takes the given column and the field the next, so each row has two pairs: columns
  // 0-1 and 2-3.
  grid->addWidget(label, row, column);
  grid->addWidget(field, row, column + 1);
}

QGridLayout* Grid(QWidget* page) {
  auto* grid = new QGridLayout(page);
  // The same 8-pixel margin on every page's grid.
  grid->setContentsMargins(8, 8, 8, 8);
  return grid;
}

void FinishPage(QGridLayout* grid) {
  // The stretch goes on the empty row below the last one, so the extra height gathers there and
  // the controls stay at the top.
  grid->setRowStretch(grid->rowCount(), 1);
  // Column 4 takes the spare width, which keeps columns 0 to 3 packed to the left; the controls
  // spanning five columns reach into it.
  grid->setColumnStretch(4, 1);
}

// The shadow options of the calendar or the memo, under their check box.
QWidget* ShadowGroup(QWidget* page, const char* name, const char* x, const char* y, const char* italic,
                     const char* color) {
  QWidget* group = Group(page, name);
  auto* grid = new QGridLayout(group);
  // The 16-pixel left margin indents the group under the check box that enables it.
  grid->setContentsMargins(16, 0, 0, 0);
  // Row 0, columns 0-1, on the group's own grid.
  AddRow(grid, TForm1::tr("横のズレ(&X):"), PositionField(group, x));
  // Column 2 joins row 0, so the two offsets sit side by side.
  AddRow(grid, TForm1::tr("縦のズレ(&Y):"), PositionField(group, y), 2);
  // Row 1, spanning the label and field columns of the first pair.
  grid->addWidget(CheckBox(group, italic, TForm1::tr("影を斜体にする(&I)")), 1, 0, 1, 2);
  // Column 2 joins the last row, now row 1, so the shadow colour sits beside the italic box.
  AddRow(grid, TForm1::tr("影の色:"), new TColorPanel(QString::fromLatin1(color), TForm1::tr("影の色:"), group), 2);
  return group;
}

// The backdrop's colour and opacity, under its check box.
QWidget* BackdropGroup(QWidget* page, const char* name, const char* color, const char* alpha) {
  QWidget* group = Group(page, name);
  auto* grid = new QGridLayout(group);
  grid->setContentsMargins(16, 0, 0, 0);
  // The panel's object name is the colour's name passed in; createConnections finds every such
  // panel by its type afterwards.
  auto* panel = new TColorPanel(QString::fromLatin1(color), TForm1::tr("帯の色:"), group);
  AddRow(grid, TForm1::tr("帯の色:"), panel);
  // The opacity field joins row 0 beside the colour.
  AddRow(grid, TForm1::tr("不透明度(&P):"), PositionField(group, alpha), 2);
  return group;
}

}  // namespace

void TForm1::createActions() {
  auto action = [this](const char* name, const QString& caption, const QString& toolCaption, const char* theme,
                       QStyle::StandardPixmap fallback) {
    // Owned by the window; the menus, tool buttons and preview all share this one action, so
    // enabling or disabling it reaches every place it appears.
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    // The tool buttons show the short caption under the icon.
    if (!toolCaption.isEmpty()) a->setIconText(toolCaption);
    // A name from the icon theme is tried first, and the style's standard icon stands in where the
    // theme has none; actions passed nullptr get no icon.
    if (theme) a->setIcon(QIcon::fromTheme(QString::fromLatin1(theme), style()->standardIcon(fallback)));
    // The menus show captions only, as they always have.
    a->setIconVisibleInMenu(false);
    return a;
  };
  openAction_ =
      action("openAction", tr("背景画像を開く(&O)..."), tr("背景..."), "document-open", QStyle::SP_DirOpenIcon);
  // The shortcuts set on these actions work wherever the actions are added: the main window, and
  // for some, the preview as well.
  openAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  saveAsAction_ = action("saveAsAction", tr("名前を付けて保存(&A)..."), tr("保存..."), "document-save",
                         QStyle::SP_DialogSaveButton);
  saveAsAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  // No theme name, so no icon and no tool button: this one appears in the File menu only.
  wallpaperAction_ = action("wallpaperAction", tr("壁紙に設定(&W)"), {}, nullptr, {});
  wallpaperTimerAction_ = action("wallpaperTimerAction", tr("毎月自動で更新する(&M)"), {}, nullptr, {});
  // Checkable, so the menu shows whether the monthly timer is on; its shown state is set in the
  // constructor and again after every click by setWallpaperTimer.
  wallpaperTimerAction_->setCheckable(true);
  exitAction_ = action("exitAction", tr("終了(&X)"), {}, nullptr, {});
  // Enabled only while the clipboard holds something the working image can paste (updateActions).
  pasteAction_ = action("pasteAction", tr("イメージの貼り付け(&P)"), tr("貼付"), "edit-paste", QStyle::SP_ArrowDown);
  // An edit field with the focus takes these keys first for its own text.
  pasteAction_->setShortcuts(QKeySequence::Paste);
  copyAction_ = action("copyAction", tr("イメージのコピー(&C)"), tr("コピー"), "edit-copy", QStyle::SP_FileIcon);
  copyAction_->setShortcuts(QKeySequence::Copy);
  aboutAction_ = action("aboutAction", tr("バージョン情報(&A)"), {}, nullptr, {});
  // F5 as in the menus of the preview, which receives this action too.
  drawAction_ = action("drawAction", tr("描画"), tr("描画"), "draw-brush", QStyle::SP_DialogApplyButton);
  drawAction_->setShortcut(QKeySequence(Qt::Key_F5));
  clearAction_ = action("clearAction", tr("消去"), tr("消去"), "edit-clear", QStyle::SP_DialogResetButton);
  renewAction_ = action("renewAction", tr("更新"), tr("更新"), "view-refresh", QStyle::SP_BrowserReload);
  zoomToFitAction_ = action("zoomToFitAction", tr("全体表示(&F)"), {}, nullptr, {});
  zoomToFitAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
  actualSizeAction_ = action("actualSizeAction", tr("等倍(&1)"), {}, nullptr, {});
  actualSizeAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
  zoomInAction_ = action("zoomInAction", tr("拡大(&I)"), {}, nullptr, {});
  // Ctrl+= too: on most keyboards "+" is Shift+"=".
  zoomInAction_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  zoomOutAction_ = action("zoomOutAction", tr("縮小(&O)"), {}, nullptr, {});
  zoomOutAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
  // The same actions in the preview, so their keys work there too.
  preview_->addActions({zoomToFitAction_, actualSizeAction_, zoomInAction_, zoomOutAction_});
  // Enabled only with a picture loaded; fitSizeToPicture then sets the size fields and redraws
  // only if a drawing is already shown, since redrawLive returns otherwise.
  fitSizeAction_ = action("fitSizeAction", tr("大きさを写真に合わせる(&Z)"), {}, nullptr, {});

  // Each language in its own words, never translated, so that one who
  // cannot read the interface's language still finds theirs.  The data is
  // the setting's value.
  languageGroup_ = new QActionGroup(this);
  // A new QActionGroup is exclusive, so checking one language unchecks the others.
  auto language = [this](const char* name, const QString& caption, const char* setting) {
    QAction* a = languageGroup_->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(true);
    a->setData(QString::fromLatin1(setting));
    return a;
  };
  // The data strings are what chooseLanguage stores in language_ and passes to ChooseLanguage.
  systemLanguageAction_ = language("languageSystemAction", QStringLiteral("システムの既定 / System Default"), "");
  japaneseAction_ = language("languageJapaneseAction", QStringLiteral("日本語"), "ja");
  englishAction_ = language("languageEnglishAction", QStringLiteral("English"), "en");
}

void TForm1::createMenus() {
  // The File menu: open, save, wallpaper, the timer's check box, then the recent files and Exit.
  QMenu* file = menuBar()->addMenu(tr("ファイル(&F)"));
  file->setObjectName(QStringLiteral("fileMenu"));
  file->addAction(openAction_);
  file->addAction(saveAsAction_);
  file->addAction(wallpaperAction_);
  file->addAction(wallpaperTimerAction_);
  // Kept in a field and handed to the history menu below, which is given this separator to work
  // from.
  recentFilesSeparator_ = file->addSeparator();
  recentFilesSeparator_->setObjectName(QStringLiteral("recentFilesSeparator"));
  file->addAction(exitAction_);
  QMenu* edit = menuBar()->addMenu(tr("編集(&E)"));
  edit->setObjectName(QStringLiteral("editMenu"));
  edit->addAction(pasteAction_);
  edit->addAction(copyAction_);
  QMenu* view = menuBar()->addMenu(tr("表示(&V)"));
  view->setObjectName(QStringLiteral("viewMenu"));
  view->addAction(zoomToFitAction_);
  view->addAction(actualSizeAction_);
  view->addAction(zoomInAction_);
  view->addAction(zoomOutAction_);
  view->addAction(fitSizeAction_);
  // Not passed through tr(), so the menu's caption reads in both languages whatever the interface
  // speaks.
  QMenu* language = menuBar()->addMenu(QStringLiteral("言語 / &Language"));
  language->setObjectName(QStringLiteral("languageMenu"));
  language->menuAction()->setObjectName(QStringLiteral("languageMenuAction"));
  language->addAction(systemLanguageAction_);
  language->addSeparator();
  language->addAction(japaneseAction_);
  language->addAction(englishAction_);
  // About is an item of the menu bar itself, not of a menu.
  menuBar()->addAction(aboutAction_);

  // Built after the File menu exists, since it takes the separator placed there.
  recentFiles_ = new THistoryMenu(recentFilesSeparator_, this);
  recentFiles_->setObjectName(QStringLiteral("recentFiles"));
  recentFiles_->SetHistoryNum(12);
}

QWidget* TForm1::createToolBar() {
  // A plain widget with a row of buttons rather than a QToolBar, laid out in the central widget
  // above the tabs.
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("toolBar"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  auto tool = [&](const char* name, QAction* action) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    // The button takes its icon, text and enabled state from the action, so updateActions greys
    // the button along with the menu item.
    button->setDefaultAction(action);
    button->setIconSize(QSize(24, 24));
    // The caption under the icon is the action's iconText, the short caption set in createActions.
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setMinimumWidth(48);
    row->addWidget(button);
  };
  tool("openButton", openAction_);
  tool("saveButton", saveAsAction_);
  tool("pasteButton", pasteAction_);
  tool("copyButton", copyAction_);
  tool("drawButton", drawAction_);
  tool("clearButton", clearAction_);
  tool("renewButton", renewAction_);
  // The stretch keeps the buttons packed to the left of a wider bar.
  row->addStretch();
  return bar;
}

void TForm1::createPages() {
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("client"));
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 4, 4, 4);
  QWidget* toolBar = createToolBar();
  layout->addWidget(toolBar);
  // The tab order below fixes the indexes: the constructor shows index 0, the date page, first.
  pages_ = new QTabWidget(central);
  pages_->setObjectName(QStringLiteral("pages"));
  pages_->addTab(createDatePage(), tr("日付"));
  pages_->addTab(createPositionPage(), tr("位置/色/影"));
  pages_->addTab(createStylePage(), tr("設定"));
  pages_->addTab(createHolidayPage(), tr("休日と予定"));
  pages_->addTab(createMemoPage(), tr("メモ"));
  layout->addWidget(pages_);
  // A fixed-size window, sized to what its controls need in the fonts at
  // hand; the menu bar's items among them, which would otherwise hide the
  // last ones behind an arrow.
  const QMargins margins = layout->contentsMargins();
  // With 4-pixel margins on each side, a menu bar hint of 400 pixels gives the tool bar at least
  // 392, so the central widget, and with it the fixed window, is as wide as the whole menu bar.
  toolBar->setMinimumWidth(menuBar()->sizeHint().width() - margins.left() - margins.right());
  // The window takes exactly the layout's size hint and cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setCentralWidget(central);
}

QWidget* TForm1::createDatePage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("datePage"));
  auto* grid = Grid(page);
  // Its check state is what updateActions reads to enable monthGroup_.
  otherMonth_ = CheckBox(page, "otherMonth", tr("今日以外の月を使う(&N)"));
  grid->addWidget(otherMonth_, 0, 0, 1, 5);

  monthGroup_ = Group(page, "monthGroup");
  auto* monthGrid = new QGridLayout(monthGroup_);
  monthGrid->setContentsMargins(16, 0, 0, 0);
  // Any year may be typed; one that forms no date is reported.
  yearField_ = NumberField(monthGroup_, "yearField");
  yearField_->setMaximumWidth(80);
  QStringList months;
  // Items "1" to "12", so the drop-down's index is the month less one.
  for (int m = 1; m <= 12; ++m) months << QString::number(m);
  monthList_ = DropDown(monthGroup_, "monthList", months);
  AddRow(monthGrid, tr("年:"), yearField_);
  AddRow(monthGrid, tr("月:"), monthList_, 2);
  // A second way to choose the month; its page changes and clicks are connected to
  // chooseShownMonth in createConnections.
  monthView_ = new QCalendarWidget(monthGroup_);
  monthView_->setObjectName(QStringLiteral("monthView"));
  monthView_->setAccessibleName(tr("月の表示"));
  monthView_->setFirstDayOfWeek(Qt::Sunday);
  monthView_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  // The widest range the widget shows, from year 1 to year 9999.
  monthView_->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
  monthView_->setDateEditEnabled(false);
  QTextCharFormat saturday = monthView_->weekdayTextFormat(Qt::Saturday);
  saturday.setForeground(QColor(0, 0, 128));  // as the calendar draws Saturdays
  monthView_->setWeekdayTextFormat(Qt::Saturday, saturday);
  // Capped in height so the fixed-size window does not grow tall for it.
  monthView_->setMaximumHeight(170);
  // Row 1 of the group, under the year and month row that AddRow made as row 0.
  monthGrid->addWidget(monthView_, 1, 0, 1, 5);
  monthGrid->setColumnStretch(4, 1);
  grid->addWidget(monthGroup_, 1, 0, 1, 5);

  // Enables rokuyoGroup_ through updateActions.
  rokuyo_ = CheckBox(page, "rokuyo", tr("六曜を付加する(&R)"));
  grid->addWidget(rokuyo_, 2, 0, 1, 5);
  rokuyoGroup_ = Group(page, "rokuyoGroup");
  auto* rokuyoGrid = new QGridLayout(rokuyoGroup_);
  rokuyoGrid->setContentsMargins(16, 0, 0, 0);
  AddRow(rokuyoGrid, tr("六曜の表示(&K):"), DropDown(rokuyoGroup_, "rokuyoStyle", kRokuyoTypes));
  kyurekiButton_ = Button(rokuyoGroup_, "kyurekiButton", tr("設定(&E)"));
  // Column 2 of row 0, beside the style drop-down that AddRow placed in columns 0-1.
  rokuyoGrid->addWidget(kyurekiButton_, 0, 2);
  rokuyoGrid->addWidget(CheckBox(rokuyoGroup_, "rokuyoFromCalendar", tr("六曜を暦から求める(&A)")), 1, 0, 1, 3);
  rokuyoGrid->setColumnStretch(3, 1);
  grid->addWidget(rokuyoGroup_, 3, 0, 1, 5);
  FinishPage(grid);
  return page;
}

QWidget* TForm1::createPositionPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("positionPage"));
  auto* grid = Grid(page);
  // Kept in fields because pictureChanged caps them at the picture's width and height, and the
  // commands move them on a double click or drag.
  calendarLeft_ = PositionField(page, "calendarLeft");
  calendarTop_ = PositionField(page, "calendarTop");
  AddRow(grid, tr("左から(&L):"), calendarLeft_);
  AddRow(grid, tr("上から(&T):"), calendarTop_, 2);
  AddRow(grid, tr("横の間隔(&H):"), PositionField(page, "columnGap"));
  AddRow(grid, tr("縦の間隔(&V):"), PositionField(page, "rowGap"), 2);

  // Three colour panels on rows 2 and 3: weekday and Saturday side by side, Sunday below.
  AddRow(grid, tr("平日:"), new TColorPanel(QStringLiteral("weekdayColor"), tr("平日:"), page));
  AddRow(grid, tr("土曜日:"), new TColorPanel(QStringLiteral("saturdayColor"), tr("土曜日:"), page), 2);
  AddRow(grid, tr("日曜日:"), new TColorPanel(QStringLiteral("holidayColor"), tr("日曜日:"), page));

  calendarShadow_ = CheckBox(page, "calendarShadow", tr("文字に影を付ける(&S)"));
  // After the rows 0 to 3 above, rowCount() is 4, so the check box takes row 4 and each later
  // widget the next free row.
  grid->addWidget(calendarShadow_, grid->rowCount(), 0, 1, 5);
  calendarShadowGroup_ = ShadowGroup(page, "calendarShadowGroup", "calendarShadowX", "calendarShadowY",
                                     "calendarShadowItalic", "calendarShadowColor");
  grid->addWidget(calendarShadowGroup_, grid->rowCount(), 0, 1, 5);
  calendarBackdrop_ = CheckBox(page, "calendarBackdrop", tr("背景の帯(&B)"));
  grid->addWidget(calendarBackdrop_, grid->rowCount(), 0, 1, 5);
  calendarBackdropGroup_ =
      BackdropGroup(page, "calendarBackdropGroup", "calendarBackdropColor", "calendarBackdropAlpha");
  grid->addWidget(calendarBackdropGroup_, grid->rowCount(), 0, 1, 5);
  FinishPage(grid);
  return page;
}

QWidget* TForm1::createStylePage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("stylePage"));
  auto* grid = Grid(page);
  // Each drop-down's label is its row's caption, reached by the mnemonic in it.
  AddRow(grid, tr("年の表示(&Y);"), DropDown(page, "yearStyle", kYearTypes));
  AddRow(grid, tr("年の数字(&N):"), DropDown(page, "yearNumerals", kNumerals));
  // Column 1 lines the check box up under the drop-downs rather than their labels.
  grid->addWidget(CheckBox(page, "yearSuffix", tr("\"年\"を付加(&E)")), grid->rowCount(), 1);
  AddRow(grid, tr("月の表示(&M):"), DropDown(page, "monthStyle", kMonthTypes));
  AddRow(grid, tr("月の数字(&N):"), DropDown(page, "monthNumerals", kNumerals));
  AddRow(grid, tr("曜日の表示(&W):"), DropDown(page, "weekdayStyle", kWeekTypes));
  AddRow(grid, tr("日の数字(&D):"), DropDown(page, "dayNumerals", kNumerals));
  calendarFontButton_ = Button(page, "calendarFontButton", tr("フォント(&F)..."));
  grid->addWidget(calendarFontButton_, grid->rowCount(), 1, Qt::AlignLeft);
  // settingChanged starts the live redraw only while this is checked and a drawing is shown.
  autoDraw_ = CheckBox(page, "autoDraw", tr("設定を変えたらすぐ描画する(&L)"));
  grid->addWidget(autoDraw_, grid->rowCount(), 0, 1, 5);
  FinishPage(grid);
  return page;
}

QWidget* TForm1::createHolidayPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("holidayPage"));
  auto* grid = Grid(page);
  showHolidays_ = CheckBox(page, "showHolidays", tr("休日を表示する(&H)"));
  // Its check state enables holidayGroup_ through updateActions.
  grid->addWidget(showHolidays_, 0, 0, 1, 5);
  holidayGroup_ = Group(page, "holidayGroup");
  auto* holidayRow = new QVBoxLayout(holidayGroup_);
  holidayRow->setContentsMargins(16, 0, 0, 0);
  holidayRow->addWidget(CheckBox(holidayGroup_, "showHolidayNames", tr("休日の名前も表示する(&N)")));
  holidayRow->addWidget(CheckBox(holidayGroup_, "nationalHolidays", tr("国民の祝日を表示する(&J)")));
  editHolidaysButton_ = Button(holidayGroup_, "editHolidaysButton", tr("休日の編集(&K)"));
  holidayRow->addWidget(editHolidaysButton_, 0, Qt::AlignLeft);
  grid->addWidget(holidayGroup_, 1, 0, 1, 5);
  // &P, since the calendar notes' solar terms take &S.
  grid->addWidget(CheckBox(page, "showSchedules", tr("予定を表示する(&S)")), 2, 0, 1, 5);
  // Outside holidayGroup_, so the schedule button stays usable while holidays are hidden.
  editSchedulesButton_ = Button(page, "editSchedulesButton", tr("予定の編集(&Y)"));
  grid->addWidget(editSchedulesButton_, 3, 0, 1, 2, Qt::AlignLeft);
  // A framed box of its own, not greyed by any check box.
  auto* notesGroup = new QGroupBox(tr("暦注"), page);
  notesGroup->setObjectName(QStringLiteral("notesGroup"));
  auto* notesRow = new QVBoxLayout(notesGroup);
  notesRow->addWidget(CheckBox(notesGroup, "showSekki", tr("二十四節気(&S)")));
  notesRow->addWidget(CheckBox(notesGroup, "showZassetsu", tr("雑節(&Z)")));
  notesRow->addWidget(CheckBox(notesGroup, "showMoon", tr("月の満ち欠け(&O)")));
  notesRow->addWidget(CheckBox(notesGroup, "showSenjitsu", tr("天赦日・一粒万倍日(&T)")));
  grid->addWidget(notesGroup, 4, 0, 1, 5);
  FinishPage(grid);
  return page;
}

QWidget* TForm1::createMemoPage() {
  // Kept so that draw and redrawLive can tell by the current tab whether to draw the memo or the
  // calendar.
  memoPage_ = new QWidget;
  QWidget* page = memoPage_;
  page->setObjectName(QStringLiteral("memoPage"));
  auto* grid = Grid(page);
  memoText_ = new QComboBox(page);
  memoText_->setObjectName(QStringLiteral("memoText"));
  memoText_->setEditable(true);
  // The history is kept by the Draw command, not by pressing Enter.
  memoText_->setInsertPolicy(QComboBox::NoInsert);
  // A minimum width so the editable text field does not shrink to its short items.
  memoText_->setMinimumWidth(220);
  auto* memoLabel = new QLabel(tr("挿入する文字列(&M):"), page);
  memoLabel->setBuddy(memoText_);
  grid->addWidget(memoLabel, 0, 0, 1, 5);
  grid->addWidget(memoText_, 1, 0, 1, 5);
  memoLeft_ = PositionField(page, "memoLeft");
  memoTop_ = PositionField(page, "memoTop");
  // Row 2, after the label on row 0 and the text on row 1.
  AddRow(grid, tr("左から(&L):"), memoLeft_);
  AddRow(grid, tr("上から(&T):"), memoTop_, 2);
  memoFontButton_ = Button(page, "memoFontButton", tr("フォント(&F)..."));
  // The font button takes the next free row, 3, spanning the first label and field columns.
  grid->addWidget(memoFontButton_, grid->rowCount(), 0, 1, 2, Qt::AlignLeft);

  memoShadow_ = CheckBox(page, "memoShadow", tr("文字に影を付ける(&S)"));
  grid->addWidget(memoShadow_, grid->rowCount(), 0, 1, 5);
  memoShadowGroup_ =
      ShadowGroup(page, "memoShadowGroup", "memoShadowX", "memoShadowY", "memoShadowItalic", "memoShadowColor");
  grid->addWidget(memoShadowGroup_, grid->rowCount(), 0, 1, 5);
  memoBackdrop_ = CheckBox(page, "memoBackdrop", tr("背景の帯(&B)"));
  grid->addWidget(memoBackdrop_, grid->rowCount(), 0, 1, 5);
  memoBackdropGroup_ = BackdropGroup(page, "memoBackdropGroup", "memoBackdropColor", "memoBackdropAlpha");
  grid->addWidget(memoBackdropGroup_, grid->rowCount(), 0, 1, 5);
  FinishPage(grid);
  return page;
}

void TForm1::createConnections() {
  // Each command goes through command(); the few connected directly below, such as close and the
  // month edits, are not.
  connect(openAction_, &QAction::triggered, this, command(&TForm1::openPicture));
  connect(saveAsAction_, &QAction::triggered, this, command(&TForm1::saveAs));
  connect(wallpaperAction_, &QAction::triggered, this, command(&TForm1::setAsWallpaper));
  // Only the user's clicks: the state shown at start is set without it.
  connect(wallpaperTimerAction_, &QAction::triggered, this, command(&TForm1::setWallpaperTimer));
  // close() runs closeEvent, which asks about an unsaved drawing and writes the settings before
  // the window may close.
  connect(exitAction_, &QAction::triggered, this, &QWidget::close);
  connect(pasteAction_, &QAction::triggered, this, command(&TForm1::paste));
  connect(copyAction_, &QAction::triggered, this, command(&TForm1::copy));
  connect(aboutAction_, &QAction::triggered, this, command(&TForm1::about));
  connect(drawAction_, &QAction::triggered, this, command(&TForm1::draw));
  connect(clearAction_, &QAction::triggered, this, command(&TForm1::clearDrawing));
  connect(renewAction_, &QAction::triggered, this, command(&TForm1::renew));
  connect(zoomToFitAction_, &QAction::triggered, this, command(&TForm1::zoomToFit));
  connect(actualSizeAction_, &QAction::triggered, this, command(&TForm1::zoomToActualSize));
  connect(zoomInAction_, &QAction::triggered, this, command(&TForm1::zoomIn));
  connect(zoomOutAction_, &QAction::triggered, this, command(&TForm1::zoomOut));
  connect(fitSizeAction_, &QAction::triggered, this, command(&TForm1::fitSizeToPicture));
  // A chosen history entry is read like any opened picture.
  connect(recentFiles_, &THistoryMenu::historySelected, this, command(&TForm1::openRecentFile));
  // The group's triggered signal carries the chosen action, whose data chooseLanguage reads.
  connect(languageGroup_, &QActionGroup::triggered, this, command(&TForm1::chooseLanguage));

  connect(calendarFontButton_, &QPushButton::clicked, this, command(&TForm1::chooseCalendarFont));
  connect(memoFontButton_, &QPushButton::clicked, this, command(&TForm1::chooseMemoFont));
  connect(kyurekiButton_, &QPushButton::clicked, this, command(&TForm1::editKyureki));
  connect(editHolidaysButton_, &QPushButton::clicked, this, command(&TForm1::editHolidays));
  connect(editSchedulesButton_, &QPushButton::clicked, this, command(&TForm1::editSchedules));
  // The panels are found by type among the window's children, so every panel built in createPages
  // gets this connection; the constructor builds the pages first.
  for (TColorPanel* panel : findChildren<TColorPanel*>())
    connect(panel, &TColorPanel::clicked, this, [this, panel] { guarded([this, panel] { chooseColor(panel); }); });

  connect(preview_.get(), &TfrmCanvas::fileDropped, this, command(&TForm1::dropPicture));
  connect(preview_.get(), &TfrmCanvas::pointDoubleClicked, this, command(&TForm1::drawAtPoint));
  connect(preview_.get(), &TfrmCanvas::drawingMoved, this, command(&TForm1::moveDrawing));
  connect(preview_.get(), &TfrmCanvas::drawingScaled, this, command(&TForm1::scaleDrawing));
  // Connected directly: this only moves and raises the window.
  connect(preview_.get(), &TfrmCanvas::mainWindowWanted, this, &TForm1::showBesidePreview);
  // Closing from the preview goes through the same closeEvent questions as the main window.
  connect(preview_.get(), &TfrmCanvas::closeRequested, this, &QWidget::close);
  // The same keys work while the preview is the active window.
  preview_->addActions({pasteAction_, copyAction_, drawAction_});

  // Each keystroke in the year re-reads the chosen month, so a year half typed may form no date
  // until finished.
  connect(yearField_, &QLineEdit::textChanged, this, &TForm1::chosenMonthEdited);
  connect(monthList_, &QComboBox::currentIndexChanged, this, &TForm1::chosenMonthEdited);
  // The month view chooses too: its arrows, month menu and year, and a
  // click on a day of another month.
  connect(monthView_, &QCalendarWidget::currentPageChanged, this, &TForm1::chooseShownMonth);
  // The selected day's year and month, so a click on a day shown from another month chooses that
  // month.
  connect(monthView_, &QCalendarWidget::selectionChanged, this, [this] {
    const QDate day = monthView_->selectedDate();
    chooseShownMonth(day.year(), day.month());
  });
  // These seven boxes are the ones whose groups updateActions greys, so a toggle updates its group
  // at once.
  for (QCheckBox* box :
       {otherMonth_, rokuyo_, calendarShadow_, calendarBackdrop_, showHolidays_, memoShadow_, memoBackdrop_})
    connect(box, &QCheckBox::toggled, this, &TForm1::updateActions);

  // The paste action's state follows whatever the system clipboard holds now.
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TForm1::updateActions);

  // The settings' own controls are connected to their change handling here, after every control
  // above exists.
  connectSettingChanges();
  // The timer is single-shot and each settingChanged restarts it, so a burst of changes gives one
  // redraw after the last of them.
  connect(liveDrawTimer_, &QTimer::timeout, this, command(&TForm1::redrawLive));
}

}  // namespace koyomaru
