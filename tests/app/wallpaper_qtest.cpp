// The window's 壁紙に設定: its place in the file menu, the preview as it
// stands written into the wallpaper folder and set through GSettings (the
// keyfile backend, read back by the gsettings tool), and the message box
// when the desktop is not known.
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <filesystem>

#include "app/Settings.h"
#include "app/Wallpaper.h"
#include "app/windows/MainWindow.h"
#include "app/windows/PreviewWindow.h"
#include "engine/FileIO.h"
#include "pictures/Jpeg.h"
#include "tests/support/WindowTestSupport.h"

using namespace koyomaru;
using namespace koyomaru::testing;

namespace {

namespace fs = std::filesystem;

// Returns the first QAction under the form whose text is exactly the wallpaper command's menu
// label, including its "(&W)" accelerator, so any change to that label must be made here too. If
// no action matches, qFatal stops the whole run rather than handing a null pointer to the tests.
QAction* WallpaperCommand(TForm1& form) {
  for (QAction* action : form.findChildren<QAction*>())
    if (action->text() == QStringLiteral("壁紙に設定(&W)")) return action;
  qFatal("no wallpaper command");
}

// Reads one org.gnome.desktop.background key by running the gsettings tool as a child process,
// which inherits this process's environment and so reads the same keyfile backend the window wrote
// to. The output is trimmed of its newline, so a string key comes back in GVariant form such as
// "'zoom'".
QString GSettingsGet(const QString& key) {
  QProcess tool;
  tool.start(QStringLiteral("gsettings"), {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.background"), key});
  // A run that does not finish within 30 seconds yields this text, which can never equal an
  // expected value, so a hang shows up as a failed compare.
  if (!tool.waitForFinished(30000)) return QStringLiteral("(gsettings did not finish)");
  return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

}  // namespace

// QTest runs every slot on one object, so home_ and the environment set in initTestCase are shared
// by all three tests. The GSettings key file and the wallpaper folder under home_ therefore carry
// over from one test to the next.
class WallpaperWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // GLib reads these once, at its first use in this process.
  void initTestCase() {
    // The keyfile backend keeps the keys in a file under XDG_CONFIG_HOME, so the window never
    // writes to the settings of the person running the test.
    qputenv("GSETTINGS_BACKEND", "keyfile");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home_.Path() / "config").string()));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((home_.Path() / "data").string()));
    // Only XDG_CURRENT_DESKTOP, set by each test, is left to describe the session. The unset
    // schema folder makes gsettings use the schemas installed on the system.
    qunsetenv("SWAYSOCK");
    qunsetenv("GSETTINGS_SCHEMA_DIR");
  }

  void followsSaveAsAndNeedsAPicture() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    QAction* wallpaper = WallpaperCommand(form);
    const QList<QAction*> items = form.findChild<QMenu*>(QStringLiteral("fileMenu"))->actions();
    const auto at = items.indexOf(wallpaper);
    // indexOf returns -1 when the command is not in fileMenu, so "at > 0" proves both that it is
    // there and that items[at - 1] exists.
    QVERIFY(at > 0);
    QCOMPARE(items[at - 1]->text(), QStringLiteral("名前を付けて保存(&A)..."));
    QVERIFY(!wallpaper->isEnabled());
    form.LoadPicture(WriteGradientBmp(folder, "background.bmp", 120, 80));
    QVERIFY(wallpaper->isEnabled());
    QVERIFY(form.close());
  }

  void setsThePreviewOnGnome() {
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    ScratchFolder folder;
    const fs::path wallpapers = WallpaperFolder();
    fs::create_directories(wallpapers);
    // A January 1999 file is always an earlier month than today's, so the command is expected to
    // delete it.
    WriteFileAtomically(wallpapers / "koyomaru-1999-01.jpg", std::string_view("old"));
    TForm1 form(folder.Location());
    form.LoadPicture(WriteGradientBmp(folder, "background.bmp", 120, 80));
    MessageBoxRecorder boxes;
    WallpaperCommand(form)->trigger();
    QVERIFY2(boxes.Texts().isEmpty(), qPrintable(boxes.Texts().join('\n')));
    // The expected name is built from the month that the default settings choose for today.
    const fs::path file = wallpapers / WallpaperFileName(TSettings::Defaults(LocalToday()).MonthToDraw(LocalToday()));
    // The file must be byte-for-byte the current preview encoded at kWallpaperQuality, so the
    // bytes on disk cannot come from the loaded BMP or from some other encoding.
    QVERIFY(ReadFileBytes(file) == EncodeJpeg(form.Preview().Picture(), kWallpaperQuality, false));
    // gsettings prints a string key in single quotes, so the expected URI is quoted in the same
    // way.
    const QString uri = QStringLiteral("'file://%1'").arg(QString::fromStdString(file.string()));
    QCOMPARE(GSettingsGet(QStringLiteral("picture-uri")), uri);
    QCOMPARE(GSettingsGet(QStringLiteral("picture-uri-dark")), uri);
    QCOMPARE(GSettingsGet(QStringLiteral("picture-options")), QStringLiteral("'zoom'"));
    QVERIFY(!fs::exists(wallpapers / "koyomaru-1999-01.jpg"));
    QVERIFY(form.close());
  }

  void unknownDesktopShowsWhatWasWritten() {
    qputenv("XDG_CURRENT_DESKTOP", "Foo");
    ScratchFolder folder;
    const fs::path wallpapers = WallpaperFolder();
    // The folder may still hold the file from the GNOME test, so it is removed first; the
    // existence check below then proves that this trigger wrote the file.
    fs::remove_all(wallpapers);
    TForm1 form(folder.Location());
    form.LoadPicture(WriteGradientBmp(folder, "background.bmp", 120, 80));
    QStringList texts;
    {
      MessageBoxRecorder boxes;
      WallpaperCommand(form)->trigger();
      // QTRY_COMPARE keeps processing events until exactly one box has been recorded, which allows
      // the box to appear after trigger() returns.
      QTRY_COMPARE(boxes.Texts().size(), 1);
      texts = boxes.Texts();
    }
    const fs::path file = wallpapers / WallpaperFileName(TSettings::Defaults(LocalToday()).MonthToDraw(LocalToday()));
    QVERIFY(fs::exists(file));
    QVERIFY2(texts[0].contains(QString::fromStdString(file.string())), qPrintable(texts[0]));
    QVERIFY2(texts[0].contains(QStringLiteral("Foo")), qPrintable(texts[0]));
    QVERIFY(form.close());
  }

 private:
  // Built together with the test object, so its path is already there when initTestCase reads it.
  ScratchFolder home_;
};

QTEST_MAIN(WallpaperWindowTest)
#include "wallpaper_qtest.moc"
