#include "app/windows/DayEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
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
#include "engine/FileIO.h"

namespace koyomaru {
namespace {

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
  return parts.Month + QStringLiteral("月") + parts.Day + QStringLiteral("日 ") + parts.Title;
}

void ListBox1DrawItem(QPainter& painter, const QStyleOptionViewItem& option, const QString& line) {
  const bool selected = option.state & QStyle::State_Selected;
  const QRect& rect = option.rect;
  painter.save();
  painter.fillRect(rect, selected ? option.palette.highlight() : option.palette.base());
  painter.setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  painter.setFont(option.font);
  const QFontMetrics metrics(option.font);
  // Centred on the row as the text "|" would be; integer halving as drawn.
  const int top = (rect.top() + rect.top() + rect.height() - metrics.height()) / 2;
  const int baseline = top + metrics.ascent();
  const int left = rect.left();
  const TDayRowParts parts = SplitDayRow(line);
  painter.drawText(left + kMonthEnd - metrics.horizontalAdvance(parts.Month), baseline, parts.Month);
  painter.drawText(left + kMonthMark, baseline, QStringLiteral("月"));
  painter.drawText(left + kDayEnd - metrics.horizontalAdvance(parts.Day), baseline, parts.Day);
  painter.drawText(left + kDayMark, baseline, QStringLiteral("日"));
  painter.drawText(left + kTitleLeft, baseline, parts.Title);
  painter.restore();
}

class TDayRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    ListBox1DrawItem(*painter, option, index.data(Qt::DisplayRole).toString());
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
    if (line < list.item(middle)->text())
      high = middle;
    else
      low = middle + 1;
  }
  return low;
}

void ShowErrorBox(QWidget* owner, const QString& message) {
  QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), message, QMessageBox::Ok, owner);
  if (QAbstractButton* ok = box.button(QMessageBox::Ok)) ok->setText(QStringLiteral("OK"));
  box.exec();
}

}  // namespace

TDayRowParts SplitDayRow(const QString& line) {
  const std::string bytes = Utf8ToCp932(line.toStdString());
  const auto slice = [&bytes](std::size_t from, std::size_t count) {
    if (from >= bytes.size()) return QString();
    return QString::fromStdString(Cp932ToUtf8(std::string_view(bytes).substr(from, count)));
  };
  return {slice(0, 2), slice(2, 2), slice(4, std::string::npos)};
}

TdlgDayEdit::TdlgDayEdit(TDayListKind kind, const DayList& list, QWidget* parent) : QDialog(parent) {
  createControls(kind);
  createLayout();
  createActions();
  for (const std::string& line : list.Lines) AddLine(QString::fromStdString(line));
}

void TdlgDayEdit::createControls(TDayListKind kind) {
  const bool holiday = kind == TDayListKind::Holiday;
  setWindowTitle(holiday ? QStringLiteral("休日の編集") : QStringLiteral("予定の編集"));
  setFixedSize(kClientWidth, kClientHeight);

  cmbMonth = new QComboBox(this);
  cmbMonth->setObjectName(QStringLiteral("cmbMonth"));
  for (int month = 1; month <= 12; ++month) cmbMonth->addItem(QString::number(month));
  cmbMonth->setCurrentIndex(-1);
  cmbDay = new QComboBox(this);
  cmbDay->setObjectName(QStringLiteral("cmbDay"));
  for (int day = 1; day <= 31; ++day) cmbDay->addItem(QString::number(day));
  cmbDay->setCurrentIndex(-1);
  edtTitle = new QLineEdit(this);
  edtTitle->setObjectName(QStringLiteral("edtTitle"));
  edtTitle->setAccessibleName(QStringLiteral("題名"));

  Button3 = new QPushButton(QStringLiteral("追加(&A)"), this);
  Button3->setObjectName(QStringLiteral("Button3"));
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setAccessibleName(holiday ? QStringLiteral("休日") : QStringLiteral("予定"));
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBox1->setUniformItemSizes(true);
  ListBox1->setItemDelegate(new TDayRowDelegate(ListBox1));
  Button4 = new QPushButton(QStringLiteral("削除(&D)"), this);
  Button4->setObjectName(QStringLiteral("Button4"));
  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  Button2 = new QPushButton(QStringLiteral("キャンセル"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
}

void TdlgDayEdit::createLayout() {
  auto* lblMonth = new QLabel(QStringLiteral("月"), this);
  lblMonth->setBuddy(cmbMonth);
  auto* lblDay = new QLabel(QStringLiteral("日"), this);
  lblDay->setBuddy(cmbDay);

  auto* dateRow = new QHBoxLayout;
  dateRow->addWidget(cmbMonth);
  dateRow->addWidget(lblMonth);
  dateRow->addWidget(cmbDay);
  dateRow->addWidget(lblDay);
  dateRow->addStretch();
  auto* group = new QGroupBox(QStringLiteral("予定の内容"), this);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addLayout(dateRow);
  groupLayout->addWidget(edtTitle);

  auto* entryRow = new QHBoxLayout;
  entryRow->addWidget(group, 1);
  entryRow->addWidget(Button3, 0, Qt::AlignBottom);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addWidget(Button4);
  buttonRow->addStretch();
  buttonRow->addWidget(Button1);
  buttonRow->addWidget(Button2);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(entryRow);
  layout->addWidget(ListBox1, 1);
  layout->addLayout(buttonRow);
}

void TdlgDayEdit::createActions() {
  connect(Button3, &QPushButton::clicked, this, &TdlgDayEdit::Button3Click);
  connect(Button4, &QPushButton::clicked, this, &TdlgDayEdit::Button4Click);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

DayList TdlgDayEdit::Lines() const {
  DayList list;
  list.Lines.reserve(static_cast<std::size_t>(ListBox1->count()));
  for (int row = 0; row < ListBox1->count(); ++row) list.Lines.push_back(ListBox1->item(row)->text().toStdString());
  return list;
}

void TdlgDayEdit::Button3Click() {
  if (cmbMonth->currentIndex() < 0 || cmbDay->currentIndex() < 0) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), QStringLiteral("日付を入力して下さい"),
                    QMessageBox::Ok, this);
    if (QAbstractButton* ok = box.button(QMessageBox::Ok)) ok->setText(QStringLiteral("OK"));
    box.exec();
    return;
  }
  // A line break in the title would split the entry in two in the file.
  QString title = edtTitle->text();
  title.remove(QLatin1Char('\r'));
  title.remove(QLatin1Char('\n'));
  AddLine(QString::asprintf("%.2d%.2d", cmbMonth->currentIndex() + 1, cmbDay->currentIndex() + 1) + title);
}

void TdlgDayEdit::Button4Click() {
  const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
  if (selected.isEmpty()) return;
  delete ListBox1->takeItem(ListBox1->row(selected.first()));
  // Nothing stays selected, so a second press cannot remove a neighbour.
  ListBox1->clearSelection();
}

void TdlgDayEdit::AddLine(const QString& line) {
  auto* item = new QListWidgetItem(line);
  item->setData(Qt::AccessibleTextRole, SpokenRow(line));
  ListBox1->insertItem(SortedRow(*ListBox1, line), item);
}

bool EditDayList(QWidget* owner, TDayListKind kind, DayList& list, const std::filesystem::path& file) {
  TdlgDayEdit dialog(kind, list, owner);
  if (ShowCentered(dialog, owner) != QDialog::Accepted) return false;
  list = dialog.Lines();
  try {
    list.SaveToFile(file);
  } catch (const EFileError& error) {
    ShowErrorBox(owner, QString::fromStdString(error.what()));
  }
  return true;
}

}  // namespace koyomaru
