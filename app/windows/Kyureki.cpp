/*
 * Edits a per-day rokuyo table in a dialog. The constructor copies the table, works out the drawn
 * month's table when a month is given, builds the controls, layout and connections, and then adds
 * one list row per day. Each row's text holds the value as a number, which the delegate reads back
 * to paint the day, the marks and the name. Picking a row loads the day field and the name list.
 * Picking a name passes that day and value to FillKyureki and redraws the rows from that day on.
 * The calendar button replaces the whole table.
 */
#include "app/windows/Kyureki.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "app/windows/WindowHelpers.h"
#include "components/DragEdit.h"
#include "engine/LunarCalendar.h"

namespace koyomaru {
namespace {

constexpr int kClientWidth = 272;
constexpr int kClientHeight = 216;
constexpr int kRowHeight = 14;
// The table's element count sets the number of rows and the bounds that rokuyoChosen and dayChosen
// check.
constexpr int kDays = static_cast<int>(std::tuple_size_v<Kyureki>);
// Row layout, in pixels from the list box's left edge: the day number ends
// at 20, "日は" starts at 24, the name and "です" follow as if the name were
// as wide as "日は".  (English has no end mark: its translation is blank.)
constexpr int kDayEnd = 20;
constexpr int kMarkLeft = 24;
// The name starts 4 pixels after the day mark ends (24 + markWidth + 4), and the end mark starts 4
// pixels after a name as wide as the mark: markWidth + 28 + markWidth + 4.
constexpr int kNameGap = 28;
constexpr int kEndGap = 32;

// Name table 0 in value order; the cycle runs down this list.
constexpr std::array<const char16_t*, kRokuyoCycle> kNames = {u"大安", u"赤口", u"先勝", u"友引", u"先負", u"仏滅"};

QString DayMark() { return QCoreApplication::translate("koyomaru::TdlgKyureki", "日は"); }
QString EndMark() { return QCoreApplication::translate("koyomaru::TdlgKyureki", "です"); }

// The row's full sentence for screen readers, with the day counted from 1; for example, row 0 with
// value 2 reads "1日は 先勝 です".
QString SpokenRow(int row, int value) {
  return QCoreApplication::translate("koyomaru::TdlgKyureki", "%1日は %2 です")
      .arg(QString::number(row + 1), KyurekiName(value));
}

void DrawDayRow(QPainter& painter, const QStyleOptionViewItem& option, int row, int value) {
  const bool selected = option.state & QStyle::State_Selected;
  const QRect& rect = option.rect;
  painter.save();
  // The row is filled and drawn by hand, so the style draws no focus frame or item decoration.
  painter.fillRect(rect, selected ? option.palette.highlight() : option.palette.base());
  painter.setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  painter.setFont(option.font);
  const QFontMetrics metrics(option.font);
  // Placing the baseline one ascent below the row's top puts the top of the text at the top of the
  // row.
  const int baseline = rect.top() + metrics.ascent();
  const int left = rect.left();
  const int markWidth = metrics.horizontalAdvance(DayMark());
  const QString day = QString::number(row + 1);
  // Right-aligns the day number to end 20 pixels in; a 7-pixel-wide "7" starts at left + 13.
  painter.drawText(left + kDayEnd - metrics.horizontalAdvance(day), baseline, day);
  painter.drawText(left + kMarkLeft, baseline, DayMark());
  painter.drawText(left + markWidth + kNameGap, baseline, KyurekiName(value));
  painter.drawText(left + 2 * markWidth + kEndGap, baseline, EndMark());
  painter.restore();
}

class TKyurekiRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // ShowRow stores the value as text, so toInt recovers it; a text that is not a number would
    // paint as value 0.
    DrawDayRow(*painter, option, index.row(), index.data(Qt::DisplayRole).toString().toInt());
  }
  // Rows grow beyond 14 pixels only when the font would not fit.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), std::max(kRowHeight, option.fontMetrics.height())};
  }
};

}  // namespace

// Anything outside 0..5 gives an empty name, so a bad table value paints a blank name instead of
// reading past kNames.
QString KyurekiName(int value) {
  if (value < 0 || value >= kRokuyoCycle) return {};
  return QString::fromUtf16(kNames[static_cast<std::size_t>(value)]);
}

TdlgKyureki::TdlgKyureki(const Kyureki& table, std::optional<std::chrono::year_month> month, QWidget* parent)
    : QDialog(parent), table_(table), calendarTable_(month ? RokuyoTableOf(*month) : std::nullopt) {
  createControls();
  createLayout();
  createActions();
  // Each item must exist before ShowRow, which fetches it by row and sets its text and spoken
  // text.
  days_->clear();
  for (int row = 0; row < kDays; ++row) {
    days_->addItem(QString());
    ShowRow(row);
  }
}

void TdlgKyureki::createControls() {
  setWindowTitle(tr("旧暦の設定"));
  setFixedSize(kClientWidth, kClientHeight);

  dayField_ = new TDragEdit(this);
  dayField_->setObjectName(QStringLiteral("dayField"));
  dayField_->setAccessibleName(tr("日付"));
  dayField_->SetButtonWidth(15);
  // The dialog opens on day 1 with the first name, and no list row is selected.
  dayField_->SetPosition(1);
  dayField_->setFixedWidth(56);

  rokuyoList_ = new QComboBox(this);
  rokuyoList_->setObjectName(QStringLiteral("rokuyoList"));
  rokuyoList_->setAccessibleName(tr("六曜"));
  for (int value = 0; value < kRokuyoCycle; ++value) rokuyoList_->addItem(KyurekiName(value));
  rokuyoList_->setCurrentIndex(0);

  days_ = new QListWidget(this);
  days_->setObjectName(QStringLiteral("days"));
  days_->setAccessibleName(tr("日ごとの六曜"));
  days_->setSelectionMode(QAbstractItemView::SingleSelection);
  // With uniform sizes, the one size hint from the delegate applies to every row.
  days_->setUniformItemSizes(true);
  days_->setItemDelegate(new TKyurekiRowDelegate(days_));

  okButton_ = new QPushButton(tr("OK"), this);
  okButton_->setObjectName(QStringLiteral("okButton"));
  okButton_->setDefault(true);
  cancelButton_ = new QPushButton(tr("キャンセル"), this);
  cancelButton_->setObjectName(QStringLiteral("cancelButton"));
  fromCalendarButton_ = new QPushButton(tr("暦から設定(&C)"), this);
  fromCalendarButton_->setObjectName(QStringLiteral("fromCalendarButton"));
  fromCalendarButton_->setAccessibleName(tr("暦から設定"));
  fromCalendarButton_->setEnabled(calendarTable_.has_value());
}

void TdlgKyureki::createLayout() {
  auto* choiceRow = new QHBoxLayout;
  choiceRow->addWidget(dayField_);
  choiceRow->addWidget(new QLabel(DayMark(), this));
  choiceRow->addWidget(rokuyoList_, 1);
  auto* editing = new QVBoxLayout;
  editing->addLayout(choiceRow);
  editing->addWidget(days_, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(okButton_);
  buttons->addWidget(cancelButton_);
  buttons->addStretch();
  buttons->addWidget(fromCalendarButton_);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(editing, 1);
  layout->addLayout(buttons);
}

void TdlgKyureki::createActions() {
  // `activated` comes only from the user, so selecting a name from a row
  // click does not fill the table.
  connect(rokuyoList_, &QComboBox::activated, this, &TdlgKyureki::rokuyoChosen);
  // A click on the row already selected counts too, as does moving the
  // selection with the keys.
  connect(days_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { dayChosen(days_->row(item)); });
  connect(days_, &QListWidget::itemSelectionChanged, this, [this] {
    const QList<QListWidgetItem*> selected = days_->selectedItems();
    if (!selected.isEmpty()) dayChosen(days_->row(selected.first()));
  });
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
  connect(fromCalendarButton_, &QPushButton::clicked, this, &TdlgKyureki::fillFromCalendar);
}

void TdlgKyureki::fillFromCalendar() {
  // The button is disabled without a table; this check also covers a direct call.
  if (!calendarTable_) return;
  table_ = *calendarTable_;
  // Every row is redrawn, but the day field and the name list keep what they showed.
  for (int row = 0; row < kDays; ++row) ShowRow(row);
}

void TdlgKyureki::rokuyoChosen(int value) {
  // The day field does not hold its bounds against typing; a day outside
  // the month's 31 (or a text that is no number, read as 0) changes nothing.
  const int day = dayField_->Position();
  // For example, a typed 40 or an empty field returns here and leaves the table unchanged.
  if (day < 1 || day > kDays) return;
  FillKyureki(table_, day, value);
  // Only rows from the chosen day on are shown anew: day 10 redraws rows 9 through the last, and
  // earlier rows keep their text.
  for (int row = day - 1; row < kDays; ++row) ShowRow(row);
}

void TdlgKyureki::dayChosen(int row) {
  if (row < 0 || row >= kDays) return;
  dayField_->SetPosition(row + 1);
  // The stored value doubles as the combo index, because the list was filled with values 0..5 in
  // order.
  rokuyoList_->setCurrentIndex(table_[static_cast<std::size_t>(row)]);
}

void TdlgKyureki::ShowRow(int row) {
  const int value = table_[static_cast<std::size_t>(row)];
  QListWidgetItem* item = days_->item(row);
  // The item holds the number, not the name; the delegate turns it into the painted row.
  item->setText(QString::number(value));
  item->setData(Qt::AccessibleTextRole, SpokenRow(row, value));
}

bool EditKyureki(QWidget* owner, TKyureki& table, std::optional<std::chrono::year_month> month) {
  TdlgKyureki dialog(table, month, owner);
  // The edited copy reaches the caller only on OK; after Cancel, `table` is left unchanged.
  if (ShowCentered(dialog, owner) != QDialog::Accepted) return false;
  table = dialog.Table();
  return true;
}

}  // namespace koyomaru
