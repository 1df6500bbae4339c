// The recent-files menu on real Qt menus, its list and its settings file.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "components/HistMenu.h"
#include "components/IniGT.h"

using namespace koyomaru;

namespace {

QStringList Paths(int count) {
  QStringList paths;
  for (int i = 0; i < count; ++i) paths << QStringLiteral("/p/%1.jpg").arg(i);
  return paths;
}

QStringList Captions(const QWidget& menu) {
  QStringList captions;
  for (const QAction* action : menu.actions()) captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
  return captions;
}

}  // namespace

class HistMenuTest : public QObject {
  Q_OBJECT

 private:
  // The File menu of the main window: the entries go after the separator.
  struct FileMenu {
    QMenuBar bar;
    QMenu* file = bar.addMenu(QStringLiteral("ファイル(&F)"));
    QAction* open = file->addAction(QStringLiteral("開く(&O)..."));
    QAction* saveAs = file->addAction(QStringLiteral("名前を付けて保存(&A)..."));
    QAction* n2 = file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("終了(&X)"));
  };

  std::unique_ptr<QTemporaryDir> dir_;
  std::filesystem::path Ini() const { return (dir_->path() + QStringLiteral("/koyomaru.ini")).toStdString(); }

  // A menu bound to the test's settings file, not yet active.
  std::unique_ptr<THistoryMenu> MakeMenu(QAction* target, int historyNum = 12) {
    auto menu = std::make_unique<THistoryMenu>();
    menu->SetIniFile(Ini());
    menu->SetHistoryNum(historyNum);
    menu->SetTargetMenuItem(target);
    menu->SetActive(true);
    menu->Loaded();
    return menu;
  }
  void AddAll(THistoryMenu& menu, const QStringList& paths) {
    // Oldest first, so that the first path ends on top.
    for (auto it = paths.crbegin(); it != paths.crend(); ++it) menu.AddHistory(*it);
  }
  void WriteIni(const std::function<void(TIniGT&)>& body) {
    TIniGT ini;
    ini.SetFileName(Ini().string());
    ini.Update(body);
  }
  TIniGT Reader() const {
    TIniGT ini;
    ini.SetFileName(Ini().string());
    return ini;
  }

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>(QStringLiteral(KOYOMARU_BINARY_DIR "/histmenu-XXXXXX"));
    QVERIFY(dir_->isValid());
  }
  void cleanup() { dir_.reset(); }

  void mostRecentlyUsed_data() {
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("newest on top") << QStringList{"/a", "/b", "/c"} << QStringList{"/c", "/b", "/a"};
    QTest::newRow("re-added moves to top") << QStringList{"/a", "/b", "/a"} << QStringList{"/a", "/b"};
    // Two names that differ in case are two files on Linux.
    QTest::newRow("case makes another file")
        << QStringList{"/p/a.jpg", "/p/A.jpg"} << QStringList{"/p/A.jpg", "/p/a.jpg"};
    QStringList many = Paths(33);
    QStringList newest32;
    for (int i = 32; i >= 1; --i) newest32 << many[i];
    QTest::newRow("33rd drops the oldest") << many << newest32;
  }
  void mostRecentlyUsed() {
    QFETCH(QStringList, added);
    QFETCH(QStringList, expected);
    THistoryList list;
    for (const QString& path : added) list.Add(path);
    QCOMPARE(list.Items(), expected);
  }

  void historyNumIsCapped() {
    THistoryMenu menu;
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
    QTest::newRow("10 entries") << 10 << 12 << 3 << "&0 /p/0.jpg" << "&9 /p/9.jpg";
    QTest::newRow("11 of 12") << 11 << 12 << 4 << " &0 /p/0.jpg" << "&10 /p/10.jpg";
    QTest::newRow("12 entries") << 12 << 12 << 4 << " &0 /p/0.jpg" << "&11 /p/11.jpg";
    QTest::newRow("shown limited") << 12 << 3 << 3 << "&0 /p/0.jpg" << "&2 /p/2.jpg";
    QTest::newRow("one entry") << 1 << 12 << 3 << "&0 /p/0.jpg" << "&0 /p/0.jpg";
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
    QCOMPARE(items.size(), 4 + shown + 1);
    QCOMPARE(items[3]->text(), first);
    QCOMPARE(items[3 + shown - 1]->text(), last);
  }

  void chosenPathIsExact_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("caption");
    QTest::newRow("plain") << "/p/x.bmp" << " &3 /p/x.bmp";
    QTest::newRow("ampersand") << "/p/Tom & Jerry.jpg" << " &3 /p/Tom && Jerry.jpg";
    QTest::newRow("spaces") << "/p/my  pics/a b.jpg" << " &3 /p/my  pics/a b.jpg";
    QTest::newRow("leading space") << " /p/x.jpg" << " &3  /p/x.jpg";
    QTest::newRow("upper case twin") << "/p/0.JPG" << " &3 /p/0.JPG";
  }
  void chosenPathIsExact() {
    QFETCH(QString, path);
    QFETCH(QString, caption);
    FileMenu menus;
    auto history = MakeMenu(menus.n2);
    QStringList paths = Paths(11);
    paths[3] = path;
    AddAll(*history, paths);
    QStringList chosen;
    history->OnHistorySelected = [&](const QString& fileName) { chosen << fileName; };
    QAction* item = menus.file->actions()[3 + 3];
    QCOMPARE(item->text(), caption);
    item->trigger();
    QCOMPARE(chosen, QStringList{path});
    QCOMPARE(history->History()[0], path);
    QCOMPARE(menus.file->actions()[3]->text(), QStringLiteral(" &0 ") + QString(caption).mid(4));
  }

  void accelerator_chooses_item() {
    FileMenu menus;
    auto history = MakeMenu(menus.n2);
    AddAll(*history, {"/p/a.jpg", "/p/b & c.jpg", "/p/d.jpg"});
    QString chosen;
    history->OnHistorySelected = [&](const QString& fileName) { chosen = fileName; };
    menus.file->popup(QPoint(0, 0));
    QVERIFY(QTest::qWaitForWindowExposed(menus.file));
    QTest::keyClick(menus.file, Qt::Key_1);
    QCOMPARE(chosen, QStringLiteral("/p/b & c.jpg"));
    QCOMPARE(history->History().Items(), (QStringList{"/p/b & c.jpg", "/p/a.jpg", "/p/d.jpg"}));
  }

  void choosingWithoutHandlerDoesNothing() {
    FileMenu menus;
    auto history = MakeMenu(menus.n2);
    AddAll(*history, {"/a", "/b"});
    menus.file->actions()[4]->trigger();
    QCOMPARE(history->History().Items(), (QStringList{"/a", "/b"}));
  }

  void separatorPlacement() {
    FileMenu menus;
    auto history = MakeMenu(menus.n2);
    AddAll(*history, {"/a", "/b", "/c"});
    QCOMPARE(Captions(*menus.file),
             (QStringList{"開く(&O)...", "名前を付けて保存(&A)...", "-", "&0 /a", "&1 /b", "&2 /c", "-", "終了(&X)"}));
    // A rebuild removes what the previous one added, separator included.
    history->SetHistoryNum(1);
    QCOMPARE(Captions(*menus.file), (QStringList{"開く(&O)...", "名前を付けて保存(&A)...", "-", "&0 /a", "-", "終了(&X)"}));
    history->SetActive(false);
    QCOMPARE(Captions(*menus.file), (QStringList{"開く(&O)...", "名前を付けて保存(&A)...", "-", "終了(&X)"}));
  }

  void topLevelPlacement() {
    FileMenu menus;
    auto history = MakeMenu(menus.file->menuAction());
    AddAll(*history, {"/a", "/b"});
    QCOMPARE(Captions(*menus.file), (QStringList{"開く(&O)...", "名前を付けて保存(&A)...", "-", "終了(&X)", "-", "&0 /a", "&1 /b"}));

    QMenuBar bar;
    QMenu* recent = bar.addMenu(QStringLiteral("履歴(&H)"));
    auto empty = MakeMenu(recent->menuAction());
    empty->AddHistory(QStringLiteral("/a"));
    QCOMPARE(Captions(*recent), QStringList{"&0 /a"});
  }

  void submenuPlacement() {
    FileMenu menus;
    QMenu* recent = menus.file->addMenu(QStringLiteral("最近使ったファイル(&R)"));
    recent->addAction(QStringLiteral("既存"));
    auto history = MakeMenu(recent->menuAction());
    AddAll(*history, {"/a", "/b"});
    QCOMPARE(Captions(*recent), (QStringList{"既存", "&0 /a", "&1 /b"}));
    history->AddHistory(QStringLiteral("/c"));
    QCOMPARE(Captions(*recent), (QStringList{"既存", "&0 /c", "&1 /a", "&2 /b"}));

    // An ordinary item becomes a submenu when it gets entries.
    QAction* plain = menus.file->addAction(QStringLiteral("履歴"));
    auto second = MakeMenu(plain);
    second->AddHistory(QStringLiteral("/x"));
    QVERIFY(plain->menu());
    QCOMPARE(Captions(*plain->menu()), QStringList{"&0 /x"});
  }

  void emptyListAddsNothing() {
    FileMenu menus;
    auto history = MakeMenu(menus.n2);
    history->AddHistory(QString());
    QCOMPARE(menus.file->actions().size(), 4);
    QCOMPARE(history->History().Count(), 0);
  }

  void loadFillsMissingKeyWithBug() {
    WriteIni([](TIniGT& ini) {
      ini.WriteInteger("History", "Count", 3);
      ini.WriteString("History", "H0", "/p/first.jpg");
      ini.WriteString("History", "H2", "/p/third.jpg");
    });
    FileMenu menus;
    auto history = MakeMenu(menus.n2);
    QCOMPARE(history->History().Items(), (QStringList{"/p/first.jpg", "BUG", "/p/third.jpg"}));
    QCOMPARE(menus.file->actions()[4]->text(), QStringLiteral("&1 BUG"));
  }

  void missingFileGivesEmptyList() {
    FileMenu menus;
    auto history = MakeMenu(menus.n2);
    QVERIFY(history->Active());
    QCOMPARE(history->History().Count(), 0);
    QCOMPARE(menus.file->actions().size(), 4);
  }

  void damagedCountIsBounded() {
    WriteIni([](TIniGT& ini) {
      ini.WriteInteger("History", "Count", 2147483647);
      ini.WriteString("History", "H0", "/p/a.jpg");
    });
    FileMenu menus;
    auto history = MakeMenu(menus.n2);
    QCOMPARE(history->History().Items(), (QStringList{"/p/a.jpg", "BUG"}));
  }

  void saveAfterShrinking() {
    // Index 2 repeats index 0: the two merge and the list shrinks to two.
    WriteIni([](TIniGT& ini) {
      ini.WriteInteger("History", "Count", 3);
      ini.WriteString("History", "H0", "/p/a.jpg");
      ini.WriteString("History", "H1", "/p/b.jpg");
      ini.WriteString("History", "H2", "/p/a.jpg");
    });
    FileMenu menus;
    auto history = MakeMenu(menus.n2);
    QCOMPARE(history->History().Items(), (QStringList{"/p/a.jpg", "/p/b.jpg"}));
    history->SetActive(false);
    TIniGT ini = Reader();
    QCOMPARE(ini.ReadInteger("History", "Count", -1), 2);
    QCOMPARE(ini.ReadString("History", "H0", ""), std::string("/p/a.jpg"));
    QCOMPARE(ini.ReadString("History", "H1", ""), std::string("/p/b.jpg"));
    QCOMPARE(ini.ReadString("History", "H2", ""), std::string("/p/a.jpg"));
  }

  void savesAllEntriesInOwnSectionOnDestruction() {
    {
      FileMenu menus;
      auto history = MakeMenu(menus.n2, 2);
      history->SetSectionName(QStringLiteral("Recent"));
      AddAll(*history, {"/a", "/b & c", "/日本語/d"});
      history.reset();
      QCOMPARE(menus.file->actions().size(), 4);
    }
    TIniGT ini = Reader();
    QCOMPARE(ini.ReadInteger("Recent", "Count", -1), 3);
    QCOMPARE(ini.ReadString("Recent", "H1", ""), std::string("/b & c"));
    QCOMPARE(ini.ReadString("Recent", "H2", ""), std::string("/日本語/d"));
    QCOMPARE(ini.ReadInteger("History", "Count", -1), -1);
  }

  void settersOnlyRecordWhileLoading() {
    FileMenu menus;
    THistoryMenu history;
    history.SetIniFile(Ini());
    history.SetActive(true);  // no target yet: recorded, not refused
    history.SetTargetMenuItem(menus.n2);
    history.AddHistory(QStringLiteral("/a"));
    QCOMPARE(menus.file->actions().size(), 4);
    history.Loaded();
    QVERIFY(history.Active());
  }

  void activationWithoutTargetFails() {
    THistoryMenu history;
    history.SetIniFile(Ini());
    history.Loaded();
    try {
      history.SetActive(true);
      QFAIL("activation without a target succeeded");
    } catch (const EHistoryMenuError& error) {
      QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("ターゲットが指定されていません"));
    }
    QVERIFY(!history.Active());
  }

  void clearingTargetDeactivates() {
    FileMenu menus;
    auto history = MakeMenu(menus.n2);
    AddAll(*history, {"/a", "/b"});
    history->SetTargetMenuItem(nullptr);
    QVERIFY(!history->Active());
    QCOMPARE(menus.file->actions().size(), 4);
    QCOMPARE(Reader().ReadInteger("History", "Count", -1), 2);
  }

  void targetDestroyedElsewhereIsDropped() {
    auto menus = std::make_unique<FileMenu>();
    auto history = MakeMenu(menus->n2);
    history->AddHistory(QStringLiteral("/a"));
    menus.reset();
    QVERIFY(!history->TargetMenuItem());
    history->AddHistory(QStringLiteral("/b"));
    QCOMPARE(history->History().Items(), (QStringList{"/b", "/a"}));
  }
};

QTEST_MAIN(HistMenuTest)
#include "histmenu_qtest.moc"
