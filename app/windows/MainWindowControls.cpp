// Construction of the main window's controls, menus and connections.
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
#include <QToolButton>
#include <QVBoxLayout>

#include "app/windows/ColorPanel.h"
#include "app/windows/MainWindow.h"
#include "components/DragEdit.h"
#include "components/HistMenu.h"
#include "components/PanelEx.h"

namespace koyomaru {

namespace {

const QStringList kYearTypes = {"西暦(1997)", "略('97)", "和暦(平成9)", "(なし)"};
const QStringList kNumerals = {"半角英数(1997)",        "全角英数(１９９７)",     "漢字(一九九七)",
                               "古漢字(壱玖玖漆)",      "半角ギリシャ(MCMXCVI)", "半角ギリシャ(mcmxcvi)",
                               "全角ギリシャ(ＭＣＭⅩⅥ)"};
const QStringList kMonthTypes = {"数字のみ(1)",           "英語(January)",        "通常(1月)",
                                 "日本語(睦月)",          "ローマ(Januarius)",    "フランス共和(Pluviose)",
                                 "フランス共和(雨月)",    "(なし)"};
const QStringList kWeekTypes = {"英語(Sunday)", "略(Sun)",       "頭文字(S)",           "日本語(日曜日)", "頭文字(日)",
                                "サクソン(Sun)", "ラテン(Solis)", "インドネシア(Minggu)", "(なし)"};
const QStringList kRokuyoTypes = {"現在(先勝)", "寛政享和頃(泰安)", "鎌倉室町時代(大安)"};

QCheckBox* CheckBox(QWidget* parent, const char* name, const QString& caption) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

QComboBox* DropDown(QWidget* parent, const char* name, const QStringList& items) {
  auto* list = new QComboBox(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->addItems(items);
  return list;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

// An edit box with its up-down: the spin box carries the up-down's name,
// its edit part the edit box's.
QSpinBox* PositionField(QWidget* parent, const char* name, const char* editName, int min, int max) {
  auto* field = new QSpinBox(parent);
  field->setObjectName(QString::fromLatin1(name));
  field->setRange(min, max);
  if (auto* edit = field->findChild<QLineEdit*>()) edit->setObjectName(QString::fromLatin1(editName));
  return field;
}

// A panel whose enabled state spreads to the controls on it.
TPanelEx* GroupPanel(QWidget* parent, const char* name) {
  auto* panel = new TPanelEx(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->SetUpdateParent(false);
  panel->setFrameShape(QFrame::NoFrame);
  return panel;
}

// The number fields' look: marks, button width and a step of one.
TDragEdit* NumberField(QWidget* parent, const char* name, const QString& min, const QString& max) {
  auto* field = new TDragEdit(parent);
  field->setObjectName(QString::fromLatin1(name));
  field->SetActiveMark(QStringLiteral("◆"));
  field->SetInactiveMark(QStringLiteral("◇"));
  field->SetButtonWidth(15);
  field->SetButtonColor(clBtnFace);
  field->SetIncrement(QStringLiteral("1"));
  field->SetMinValue(min);
  field->SetMaxValue(max);
  return field;
}

// Adds "caption field" as a row of a grid; the caption labels the field for
// the keyboard and for assistive technology.
void AddRow(QGridLayout* grid, const QString& caption, QWidget* field, int column = 0) {
  // An empty grid still counts one row.
  const int rows = grid->count() == 0 ? 0 : grid->rowCount();
  const int row = column == 0 ? rows : rows - 1;
  auto* label = new QLabel(caption, field->parentWidget());
  label->setBuddy(field);
  grid->addWidget(label, row, column);
  grid->addWidget(field, row, column + 1);
}

QGridLayout* Grid(QWidget* page) {
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(8, 8, 8, 8);
  return grid;
}

void FinishPage(QGridLayout* grid) {
  grid->setRowStretch(grid->rowCount(), 1);
  grid->setColumnStretch(4, 1);
}

}  // namespace

void TForm1::CreateControls() {
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("Client"));
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(CreateToolBar());
  PageControl1 = new QTabWidget(central);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->addTab(CreateDatePage(), QStringLiteral("日付"));
  PageControl1->addTab(CreatePositionPage(), QStringLiteral("位置/色/影"));
  PageControl1->addTab(CreateStylePage(), QStringLiteral("設定"));
  PageControl1->addTab(CreateHolidayPage(), QStringLiteral("休日と予定"));
  PageControl1->addTab(CreateMemoPage(), QStringLiteral("メモ"));
  layout->addWidget(PageControl1);
  // A fixed-size window, sized to what its controls need in the fonts at hand.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setCentralWidget(central);
}

QWidget* TForm1::CreateToolBar() {
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("ToolBar1"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  auto tool = [&](const char* name, const QString& caption, const char* theme, QStyle::StandardPixmap fallback) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setIcon(QIcon::fromTheme(QString::fromLatin1(theme), style()->standardIcon(fallback)));
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setMinimumWidth(48);
    row->addWidget(button);
    return button;
  };
  btnBack = tool("btnBack", QStringLiteral("背景..."), "document-open", QStyle::SP_DirOpenIcon);
  btnSave = tool("btnSave", QStringLiteral("保存..."), "document-save", QStyle::SP_DialogSaveButton);
  btnPaste = tool("btnPaste", QStringLiteral("貼付"), "edit-paste", QStyle::SP_ArrowDown);
  btnCopy = tool("btnCopy", QStringLiteral("コピー"), "edit-copy", QStyle::SP_FileIcon);
  btnDraw = tool("btnDraw", QStringLiteral("描画"), "draw-brush", QStyle::SP_DialogApplyButton);
  btnClear = tool("btnClear", QStringLiteral("消去"), "edit-clear", QStyle::SP_DialogResetButton);
  btnRenewal = tool("btnRenewal", QStringLiteral("更新"), "view-refresh", QStyle::SP_BrowserReload);
  row->addStretch();
  return bar;
}

QWidget* TForm1::CreateDatePage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TabSheet3"));
  auto* grid = Grid(page);
  chkUseToday = CheckBox(page, "chkUseToday", QStringLiteral("今日以外の月を使う(&N)"));
  grid->addWidget(chkUseToday, 0, 0, 1, 5);

  pnlUseToday = GroupPanel(page, "pnlUseToday");
  auto* monthGrid = new QGridLayout(pnlUseToday);
  monthGrid->setContentsMargins(16, 0, 0, 0);
  // 1900..9999 declared, not enforced: the field takes any year.
  edtYear = NumberField(pnlUseToday, "edtYear", QStringLiteral("1900"), QStringLiteral("9999"));
  edtYear->setMaximumWidth(80);
  QStringList months;
  for (int m = 1; m <= 12; ++m) months << QString::number(m);
  cmbMonth = DropDown(pnlUseToday, "cmbMonth", months);
  AddRow(monthGrid, QStringLiteral("年:"), edtYear);
  AddRow(monthGrid, QStringLiteral("月:"), cmbMonth, 2);
  Calendar1 = new QCalendarWidget(pnlUseToday);
  Calendar1->setObjectName(QStringLiteral("Calendar1"));
  Calendar1->setAccessibleName(QStringLiteral("月の表示"));
  Calendar1->setFirstDayOfWeek(Qt::Sunday);
  Calendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  Calendar1->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
  Calendar1->setDateEditEnabled(false);
  QTextCharFormat saturday = Calendar1->weekdayTextFormat(Qt::Saturday);
  saturday.setForeground(QColor(0, 0, 128));  // as the calendar draws Saturdays
  Calendar1->setWeekdayTextFormat(Qt::Saturday, saturday);
  Calendar1->setMaximumHeight(170);
  monthGrid->addWidget(Calendar1, 1, 0, 1, 5);
  monthGrid->setColumnStretch(4, 1);
  grid->addWidget(pnlUseToday, 1, 0, 1, 5);

  chkRokuyo = CheckBox(page, "chkRokuyo", QStringLiteral("六曜を付加する(&R)"));
  grid->addWidget(chkRokuyo, 2, 0, 1, 5);
  pnlRokuyo = GroupPanel(page, "pnlRokuyo");
  auto* rokuyoGrid = new QGridLayout(pnlRokuyo);
  rokuyoGrid->setContentsMargins(16, 0, 0, 0);
  cmbRokuyoType = DropDown(pnlRokuyo, "cmbRokuyoType", kRokuyoTypes);
  AddRow(rokuyoGrid, QStringLiteral("六曜の表示(&K):"), cmbRokuyoType);
  btnKyureki = Button(pnlRokuyo, "btnKyureki", QStringLiteral("設定(&E)"));
  rokuyoGrid->addWidget(btnKyureki, 0, 2);
  rokuyoGrid->setColumnStretch(3, 1);
  grid->addWidget(pnlRokuyo, 3, 0, 1, 5);
  FinishPage(grid);
  return page;
}

QWidget* TForm1::CreatePositionPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TabSheet1"));
  auto* grid = Grid(page);
  updLeft = PositionField(page, "updLeft", "Edit1", 0, kPositionMax);
  updTop = PositionField(page, "updTop", "Edit2", 0, kPositionMax);
  updH_Space = PositionField(page, "updH_Space", "Edit5", 0, kSpaceMax);
  updV_Space = PositionField(page, "updV_Space", "Edit6", 0, kSpaceMax);
  AddRow(grid, QStringLiteral("左から(&L):"), updLeft);
  AddRow(grid, QStringLiteral("上から(&T):"), updTop, 2);
  AddRow(grid, QStringLiteral("横の間隔(&H):"), updH_Space);
  AddRow(grid, QStringLiteral("縦の間隔(&V):"), updV_Space, 2);

  pnlWeekColor = new TColorPanel(QStringLiteral("pnlWeekColor"), QStringLiteral("平日:"), page);
  pnlSaturdayColor = new TColorPanel(QStringLiteral("pnlSaturdayColor"), QStringLiteral("土曜日:"), page);
  pnlHolidayColor = new TColorPanel(QStringLiteral("pnlHolidayColor"), QStringLiteral("日曜日:"), page);
  AddRow(grid, QStringLiteral("平日:"), pnlWeekColor);
  AddRow(grid, QStringLiteral("土曜日:"), pnlSaturdayColor, 2);
  AddRow(grid, QStringLiteral("日曜日:"), pnlHolidayColor);

  chkShadow = CheckBox(page, "chkShadow", QStringLiteral("文字に影を付ける(&S)"));
  grid->addWidget(chkShadow, grid->rowCount(), 0, 1, 5);
  pnlShadow = GroupPanel(page, "pnlShadow");
  auto* shadowGrid = new QGridLayout(pnlShadow);
  shadowGrid->setContentsMargins(16, 0, 0, 0);
  updOffsetLeft = PositionField(pnlShadow, "updOffsetLeft", "edtOffsetLeft", -kOffsetMax, kOffsetMax);
  updOffsetTop = PositionField(pnlShadow, "updOffsetTop", "edtOffsetTop", -kOffsetMax, kOffsetMax);
  AddRow(shadowGrid, QStringLiteral("横のズレ(&X):"), updOffsetLeft);
  AddRow(shadowGrid, QStringLiteral("縦のズレ(&Y):"), updOffsetTop, 2);
  chkItalic = CheckBox(pnlShadow, "chkItalic", QStringLiteral("影を斜体にする(&I)"));
  shadowGrid->addWidget(chkItalic, 1, 0, 1, 2);
  pnlShadowColor = new TColorPanel(QStringLiteral("pnlShadowColor"), QStringLiteral("影の色:"), pnlShadow);
  auto* shadowColorLabel = new QLabel(QStringLiteral("影の色:"), pnlShadow);
  shadowColorLabel->setBuddy(pnlShadowColor);
  shadowGrid->addWidget(shadowColorLabel, 1, 2);
  shadowGrid->addWidget(pnlShadowColor, 1, 3);
  grid->addWidget(pnlShadow, grid->rowCount(), 0, 1, 5);
  FinishPage(grid);
  return page;
}

QWidget* TForm1::CreateStylePage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TabSheet2"));
  auto* grid = Grid(page);
  cmbYearType = DropDown(page, "cmbYearType", kYearTypes);
  cmbYearNum = DropDown(page, "cmbYearNum", kNumerals);
  // The three numeral lists share their items.
  QStringList numerals;
  for (int i = 0; i < cmbYearNum->count(); ++i) numerals << cmbYearNum->itemText(i);
  cmbMonthType = DropDown(page, "cmbMonthType", kMonthTypes);
  cmbMonthNum = DropDown(page, "cmbMonthNum", numerals);
  cmbWeekType = DropDown(page, "cmbWeekType", kWeekTypes);
  cmbDayNum = DropDown(page, "cmbDayNum", numerals);
  AddRow(grid, QStringLiteral("年の表示(&Y);"), cmbYearType);
  AddRow(grid, QStringLiteral("年の数字(&N):"), cmbYearNum);
  chkNen = CheckBox(page, "chkNen", QStringLiteral("\"年\"を付加(&E)"));
  grid->addWidget(chkNen, grid->rowCount(), 1);
  AddRow(grid, QStringLiteral("月の表示(&M):"), cmbMonthType);
  AddRow(grid, QStringLiteral("月の数字(&N):"), cmbMonthNum);
  AddRow(grid, QStringLiteral("曜日の表示(&W):"), cmbWeekType);
  AddRow(grid, QStringLiteral("日の数字(&D):"), cmbDayNum);
  btnFont = Button(page, "btnFont", QStringLiteral("フォント(&F)..."));
  grid->addWidget(btnFont, grid->rowCount(), 1, Qt::AlignLeft);
  FinishPage(grid);
  return page;
}

QWidget* TForm1::CreateHolidayPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TabSheet4"));
  auto* grid = Grid(page);
  chkHoliday = CheckBox(page, "chkHoliday", QStringLiteral("休日を表示する(&H)"));
  grid->addWidget(chkHoliday, 0, 0, 1, 5);
  PanelEx1 = GroupPanel(page, "PanelEx1");
  auto* holidayRow = new QVBoxLayout(PanelEx1);
  holidayRow->setContentsMargins(16, 0, 0, 0);
  chkHolidayName = CheckBox(PanelEx1, "chkHolidayName", QStringLiteral("休日の名前も表示する(&N)"));
  btnEditHoliday = Button(PanelEx1, "btnEditHoliday", QStringLiteral("休日の編集(&K)"));
  holidayRow->addWidget(chkHolidayName);
  holidayRow->addWidget(btnEditHoliday, 0, Qt::AlignLeft);
  grid->addWidget(PanelEx1, 1, 0, 1, 5);
  chkName = CheckBox(page, "chkName", QStringLiteral("予定を表示する(&S)"));
  grid->addWidget(chkName, 2, 0, 1, 5);
  btnEditSchedule = Button(page, "btnEditSchedule", QStringLiteral("予定の編集(&Y)"));
  grid->addWidget(btnEditSchedule, 3, 0, 1, 2, Qt::AlignLeft);
  FinishPage(grid);
  return page;
}

QWidget* TForm1::CreateMemoPage() {
  auto* page = new QWidget;
  tbsMemo = page;
  page->setObjectName(QStringLiteral("tbsMemo"));
  auto* grid = Grid(page);
  cmbMemo = new QComboBox(page);
  cmbMemo->setObjectName(QStringLiteral("cmbMemo"));
  cmbMemo->setEditable(true);
  // The history is kept by the Draw command, not by pressing Enter.
  cmbMemo->setInsertPolicy(QComboBox::NoInsert);
  cmbMemo->setMinimumWidth(220);
  auto* memoLabel = new QLabel(QStringLiteral("挿入する文字列(&M):"), page);
  memoLabel->setBuddy(cmbMemo);
  grid->addWidget(memoLabel, 0, 0, 1, 5);
  grid->addWidget(cmbMemo, 1, 0, 1, 5);
  updMemoLeft = PositionField(page, "updMemoLeft", "Edit7", 0, kPositionMax);
  updMemoTop = PositionField(page, "updMemoTop", "Edit8", 0, kPositionMax);
  AddRow(grid, QStringLiteral("左から(&L):"), updMemoLeft);
  AddRow(grid, QStringLiteral("上から(&T):"), updMemoTop, 2);
  btnMemoFont = Button(page, "btnMemoFont", QStringLiteral("フォント(&F)..."));
  grid->addWidget(btnMemoFont, grid->rowCount(), 0, 1, 2, Qt::AlignLeft);

  chkMemoShadow = CheckBox(page, "chkMemoShadow", QStringLiteral("文字に影を付ける(&S)"));
  grid->addWidget(chkMemoShadow, grid->rowCount(), 0, 1, 5);
  pnlMemoShadow = GroupPanel(page, "pnlMemoShadow");
  auto* shadowGrid = new QGridLayout(pnlMemoShadow);
  shadowGrid->setContentsMargins(16, 0, 0, 0);
  updMemoOffsetLeft = PositionField(pnlMemoShadow, "updMemoOffsetLeft", "edtMemoOffsetLeft", -kOffsetMax, kOffsetMax);
  updMemoOffsetTop = PositionField(pnlMemoShadow, "updMemoOffsetTop", "edtMemoOffsetTop", -kOffsetMax, kOffsetMax);
  AddRow(shadowGrid, QStringLiteral("横のズレ(&X):"), updMemoOffsetLeft);
  AddRow(shadowGrid, QStringLiteral("縦のズレ(&Y):"), updMemoOffsetTop, 2);
  chkMemoItalic = CheckBox(pnlMemoShadow, "chkMemoItalic", QStringLiteral("影を斜体にする(&I)"));
  shadowGrid->addWidget(chkMemoItalic, 1, 0, 1, 2);
  pnlMemoShadowColor =
      new TColorPanel(QStringLiteral("pnlMemoShadowColor"), QStringLiteral("影の色:"), pnlMemoShadow);
  auto* shadowColorLabel = new QLabel(QStringLiteral("影の色:"), pnlMemoShadow);
  shadowColorLabel->setBuddy(pnlMemoShadowColor);
  shadowGrid->addWidget(shadowColorLabel, 1, 2);
  shadowGrid->addWidget(pnlMemoShadowColor, 1, 3);
  grid->addWidget(pnlMemoShadow, grid->rowCount(), 0, 1, 5);
  FinishPage(grid);
  return page;
}

void TForm1::CreateMenus() {
  auto action = [this](const char* name, const QString& caption) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  actOpen = action("actOpen", QStringLiteral("背景画像を開く(&O)..."));
  actOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  actSaveAs = action("actSaveAs", QStringLiteral("名前を付けて保存(&A)..."));
  actSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  mnuExit = action("mnuExit", QStringLiteral("終了(&X)"));
  actPaste = action("actPaste", QStringLiteral("イメージの貼り付け(&P)"));
  actCopy = action("actCopy", QStringLiteral("イメージのコピー(&C)"));
  actAbout = action("actAbout", QStringLiteral("バージョン情報(&A)"));

  mnuFile = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
  mnuFile->setObjectName(QStringLiteral("mnuFile"));
  mnuFile->addAction(actOpen);
  mnuFile->addAction(actSaveAs);
  N2 = mnuFile->addSeparator();
  N2->setObjectName(QStringLiteral("N2"));
  mnuFile->addAction(mnuExit);
  QMenu* edit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
  edit->setObjectName(QStringLiteral("mnuEdit"));
  edit->addAction(actPaste);
  edit->addAction(actCopy);
  menuBar()->addAction(actAbout);
}

void TForm1::CreateHistoryMenu() {
  HistoryMenu1 = new THistoryMenu(this);
  HistoryMenu1->setObjectName(QStringLiteral("HistoryMenu1"));
  HistoryMenu1->SetIniFile(location_.IniFile);
  HistoryMenu1->SetHistoryNum(12);
  HistoryMenu1->SetTargetMenuItem(N2);
  HistoryMenu1->OnHistorySelected = [this](const QString& fileName) { HistoryMenu1HistorySelected(fileName); };
  HistoryMenu1->SetActive(true);
  HistoryMenu1->Loaded();
}

void TForm1::CreateConnections() {
  connect(actOpen, &QAction::triggered, this, &TForm1::actOpenExecute);
  connect(actSaveAs, &QAction::triggered, this, &TForm1::actSaveAsExecute);
  connect(actPaste, &QAction::triggered, this, &TForm1::actPasteExecute);
  connect(actCopy, &QAction::triggered, this, &TForm1::actCopyExecute);
  connect(actAbout, &QAction::triggered, this, &TForm1::actAboutExecute);
  connect(mnuExit, &QAction::triggered, this, &TForm1::mnuExitClick);

  // The tool buttons call the commands directly, not through the actions.
  connect(btnBack, &QToolButton::clicked, this, &TForm1::actOpenExecute);
  connect(btnSave, &QToolButton::clicked, this, &TForm1::actSaveAsExecute);
  connect(btnPaste, &QToolButton::clicked, this, &TForm1::actPasteExecute);
  connect(btnCopy, &QToolButton::clicked, this, &TForm1::actCopyExecute);
  connect(btnDraw, &QToolButton::clicked, this, &TForm1::btnDrawClick);
  connect(btnClear, &QToolButton::clicked, this, &TForm1::btnClearClick);
  connect(btnRenewal, &QToolButton::clicked, this, &TForm1::btnRenewalClick);

  connect(btnFont, &QPushButton::clicked, this, &TForm1::btnFontClick);
  connect(btnMemoFont, &QPushButton::clicked, this, &TForm1::btnMemoFontClick);
  connect(btnKyureki, &QPushButton::clicked, this, &TForm1::btnKyurekiClick);
  connect(btnEditHoliday, &QPushButton::clicked, this, &TForm1::btnEditHolidayClick);
  connect(btnEditSchedule, &QPushButton::clicked, this, &TForm1::btnEditScheduleClick);
  for (TColorPanel* panel : {pnlWeekColor, pnlSaturdayColor, pnlHolidayColor, pnlShadowColor, pnlMemoShadowColor})
    connect(panel, &TColorPanel::clicked, this, [this, panel] { pnlWeekColorClick(*panel); });

  edtYear->OnChange = [this](QObject*) { edtYearChange(); };
  connect(cmbMonth, &QComboBox::currentIndexChanged, this, &TForm1::edtYearChange);
  // The month view only shows the chosen month: a click or its own page
  // buttons are undone at once.
  connect(Calendar1, &QCalendarWidget::currentPageChanged, this, [this] { ShowChosenMonth(false); });
  connect(Calendar1, &QCalendarWidget::selectionChanged, this, [this] { ShowChosenMonth(false); });
  for (QCheckBox* box : {chkUseToday, chkRokuyo, chkShadow, chkHoliday, chkMemoShadow})
    connect(box, &QCheckBox::toggled, this, &TForm1::EnableGroups);

  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TForm1::UpdateActions);
}

}  // namespace koyomaru
