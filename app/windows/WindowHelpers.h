#pragma once
// The main window's two helpers that every dialog uses: a dialog centred
// over its owner and a message box with the sound of its kind; and the
// frame a window manager put around a window.
#include <QMargins>
#include <QMessageBox>

class QDialog;
class QWidget;

namespace koyomaru {

enum class TAlertKind { Warning, Information };

// Places `dialog` centred over `owner` and inside the screen.  Modal: shows
// it, waits and returns its result (OK is 1, QDialog::Accepted).  Otherwise
// shows it and returns 0 at once.
int ShowCentered(QDialog& dialog, const QWidget* owner, bool modal = true);

// Beeps, then asks with the kind's caption ("警告" or "情報") and icon;
// returns the button pressed.  The buttons read "OK" and "キャンセル"; all
// four in the interface's language.
QMessageBox::StandardButton AlertBox(QWidget* owner, const QString& text, TAlertKind kind,
                                     QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// The frame around `window`'s inside; none before a window manager framed it.
QMargins FrameMargins(const QWidget& window);

// True on a Wayland compositor, which places the top-level windows itself:
// Qt can neither move them nor learn where they are.
bool OnWayland();

}  // namespace koyomaru
