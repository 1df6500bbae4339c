// The recent-files menu on real Qt menus and its list.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "components/HistMenu.h"

using namespace koyomaru;

namespace {

// Builds `count` distinct paths /p/0.jpg, /p/1.jpg and so on, in index order.
QStringList Paths(int count) {
  QStringList paths;
  for (int i = 0; i < count; ++i) paths << QStringLiteral("/p/%1.jpg").arg(i);
  return paths;
}

// Lists a menu's items as their text, with "-" for each separator, so a whole layout compares in
// one step.
QStringList Captions(const QWidget& menu) {
  QStringList captions;
  for (const QAction* action : menu.actions())
    captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
  return captions;
}

}  // namespace

class HistMenuTest : public QObject {
  Q_OBJECT

 private:
  // The File menu of the main window: the entries go after the separator.
  struct FileMenu {
    // Members are built in declaration order, so the bar exists before the File menu is added to
    // it; the actions sit at indexes 0 to 3 with n2 at 2, so history entries start at index 3 and
    // push the exit item down.
    QMenuBar bar;
    QMenu* file = bar.addMenu(QStringLiteral("ファイル(&F)"));
    QAction* open = file->addAction(QStringLiteral("開く(&O)..."));
    QAction* saveAs = file->addAction(QStringLiteral("名前を付けて保存(&A)..."));
    QAction* n2 = file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("終了(&X)"));
  };

  // A menu whose entries follow `separator`.
  std::unique_ptr<THistoryMenu> MakeMenu(QAction* separator, int historyNum = 12) {
    // Caption widths in the tests below rely on 12 shown entries unless a row passes another
    // count.
    auto menu = std::make_unique<THistoryMenu>(separator);
    menu->SetHistoryNum(historyNum);
    return menu;
  }
  void AddAll(THistoryMenu& menu, const QStringList& paths) {
    // Oldest first, so that the first path ends on top.
    for (auto it = paths.crbegin(); it != paths.crend(); ++it) menu.AddHistory(*it);
  }

 private slots:
  void mostRecentlyUsed_data() {
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("expected");
    // A path added again moves to the top instead of appearing twice, and names differing only in
    // case stay separate.
    QTest::newRow("newest on top") << QStringList{"/a", "/b", "/c"} << QStringList{"/c", "/b", "/a"};
    QTest::newRow("re-added moves to top") << QStringList{"/a", "/b", "/a"} << QStringList{"/a", "/b"};
    // Two names that differ in case are two files on Linux.
    QTest::newRow("case makes another file")
        << QStringList{"/p/a.jpg", "/p/A.jpg"} << QStringList{"/p/A.jpg", "/p/a.jpg"};
    // 33 paths added in order leave /p/32.jpg down to /p/1.jpg, newest first: the list holds 32,
    // and /p/0.jpg, the oldest, falls off.
    QStringList many = Paths(33);
    QStringList newest32;
    for (int i = 32; i >= 1; --i) newest32 << many[i];
    QTest::newRow("33rd drops the oldest") << many << newest32;
  }
  void mostRecentlyUsed() {
    QFETCH(QStringList, added);
    QFETCH(QStringList, expected);
    // The list is tested on its own, without any menu.
    THistoryList list;
    for (const QString& path : added) list.Add(path);
    QCOMPARE(list.Items(), expected);
  }

  void historyNumIsCapped() {
    THistoryMenu menu(nullptr);
    // The shown count defaults to 8 and is cut to 32, the same number the list keeps, when set
    // higher.
    QCOMPARE(menu.HistoryNum(), 8);
    menu.SetHistoryNum(50);
    QCOMPARE(menu.HistoryNum(), 32);
  }

  void captionPrefix_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("historyNum");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // Each caption is an accelerator prefix and the path, the index right-aligned in PrefixWidth
    // characters: up to 10 shown entries need one digit, width 3 as in "&0 ", while 11 or more
    // need two, width 4, with a space before single digits as in " &0 ". The width follows the
    // shown count, so 12 entries with 3 shown stay at width 3.
    QTest::newRow("10 entries") << 10 << 12 << 3 << "&0 /p/0.jpg"
                                << "&9 /p/9.jpg";
    QTest::newRow("11 of 12") << 11 << 12 << 4 << " &0 /p/0.jpg"
                              << "&10 /p/10.jpg";
    QTest::newRow("12 entries") << 12 << 12 << 4 << " &0 /p/0.jpg"
                                << "&11 /p/11.jpg";
    QTest::newRow("shown limited") << 12 << 3 << 3 << "&0 /p/0.jpg"
                                   << "&2 /p/2.jpg";
    QTest::newRow("one entry") << 1 << 12 << 3 << "&0 /p/0.jpg"
                               << "&0 /p/0.jpg";
  }
  void captionPrefix() {
    QFETCH(int, entries);
    QFETCH(int, historyNum);
    QFETCH(int, width);
    QFETCH(QString, first);
    QFETCH(QString, last);
    FileMenu menus;
    auto history = MakeMenu(menus.n2, historyNum);
    AddAll(*history, Paths(entries));
    QCOMPARE(history->PrefixWidth(), width);
    const QList<QAction*> items = menus.file->actions();
    const int shown = std::min(entries, historyNum);
    // The four File menu actions, one item per shown entry, and one separator added after the
    // entries.
    QCOMPARE(items.size(), 4 + shown + 1);
    QCOMPARE(items[3]->text(), first);
    QCOMPARE(items[3 + shown - 1]->text(), last);
  }

  void chosenPathIsExact_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("caption");
    // With 11 entries the width is 4, so index 3 reads " &3 "; an ampersand in the path is doubled
    // so it shows as itself and takes no accelerator, while spaces, leading ones included, and
    // case are kept.
    QTest::newRow("plain") << "/p/x.bmp"
                           << " &3 /p/x.bmp";
    QTest::newRow("ampersand") << "/p/Tom & Jerry.jpg"
                               << " &3 /p/Tom && Jerry.jpg";
    QTest::newRow("spaces") << "/p/my  pics/a b.jpg"
                            << " &3 /p/my  pics/a b.jpg";
    QTest::newRow("leading space") << " /p/x.jpg"
                                   << " &3  /p/x.jpg";
    QTest::newRow("upper case twin") << "/p/0.JPG"
                                     << " &3 /p/0.JPG";
  }
  void chosenPathIsExact() {
    QFETCH(QString, path);
    QFETCH(QString, caption);
    FileMenu menus;
    auto history = MakeMenu(menus.n2);
    QStringList paths = Paths(11);
    paths[3] = path;
    AddAll(*history, paths);
    QSignalSpy chosen(history.get(), &THistoryMenu::historySelected);
    // Index 3 is the first entry, and 3 more reaches the entry for paths[3].
    QAction* item = menus.file->actions()[3 + 3];
    QCOMPARE(item->text(), caption);
    item->trigger();
    QCOMPARE(chosen.count(), 1);
    // The signal carries the path itself, not the caption.
    QCOMPARE(chosen.first().first().toString(), path);
    // Choosing an entry moves its path to the top of the list.
    QCOMPARE(history->History()[0], path);
    // The chosen entry now leads the menu with " &0 "; mid(4) drops the 4-character " &3 " prefix,
    // and the width stays 4 as the count is still 11.
    QCOMPARE(menus.file->actions()[3]->text(), QStringLiteral(" &0 ") + QString(caption).mid(4));
  }

  void accelerator_chooses_item() {
    FileMenu menus;
    auto history = MakeMenu(menus.n2);
    AddAll(*history, {"/p/a.jpg", "/p/b & c.jpg", "/p/d.jpg"});
    QSignalSpy chosen(history.get(), &THistoryMenu::historySelected);
    // The menu is shown and exposed so the key press reaches it as an open popup.
    menus.file->popup(QPoint(0, 0));
    QVERIFY(QTest::qWaitForWindowExposed(menus.file));
    // 1 picks the entry captioned "&1", the second path; its own ampersand is doubled, so it adds
    // no accelerator of its own.
    QTest::keyClick(menus.file, Qt::Key_1);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().toString(), QStringLiteral("/p/b & c.jpg"));
    QCOMPARE(history->History().Items(), (QStringList{"/p/b & c.jpg", "/p/a.jpg", "/p/d.jpg"}));
  }

  void separatorPlacement() {
    FileMenu menus;
    auto history = MakeMenu(menus.n2);
    // Three entries sit between the separator n2 and one new separator before the exit item.
    AddAll(*history, {"/a", "/b", "/c"});
    QCOMPARE(Captions(*menus.file),
             (QStringList{"開く(&O)...", "名前を付けて保存(&A)...", "-", "&0 /a", "&1 /b", "&2 /c", "-", "終了(&X)"}));
    // A rebuild removes what the previous one added, separator included.
    history->SetHistoryNum(1);
    QCOMPARE(Captions(*menus.file),
             (QStringList{"開く(&O)...", "名前を付けて保存(&A)...", "-", "&0 /a", "-", "終了(&X)"}));
    // Destroying the history menu removes its entries and its separator from the File menu.
    history.reset();
    QCOMPARE(Captions(*menus.file), (QStringList{"開く(&O)...", "名前を付けて保存(&A)...", "-", "終了(&X)"}));
  }

  void emptyListAddsNothing() {
    FileMenu menus;
    auto history = MakeMenu(menus.n2);
    // An empty path is neither listed nor shown, so neither the list nor the menu grows.
    history->AddHistory(QString());
    QCOMPARE(menus.file->actions().size(), 4);
    QCOMPARE(history->History().Count(), 0);
  }

  // The stored list as the owner hands it over: most recent first, repeats
  // merged into the first, the rest in order.
  void storedListShowsAsGiven_data() {
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("none") << QStringList{} << QStringList{};
    QTest::newRow("in order") << QStringList{"/p/a.jpg", "/p/b.jpg"} << QStringList{"/p/a.jpg", "/p/b.jpg"};
    QTest::newRow("repeat merges") << QStringList{"/p/a.jpg", "/p/b.jpg", "/p/a.jpg"}
                                   << QStringList{"/p/a.jpg", "/p/b.jpg"};
    // Forty stored paths keep only the first 32, the most recent ones.
    QStringList many = Paths(40);
    QTest::newRow("only the newest 32") << many << many.mid(0, 32);
  }
  void storedListShowsAsGiven() {
    QFETCH(QStringList, stored);
    QFETCH(QStringList, expected);
    FileMenu menus;
    auto history = MakeMenu(menus.n2);
    // This entry is gone afterwards, so SetHistory replaces the list rather than merging into it.
    history->AddHistory(QStringLiteral("/p/replaced.jpg"));
    history->SetHistory(stored);
    QCOMPARE(history->History().Items(), expected);
    // An empty list adds no items and no separator; otherwise at most 12 entries show, plus the
    // separator.
    QCOMPARE(menus.file->actions().size(), expected.isEmpty() ? 4 : 4 + std::min<int>(expected.size(), 12) + 1);
  }

  void separatorDestroyedElsewhereIsDropped() {
    auto menus = std::make_unique<FileMenu>();
    auto history = MakeMenu(menus->n2);
    history->AddHistory(QStringLiteral("/a"));
    // The File menu and its separator are destroyed while the history menu still refers to that
    // separator; a later add still records the path in the list.
    menus.reset();
    history->AddHistory(QStringLiteral("/b"));
    QCOMPARE(history->History().Items(), (QStringList{"/b", "/a"}));
  }
};

QTEST_MAIN(HistMenuTest)
#include "histmenu_qtest.moc"
