// The main window's check for the monthly wallpaper timer, on the offscreen
// platform, with no user manager to reach.
#include <QAction>
#include <QMenu>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "app/WallpaperTimer.h"
#include "app/windows/MainWindow.h"
#include "engine/FileIO.h"
#include "tests/support/WindowTestSupport.h"

using namespace koyomaru;
using namespace koyomaru::testing;

namespace fs = std::filesystem;

class WallpaperTimerWindowTest : public QObject {
  Q_OBJECT

  // Each test's units go to a configuration folder of its own.
  fs::path useConfigOf(const ScratchFolder& folder) {
    // XDG_RUNTIME_DIR points at an empty folder and the D-Bus address is removed, so systemctl
    // --user finds no manager in the caller's session. The returned folder is the systemd user
    // unit folder under the new XDG_CONFIG_HOME, where the unit files are checked.
    fs::create_directories(folder.Path() / "runtime");
    ::setenv("XDG_CONFIG_HOME", (folder.Path() / "config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (folder.Path() / "runtime").c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    return folder.Path() / "config" / "systemd" / "user";
  }
  // Looked up by object name; a missing action gives null, which the first test checks before
  // using it.
  static QAction* timerCheck(TForm1& form) { return form.findChild<QAction*>(QStringLiteral("wallpaperTimerAction")); }

 private slots:
  void checkFollowsSaveAsInTheFileMenu() {
    ScratchFolder folder;
    useConfigOf(folder);
    TForm1 form(folder.Location());
    QAction* check = timerCheck(form);
    QVERIFY(check);
    QCOMPARE(check->text(), QStringLiteral("毎月自動で更新する(&M)"));
    QVERIFY(check->isCheckable());
    const QList<QAction*> items = form.findChild<QMenu*>(QStringLiteral("fileMenu"))->actions();
    // The timer check must sit after save-as and before the separator that starts the recent
    // files.
    QVERIFY(items.indexOf(check) > items.indexOf(form.findChild<QAction*>(QStringLiteral("saveAsAction"))));
    QVERIFY(items.indexOf(check) < items.indexOf(form.findChild<QAction*>(QStringLiteral("recentFilesSeparator"))));
  }

  void checkShowsTheTimersStateAtStart() {
    ScratchFolder folder;
    useConfigOf(folder);
    {
      // This first window is built with no units on disk and is destroyed before any are written,
      // so its unchecked state shows what a window sees with no timer present.
      TForm1 form(folder.Location());
      QVERIFY(!timerCheck(form)->isChecked());
    }
    const QString picture = WriteGradientBmp(folder, "photo.bmp", 30, 20);
    // TurnWallpaperTimerOn takes a settings file that exists, so an empty ini file is written
    // first. The second window reads the timer's state when it is built.
    WriteFileAtomically(folder.Location().IniFile, std::string_view());
    TurnWallpaperTimerOn(picture.toStdString(), folder.Location().IniFile);
    TForm1 form(folder.Location());
    QVERIFY(timerCheck(form)->isChecked());
  }

  void tickingTurnsTheTimerOnForTheOpenedPictureAndUntickingOff() {
    ScratchFolder folder;
    const fs::path units = useConfigOf(folder);
    // The space in the file name makes the picture's path go through quoting in the units.
    const QString picture = WriteGradientBmp(folder, "my photo.bmp", 30, 20);
    TForm1 form(folder.Location());
    form.LoadPicture(picture);
    QString said;
    // The next message box is answered with Ok and its text is stored in `said`. With no manager
    // answering, the text gives the systemctl command to run by hand.
    AnswerMessageBox(QMessageBox::Ok, &said);
    timerCheck(form)->trigger();
    QVERIFY(timerCheck(form)->isChecked());
    QVERIFY2(said.contains(QStringLiteral("systemctl --user enable --now")), qPrintable(said));
    // The timer's runs read the settings as the window holds them.
    QVERIFY(fs::exists(folder.Location().IniFile));
    const TWallpaperTimerStatus status = WallpaperTimerStatus();
    QVERIFY(status.on);
    QCOMPARE(QString::fromStdString(status.picture.string()), picture);
    QCOMPARE(status.settings, folder.Location().IniFile);

    timerCheck(form)->trigger();
    QVERIFY(!timerCheck(form)->isChecked());
    // Unticking removes both unit files from the user unit folder.
    QVERIFY(!fs::exists(units / kWallpaperTimerName));
    QVERIFY(!fs::exists(units / kWallpaperServiceName));
  }

  void tickingWithoutAPictureFileSaysSoAndStaysOff() {
    ScratchFolder folder;
    const fs::path units = useConfigOf(folder);
    TForm1 form(folder.Location());
    QString said;
    AnswerMessageBox(QMessageBox::Ok, &said);
    timerCheck(form)->trigger();
    // With no picture opened, the message mentions an image file, and the unit folder is never
    // even created.
    QVERIFY2(said.contains(QStringLiteral("画像ファイル")), qPrintable(said));
    QVERIFY(!timerCheck(form)->isChecked());
    QVERIFY(!fs::exists(units));
  }

  void aFailureShowsWhyAndLeavesTheCheckAsTheFilesAre() {
    ScratchFolder folder;
    const fs::path units = useConfigOf(folder);
    const QString picture = WriteGradientBmp(folder, "photo.bmp", 30, 20);
    TForm1 form(folder.Location());
    form.LoadPicture(picture);
    // The picture is deleted after loading, so the window still holds a path whose file is gone.
    // The error has to name that file, and the check stays clear because no service unit was
    // written.
    fs::remove(picture.toStdString());
    QString said;
    AnswerMessageBox(QMessageBox::Ok, &said);
    timerCheck(form)->trigger();
    QVERIFY2(said.contains(QStringLiteral("photo.bmp")), qPrintable(said));
    QVERIFY(!timerCheck(form)->isChecked());
    QVERIFY(!fs::exists(units / kWallpaperServiceName));
  }
};

QTEST_MAIN(WallpaperTimerWindowTest)
#include "wallpaper_timer_qtest.moc"
