/*
 * Edits a holiday or schedule list whose lines each hold a two-digit month, a two-digit day and a
 * title. The constructor builds the controls, then the layout, then the connections, and only then
 * loads the given lines. Loading goes through AddLine, which needs the list box to exist. AddLine
 * keeps the list in ascending text order by inserting each line at a binary-searched row, and
 * gives it a spoken form for assistive technology. A delegate paints each row in fixed columns
 * from the split that SplitDayRow makes. EditDayList hands back the lines only when the dialog is
 * accepted.
 */
#include "app/windows/DayEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <string_view>

#include "app/windows/WindowHelpers.h"
#include "engine/Cp932.h"

namespace koyomaru {
namespace {

// The dialog is fixed at this size; only the row height adapts to the font.
constexpr int kClientWidth = 320;
constexpr int kClientHeight = 336;
constexpr int kRowHeight = 16;
// Row layout, in pixels from the list box's left edge.
constexpr int kMonthEnd = 24;
constexpr int kMonthMark = 26;
constexpr int kDayEnd = 58;
constexpr int kDayMark = 60;
constexpr int kTitleLeft = 92;

QString SpokenRow(const QString& line) {
  const TDayRowParts parts = SplitDayRow(line);
  // Read out as month, day and title: "0101New Year" becomes "01月01日 New Year" in Japanese.
  return QCoreApplication::translate("koyomaru::TdlgDayEdit", "%1月%2日 %3").arg(parts.Month, parts.Day, parts.Title);
}

// The marks after a row's month and day numbers.
QString MonthMark() { return QCoreApplication::translate("koyomaru::TdlgDayEdit", "月", "row mark"); }
// Both marks pass "row mark" as a disambiguation, so they are translated apart from the 月 and 日
// labels beside the combo boxes.
QString DayMark() { return QCoreApplication::translate("koyomaru::TdlgDayEdit", "日", "row mark"); }

void DrawRow(QPainter& painter, const QStyleOptionViewItem& option, const QString& line) {
  const bool selected = option.state & QStyle::State_Selected;
  const QRect& rect = option.rect;
  painter.save();
  painter.fillRect(rect, selected ? option.palette.highlight() : option.palette.base());
  painter.setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  painter.setFont(option.font);
  const QFontMetrics metrics(option.font);
  // Centred on the row as the text "|" would be; integer halving as drawn.
  const int top = (rect.top() + rect.top() + rect.height() - metrics.height()) / 2;
  // For a row at top 32 and 16 high, with a font 13 high, top is (64 + 16 - 13) / 2 = 33; the
  // baseline lies one ascent below that.
  const int baseline = top + metrics.ascent();
  const int left = rect.left();
  const TDayRowParts parts = SplitDayRow(line);
  // Month and day are right-aligned by subtracting their width, so their ends fall at kMonthEnd
  // and kDayEnd. Each mark follows two pixels later, and the title starts at a fixed column.
  painter.drawText(left + kMonthEnd - metrics.horizontalAdvance(parts.Month), baseline, parts.Month);
  painter.drawText(left + kMonthMark, baseline, MonthMark());
  painter.drawText(left + kDayEnd - metrics.horizontalAdvance(parts.Day), baseline, parts.Day);
  painter.drawText(left + kDayMark, baseline, DayMark());
  painter.drawText(left + kTitleLeft, baseline, parts.Title);
  // Saving and restoring the painter keeps this row's pen and font from reaching whatever the view
  // paints next.
  painter.restore();
}

class TDayRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    DrawRow(*painter, option, index.data(Qt::DisplayRole).toString());
  }
  // Rows grow beyond 16 pixels only when the font would not fit.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), std::max(kRowHeight, option.fontMetrics.height())};
  }
};

// The row before which `line` belongs: after every line not greater than
// it, so equal lines keep the order in which they arrived.
int SortedRow(const QListWidget& list, const QString& line) {
  int low = 0;
  int high = list.count();
  while (low < high) {
    const int middle = low + (high - low) / 2;
    // A row equal to the line moves low past it, which is what puts a duplicate after its equals;
    // QString compares by UTF-16 code units. Example: "0103C" goes into "0101A", "0105B" at row 1.
    // The middle row 1 is greater, so high drops to 1; row 0 is not, so low rises to 1.
    if (line < list.item(middle)->text())
      high = middle;
    else
      low = middle + 1;
  }
  return low;
}

}  // namespace

TDayRowParts SplitDayRow(const QString& line) {
  // Cut by CP932 bytes, not characters, so a line with double-byte characters splits where the
  // file's bytes do.
  const std::string bytes = Utf8ToCp932(line.toStdString());
  const auto slice = [&bytes](std::size_t from, std::size_t count) {
    // A start past the end gives an empty part, and substr clamps the count. So "12" splits into
    // month "12" with an empty day and title.
    if (from >= bytes.size()) return QString();
    return QString::fromStdString(Cp932ToUtf8(std::string_view(bytes).substr(from, count)));
  };
  return {slice(0, 2), slice(2, 2), slice(4, std::string::npos)};
}

TdlgDayEdit::TdlgDayEdit(TDayListKind kind, const DayList& list, QWidget* parent) : QDialog(parent) {
  createControls(kind);
  createLayout();
  createActions();
  // Each line goes through the sorted insert, so a list given out of order is shown sorted.
  for (const std::string& line : list.Lines) AddLine(QString::fromStdString(line));
}

void TdlgDayEdit::createControls(TDayListKind kind) {
  const bool holiday = kind == TDayListKind::Holiday;
  setWindowTitle(holiday ? tr("休日の編集") : tr("予定の編集"));
  setFixedSize(kClientWidth, kClientHeight);

  monthList_ = new QComboBox(this);
  monthList_->setObjectName(QStringLiteral("monthList"));
  for (int month = 1; month <= 12; ++month) monthList_->addItem(QString::number(month));
  // No month or day is chosen at first, so addEntry refuses until the user picks both.
  monthList_->setCurrentIndex(-1);
  dayList_ = new QComboBox(this);
  dayList_->setObjectName(QStringLiteral("dayList"));
  for (int day = 1; day <= 31; ++day) dayList_->addItem(QString::number(day));
  dayList_->setCurrentIndex(-1);
  titleField_ = new QLineEdit(this);
  titleField_->setObjectName(QStringLiteral("titleField"));
  titleField_->setAccessibleName(tr("題名"));

  addButton_ = new QPushButton(tr("追加(&A)"), this);
  addButton_->setObjectName(QStringLiteral("addButton"));
  lines_ = new QListWidget(this);
  lines_->setObjectName(QStringLiteral("lines"));
  lines_->setAccessibleName(holiday ? tr("休日") : tr("予定"));
  lines_->setSelectionMode(QAbstractItemView::SingleSelection);
  lines_->setUniformItemSizes(true);
  // Parented to the list widget, so the delegate is destroyed with it.
  lines_->setItemDelegate(new TDayRowDelegate(lines_));
  deleteButton_ = new QPushButton(tr("削除(&D)"), this);
  deleteButton_->setObjectName(QStringLiteral("deleteButton"));
  okButton_ = new QPushButton(tr("OK"), this);
  okButton_->setObjectName(QStringLiteral("okButton"));
  okButton_->setDefault(true);
  cancelButton_ = new QPushButton(tr("キャンセル"), this);
  cancelButton_->setObjectName(QStringLiteral("cancelButton"));
}

void TdlgDayEdit::createLayout() {
  auto* monthLabel = new QLabel(tr("月"), this);
  monthLabel->setBuddy(monthList_);
  auto* dayLabel = new QLabel(tr("日"), this);
  dayLabel->setBuddy(dayList_);

  auto* dateRow = new QHBoxLayout;
  dateRow->addWidget(monthList_);
  dateRow->addWidget(monthLabel);
  dateRow->addWidget(dayList_);
  dateRow->addWidget(dayLabel);
  dateRow->addStretch();
  auto* group = new QGroupBox(tr("予定の内容"), this);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addLayout(dateRow);
  groupLayout->addWidget(titleField_);

  auto* entryRow = new QHBoxLayout;
  entryRow->addWidget(group, 1);
  entryRow->addWidget(addButton_, 0, Qt::AlignBottom);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addWidget(deleteButton_);
  buttonRow->addStretch();
  buttonRow->addWidget(okButton_);
  buttonRow->addWidget(cancelButton_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(entryRow);
  layout->addWidget(lines_, 1);
  layout->addLayout(buttonRow);
}

void TdlgDayEdit::createActions() {
  connect(addButton_, &QPushButton::clicked, this, &TdlgDayEdit::addEntry);
  connect(deleteButton_, &QPushButton::clicked, this, &TdlgDayEdit::deleteSelected);
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

DayList TdlgDayEdit::Lines() const {
  DayList list;
  list.Lines.reserve(static_cast<std::size_t>(lines_->count()));
  // Rows are read top to bottom. That is already sorted order, because every line came in through
  // AddLine.
  for (int row = 0; row < lines_->count(); ++row) list.Lines.push_back(lines_->item(row)->text().toStdString());
  return list;
}

void TdlgDayEdit::addEntry() {
  if (monthList_->currentIndex() < 0 || dayList_->currentIndex() < 0) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), tr("日付を入力して下さい"),
                    QMessageBox::Ok, this);
    // The button's text is set to the translated "OK" instead of the message box's own label.
    if (QAbstractButton* ok = box.button(QMessageBox::Ok)) ok->setText(tr("OK"));
    box.exec();
    return;
  }
  // A line break in the title would split the entry in two in the file.
  QString title = titleField_->text();
  title.remove(QLatin1Char('\r'));
  title.remove(QLatin1Char('\n'));
  // The indexes are zero-based, hence the +1. "%.2d" pads to two digits, so March 7 with the title
  // "X" becomes "0307X".
  AddLine(QString::asprintf("%.2d%.2d", monthList_->currentIndex() + 1, dayList_->currentIndex() + 1) + title);
}

void TdlgDayEdit::deleteSelected() {
  const QList<QListWidgetItem*> selected = lines_->selectedItems();
  if (selected.isEmpty()) return;
  // takeItem removes the row and hands the item back, which is why it is deleted here.
  delete lines_->takeItem(lines_->row(selected.first()));
  // Nothing stays selected, so a second press cannot remove a neighbour.
  lines_->clearSelection();
}

void TdlgDayEdit::AddLine(const QString& line) {
  auto* item = new QListWidgetItem(line);
  // Assistive technology reads the spoken form instead of the raw digits.
  item->setData(Qt::AccessibleTextRole, SpokenRow(line));
  lines_->insertItem(SortedRow(*lines_, line), item);
}

std::optional<DayList> EditDayList(QWidget* owner, TDayListKind kind, const DayList& list) {
  TdlgDayEdit dialog(kind, list, owner);
  // Any result but Accepted, Cancel or the close box, returns nothing, and the caller's list is
  // left as it was.
  if (ShowCentered(dialog, owner) != QDialog::Accepted) return std::nullopt;
  return dialog.Lines();
}

}  // namespace koyomaru
