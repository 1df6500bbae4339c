// The ways of setting the wallpaper that talk to a desktop's own process:
// Plasma and XFCE over the session D-Bus, LXQt through its file manager's
// command line, sway over its IPC socket.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusReply>
#include <QtDBus/QDBusVariant>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "DesktopWallpaper.h"

namespace koyomaru {
namespace {

// A desktop that hangs must not hang the batch command with it.
constexpr int kCallTimeoutMs = 15000;

// Reads the path's native narrow string as UTF-8, as QString::fromStdString does; every D-Bus and
// command-line route below passes the picture through it.
QString qtPath(const std::filesystem::path& picture) { return QString::fromStdString(picture.string()); }

// Every route below names what it tried, so a caller can report it next to the result; a Set
// result carries no detail.
TWallpaperOutcome outcome(TWallpaperOutcome::Result result, std::string tried, std::string detail = {}) {
  return TWallpaperOutcome{result, std::move(tried), std::move(detail)};
}

// The session bus, and whether `service` is on it now or can be started by
// it; otherwise the desktop counts as not found.
bool findService(const QString& service, QDBusConnection& bus, std::string& detail) {
  if (!bus.isConnected()) {
    detail = "no D-Bus session bus: " + bus.lastError().message().toStdString();
    return false;
  }
  // interface() can come back null, and then no name on the bus can be looked up at all.
  QDBusConnectionInterface* names = bus.interface();
  if (names == nullptr) {
    detail = "the session bus lists no names";
    return false;
  }
  if (names->isServiceRegistered(service).value()) {
    return true;
  }
  // Reached only when no one owns the name yet; an activatable service is started by the bus at
  // the first call sent to it, so it counts as found too.
  if (names->activatableServiceNames().value().contains(service)) {
    return true;
  }
  detail = service.toStdString() + " is not on the session bus";
  return false;
}

// A JavaScript string literal holding `text`: quotes, backslashes and the
// characters that end a line in a script are escaped.
QString javaScriptString(const QString& text) {
  QString quoted = QStringLiteral("\"");
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // A quote or backslash gets a backslash in front, so a"b comes out as "a\"b" and stays one
    // literal.
    if (u == u'"' || u == u'\\') {
      quoted += u'\\';
      quoted += c;
    } else if (u < 0x20 || u == 0x2028 || u == 0x2029 || u == 0x7f) {
      quoted += QStringLiteral("\\u%1").arg(static_cast<unsigned>(u), 4, 16, QLatin1Char('0'));
    } else {
      quoted += c;
    }
  }
  quoted += u'"';
  return quoted;
}

// Builds the script that evaluateScript runs: each desktop switches to the image wallpaper plugin
// and writes the picture to that plugin's Image key. The picture goes as a fully encoded file URL,
// so a space in the path becomes %20, and the URL is then quoted as a JavaScript string literal.
QString plasmaScript(const std::filesystem::path& picture) {
  const QString uri = QUrl::fromLocalFile(qtPath(picture)).toString(QUrl::FullyEncoded);
  return QStringLiteral(
             "desktops().forEach(d => {\n"
             "  d.wallpaperPlugin = \"org.kde.image\";\n"
             "  d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
             "  d.writeConfig(\"Image\", %1);\n"
             "});\n")
      .arg(javaScriptString(uri));
}

// A sway command argument in double quotes.  sway takes a backslash before
// a quote or a backslash as that character.
std::string swayQuoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    // Only these two characters are escaped: a path a"b.png is sent as "a\"b.png", and spaces need
    // nothing since the quotes hold them.
    if (c == '"' || c == '\\') {
      quoted += '\\';
    }
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

// Moves all `size` bytes through `transfer` (::read or ::write), across
// interruptions; false at an error or an early end of the socket.
template <typename Transfer, typename Byte>
bool TransferAll(Transfer transfer, int fd, Byte* data, size_t size) {
  while (size > 0) {
    const ssize_t n = transfer(fd, data, size);
    // EINTR means a signal came in before any byte moved, so the same call is simply made again.
    if (n < 0 && errno == EINTR) continue;
    // Zero is the peer's end of the stream. A negative result other than EINTR is an error; this
    // includes a send or receive timeout. errno keeps its cause for the caller's message.
    if (n <= 0) return false;
    // Byte is char in every call here, so stepping the pointer by n moves it past exactly the n
    // bytes transferred.
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Owns the IPC socket.
struct TSocket {
  int fd = -1;
  // An fd of -1, which is what is left when ::socket fails, is not closed.
  ~TSocket() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
};

}  // namespace

// Asks plasmashell to run the script from plasmaScript. NotFound means the service is neither
// running nor activatable, so an absent desktop can be told apart from one that refused. Failed
// means the call came back as an error.
TWallpaperOutcome SetPlasmaWallpaper(const std::filesystem::path& picture) {
  const std::string tried = "D-Bus org.kde.plasmashell /PlasmaShell org.kde.PlasmaShell.evaluateScript";
  QDBusConnection bus = QDBusConnection::sessionBus();
  const QString service = QStringLiteral("org.kde.plasmashell");
  std::string detail;
  if (!findService(service, bus, detail)) {
    return outcome(TWallpaperOutcome::Result::NotFound, tried, detail);
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      service, QStringLiteral("/PlasmaShell"), QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
  call << plasmaScript(picture);
  // A blocking call. The reply is an error message when plasmashell rejects the script or when
  // kCallTimeoutMs runs out.
  const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage) {
    return outcome(TWallpaperOutcome::Result::Failed, tried, reply.errorMessage().toStdString());
  }
  return outcome(TWallpaperOutcome::Result::Set, tried);
}

// First lists every property under /backdrop in the xfce4-desktop channel. Then it sets the
// picture's plain path, not a URL, on each last-image property, stopping at the first one refused.
TWallpaperOutcome SetXfceWallpaper(const std::filesystem::path& picture) {
  const std::string tried = "xfconf org.xfce.Xfconf channel xfce4-desktop";
  QDBusConnection bus = QDBusConnection::sessionBus();
  const QString service = QStringLiteral("org.xfce.Xfconf");
  std::string detail;
  if (!findService(service, bus, detail)) {
    return outcome(TWallpaperOutcome::Result::NotFound, tried, detail);
  }
  const QString path = QStringLiteral("/org/xfce/Xfconf");
  const QString interface = QStringLiteral("org.xfce.Xfconf");
  const QString channel = QStringLiteral("xfce4-desktop");

  QDBusMessage list = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetAllProperties"));
  // The arguments are the channel and the property base whose subtree is listed.
  list << channel << QStringLiteral("/backdrop");
  const QDBusReply<QVariantMap> properties = bus.call(list, QDBus::Block, kCallTimeoutMs);
  if (!properties.isValid()) {
    return outcome(TWallpaperOutcome::Result::Failed, tried, properties.error().message().toStdString());
  }

  // One property per workspace of each monitor; the desktop draws the one
  // of the workspace shown, so all of them get the picture.
  static const QRegularExpression lastImage(
      QStringLiteral("^/backdrop/screen[^/]*/monitor[^/]*/workspace[^/]*/last-image$"));
  int set = 0;
  for (const QString& property : properties.value().keys()) {
    // /backdrop/screen0/monitorHDMI-1/workspace0/last-image matches.
    // /backdrop/screen0/monitor0/image-path and any deeper path do not, since no segment may hold
    // a slash.
    if (!lastImage.match(property).hasMatch()) {
      continue;
    }
    // The path is wrapped in a QDBusVariant so that it travels as a D-Bus variant holding a
    // string.
    QDBusMessage change = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("SetProperty"));
    change << channel << property << QVariant::fromValue(QDBusVariant(qtPath(picture)));
    const QDBusMessage reply = bus.call(change, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
      return outcome(TWallpaperOutcome::Result::Failed, tried,
                     property.toStdString() + ": " + reply.errorMessage().toStdString());
    }
    ++set;
  }
  // Without this check, a channel with no matching property would report Set with nothing changed.
  if (set == 0) {
    return outcome(TWallpaperOutcome::Result::Failed, tried,
                   "xfce4-desktop has no /backdrop/screen*/monitor*/workspace*/last-image property to set");
  }
  return outcome(TWallpaperOutcome::Result::Set, tried);
}

// Runs pcmanfm-qt once with the picture in zoom mode and judges the result by its exit. NotFound
// means the program is not on PATH or cannot start. Failed means it ran past kCallTimeoutMs or
// ended abnormally or with a nonzero code.
TWallpaperOutcome SetLxqtWallpaper(const std::filesystem::path& picture) {
  const std::string tried = "pcmanfm-qt --set-wallpaper";
  const QString program = QStandardPaths::findExecutable(QStringLiteral("pcmanfm-qt"));
  if (program.isEmpty()) {
    return outcome(TWallpaperOutcome::Result::NotFound, tried, "pcmanfm-qt is not on PATH");
  }
  QProcess process;
  // Output and errors share one channel, so readAll below collects whatever the program printed on
  // either.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, {QStringLiteral("--set-wallpaper"), qtPath(picture), QStringLiteral("--wallpaper-mode"),
                          QStringLiteral("zoom")});
  if (!process.waitForStarted(kCallTimeoutMs)) {
    return outcome(TWallpaperOutcome::Result::NotFound, tried, process.errorString().toStdString());
  }
  if (!process.waitForFinished(kCallTimeoutMs)) {
    // After the kill, the process is waited for again so that it has ended before this returns.
    process.kill();
    process.waitForFinished();
    return outcome(TWallpaperOutcome::Result::Failed, tried, "pcmanfm-qt did not finish in time");
  }
  // Both checks are needed because a crash ends with CrashExit, which the exit code alone does not
  // show.
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    std::string detail = "pcmanfm-qt exited with status " + std::to_string(process.exitCode());
    const QString said = QString::fromLocal8Bit(process.readAll()).trimmed();
    if (!said.isEmpty()) {
      detail += ": " + said.toStdString();
    }
    return outcome(TWallpaperOutcome::Result::Failed, tried, detail);
  }
  return outcome(TWallpaperOutcome::Result::Set, tried);
}

// Sends sway one command message over the socket named by SWAYSOCK and reads its single reply: the
// header, then the payload, then the JSON results in it. A missing, overlong or unreachable socket
// counts as NotFound. Anything that goes wrong after connecting counts as Failed, and sending and
// receiving each time out after 15 whole seconds.
TWallpaperOutcome SetSwayWallpaper(const std::filesystem::path& picture) {
  const std::string tried = "sway IPC \"output * bg\"";
  const char* socketPath = std::getenv("SWAYSOCK");
  if (socketPath == nullptr || *socketPath == '\0') {
    return outcome(TWallpaperOutcome::Result::NotFound, tried, "SWAYSOCK is not set");
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path must also hold the terminating null, so a path of exactly sizeof(sun_path) characters
  // is refused.
  if (std::strlen(socketPath) >= sizeof(address.sun_path)) {
    return outcome(TWallpaperOutcome::Result::NotFound, tried, "SWAYSOCK is too long for a socket path");
  }
  std::strcpy(address.sun_path, socketPath);
  TSocket socket;
  socket.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket.fd < 0 || ::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    return outcome(TWallpaperOutcome::Result::NotFound, tried,
                   std::string("cannot connect to ") + socketPath + ": " + std::strerror(errno));
  }
  // A desktop that never answers must not hang the command.
  const timeval timeout{kCallTimeoutMs / 1000, 0};
  ::setsockopt(socket.fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  ::setsockopt(socket.fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));

  // The i3 IPC frame: magic, payload length and message type, both in the
  // machine's own byte order; type 0 runs a command.
  constexpr std::array<char, 6> kMagic{'i', '3', '-', 'i', 'p', 'c'};
  constexpr uint32_t kRunCommand = 0;
  constexpr uint32_t kLargestReply = 1u << 20;
  // For /home/u/a b.png the command is: output * bg "/home/u/a b.png" fill.
  const std::string command = "output * bg " + swayQuoted(picture.string()) + " fill";
  std::string frame(kMagic.begin(), kMagic.end());
  // Length first, then type, 4 bytes each. A 30-byte command makes a frame of 6 + 8 + 30 = 44
  // bytes.
  const uint32_t header[2] = {static_cast<uint32_t>(command.size()), kRunCommand};
  frame.append(reinterpret_cast<const char*>(header), sizeof(header));
  frame += command;
  if (!TransferAll(::write, socket.fd, frame.data(), frame.size())) {
    return outcome(TWallpaperOutcome::Result::Failed, tried, std::string("cannot send: ") + std::strerror(errno));
  }

  // The reply header has the same 14-byte layout as the request's: magic, length, type.
  std::array<char, kMagic.size() + sizeof(header)> replyHeader{};
  if (!TransferAll(::read, socket.fd, replyHeader.data(), replyHeader.size())) {
    return outcome(TWallpaperOutcome::Result::Failed, tried, "sway closed the socket without an answer");
  }
  uint32_t replyFields[2] = {};
  // The fields are copied out rather than cast, because they sit at offset 6 in a char buffer with
  // no alignment for uint32_t.
  std::memcpy(replyFields, replyHeader.data() + kMagic.size(), sizeof(replyFields));
  // Wrong magic, a type other than the command's, or a length over 1 MiB is refused before any
  // payload buffer is allocated.
  if (!std::equal(kMagic.begin(), kMagic.end(), replyHeader.begin()) || replyFields[1] != kRunCommand ||
      replyFields[0] > kLargestReply) {
    return outcome(TWallpaperOutcome::Result::Failed, tried, "sway's answer is no i3 IPC reply to a command");
  }
  // A zero length reads nothing here and then fails below as not understood.
  std::string payload(replyFields[0], '\0');
  if (!TransferAll(::read, socket.fd, payload.data(), payload.size())) {
    return outcome(TWallpaperOutcome::Result::Failed, tried, "sway's answer ends early");
  }

  // One result per command run: [{"success":true}], or false with an error.
  const QJsonDocument answer = QJsonDocument::fromJson(QByteArray::fromStdString(payload));
  const QJsonArray results = answer.array();
  // array() gives an empty array for a document that is not an array, so both tests guard the
  // loop, and an empty result list also fails.
  if (!answer.isArray() || results.isEmpty()) {
    return outcome(TWallpaperOutcome::Result::Failed, tried, "sway's answer is not understood: " + payload);
  }
  // Each result must hold success true. A missing or non-boolean success counts as a refusal. The
  // first refusal ends the loop with sway's error text, or with the whole payload when sway gave
  // no error text.
  for (const QJsonValue& result : results) {
    const QJsonObject object = result.toObject();
    if (!object.value(QStringLiteral("success")).toBool(false)) {
      const QString error = object.value(QStringLiteral("error")).toString();
      return outcome(TWallpaperOutcome::Result::Failed, tried,
                     error.isEmpty() ? "sway refused: " + payload : "sway refused: " + error.toStdString());
    }
  }
  return outcome(TWallpaperOutcome::Result::Set, tried);
}

}  // namespace koyomaru
