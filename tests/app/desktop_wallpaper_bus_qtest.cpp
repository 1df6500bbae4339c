// The wallpaper set through each desktop's own process, against stand-ins
// that record what they were asked: a PlasmaShell and an Xfconf on the
// private session bus that ctest starts, a sway IPC server on a Unix socket
// and a pcmanfm-qt on a temporary PATH.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusContext>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusVariant>
#include <QtTest/QtTest>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "app/DesktopWallpaper.h"

using koyomaru::TWallpaperOutcome;
using koyomaru::TWallpaperSetter;
using Result = TWallpaperOutcome::Result;

// Registers the setter function-pointer type and the result enum with Qt's meta-type system, which
// QTest::addColumn and QFETCH need to carry them in data rows.
Q_DECLARE_METATYPE(TWallpaperSetter)
Q_DECLARE_METATYPE(Result)

namespace {

// A path with a space, quotes and non-ASCII letters: each way must pass it
// whole to the desktop.
const std::filesystem::path kPicture = u8"/tmp/壁紙 \"x\"/koyomaru-2027-01.jpg";
const QString kPictureText = QString::fromUtf8(u8"/tmp/壁紙 \"x\"/koyomaru-2027-01.jpg");

// The stand-ins answer on a thread of their own, as the real services answer
// from their own process: the setters' blocking calls come from the main
// thread.
class PlasmaStandIn : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.PlasmaShell")

 public:
  QStringList scripts() const {
    QMutexLocker lock(&mutex_);
    return scripts_;
  }
  void setRefuse(bool refuse) {
    QMutexLocker lock(&mutex_);
    refuse_ = refuse;
  }

 public Q_SLOTS:
  // The script is recorded before the refusal, so a refused call still shows in scripts().
  // sendErrorReply turns the reply into a D-Bus error carrying this message, which
  // plasmaRefusingIsFailed expects to find in the outcome's detail.
  void evaluateScript(const QString& script) {
    QMutexLocker lock(&mutex_);
    scripts_ << script;
    if (refuse_) {
      sendErrorReply(QDBusError::Failed, QStringLiteral("Widgets are locked"));
    }
  }

 private:
  // Mutable so the const getters can lock it.
  mutable QMutex mutex_;
  QStringList scripts_;
  bool refuse_ = false;
};

class XfconfStandIn : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.xfce.Xfconf")

 public:
  // One SetProperty call as received, kept so a test can check the channel, the key and the
  // value's type.
  struct TCall {
    QString channel;
    QString property;
    QVariant value;
  };

  // Replaces the whole store and clears the call and listing records, so each test sees only what
  // its own setter did.
  void setProperties(const QVariantMap& properties) {
    QMutexLocker lock(&mutex_);
    properties_ = properties;
    calls_.clear();
    listed_.clear();
  }
  QVariantMap properties() const {
    QMutexLocker lock(&mutex_);
    return properties_;
  }
  QList<TCall> calls() const {
    QMutexLocker lock(&mutex_);
    return calls_;
  }
  QStringList listed() const {
    QMutexLocker lock(&mutex_);
    return listed_;
  }

 public Q_SLOTS:
  // Records the request as "channel base", then returns each stored key that begins with `base` as
  // plain text. The channel does not filter anything. With base "/backdrop", the
  // "/desktop-icons/style" key in xfceSetsEveryLastImageAndNothingElse is left out.
  QVariantMap GetAllProperties(const QString& channel, const QString& base) {
    QMutexLocker lock(&mutex_);
    listed_ << channel + QLatin1Char(' ') + base;
    QVariantMap found;
    for (auto it = properties_.cbegin(); it != properties_.cend(); ++it) {
      if (it.key().startsWith(base)) {
        found.insert(it.key(), it.value());
      }
    }
    return found;
  }
  // Records the call and also writes the store, so properties() afterwards shows the state the
  // setter left behind.
  void SetProperty(const QString& channel, const QString& property, const QDBusVariant& value) {
    QMutexLocker lock(&mutex_);
    calls_ << TCall{channel, property, value.variant()};
    properties_.insert(property, value.variant());
  }

 private:
  mutable QMutex mutex_;
  QVariantMap properties_;
  QList<TCall> calls_;
  QStringList listed_;
};

// A sway IPC server for one connection: it records the frame it was sent and
// answers with `reply`, framed as sway frames it unless told to send it raw.
class SwayStandIn {
 public:
  // The address starts zeroed and strncpy copies at most one byte less than sun_path, so the path
  // stays NUL-terminated. If bind or listen fails, the test cannot run, so it stops with qFatal.
  SwayStandIn(const QString& socketPath, QByteArray reply, bool frameReply) {
    listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.toLocal8Bit().constData(), sizeof(address.sun_path) - 1);
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 1) != 0) {
      qFatal("cannot listen on %s", qPrintable(socketPath));
    }
    // The server thread starts in the constructor, so the listener is ready before the setter
    // under test connects. The reply is moved into the lambda so the thread owns its copy.
    server_ = std::thread([this, reply = std::move(reply), frameReply] { serve(reply, frameReply); });
  }
  // Joins the server thread before closing the listener, so the thread never accepts on a closed
  // descriptor.
  ~SwayStandIn() {
    finish();
    ::close(listener_);
  }
  // Ends the server; what it was sent can be read after.
  void finish() {
    // Shutting down the listener wakes an accept that is still blocked when no client connected,
    // so join returns. The joinable check makes a second call, such as the one from the
    // destructor, do nothing.
    if (server_.joinable()) {
      ::shutdown(listener_, SHUT_RDWR);
      server_.join();
    }
  }
  // What the client sent.
  QByteArray magic;
  // Stays ~0u unless a full header arrived, so a missing frame fails the comparison with 0 in
  // sway().
  uint32_t type = ~0u;
  QByteArray command;

 private:
  // Accepts a single client. It writes magic, type and command only after reading them, and a test
  // reads them only after finish() has joined this thread.
  void serve(const QByteArray& reply, bool frameReply) {
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) {
      return;
    }
    // A frame header is 14 bytes: 6 magic bytes, then the payload length and the message type as
    // two 32-bit fields in host byte order.
    char header[14];
    if (readAll(client, header, sizeof(header))) {
      uint32_t fields[2];
      std::memcpy(fields, header + 6, sizeof(fields));
      magic = QByteArray(header, 6);
      type = fields[1];
      QByteArray payload(static_cast<qsizetype>(fields[0]), '\0');
      // A length of 65536 or more, or a payload cut short, leaves command empty. The server still
      // answers in either case.
      if (fields[0] < 65536 && readAll(client, payload.data(), payload.size())) {
        command = payload;
      }
      QByteArray answer;
      if (frameReply) {
        // The answer frame uses the reply's length and type 0, after the same magic.
        const uint32_t replyFields[2] = {static_cast<uint32_t>(reply.size()), 0};
        answer = QByteArray("i3-ipc") + QByteArray(reinterpret_cast<const char*>(replyFields), sizeof(replyFields));
      }
      // With frameReply false, the reply bytes go out bare. An empty bare reply writes nothing, so
      // the client sees only the close, as in the "closed without answer" row.
      answer += reply;
      [[maybe_unused]] const ssize_t written = ::write(client, answer.constData(), answer.size());
    }
    ::close(client);
  }
  // Loops because read may return fewer bytes than asked. It returns false on end of stream or
  // error, so a client that stops mid-frame is not waited on forever.
  static bool readAll(int fd, char* data, qsizetype size) {
    while (size > 0) {
      const ssize_t n = ::read(fd, data, size);
      if (n <= 0) {
        return false;
      }
      data += n;
      size -= n;
    }
    return true;
  }

  int listener_ = -1;
  std::thread server_;
};

}  // namespace

class DesktopWallpaperBusTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase();
  void cleanup();
  void cleanupTestCase();

  void missingServiceIsNotFound_data();
  void missingServiceIsNotFound();
  void plasmaRunsScriptSettingImageOnEveryDesktop();
  void plasmaRefusingIsFailed();
  void xfceSetsEveryLastImageAndNothingElse();
  void xfceWithoutLastImageIsFailed();
  void sway_data();
  void sway();
  void swayWithoutSocketIsNotFound_data();
  void swayWithoutSocketIsNotFound();
  void lxqt_data();
  void lxqt();

 private:
  void offer(const QString& service);

  QThread standInThread_;
  PlasmaStandIn plasma_;
  XfconfStandIn xfconf_;
  // Starts as an unconnected handle and is replaced in initTestCase by a connection of its own,
  // named so cleanupTestCase can close it.
  QDBusConnection standIns_{QString()};
  // The PATH and SWAYSOCK values from start-up, which cleanup() puts back after the lxqt and sway
  // tests change them.
  QByteArray path_;
  QByteArray swaySocket_;
};

void DesktopWallpaperBusTest::initTestCase() {
  QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"),
           "run under dbus-run-session: the test needs a private session bus");
  path_ = qgetenv("PATH");
  swaySocket_ = qgetenv("SWAYSOCK");
  plasma_.moveToThread(&standInThread_);
  xfconf_.moveToThread(&standInThread_);
  standInThread_.start();
  standIns_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stand-ins"));
  QVERIFY2(standIns_.isConnected(), qPrintable(standIns_.lastError().message()));
  QVERIFY(standIns_.registerObject(QStringLiteral("/PlasmaShell"), &plasma_, QDBusConnection::ExportAllSlots));
  QVERIFY(standIns_.registerObject(QStringLiteral("/org/xfce/Xfconf"), &xfconf_, QDBusConnection::ExportAllSlots));
}

void DesktopWallpaperBusTest::offer(const QString& service) {
  QVERIFY2(standIns_.registerService(service), qPrintable(standIns_.lastError().message()));
}

// Releasing the names means the next test starts with no service on the bus, which
// missingServiceIsNotFound relies on.
void DesktopWallpaperBusTest::cleanup() {
  standIns_.unregisterService(QStringLiteral("org.kde.plasmashell"));
  standIns_.unregisterService(QStringLiteral("org.xfce.Xfconf"));
  plasma_.setRefuse(false);
  qputenv("PATH", path_);
  qputenv("SWAYSOCK", swaySocket_);
}

// Unexports the objects and closes the connection before stopping the thread that serves them.
void DesktopWallpaperBusTest::cleanupTestCase() {
  standIns_.unregisterObject(QStringLiteral("/PlasmaShell"));
  standIns_.unregisterObject(QStringLiteral("/org/xfce/Xfconf"));
  QDBusConnection::disconnectFromBus(QStringLiteral("stand-ins"));
  standInThread_.quit();
  standInThread_.wait();
}

void DesktopWallpaperBusTest::missingServiceIsNotFound_data() {
  QTest::addColumn<TWallpaperSetter>("setter");
  QTest::addColumn<QString>("service");
  QTest::newRow("Plasma") << &koyomaru::SetPlasmaWallpaper << QStringLiteral("org.kde.plasmashell");
  QTest::newRow("XFCE") << &koyomaru::SetXfceWallpaper << QStringLiteral("org.xfce.Xfconf");
}

void DesktopWallpaperBusTest::missingServiceIsNotFound() {
  QFETCH(TWallpaperSetter, setter);
  QFETCH(QString, service);
  const TWallpaperOutcome outcome = setter(kPicture);
  QCOMPARE(outcome.result, Result::NotFound);
  QVERIFY(!outcome.tried.empty());
  QVERIFY2(QString::fromStdString(outcome.detail).contains(service), outcome.detail.c_str());
  QVERIFY(plasma_.scripts().isEmpty());
}

// Exactly one script is expected. It must walk desktops(), switch each one to the image plugin,
// and write the picture as a file URI.
void DesktopWallpaperBusTest::plasmaRunsScriptSettingImageOnEveryDesktop() {
  offer(QStringLiteral("org.kde.plasmashell"));
  const TWallpaperOutcome outcome = koyomaru::SetPlasmaWallpaper(kPicture);
  QCOMPARE(outcome.result, Result::Set);
  QVERIFY(outcome.detail.empty());
  const QStringList scripts = plasma_.scripts();
  QCOMPARE(scripts.size(), 1);
  const QString& script = scripts.front();
  QVERIFY2(script.contains(QStringLiteral("desktops()")), qPrintable(script));
  QVERIFY2(script.contains(QStringLiteral("wallpaperPlugin = \"org.kde.image\"")), qPrintable(script));
  QVERIFY2(script.contains(QStringLiteral("\"Wallpaper\", \"org.kde.image\", \"General\"")), qPrintable(script));
  // The quotes and the space are escaped in the URI, so the script's string
  // literal stays whole.
  QVERIFY2(script.contains(QStringLiteral(
               "writeConfig(\"Image\", \"file:///tmp/%E5%A3%81%E7%B4%99%20%22x%22/koyomaru-2027-01.jpg\")")),
           qPrintable(script));
}

void DesktopWallpaperBusTest::plasmaRefusingIsFailed() {
  offer(QStringLiteral("org.kde.plasmashell"));
  plasma_.setRefuse(true);
  const TWallpaperOutcome outcome = koyomaru::SetPlasmaWallpaper(kPicture);
  QCOMPARE(outcome.result, Result::Failed);
  QVERIFY2(outcome.detail.find("Widgets are locked") != std::string::npos, outcome.detail.c_str());
}

// The store mixes three last-image keys with near misses: a key with a longer name, a
// monitor-level image-path, other backdrop settings and a key outside /backdrop. Only the three
// last-image keys may change, after one listing of the xfce4-desktop channel under /backdrop.
void DesktopWallpaperBusTest::xfceSetsEveryLastImageAndNothingElse() {
  const QVariantMap before{
      {QStringLiteral("/backdrop/screen0/monitor0/workspace0/last-image"), QStringLiteral("/old/a.jpg")},
      {QStringLiteral("/backdrop/screen0/monitor0/workspace1/last-image"), QStringLiteral("/old/b.jpg")},
      {QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace0/last-image"), QStringLiteral("/old/c.jpg")},
      {QStringLiteral("/backdrop/screen0/monitor0/workspace0/image-style"), 5},
      {QStringLiteral("/backdrop/screen0/monitor0/image-path"), QStringLiteral("/old/legacy.jpg")},
      {QStringLiteral("/backdrop/screen0/monitor0/workspace0/last-image-backup"), QStringLiteral("/old/d.jpg")},
      {QStringLiteral("/backdrop/single-workspace-mode"), true},
      {QStringLiteral("/desktop-icons/style"), 2},
  };
  xfconf_.setProperties(before);
  offer(QStringLiteral("org.xfce.Xfconf"));
  const TWallpaperOutcome outcome = koyomaru::SetXfceWallpaper(kPicture);
  QCOMPARE(outcome.result, Result::Set);
  QVERIFY2(outcome.detail.empty(), outcome.detail.c_str());
  QCOMPARE(xfconf_.listed(), QStringList{QStringLiteral("xfce4-desktop /backdrop")});

  QStringList setProperties;
  for (const XfconfStandIn::TCall& call : xfconf_.calls()) {
    QCOMPARE(call.channel, QStringLiteral("xfce4-desktop"));
    // Each value must arrive as a string.
    QCOMPARE(call.value.metaType(), QMetaType::fromType<QString>());
    setProperties << call.property;
  }
  // Sorted because the order of the calls is not fixed.
  setProperties.sort();
  QCOMPARE(setProperties, (QStringList{QStringLiteral("/backdrop/screen0/monitor0/workspace0/last-image"),
                                       QStringLiteral("/backdrop/screen0/monitor0/workspace1/last-image"),
                                       QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace0/last-image")}));
  // The whole store is compared, so any other key the setter wrote would show as a difference.
  QVariantMap expected = before;
  for (const QString& property : setProperties) {
    expected[property] = kPictureText;
  }
  QCOMPARE(xfconf_.properties(), expected);
}

// With no last-image key to update, the setter must fail, name last-image in its detail and make
// no SetProperty call.
void DesktopWallpaperBusTest::xfceWithoutLastImageIsFailed() {
  xfconf_.setProperties({{QStringLiteral("/backdrop/screen0/monitor0/image-path"), QStringLiteral("/old/a.jpg")}});
  offer(QStringLiteral("org.xfce.Xfconf"));
  const TWallpaperOutcome outcome = koyomaru::SetXfceWallpaper(kPicture);
  QCOMPARE(outcome.result, Result::Failed);
  QVERIFY2(outcome.detail.find("last-image") != std::string::npos, outcome.detail.c_str());
  QVERIFY(xfconf_.calls().isEmpty());
}

// Each row pairs a server reply with the expected result and a fragment of the detail. The HTTP
// row is sent unframed so its first bytes are not the i3-ipc magic. The empty unframed row closes
// without writing anything.
void DesktopWallpaperBusTest::sway_data() {
  QTest::addColumn<QByteArray>("reply");
  QTest::addColumn<bool>("framed");
  QTest::addColumn<Result>("result");
  QTest::addColumn<QString>("detail");
  QTest::newRow("success") << QByteArray(R"([{"success":true}])") << true << Result::Set << QString();
  QTest::newRow("refused") << QByteArray(R"([{"success":false,"parse_error":false,"error":"Invalid output"}])") << true
                           << Result::Failed << QStringLiteral("Invalid output");
  QTest::newRow("no success field") << QByteArray(R"([{}])") << true << Result::Failed << QStringLiteral("refused");
  QTest::newRow("not i3 IPC") << QByteArray("HTTP/1.0 400 Bad Request\r\n\r\n") << false << Result::Failed
                              << QStringLiteral("i3 IPC");
  QTest::newRow("closed without answer") << QByteArray() << false << Result::Failed << QStringLiteral("closed");
}

// The socket lives in a fresh temporary folder that SWAYSOCK points to.
void DesktopWallpaperBusTest::sway() {
  QFETCH(QByteArray, reply);
  QFETCH(bool, framed);
  QFETCH(Result, result);
  QFETCH(QString, detail);
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString socketPath = folder.filePath(QStringLiteral("sway-ipc.sock"));
  qputenv("SWAYSOCK", socketPath.toLocal8Bit());
  SwayStandIn server(socketPath, reply, framed);
  const TWallpaperOutcome outcome = koyomaru::SetSwayWallpaper(kPicture);
  // Joined before the recorded frame is read, since the server thread writes those fields.
  server.finish();
  QCOMPARE(server.magic, QByteArray("i3-ipc"));
  QCOMPARE(server.type, 0u);
  // The path goes inside double quotes with its own quotes backslash-escaped, followed by the fill
  // mode.
  QCOMPARE(QString::fromUtf8(server.command),
           QString::fromUtf8(u8"output * bg \"/tmp/壁紙 \\\"x\\\"/koyomaru-2027-01.jpg\" fill"));
  QCOMPARE(outcome.result, result);
  QVERIFY2(QString::fromStdString(outcome.detail).contains(detail), outcome.detail.c_str());
}

void DesktopWallpaperBusTest::swayWithoutSocketIsNotFound_data() {
  QTest::addColumn<QByteArray>("swaysock");
  QTest::newRow("unset") << QByteArray();
  QTest::newRow("no such socket") << QByteArray("/nonexistent/sway-ipc.sock");
}

// An empty row value means the variable is removed rather than set to empty.
void DesktopWallpaperBusTest::swayWithoutSocketIsNotFound() {
  QFETCH(QByteArray, swaysock);
  if (swaysock.isEmpty()) {
    qunsetenv("SWAYSOCK");
  } else {
    qputenv("SWAYSOCK", swaysock);
  }
  const TWallpaperOutcome outcome = koyomaru::SetSwayWallpaper(kPicture);
  QCOMPARE(outcome.result, Result::NotFound);
  QVERIFY(!outcome.detail.empty());
}

// The "fails" row expects the exit status and the script's stderr line together in the detail.
void DesktopWallpaperBusTest::lxqt_data() {
  QTest::addColumn<bool>("installed");
  QTest::addColumn<int>("status");
  QTest::addColumn<Result>("result");
  QTest::addColumn<QString>("detail");
  QTest::newRow("set") << true << 0 << Result::Set << QString();
  QTest::newRow("fails") << true << 3 << Result::Failed << QStringLiteral("status 3: no desktop window");
  QTest::newRow("not installed") << false << 0 << Result::NotFound << QStringLiteral("pcmanfm-qt");
}

// PATH holds only the temporary folder, so in the "not installed" row no pcmanfm-qt can be found.
void DesktopWallpaperBusTest::lxqt() {
  QFETCH(bool, installed);
  QFETCH(int, status);
  QFETCH(Result, result);
  QFETCH(QString, detail);
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString record = folder.filePath(QStringLiteral("arguments"));
  if (installed) {
    // It writes each argument on a line of its own, so a split or joined
    // argument shows.
    QFile program(folder.filePath(QStringLiteral("pcmanfm-qt")));
    QVERIFY(program.open(QIODevice::WriteOnly));
    // %1 is the record file in single quotes and %2 the exit status. A non-zero status also writes
    // a line to stderr.
    program.write(QStringLiteral("#!/bin/sh\n"
                                 "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n"
                                 "[ %2 -eq 0 ] || echo 'no desktop window' >&2\n"
                                 "exit %2\n")
                      .arg(record)
                      .arg(status)
                      .toUtf8());
    program.close();
    // Without the execute bit, the script could not be run.
    QVERIFY(program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  }
  qputenv("PATH", QFile::encodeName(folder.path()));
  const TWallpaperOutcome outcome = koyomaru::SetLxqtWallpaper(kPicture);
  QCOMPARE(outcome.result, result);
  QVERIFY2(QString::fromStdString(outcome.detail).contains(detail), outcome.detail.c_str());
  if (installed) {
    QFile arguments(record);
    QVERIFY(arguments.open(QIODevice::ReadOnly));
    // SkipEmptyParts drops the empty piece after the final newline, leaving exactly the four
    // arguments.
    QCOMPARE(QString::fromUtf8(arguments.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{QStringLiteral("--set-wallpaper"), kPictureText, QStringLiteral("--wallpaper-mode"),
                          QStringLiteral("zoom")}));
  }
}

QTEST_GUILESS_MAIN(DesktopWallpaperBusTest)
#include "desktop_wallpaper_bus_qtest.moc"
