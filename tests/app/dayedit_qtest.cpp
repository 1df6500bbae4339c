/*
 * Qt Test cases for the day-list edit dialog, EditDayList and SplitDayRow. The file-local helpers
 * drive a dialog through object names and button captions, then read the result back from the list
 * widget or from the returned DayList. Tests that go through EditDayList hand WhenModal a callback
 * that fills in the dialog and closes it. A message box is answered by a zero-delay timer, so that
 * timer must be queued before the click that opens the box. Table-driven cases pair each test with
 * a `_data` slot whose columns are read back with QFETCH.
 */
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "app/windows/DayEdit.h"
#include "tests/support/DialogTestSupport.h"

// Needed so that QTest::addColumn and QFETCH can carry the enum inside QVariant table cells.
Q_DECLARE_METATYPE(koyomaru::TDayListKind)

using namespace koyomaru;

using namespace koyomaru::testing;

namespace {

// Closes the next message box and returns, through `text`, what it said.
void AnswerMessageBox(QString& text) {
  // The zero-delay timer fires only once the event loop runs, which is inside the message box's
  // own exec. The caller must therefore call this before the action that shows the box. `text` is
  // captured by reference, so the caller's string must outlive the box.
  QTimer::singleShot(0, [&text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QVERIFY(box);
    text = box->text();
    box->accept();
  });
}

// Presses the button the user knows by `caption`.
void Click(QWidget& dialog, const QString& caption) {
  // The caption must match exactly, including any "(&X)" mnemonic marker. The first match wins.
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    if (button->text() != caption) continue;
    QTest::mouseClick(button, Qt::LeftButton);
    return;
  }
  // qFatal aborts the whole test run rather than failing one case.
  qFatal("no button %s", qPrintable(caption));
}

// Button captions exactly as the dialog shows them, mnemonic ampersands included, because Click
// compares whole texts.
const QString kAdd = QStringLiteral("追加(&A)");
const QString kDelete = QStringLiteral("削除(&D)");
const QString kOk = QStringLiteral("OK");
const QString kCancel = QStringLiteral("キャンセル");

// Chooses the date and title and presses 追加(&A); 0 leaves a list unchosen.
void Add(QWidget& dialog, int month, int day, const QString& title) {
  // Combo indices are zero-based, so month 12 maps to index 11. Skipping a list leaves its index
  // at -1, which is how tests leave the date unchosen.
  if (month > 0) Find<QComboBox>(dialog, "monthList")->setCurrentIndex(month - 1);
  if (day > 0) Find<QComboBox>(dialog, "dayList")->setCurrentIndex(day - 1);
  Find<QLineEdit>(dialog, "titleField")->setText(title);
  Click(dialog, kAdd);
}

// Returns the displayed rows in list order, which shows whether the widget itself kept the sort.
QStringList Shown(QWidget& dialog) {
  QStringList rows;
  const QListWidget* list = Find<QListWidget>(dialog, "lines");
  for (int row = 0; row < list->count(); ++row) rows << list->item(row)->text();
  return rows;
}

QStringList Texts(const DayList& list) {
  QStringList lines;
  // fromStdString reads the bytes as UTF-8, and toStdString below writes UTF-8, so kanji
  // round-trip between the two helpers.
  for (const std::string& line : list.Lines) lines << QString::fromStdString(line);
  return lines;
}

DayList Lines(const QStringList& lines) {
  DayList list;
  for (const QString& line : lines) list.Lines.push_back(line.toStdString());
  return list;
}

// A row as the list box's own delegate draws it, 160 by 16 pixels on white.
QImage DrawnRow(QListWidget& list, int row, bool selected) {
  // A fixed size and a fixed palette make the column checks in rowsDrawnAtTheirColumns independent
  // of the platform style's colours.
  QImage image(160, 16, QImage::Format_RGB32);
  image.fill(Qt::white);
  QStyleOptionViewItem option;
  option.rect = image.rect();
  option.font = list.font();
  option.palette.setColor(QPalette::Base, Qt::white);
  option.palette.setColor(QPalette::Text, Qt::black);
  option.palette.setColor(QPalette::Highlight, Qt::blue);
  option.palette.setColor(QPalette::HighlightedText, Qt::white);
  // With State_Selected the delegate is expected to paint the Highlight colour (blue) behind the
  // row.
  option.state = selected ? QStyle::State_Selected : QStyle::State_None;
  QPainter painter(&image);
  list.itemDelegate()->paint(&painter, option, list.model()->index(row, 0));
  return image;
}

// Whether any pixel of the columns [from, to) differs from `background`.
bool Inked(const QImage& image, int from, int to, QColor background) {
  // Scans column by column and stops at the first pixel that differs.
  for (int x = from; x < to; ++x)
    for (int y = 0; y < image.height(); ++y)
      if (image.pixelColor(x, y) != background) return true;
  return false;
}

}  // namespace

class DayEditTest : public QObject {
  Q_OBJECT

 private slots:
  void captionsAndEmptyDateLists_data() {
    QTest::addColumn<TDayListKind>("kind");
    QTest::addColumn<QString>("caption");
    QTest::newRow("holiday") << TDayListKind::Holiday << QStringLiteral("休日の編集");
    QTest::newRow("schedule") << TDayListKind::Schedule << QStringLiteral("予定の編集");
  }
  void captionsAndEmptyDateLists() {
    QFETCH(TDayListKind, kind);
    QFETCH(QString, caption);
    TdlgDayEdit dialog(kind, DayList{});
    QCOMPARE(dialog.windowTitle(), caption);
    QCOMPARE(dialog.size(), QSize(320, 336));
    QCOMPARE(Find<QComboBox>(dialog, "monthList")->count(), 12);
    QCOMPARE(Find<QComboBox>(dialog, "dayList")->count(), 31);
    // Both lists start unchosen (-1), so Add with 0 really leaves a date part missing.
    QCOMPARE(Find<QComboBox>(dialog, "monthList")->currentIndex(), -1);
    QCOMPARE(Find<QComboBox>(dialog, "dayList")->currentIndex(), -1);
  }

  void addingToEmptyListGivesTheLine() {
    WhenModal([](QDialog& dialog) {
      Add(dialog, 1, 5, QStringLiteral("元日"));
      Click(dialog, kOk);
    });
    const std::optional<DayList> edited = EditDayList(nullptr, TDayListKind::Holiday, DayList{});
    QVERIFY(edited);
    // A line is a two-digit month, a two-digit day, then the title with no separator: 1, 5, "元日"
    // gives "0105元日".
    QCOMPARE(Texts(*edited), QStringList{QStringLiteral("0105元日")});
  }

  void listStaysSorted_data() {
    QTest::addColumn<QStringList>("start");
    QTest::addColumn<QStringList>("added");  // "month/day/title"
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("1231 added before 0101")
        << QStringList{} << QStringList{"12/31/a", "1/1/b"} << QStringList{"0101b", "1231a"};
    QTest::newRow("one day ordered by title")
        << QStringList{} << QStringList{"5/5/B", "5/5/A"} << QStringList{"0505A", "0505B"};
    QTest::newRow("same line twice, empty title, 30 February")
        << QStringList{} << QStringList{"2/30/", "1/1/x", "1/1/x"} << QStringList{"0101x", "0101x", "0230"};
    QTest::newRow("hand-made order sorted as it arrives")
        << QStringList{"1231z", "", "0101a", "note", "0505"} << QStringList{"3/3/m"}
        << QStringList{"", "0101a", "0303m", "0505", "1231z", "note"};
    // The added title holds a line break that the stored line must not.
    QTest::newRow("line break dropped from the title")
        << QStringList{} << QStringList{"7/7/one\ntwo"} << QStringList{"0707onetwo"};
  }
  void listStaysSorted() {
    QFETCH(QStringList, start);
    QFETCH(QStringList, added);
    QFETCH(QStringList, shown);
    TdlgDayEdit dialog(TDayListKind::Schedule, Lines(start));
    for (const QString& entry : added) {
      const QStringList fields = entry.split(QLatin1Char('/'));
      // split always yields three fields here, even for "2/30/", whose last field is empty.
      Add(dialog, fields[0].toInt(), fields[1].toInt(), fields[2]);
    }
    QCOMPARE(Shown(dialog), shown);
    // Both the widget and the dialog's own DayList must agree on the same order.
    QCOMPARE(Texts(dialog.Lines()), shown);
  }

  void addWithoutDateAsksForIt_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("message");
    const QString ask = QStringLiteral("日付を入力して下さい");
    QTest::newRow("month only") << 1 << 0 << ask;
    QTest::newRow("day only") << 0 << 5 << ask;
    // Any missing date part blocks the add: the same prompt appears and the list stays empty.
    QTest::newRow("neither") << 0 << 0 << ask;
  }
  void addWithoutDateAsksForIt() {
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, message);
    TdlgDayEdit dialog(TDayListKind::Holiday, DayList{});
    QString shown;
    AnswerMessageBox(shown);
    Add(dialog, month, day, QStringLiteral("元日"));
    QCOMPARE(shown, message);
    QCOMPARE(Shown(dialog), QStringList{});
  }

  void deleteRemovesOnlyTheSelectedLine() {
    TdlgDayEdit dialog(TDayListKind::Holiday, Lines({"0101a", "0202b", "0303c"}));
    // With no current row, delete is a no-op.
    Click(dialog, kDelete);  // nothing selected: nothing happens
    QCOMPARE(Shown(dialog), (QStringList{"0101a", "0202b", "0303c"}));
    QListWidget* list = Find<QListWidget>(dialog, "lines");
    list->setCurrentRow(1);
    Click(dialog, kDelete);
    QCOMPARE(Shown(dialog), (QStringList{"0101a", "0303c"}));
    Click(dialog, kDelete);  // the neighbour did not become selected
    QCOMPARE(Shown(dialog), (QStringList{"0101a", "0303c"}));
  }

  void outOfOrderListOnOkAndCancel_data() {
    QTest::addColumn<QString>("close");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("OK gives it sorted") << kOk << true;
    QTest::newRow("キャンセル gives nothing") << kCancel << false;
    // "Escape" is not a caption. The lambda below turns it into a key press instead of a click.
    QTest::newRow("Esc gives nothing") << "Escape" << false;
  }
  void outOfOrderListOnOkAndCancel() {
    QFETCH(QString, close);
    QFETCH(bool, accepted);
    // As a hand-made file reads: in no order.
    const DayList handMade = Lines({"1231z", "0505", "0101a"});
    WhenModal([close](QDialog& dialog) {
      Add(dialog, 3, 3, QStringLiteral("m"));
      if (close == QLatin1String("Escape"))
        QTest::keyClick(&dialog, Qt::Key_Escape);
      else
        Click(dialog, close);
    });
    const std::optional<DayList> edited = EditDayList(nullptr, TDayListKind::Schedule, handMade);
    // Cancel and Esc both yield an empty optional. OK yields the whole list re-sorted with the new
    // line merged in.
    QCOMPARE(edited.has_value(), accepted);
    if (accepted) QCOMPARE(Texts(*edited), (QStringList{"0101a", "0303m", "0505", "1231z"}));
  }

  void rowsCutAtCp932Bytes_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("title");
    // Expected parts: bytes 0–1 give the month, bytes 2–3 the day, and the rest the title. Missing
    // bytes give empty parts.
    QTest::newRow("entry") << QStringLiteral("0105元日") << "01"
                           << "05" << QStringLiteral("元日");
    QTest::newRow("leading space kept") << QStringLiteral("0101 新年") << "01"
                                        << "01" << QStringLiteral(" 新年");
    QTest::newRow("key alone") << "0505"
                               << "05"
                               << "05"
                               << "";
    QTest::newRow("short line") << "12"
                                << "12"
                                << ""
                                << "";
    QTest::newRow("empty line") << ""
                                << ""
                                << ""
                                << "";
    // In CP932 each of these kanji takes two bytes, so the month gets the first kanji and the day
    // gets the second.
    QTest::newRow("kanji split by bytes")
        << QStringLiteral("元日") << QStringLiteral("元") << QStringLiteral("日") << "";
    // "1" plus the kanji's lead byte cannot decode, giving U+FFFD. The trail byte alone becomes
    // the day.
    QTest::newRow("cut through a kanji") << QStringLiteral("1元") << QStringLiteral("1\uFFFD")
                                         << QStringLiteral("\uFF73") << "";  // a lone B3 is a half-width katakana
  }
  void rowsCutAtCp932Bytes() {
    QFETCH(QString, line);
    QFETCH(QString, month);
    QFETCH(QString, day);
    QFETCH(QString, title);
    const TDayRowParts parts = SplitDayRow(line);
    QCOMPARE(parts.Month, month);
    QCOMPARE(parts.Day, day);
    QCOMPARE(parts.Title, title);
  }

  void rowsDrawnAtTheirColumns() {
    // The title is thin "|" glyphs and the date parts are "1" digits, so each field's ink falls
    // inside the narrow column bands checked below.
    TdlgDayEdit dialog(TDayListKind::Holiday, Lines({"1111|||"}));
    QListWidget& list = *Find<QListWidget>(dialog, "lines");
    const QImage row = DrawnRow(list, 0, false);
    // The delegate itself draws "月" and "日" after the month and day, at fixed columns. The title
    // starts at x=92.
    QVERIFY(Inked(row, 12, 24, Qt::white));   // month, ending at 24
    QVERIFY(!Inked(row, 24, 26, Qt::white));  // the gap before "月"
    QVERIFY(Inked(row, 26, 38, Qt::white));   // "月"
    QVERIFY(Inked(row, 46, 58, Qt::white));   // day, ending at 58
    QVERIFY(!Inked(row, 58, 60, Qt::white));  // the gap before "日"
    QVERIFY(!Inked(row, 84, 92, Qt::white));  // nothing before the title
    QVERIFY(Inked(row, 92, 104, Qt::white));  // the title
    const QImage selected = DrawnRow(list, 0, true);
    // Selection fills the row with blue from x=0, and the 84–92 band is checked against blue to
    // confirm that no other colour shows there.
    QCOMPARE(selected.pixelColor(0, 0), QColor(Qt::blue));
    QVERIFY(!Inked(selected, 84, 92, Qt::blue));
  }

  void everyControlHasAnAccessibleName() {
    TdlgDayEdit dialog(TDayListKind::Holiday, Lines({"0105元日"}));
    VerifyNamedControlsAreAccessible(dialog);
    QListWidget* list = Find<QListWidget>(dialog, "lines");
    // The accessible text spells the row out: "0105元日" reads as "01月05日 元日".
    QCOMPARE(list->item(0)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("01月05日 元日"));
  }
};

// QTEST_MAIN provides the QApplication the widgets need. The moc include is required because
// Q_OBJECT sits in this .cpp.
QTEST_MAIN(DayEditTest)
#include "dayedit_qtest.moc"
