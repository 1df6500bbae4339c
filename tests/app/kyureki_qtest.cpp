/*
 * Tests the rokuyo table dialog TdlgKyureki. Each test builds a 31-entry Kyureki table with one of
 * the helpers below, opens the dialog on it and drives its controls by object name. Choose plays a
 * user picking a day and a name, Rows reads back what the day list shows, and Values turns a table
 * into a list so that tables, rows and expectations compare alike. The modal tests hand their
 * steps to WhenModal before EditKyureki opens the dialog, then check both its result and whether
 * the caller's table changed.
 */
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/windows/Kyureki.h"
#include "components/DragEdit.h"
#include "tests/support/DialogTestSupport.h"

using namespace koyomaru;

// Lets Kyureki be a column type for the data-driven tests and be read back with QFETCH.
Q_DECLARE_METATYPE(koyomaru::Kyureki)

using namespace koyomaru::testing;

namespace {

// The user types `day` into the day field and picks `name` from the list.
void Choose(QWidget& dialog, const QString& day, int name) {
  // Sets only the field's text; the dialog reads the day from it when the name is picked.
  Find<TDragEdit>(dialog, "dayField")->setText(day);
  QComboBox* names = Find<QComboBox>(dialog, "rokuyoList");
  // setCurrentIndex does not emit activated, and emits nothing at all when the index is already
  // current, so the user's signal is raised by hand to make the dialog fill the table even when
  // the name does not change.
  names->setCurrentIndex(name);
  emit names->activated(name);
}

QList<int> Values(const Kyureki& table) { return QList<int>(table.begin(), table.end()); }

// One value per row of the "days" list, row 0 being day 1; a row whose text is not a number reads
// as 0.
QList<int> Rows(QWidget& dialog) {
  QList<int> values;
  const QListWidget* list = Find<QListWidget>(dialog, "days");
  for (int row = 0; row < list->count(); ++row) values << list->item(row)->text().toInt();
  return values;
}

// The uint8 cast keeps every entry at the given name index, 0 to 5.
Kyureki Filled(int value) {
  Kyureki table;
  table.fill(static_cast<std::uint8_t>(value));
  return table;
}

// Days first..31 following the cycle from `value`.
Kyureki Cycle(Kyureki table, int first, int value) {
  // Days before `first` keep their values. Example: first 5 and value 2 give day 5 → 2, day 8 → 5
  // and day 9 → 0, wrapping at six.
  for (int day = first; day <= 31; ++day) table[day - 1] = static_cast<std::uint8_t>((value + day - first) % 6);
  return table;
}

Kyureki Mixed() {
  Kyureki table;
  // Neighbouring days differ, so a fill that misses or overruns a day shows: day 1 → 5, day 2 → 4,
  // day 10 → 50 % 6 = 2.
  for (int day = 1; day <= 31; ++day) table[day - 1] = static_cast<std::uint8_t>((day * 5) % 6);
  return table;
}

}  // namespace

class KyurekiTest : public QObject {
  Q_OBJECT

 private slots:
  void opensWithTheTable() {
    const Kyureki table = Mixed();
    TdlgKyureki dialog(table);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("旧暦の設定"));
    QCOMPARE(dialog.size(), QSize(272, 216));
    QCOMPARE(Find<TDragEdit>(dialog, "dayField")->text(), QStringLiteral("1"));
    QComboBox* names = Find<QComboBox>(dialog, "rokuyoList");
    QStringList shown;
    for (int i = 0; i < names->count(); ++i) shown << names->itemText(i);
    // The names in list order, so that index 0 is 大安 and index 5 is 仏滅, the order every index in
    // these tests uses.
    QCOMPARE(shown, (QStringList{"大安", "赤口", "先勝", "友引", "先負", "仏滅"}));
    QCOMPARE(names->currentIndex(), 0);
    QCOMPARE(Rows(dialog), Values(table));
  }

  void choosingANameFillsToDay31_data() {
    QTest::addColumn<Kyureki>("start");
    QTest::addColumn<QString>("day");
    QTest::addColumn<int>("name");
    QTest::addColumn<Kyureki>("expected");
    // Only days 5 to 31 follow the cycle from 先勝 (2); days 1 to 4 keep 5.
    QTest::newRow("day 5 先勝, days 1-4 kept") << Filled(5) << "5" << 2 << Cycle(Filled(5), 5, 2);
    QTest::newRow("day 31 仏滅 alone") << Filled(0) << "31" << 5 << Cycle(Filled(0), 31, 5);
    QTest::newRow("day 1 fills the month") << Mixed() << "1" << 2 << Cycle(Mixed(), 1, 2);
    // Days outside 1..31, and text that is not a number, leave the table and the rows as they
    // were.
    QTest::newRow("day 32 changes nothing") << Mixed() << "32" << 3 << Mixed();
    QTest::newRow("day 0 changes nothing") << Mixed() << "0" << 3 << Mixed();
    QTest::newRow("day -4 changes nothing") << Mixed() << "-4" << 3 << Mixed();
    QTest::newRow("lone minus changes nothing") << Mixed() << "-" << 3 << Mixed();
  }
  void choosingANameFillsToDay31() {
    QFETCH(Kyureki, start);
    QFETCH(QString, day);
    QFETCH(int, name);
    QFETCH(Kyureki, expected);
    TdlgKyureki dialog(start);
    Choose(dialog, day, name);
    QCOMPARE(Values(dialog.Table()), Values(expected));
    QCOMPARE(Rows(dialog), Values(expected));
  }

  void rowClickShowsDayAndNameOnly() {
    const Kyureki table = Mixed();  // day 10 holds 2, 先勝
    TdlgKyureki dialog(table);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QListWidget* list = Find<QListWidget>(dialog, "days");
    // The row is first scrolled into view, so that its rectangle lies on the viewport where the
    // click lands; row 9 is day 10.
    list->scrollToItem(list->item(9));
    // Clicking only selects: the table must come through unchanged.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(9)).center());
    TDragEdit* day = Find<TDragEdit>(dialog, "dayField");
    QComboBox* names = Find<QComboBox>(dialog, "rokuyoList");
    QCOMPARE(day->text(), QStringLiteral("10"));
    QCOMPARE(names->currentText(), QStringLiteral("先勝"));
    QCOMPARE(Values(dialog.Table()), Values(table));
    // Typing another day changes neither the name nor the rows.
    day->setText(QStringLiteral("3"));
    QCOMPARE(names->currentText(), QStringLiteral("先勝"));
    QCOMPARE(Values(dialog.Table()), Values(table));
    // Clicking the selected row again shows its day once more.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(9)).center());
    QCOMPARE(day->text(), QStringLiteral("10"));
  }

  void okHandsTheTableBackCancelLeavesIt_data() {
    QTest::addColumn<QString>("close");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("OK") << "okButton" << true;
    QTest::newRow("キャンセル") << "cancelButton" << false;
    QTest::newRow("Esc") << "Escape" << false;
  }
  void okHandsTheTableBackCancelLeavesIt() {
    QFETCH(QString, close);
    QFETCH(bool, accepted);
    TKyureki table = Mixed();
    // The steps are handed over before EditKyureki, the call that opens the dialog.
    WhenModal([close](QDialog& dialog) {
      Choose(dialog, QStringLiteral("20"), 0);
      if (close == QLatin1String("Escape"))
        QTest::keyClick(&dialog, Qt::Key_Escape);
      else
        QTest::mouseClick(Find<QPushButton>(dialog, close.toLatin1().constData()), Qt::LeftButton);
    });
    QCOMPARE(EditKyureki(nullptr, table), accepted);
    // Only an accepted dialog writes back: days 20 to 31 then follow the cycle from 大安, and
    // otherwise the caller's table stays Mixed().
    QCOMPARE(Values(table), Values(accepted ? Cycle(Mixed(), 20, 0) : Mixed()));
  }

  // December 2026: the 9th is 11/1 of the old calendar, 大安; the cycle runs
  // on by one a day within the lunar month.
  void calendarButtonFillsTheDrawnMonth() {
    using namespace std::chrono;
    TKyureki table = Filled(5);
    WhenModal([](QDialog& dialog) {
      QTest::mouseClick(Find<QPushButton>(dialog, "fromCalendarButton"), Qt::LeftButton);
      QTest::mouseClick(Find<QPushButton>(dialog, "okButton"), Qt::LeftButton);
    });
    QVERIFY(EditKyureki(nullptr, table, 2026y / December));
    // Index 8 is day 9, 大安 (0); days 10 and 14 carry 1 and 5, and day 15 wraps back to 0.
    QCOMPARE(table[8], 0);
    QCOMPARE(table[9], 1);
    QCOMPARE(table[13], 5);
    QCOMPARE(table[14], 0);
  }
  void calendarButtonOnlyWhereTheCalendarReaches_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("enabled");
    // Without a month, and for years outside 1900 to 2100, the button stays disabled.
    QTest::newRow("no month") << 0 << false;
    QTest::newRow("1899") << 1899 << false;
    QTest::newRow("1900") << 1900 << true;
    QTest::newRow("2100") << 2100 << true;
    QTest::newRow("2101") << 2101 << false;
  }
  void calendarButtonOnlyWhereTheCalendarReaches() {
    QFETCH(int, year);
    QFETCH(bool, enabled);
    std::optional<std::chrono::year_month> month;
    if (year) month = std::chrono::year{year} / std::chrono::January;
    TdlgKyureki dialog(Filled(0), month);
    QCOMPARE(Find<QPushButton>(dialog, "fromCalendarButton")->isEnabled(), enabled);
  }

  void everyControlHasAnAccessibleName() {
    TdlgKyureki dialog(Filled(0));
    VerifyNamedControlsAreAccessible(dialog);
    QListWidget* list = Find<QListWidget>(dialog, "days");
    // With Filled(0), day 1 reads out as 大安.
    QCOMPARE(list->item(0)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("1日は 大安 です"));
  }
};

QTEST_MAIN(KyurekiTest)
#include "kyureki_qtest.moc"
