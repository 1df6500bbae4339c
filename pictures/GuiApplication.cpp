/*
 * Checks that the application object is a GUI one, and installs a message handler that drops one
 * Qt warning and passes every other message to the handler installed before it, or to stderr when
 * there was none.
 */
#include "pictures/GuiApplication.h"

#include <QGuiApplication>
#include <cstdio>

namespace koyomaru {

namespace {

QtMessageHandler previousHandler = nullptr;

void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
  if (previousHandler) {
    previousHandler(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}

}  // namespace

ENoGuiApplication::ENoGuiApplication()
    : std::logic_error("drawing text or reading icons needs a QGuiApplication; create one in main first") {}

void RequireGuiApplication() {
  // qobject_cast gives null both for a plain QCoreApplication and when no application exists.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) throw ENoGuiApplication();
}

void QuietenRuntimeFolderWarning() {
  QtMessageHandler previous = qInstallMessageHandler(QuietHandler);
  // Ignoring QuietHandler itself keeps a second call from making the handler forward to itself
  // without end.
  if (previous != QuietHandler) previousHandler = previous;
}

}  // namespace koyomaru
