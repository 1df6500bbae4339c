// The enabling panel spreads its state through nested containers.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include "components/PanelEx.h"

using namespace koyomaru;

namespace {

// A group box that counts its repaints.
class TCountingGroupBox : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent* event) override {
    ++paints;
    QGroupBox::paintEvent(event);
  }
};

// Own state, not the state inherited from a disabled ancestor.
bool OwnEnabled(const QWidget* w) { return !w->testAttribute(Qt::WA_ForceDisabled); }

}  // namespace

class PanelExTest : public QObject {
  Q_OBJECT

 private:
  // window > host > panel > { label, group > { edit, inner frame > check }, spin, nested panel > button }
  struct Form {
    QWidget window;
    QWidget* host = new QWidget(&window);
    TPanelEx* panel = new TPanelEx(host);
    QLabel* label = new QLabel(QStringLiteral("影"), panel);
    TCountingGroupBox* group = new TCountingGroupBox(QStringLiteral("位置"), panel);
    QLineEdit* edit = new QLineEdit(group);
    QFrame* inner = new QFrame(group);
    QCheckBox* check = new QCheckBox(QStringLiteral("斜体"), inner);
    QSpinBox* spin = new QSpinBox(panel);
    TPanelEx* nested = new TPanelEx(panel);
    QPushButton* button = new QPushButton(QStringLiteral("色"), nested);

    QList<QWidget*> Descendants() const { return {label, group, edit, inner, check, spin, nested, button}; }
  };

 private slots:
  void disablingReachesEveryDescendant_data() {
    QTest::addColumn<bool>("plainSetEnabled");
    QTest::newRow("SetEnabled") << false;
    QTest::newRow("setEnabled") << true;
  }
  void disablingReachesEveryDescendant() {
    QFETCH(bool, plainSetEnabled);
    Form form;
    form.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    form.group->paints = 0;
    plainSetEnabled ? form.panel->setEnabled(false) : form.panel->SetEnabled(false);
    for (QWidget* w : form.Descendants()) QVERIFY2(!OwnEnabled(w), qPrintable(w->metaObject()->className()));
    QVERIFY(OwnEnabled(form.host));
    QTRY_VERIFY(form.group->paints > 0);
    // A spin box is a control, not a container: its own parts keep theirs.
    QVERIFY(OwnEnabled(form.spin->findChild<QLineEdit*>()));
  }

  void enablingForgetsEarlierStates() {
    Form form;
    form.edit->setEnabled(false);
    form.check->setEnabled(false);
    form.panel->SetEnabled(false);
    form.panel->SetEnabled(true);
    for (QWidget* w : form.Descendants()) QVERIFY2(w->isEnabled(), qPrintable(w->metaObject()->className()));
  }

  void updateParent_data() {
    QTest::addColumn<bool>("updateParent");
    QTest::newRow("carried to the parent") << true;
    QTest::newRow("parent left alone") << false;
  }
  void updateParent() {
    QFETCH(bool, updateParent);
    Form form;
    QLineEdit* sibling = new QLineEdit(form.host);
    form.panel->SetUpdateParent(updateParent);
    form.panel->SetEnabled(false);
    QCOMPARE(OwnEnabled(form.host), !updateParent);
    QCOMPARE(sibling->isEnabled(), !updateParent);
    form.panel->SetEnabled(true);
    QVERIFY(OwnEnabled(form.host));
    QVERIFY(form.panel->isEnabled());
    QVERIFY(form.edit->isEnabled());
  }

  void ancestorChangeDoesNotStick() {
    // Disabling the window greys the panel without being the panel's own
    // change: the panel must not disable its parent for good.
    Form form;
    form.panel->SetUpdateParent(true);
    form.window.setEnabled(false);
    form.window.setEnabled(true);
    QVERIFY(form.host->isEnabled());
    QVERIFY(form.panel->isEnabled());
    QVERIFY(form.edit->isEnabled());
  }
};

QTEST_MAIN(PanelExTest)
#include "panelex_qtest.moc"
