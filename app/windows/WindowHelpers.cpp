/*
 * Centres dialogs over an owner window, builds message boxes with translated captions and buttons,
 * measures the frame a window manager drew around a window, and detects the Wayland platform.
 * ShowCentered sizes the dialog first so its frame size is final, then runs CentredStart once per
 * axis against the owner's frame and the owner's screen, or the primary screen when there is no
 * owner. The functions share no state and need no call order.
 */
#include "app/windows/WindowHelpers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace koyomaru {

namespace {

// One axis of the centring rule: centred over the owner, then kept inside
// the screen (the screen's far edge wins over its near one).
int CentredStart(int ownerStart, int ownerLength, int length, int screenLength) {
  // Owner at 1700 and 400 wide, dialog 600 wide, screen 1920: start is 1700 + (400 - 600) / 2 =
  // 1600, and 1600 + 600 > 1920 moves it to 1320.
  int start = ownerStart + (ownerLength - length) / 2;
  if (start < 0) start = 0;
  if (start + length > screenLength) start = screenLength - length;
  return start;
}

}  // namespace

int ShowCentered(QDialog& dialog, const QWidget* owner, bool modal) {
  // Lays out the dialog now, so the frame size read next matches what will be shown.
  dialog.adjustSize();
  const QSize size = dialog.frameGeometry().size();
  // With no owner the empty rectangle has left 0 and width 0, so the start comes out negative and
  // is clamped to 0: the dialog lands in the screen's top-left corner.
  const QRect ownerFrame = owner ? owner->frameGeometry() : QRect();
  const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
  // With no screen at all, its size is taken as the dialog's own, so both clamps leave the dialog
  // at 0, 0.
  const QSize screenSize = screen ? screen->size() : QSize(size.width(), size.height());
  dialog.move(CentredStart(ownerFrame.left(), ownerFrame.width(), size.width(), screenSize.width()),
              CentredStart(ownerFrame.top(), ownerFrame.height(), size.height(), screenSize.height()));
  if (!modal) {
    dialog.show();
    return 0;
  }
  return dialog.exec();
}

QMessageBox::StandardButton AlertBox(QWidget* owner, const QString& text, TAlertKind kind,
                                     QMessageBox::StandardButtons buttons) {
  QApplication::beep();
  const bool warning = kind == TAlertKind::Warning;
  QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information,
                  warning ? QCoreApplication::translate("koyomaru::AlertBox", "警告")
                          : QCoreApplication::translate("koyomaru::AlertBox", "情報"),
                  text, buttons, owner);
  // Only buttons present in `buttons` get relabelled, because box.button returns null for the
  // others.
  if (QAbstractButton* ok = box.button(QMessageBox::Ok))
    ok->setText(QCoreApplication::translate("koyomaru::AlertBox", "OK"));
  if (QAbstractButton* cancel = box.button(QMessageBox::Cancel))
    cancel->setText(QCoreApplication::translate("koyomaru::AlertBox", "キャンセル"));
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMargins FrameMargins(const QWidget& window) {
  // geometry() excludes the frame and frameGeometry() includes it, so the margins are zero while
  // the two are equal.
  const QRect frame = window.frameGeometry(), inner = window.geometry();
  return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
          frame.bottom() - inner.bottom()};
}

bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace koyomaru
