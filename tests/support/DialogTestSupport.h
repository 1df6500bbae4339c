#pragma once
// Helpers of the dialog tests: answering a modal dialog, finding a control
// by its object name, and the check that every named control has a name
// for assistive technology.
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <functional>

namespace koyomaru::testing {

// Runs `script` on the dialog once its modal loop is running.  A dialog the
// script left open is cancelled, so a failed check cannot hang the test.
inline void WhenModal(std::function<void(QDialog&)> script) {
  QTimer::singleShot(0, [script] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    script(*dialog);
    if (dialog->isVisible()) dialog->reject();
  });
}

template <typename Control>
Control* Find(QWidget& dialog, const char* name) {
  auto* control = dialog.findChild<Control*>(QString::fromLatin1(name));
  if (!control) qFatal("no control %s", name);
  return control;
}

// Every control with an object name of ours (Qt's own start with "qt_")
// can be named by a screen reader.
inline void VerifyNamedControlsAreAccessible(QWidget& window) {
  for (QWidget* control : window.findChildren<QWidget*>()) {
    if (control->objectName().isEmpty() || control->objectName().startsWith(QLatin1String("qt_"))) continue;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    QVERIFY(accessible);
    QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
  }
}

}  // namespace koyomaru::testing
