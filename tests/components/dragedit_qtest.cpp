// The numeric drag edit driven by real mouse and key events.
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>

#include "components/DragEdit.h"

using namespace koyomaru;

Q_DECLARE_METATYPE(Qt::KeyboardModifiers)
Q_DECLARE_METATYPE(koyomaru::TValueType)
Q_DECLARE_METATYPE(koyomaru::TFloatFormat)

class DragEditTest : public QObject {
  Q_OBJECT

 private:
  static constexpr QPoint kPress{5, 5};

  // Presses the button, moves `dx` pixels sideways and returns the text
  // there; the button stays held.
  static QString DragBy(TDragEdit& edit, int dx, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mousePress(edit.Button(), Qt::LeftButton, {}, kPress);
    QTest::mouseEvent(QTest::MouseMove, edit.Button(), Qt::NoButton, modifiers, kPress + QPoint(dx, 3));
    return edit.text();
  }
  static void Release(TDragEdit& edit, int dx = 0) {
    QTest::mouseRelease(edit.Button(), Qt::LeftButton, {}, kPress + QPoint(dx, 0));
  }
  // Reads and closes the message box a press raises.
  static void AnswerMessageBox(QString& text) {
    QTimer::singleShot(0, [&text] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      text = box->text();
      box->accept();
    });
  }

 private slots:
  void defaults() {
    TDragEdit edit;
    QCOMPARE(edit.ValueType(), TValueType::Int);
    QCOMPARE(edit.FloatFormat(), TFloatFormat::ffFixed);
    QCOMPARE(edit.FloatDigits(), 2);
    QCOMPARE(edit.FloatPrecision(), 8);
    QCOMPARE(edit.Increment(), QStringLiteral("1"));
    QCOMPARE(edit.IncStep(), 2);
    QCOMPARE(edit.MinValue(), QStringLiteral("0"));
    QCOMPARE(edit.MaxValue(), QStringLiteral("0"));
    QVERIFY(!edit.RangeLimited());
    QCOMPARE(edit.ButtonWidth(), edit.sizeHint().height() - 3);
    QCOMPARE(edit.ButtonColor(), clBtnFace);
    QCOMPARE(edit.ActiveMark(), QStringLiteral("◆"));
    QCOMPARE(edit.InactiveMark(), QStringLiteral("◇"));
    QCOMPARE(edit.ActiveColor(), 255);
    QCOMPARE(edit.InactiveColor(), 0);
    QCOMPARE(edit.Button()->Mark(), QStringLiteral("◇"));
    QVERIFY(!edit.Button()->accessibleName().isEmpty());
  }

  void intDrag_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("dx");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("expected");
    const Qt::KeyboardModifiers none;
    QTest::newRow("7 right") << "2000" << 7 << none << "2003";
    QTest::newRow("7 left truncates toward zero") << "2000" << -7 << none << "1997";
    QTest::newRow("1 right no step") << "2000" << 1 << none << "2000";
    QTest::newRow("1 left no step") << "2000" << -1 << none << "2000";
    QTest::newRow("back to the press point") << "2000" << 0 << none << "2000";
    QTest::newRow("shift") << "2000" << 7 << Qt::KeyboardModifiers(Qt::ShiftModifier) << "2030";
    QTest::newRow("alt") << "2000" << 7 << Qt::KeyboardModifiers(Qt::AltModifier) << "2300";
    QTest::newRow("ctrl as alt") << "2000" << 7 << Qt::KeyboardModifiers(Qt::ControlModifier) << "2300";
    QTest::newRow("shift and alt") << "2000" << 7 << (Qt::ShiftModifier | Qt::AltModifier) << "5000";
    QTest::newRow("empty text starts at 0") << "" << -4 << none << "-2";
    QTest::newRow("far drag saturates") << "2147483000" << 2000 << (Qt::ShiftModifier | Qt::AltModifier)
                                        << "2147483647";
  }
  void intDrag() {
    QFETCH(QString, start);
    QFETCH(int, dx);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, expected);
    TDragEdit edit;
    edit.setText(start);
    QCOMPARE(DragBy(edit, dx, modifiers), expected);
    Release(edit, dx);
  }

  void everyMoveStartsFromThePress() {
    TDragEdit edit;
    edit.setText(QStringLiteral("10"));
    QSignalSpy changes(&edit, &QLineEdit::textChanged);
    DragBy(edit, 20);
    QCOMPARE(edit.text(), QStringLiteral("20"));
    QTest::mouseEvent(QTest::MouseMove, edit.Button(), Qt::NoButton, {}, kPress + QPoint(6, 0));
    QCOMPARE(edit.text(), QStringLiteral("13"));
    QTest::mouseEvent(QTest::MouseMove, edit.Button(), Qt::NoButton, {}, kPress);
    QCOMPARE(edit.text(), QStringLiteral("10"));
    QCOMPARE(changes.count(), 3);
    Release(edit);
    QTest::mouseEvent(QTest::MouseMove, edit.Button(), Qt::NoButton, {}, kPress + QPoint(20, 0));
    QCOMPARE(edit.text(), QStringLiteral("10"));
  }

  void rangeLimits_data() {
    QTest::addColumn<bool>("limited");
    QTest::addColumn<int>("dx");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unlimited passes the maximum") << false << 40 << "30";
    QTest::newRow("stops at the maximum") << true << 40 << "15";
    QTest::newRow("stops at the minimum") << true << -40 << "5";
    QTest::newRow("inside the range") << true << 4 << "12";
  }
  void rangeLimits() {
    QFETCH(bool, limited);
    QFETCH(int, dx);
    QFETCH(QString, expected);
    TDragEdit edit;
    edit.SetMinValue(QStringLiteral("5"));
    edit.SetMaxValue(QStringLiteral("15"));
    edit.SetRangeLimited(limited);
    edit.setText(QStringLiteral("10"));
    QCOMPARE(DragBy(edit, dx), expected);
    Release(edit, dx);
  }

  void floatDrag_data() {
    QTest::addColumn<TFloatFormat>("format");
    QTest::addColumn<QString>("increment");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("dx");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("expected");
    const Qt::KeyboardModifiers none;
    const auto fixed = TFloatFormat::ffFixed;
    const auto exponent = TFloatFormat::ffExponent;
    const Qt::KeyboardModifiers alt(Qt::AltModifier);
    QTest::newRow("fixed three steps") << fixed << "0.25"
                                       << "1.00" << 6 << none << "1.75";
    QTest::newRow("fixed shift") << fixed << "0.25"
                                 << "1.00" << -2 << Qt::KeyboardModifiers(Qt::ShiftModifier) << "-1.50";
    QTest::newRow("fixed alt") << fixed << "0.01"
                               << "0" << 2 << alt << "1.00";
    QTest::newRow("exponent up one") << exponent << "1"
                                     << "1.50E+3" << 2 << alt << "1.50E+4";
    QTest::newRow("exponent down two") << exponent << "1"
                                       << "1.50E+3" << -4 << alt << "1.50E+1";
    QTest::newRow("exponent below zero") << exponent << "1"
                                         << "1.50E+3" << -8 << alt << "1.50E-1";
    QTest::newRow("ctrl moves the exponent")
        << exponent << "1"
        << "1.50e3" << 2 << Qt::KeyboardModifiers(Qt::ControlModifier) << "1.50E+4";
    QTest::newRow("mantissa steps") << exponent << "0.5"
                                    << "1.50E+3" << 4 << none << "2.50E+3";
    QTest::newRow("no exponent letter") << exponent << "1"
                                        << "2.5" << 2 << none << "3.50E+0";
  }
  void floatDrag() {
    QFETCH(TFloatFormat, format);
    QFETCH(QString, increment);
    QFETCH(QString, start);
    QFETCH(int, dx);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, expected);
    TDragEdit edit;
    edit.SetValueType(TValueType::Float);
    edit.SetFloatFormat(format);
    edit.SetIncrement(increment);
    edit.setText(start);
    QCOMPARE(DragBy(edit, dx, modifiers), expected);
    Release(edit, dx);
  }

  void exponentOutsideRangeIsLeftAlone() {
    TDragEdit edit;
    edit.SetValueType(TValueType::Float);
    edit.SetFloatFormat(TFloatFormat::ffExponent);
    edit.SetMinValue(QStringLiteral("1"));
    edit.SetMaxValue(QStringLiteral("10000"));
    edit.SetRangeLimited(true);
    edit.setText(QStringLiteral("1.50E+3"));
    QCOMPARE(DragBy(edit, 4, Qt::AltModifier), QStringLiteral("1.50E+3"));
    QTest::mouseEvent(QTest::MouseMove, edit.Button(), Qt::NoButton, Qt::AltModifier, kPress + QPoint(-4, 0));
    QCOMPARE(edit.text(), QStringLiteral("1.50E+1"));
    Release(edit);
  }

  void marksWhileIdleAndHeld() {
    TDragEdit edit;
    edit.setText(QStringLiteral("1"));
    edit.SetActiveMark(QStringLiteral("▶"));
    edit.SetActiveColor(RGBColor(0, 0, 255));
    QCOMPARE(edit.Button()->Mark(), QStringLiteral("◇"));
    QTest::mousePress(edit.Button(), Qt::RightButton, {}, kPress);
    QVERIFY(edit.Dragging());
    QVERIFY(edit.Button()->Lowered());
    QCOMPARE(edit.Button()->Mark(), QStringLiteral("▶"));
    QCOMPARE(edit.Button()->MarkColor(), RGBColor(0, 0, 255));
    QCOMPARE(edit.palette().color(QPalette::Text), QColor(Qt::black));
    QTest::mouseRelease(edit.Button(), Qt::RightButton, {}, kPress);
    QVERIFY(!edit.Dragging());
    QVERIFY(!edit.Button()->Lowered());
    QCOMPARE(edit.Button()->Mark(), QStringLiteral("◇"));
    edit.SetInactiveMark(QStringLiteral("○"));
    edit.SetInactiveColor(RGBColor(0, 128, 0));
    QCOMPARE(edit.Button()->Mark(), QStringLiteral("○"));
    QCOMPARE(edit.Button()->MarkColor(), RGBColor(0, 128, 0));
  }

  void readOnlyIgnoresPress() {
    TDragEdit edit;
    edit.setText(QStringLiteral("7"));
    edit.setReadOnly(true);
    QCOMPARE(DragBy(edit, 20), QStringLiteral("7"));
    QVERIFY(!edit.Dragging());
    Release(edit);
  }

  void conversionErrorStartsNoDrag_data() {
    QTest::addColumn<TValueType>("type");
    QTest::addColumn<TFloatFormat>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("lone minus") << TValueType::Int << TFloatFormat::ffFixed << "-"
                                << "'-' は整数ではありません";
    QTest::newRow("float in int") << TValueType::Int << TFloatFormat::ffFixed << "1.5"
                                  << "'1.5' は整数ではありません";
    QTest::newRow("fixed") << TValueType::Float << TFloatFormat::ffFixed << "1..2"
                           << "'1..2' は浮動小数点数ではありません";
    QTest::newRow("mantissa") << TValueType::Float << TFloatFormat::ffExponent << ".E5"
                              << "'.' は浮動小数点数ではありません";
    QTest::newRow("exponent") << TValueType::Float << TFloatFormat::ffExponent << "1.5E+"
                              << "'+' は整数ではありません";
  }
  void conversionErrorStartsNoDrag() {
    QFETCH(TValueType, type);
    QFETCH(TFloatFormat, format);
    QFETCH(QString, text);
    QFETCH(QString, message);
    TDragEdit edit;
    edit.SetValueType(type);
    edit.SetFloatFormat(format);
    edit.setText(text);
    QString shown;
    AnswerMessageBox(shown);
    QTest::mousePress(edit.Button(), Qt::LeftButton, {}, kPress);
    QCOMPARE(shown, message);
    QVERIFY(!edit.Dragging());
    QCOMPARE(edit.Button()->Mark(), QStringLiteral("◇"));
    QTest::mouseEvent(QTest::MouseMove, edit.Button(), Qt::NoButton, {}, kPress + QPoint(20, 0));
    QCOMPARE(edit.text(), text);
    Release(edit);
  }

  void incrementAndBounds_data() {
    QTest::addColumn<TValueType>("type");
    QTest::addColumn<QString>("increment");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("0.4 rounds up to 1") << TValueType::Int << "0.4"
                                        << "1";
    QTest::newRow("2.5 to even 2") << TValueType::Int << "2.5"
                                   << "2";
    QTest::newRow("3.5 to even 4") << TValueType::Int << "3.5"
                                   << "4";
    QTest::newRow("negative becomes 1") << TValueType::Int << "-3"
                                        << "1";
    QTest::newRow("float keeps fraction") << TValueType::Float << "0.25"
                                          << "0.25";
  }
  void incrementAndBounds() {
    QFETCH(TValueType, type);
    QFETCH(QString, increment);
    QFETCH(QString, readBack);
    TDragEdit edit;
    edit.SetValueType(type);
    edit.SetIncrement(increment);
    QCOMPARE(edit.Increment(), readBack);
  }

  void badNumberKeepsPreviousValue() {
    TDragEdit edit;
    edit.SetIncrement(QStringLiteral("3"));
    edit.SetMaxValue(QStringLiteral("9"));
    for (const QString& bad :
         {QStringLiteral("abc"), QStringLiteral(""), QStringLiteral("inf"), QStringLiteral("1e99")}) {
      try {
        edit.SetIncrement(bad);
        QFAIL("a text that is not a number was taken");
      } catch (const EConvertError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("'%1' は浮動小数点数ではありません").arg(bad));
      }
      QVERIFY_THROWS_EXCEPTION(EConvertError, edit.SetMaxValue(bad));
    }
    QCOMPARE(edit.Increment(), QStringLiteral("3"));
    QCOMPARE(edit.MaxValue(), QStringLiteral("9"));
  }

  void position() {
    TDragEdit edit;
    QSignalSpy changes(&edit, &QLineEdit::textChanged);
    edit.SetPosition(-42);
    QCOMPARE(edit.text(), QStringLiteral("-42"));
    QCOMPARE(edit.Position(), -42);
    QCOMPARE(changes.count(), 1);
    edit.setText(QStringLiteral("-"));
    QCOMPARE(edit.Position(), 0);
    edit.setText(QStringLiteral("12abc"));
    QCOMPARE(edit.Position(), 0);
  }

  void typingFilter_data() {
    QTest::addColumn<TValueType>("type");
    QTest::addColumn<TFloatFormat>("format");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("after");
    const auto i = TValueType::Int;
    const auto f = TValueType::Float;
    const auto fixed = TFloatFormat::ffFixed;
    const auto exp = TFloatFormat::ffExponent;
    const auto general = TFloatFormat::ffGeneral;
    QTest::newRow("digit") << i << fixed << "12" << 2 << int(Qt::Key_3) << "123";
    QTest::newRow("letter refused") << i << fixed << "12" << 2 << int(Qt::Key_A) << "12";
    QTest::newRow("space refused") << i << fixed << "12" << 2 << int(Qt::Key_Space) << "12";
    QTest::newRow("enter refused") << i << fixed << "12" << 2 << int(Qt::Key_Return) << "12";
    QTest::newRow("backspace") << i << fixed << "12" << 2 << int(Qt::Key_Backspace) << "1";
    QTest::newRow("minus at start") << i << fixed << "12" << 0 << int(Qt::Key_Minus) << "-12";
    QTest::newRow("minus inside refused") << i << fixed << "12" << 1 << int(Qt::Key_Minus) << "12";
    QTest::newRow("plus at start") << i << fixed << "12" << 0 << int(Qt::Key_Plus) << "+12";
    QTest::newRow("point in int refused") << i << fixed << "12" << 2 << int(Qt::Key_Period) << "12";
    QTest::newRow("point in float") << f << fixed << "12" << 2 << int(Qt::Key_Period) << "12.";
    QTest::newRow("second point refused") << f << fixed << "1.2" << 3 << int(Qt::Key_Period) << "1.2";
    QTest::newRow("point in general refused") << f << general << "12" << 2 << int(Qt::Key_Period) << "12";
    QTest::newRow("e in fixed refused") << f << fixed << "12" << 2 << int(Qt::Key_E) << "12";
    QTest::newRow("e in exponent") << f << exp << "12" << 2 << int(Qt::Key_E) << "12e";
    QTest::newRow("second e refused") << f << exp << "1E2" << 3 << int(Qt::Key_E) << "1E2";
    QTest::newRow("minus after E") << f << exp << "1E" << 2 << int(Qt::Key_Minus) << "1E-";
    QTest::newRow("minus after digit refused") << f << exp << "1E2" << 3 << int(Qt::Key_Minus) << "1E2";
  }
  void typingFilter() {
    QFETCH(TValueType, type);
    QFETCH(TFloatFormat, format);
    QFETCH(QString, before);
    QFETCH(int, caret);
    QFETCH(int, key);
    QFETCH(QString, after);
    TDragEdit edit;
    edit.SetValueType(type);
    edit.SetFloatFormat(format);
    edit.setText(before);
    edit.setCursorPosition(caret);
    QSignalSpy refused(&edit, &TDragEdit::KeyRefused);
    QTest::keyClick(&edit, Qt::Key(key));
    QCOMPARE(edit.text(), after);
    QCOMPARE(refused.count(), after == before ? 1 : 0);
  }

  void shortcutsPass() {
    TDragEdit edit;
    edit.setText(QStringLiteral("123"));
    QSignalSpy refused(&edit, &TDragEdit::KeyRefused);
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(edit.selectedText(), QStringLiteral("123"));
    QCOMPARE(refused.count(), 0);
  }

  void autoSelectUnlessClickedIn_data() {
    QTest::addColumn<bool>("autoSelect");
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("selected");
    QTest::newRow("tab") << true << int(Qt::TabFocusReason) << true;
    QTest::newRow("shortcut") << true << int(Qt::ShortcutFocusReason) << true;
    QTest::newRow("mouse press") << true << int(Qt::MouseFocusReason) << false;
    QTest::newRow("switched off") << false << int(Qt::TabFocusReason) << false;
  }
  void autoSelectUnlessClickedIn() {
    QFETCH(bool, autoSelect);
    QFETCH(int, reason);
    QFETCH(bool, selected);
    TDragEdit edit;
    edit.SetAutoSelect(autoSelect);
    edit.setText(QStringLiteral("2024"));
    edit.deselect();
    QFocusEvent focus(QEvent::FocusIn, Qt::FocusReason(reason));
    QApplication::sendEvent(&edit, &focus);
    QCOMPARE(edit.hasSelectedText(), selected);
  }

  void buttonStaysAtTheRightEdge() {
    QWidget window;
    auto* edit = new TDragEdit(&window);
    edit->SetButtonWidth(15);
    window.show();  // a hidden widget hears of its resizes only when shown
    for (int width : {60, 140, 300}) {
      edit->resize(width, 26);
      const QRect button = edit->Button()->geometry();
      QCOMPARE(button.width(), 15);
      QVERIFY(button.right() < width && button.right() >= width - 4);
      QCOMPARE(edit->textMargins().right(), 15 + 2);
    }
    const int right = edit->Button()->geometry().right();
    edit->SetButtonWidth(30);
    QCOMPARE(edit->Button()->geometry().right(), right);
    QCOMPARE(edit->Button()->width(), 30);
  }
};

QTEST_MAIN(DragEditTest)
#include "dragedit_qtest.moc"
