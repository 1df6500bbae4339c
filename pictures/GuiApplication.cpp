#include "pictures/GuiApplication.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstdio>

namespace koyomaru {

namespace {

QtMessageHandler previousHandler = nullptr;

// Without a session (scripts, CI) Qt warns that it has no runtime folder;
// nothing here needs one, so that warning would only be noise.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
  if (previousHandler) {
    previousHandler(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}

}  // namespace

void EnsureGuiApplication() {
  if (QCoreApplication::instance()) return;
  previousHandler = qInstallMessageHandler(QuietHandler);
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "koyomaru";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
}

}  // namespace koyomaru
