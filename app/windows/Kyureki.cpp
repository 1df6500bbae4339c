#include "app/windows/Kyureki.h"

#include <QComboBox>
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
constexpr int kDays = static_cast<int>(std::tuple_size_v<Kyureki>);
// Row layout, in pixels from the list box's left edge: the day number ends
// at 20, "日は" starts at 24, the name and "です" follow as if the name were
// as wide as "日は".
constexpr int kDayEnd = 20;
constexpr int kMarkLeft = 24;
constexpr int kNameGap = 28;
constexpr int kEndGap = 32;

// Name table 0 in value order; the cycle runs down this list.
constexpr std::array<const char16_t*, kRokuyoCycle> kNames = {u"大安", u"赤口", u"先勝", u"友引", u"先負", u"仏滅"};

QString DayMark() { return QStringLiteral("日は"); }

QString SpokenRow(int row, int value) {
  return QString::number(row + 1) + DayMark() + QLatin1Char(' ') + KyurekiName(value) + QStringLiteral(" です");
}

void ListBox1DrawItem(QPainter& painter, const QStyleOptionViewItem& option, int row, int value) {
  const bool selected = option.state & QStyle::State_Selected;
  const QRect& rect = option.rect;
  painter.save();
  painter.fillRect(rect, selected ? option.palette.highlight() : option.palette.base());
  painter.setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  painter.setFont(option.font);
  const QFontMetrics metrics(option.font);
  const int baseline = rect.top() + metrics.ascent();
  const int left = rect.left();
  const int markWidth = metrics.horizontalAdvance(DayMark());
  const QString day = QString::number(row + 1);
  painter.drawText(left + kDayEnd - metrics.horizontalAdvance(day), baseline, day);
  painter.drawText(left + kMarkLeft, baseline, DayMark());
  painter.drawText(left + markWidth + kNameGap, baseline, KyurekiName(value));
  painter.drawText(left + 2 * markWidth + kEndGap, baseline, QStringLiteral("です"));
  painter.restore();
}

class TKyurekiRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    ListBox1DrawItem(*painter, option, index.row(), index.data(Qt::DisplayRole).toString().toInt());
  }
  // Rows grow beyond 14 pixels only when the font would not fit.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), std::max(kRowHeight, option.fontMetrics.height())};
  }
};

}  // namespace

QString KyurekiName(int value) {
  if (value < 0 || value >= kRokuyoCycle) return {};
  return QString::fromUtf16(kNames[static_cast<std::size_t>(value)]);
}

TdlgKyureki::TdlgKyureki(const Kyureki& table, std::optional<std::chrono::year_month> month, QWidget* parent)
    : QDialog(parent), table_(table), calendarTable_(month ? RokuyoTableOf(*month) : std::nullopt) {
  FormCreate();
  createLayout();
  createActions();
  ListBox1->clear();
  for (int row = 0; row < kDays; ++row) {
    ListBox1->addItem(QString());
    ShowRow(row);
  }
}

void TdlgKyureki::FormCreate() {
  setWindowTitle(QStringLiteral("旧暦の設定"));
  setFixedSize(kClientWidth, kClientHeight);

  DragEdit1 = new TDragEdit(this);
  DragEdit1->setObjectName(QStringLiteral("DragEdit1"));
  DragEdit1->setAccessibleName(QStringLiteral("日付"));
  DragEdit1->SetMinValue(QStringLiteral("1"));
  DragEdit1->SetMaxValue(QStringLiteral("31"));
  DragEdit1->SetButtonWidth(15);
  DragEdit1->SetButtonColor(clBtnFace);
  DragEdit1->SetPosition(1);
  DragEdit1->setFixedWidth(56);

  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setAccessibleName(QStringLiteral("六曜"));
  for (int value = 0; value < kRokuyoCycle; ++value) ComboBox1->addItem(KyurekiName(value));
  ComboBox1->setCurrentIndex(0);

  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setAccessibleName(QStringLiteral("日ごとの六曜"));
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBox1->setUniformItemSizes(true);
  ListBox1->setItemDelegate(new TKyurekiRowDelegate(ListBox1));

  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  Button2 = new QPushButton(QStringLiteral("キャンセル"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  btnFromCalendar = new QPushButton(QStringLiteral("暦から設定(&C)"), this);
  btnFromCalendar->setObjectName(QStringLiteral("btnFromCalendar"));
  btnFromCalendar->setAccessibleName(QStringLiteral("暦から設定"));
  btnFromCalendar->setEnabled(calendarTable_.has_value());
}

void TdlgKyureki::createLayout() {
  auto* choiceRow = new QHBoxLayout;
  choiceRow->addWidget(DragEdit1);
  choiceRow->addWidget(new QLabel(DayMark(), this));
  choiceRow->addWidget(ComboBox1, 1);
  auto* editing = new QVBoxLayout;
  editing->addLayout(choiceRow);
  editing->addWidget(ListBox1, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  buttons->addStretch();
  buttons->addWidget(btnFromCalendar);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(editing, 1);
  layout->addLayout(buttons);
}

void TdlgKyureki::createActions() {
  // `activated` comes only from the user, so selecting a name from a row
  // click does not fill the table.
  connect(ComboBox1, &QComboBox::activated, this, &TdlgKyureki::ComboBox1Change);
  // A click on the row already selected counts too, as does moving the
  // selection with the keys.
  connect(ListBox1, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { ListBox1Click(ListBox1->row(item)); });
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] {
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    if (!selected.isEmpty()) ListBox1Click(ListBox1->row(selected.first()));
  });
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnFromCalendar, &QPushButton::clicked, this, &TdlgKyureki::btnFromCalendarClick);
}

void TdlgKyureki::btnFromCalendarClick() {
  if (!calendarTable_) return;
  table_ = *calendarTable_;
  for (int row = 0; row < kDays; ++row) ShowRow(row);
}

void TdlgKyureki::ComboBox1Change(int value) {
  // The day field does not hold its bounds against typing; a day outside
  // the month's 31 (or a text that is no number, read as 0) changes nothing.
  const int day = DragEdit1->Position();
  if (day < 1 || day > kDays) return;
  FillKyureki(table_, day, value);
  for (int row = day - 1; row < kDays; ++row) ShowRow(row);
}

void TdlgKyureki::ListBox1Click(int row) {
  if (row < 0 || row >= kDays) return;
  DragEdit1->SetPosition(row + 1);
  ComboBox1->setCurrentIndex(table_[static_cast<std::size_t>(row)]);
}

void TdlgKyureki::ShowRow(int row) {
  const int value = table_[static_cast<std::size_t>(row)];
  QListWidgetItem* item = ListBox1->item(row);
  item->setText(QString::number(value));
  item->setData(Qt::AccessibleTextRole, SpokenRow(row, value));
}

bool EditKyureki(QWidget* owner, TKyureki& table, std::optional<std::chrono::year_month> month) {
  TdlgKyureki dialog(table, month, owner);
  if (ShowCentered(dialog, owner) != QDialog::Accepted) return false;
  table = dialog.Table();
  return true;
}

}  // namespace koyomaru
