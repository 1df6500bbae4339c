#include "app/windows/Desktop.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QTranslator>
#include <cstdlib>
#include <filesystem>

#include "app/BuildInfo.h"
#include "app/SettingsStore.h"
#include "app/windows/MainWindow.h"
#include "app/windows/PreviewWindow.h"
#include "app/windows/WindowHelpers.h"

namespace koyomaru {

const char* const kNoDisplayMessage =
    "koyomaru: no display to open the windows on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
    "The batch mode works without one: koyomaru --render IN -o OUT, koyomaru --help.\n";

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

namespace {

int signalPipe[2] = {-1, -1};

constexpr int kFrameWaitMs = 300;

void OnTerminate(int) {
  const char byte = 1;
  // Only async-signal-safe work here; the loop does the rest.
  [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM closes the main window from the message loop, as at a logout:
// nobody is asked about an unsaved drawing.
void CloseOnTerminate(TForm1& form, QObject* owner) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, owner);
  QObject::connect(notifier, &QSocketNotifier::activated, &form, [&form] {
    char byte = 0;
    [[maybe_unused]] auto read = ::read(signalPipe[0], &byte, 1);
    form.CloseAtLogout();
  });
  struct sigaction action = {};
  action.sa_handler = OnTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
}

// Where koyomaru-qt finds its compiled translations: installed, or beside
// it in the build tree.
QStringList TranslationFolders() {
  const QString here = QCoreApplication::applicationDirPath();
  return {QDir(here).filePath(QString::fromUtf8(kTranslationsFromQtProgram)),
          QDir(here).filePath(QStringLiteral("translations"))};
}

// Japanese is the texts' own language and needs only Qt's dialogs in it;
// English needs the program's texts and none of Qt's.
void LoadTranslations(QApplication& app, TLanguage language) {
  SetInterfaceLanguage(language);
  auto* translator = new QTranslator(&app);
  if (language == TLanguage::Japanese) {
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      app.installTranslator(translator);
    return;
  }
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  for (const QString& folder : TranslationFolders()) {
    if (translator->load(QStringLiteral("koyomaru_en"), folder)) {
      app.installTranslator(translator);
      return;
    }
  }
}

}  // namespace

int RunDesktop(QApplication& app, const std::vector<std::string>& args) {
  QApplication::setApplicationName(QStringLiteral("Koyomaru"));
  QApplication::setApplicationDisplayName(QStringLiteral("Koyomaru"));
  const TSettingsLocation location = DefaultSettingsLocation();
  LoadTranslations(app, TSettingsStore(location).ReadLanguage());

  TForm1 form(location);
  CloseOnTerminate(form, &app);
  QObject::connect(&form, &TForm1::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  form.show();
  // A window manager frames the main window a moment after it shows, and
  // the preview goes beside that frame.  Without one there is no frame to
  // wait for, so the wait is short.  A Wayland compositor places the
  // windows itself and tells nobody where: nothing to wait for.
  QElapsedTimer waited;
  waited.start();
  while (!OnWayland() && form.frameGeometry() == form.geometry() && waited.elapsed() < kFrameWaitMs)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, kFrameWaitMs);
  form.PlacePreview();
  form.Preview().show();
  // Absolute, so that the recent-files entry still opens from elsewhere.
  if (!args.empty()) {
    const QString picture = QFile::decodeName(QByteArray::fromStdString(args.front()));
    form.LoadPicture(QFileInfo(picture).absoluteFilePath());
  }
  return app.exec();
}

}  // namespace koyomaru
