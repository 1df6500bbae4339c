// The numeric drag edit driven by real mouse and key events.
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>

#include "components/DragEdit.h"

using namespace koyomaru;

// Lets Qt::KeyboardModifiers travel through the QTest data columns that intDrag_data adds and
// intDrag fetches.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

class DragEditTest : public QObject {
  Q_OBJECT

 private:
  // Every drag starts here, inside the button; each move is placed at kPress plus an offset, so dx
  // is the distance from the press.
  static constexpr QPoint kPress{5, 5};

  // Presses the button, moves `dx` pixels sideways and returns the text
  // there; the button stays held.
  static QString DragBy(TDragEdit& edit, int dx, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mousePress(edit.Button(), Qt::LeftButton, {}, kPress);
    // The modifiers go only on the move, not the press, so the step size comes from the keys held
    // while moving; the 3-pixel vertical offset changes no expected value, so only the horizontal
    // distance counts.
    QTest::mouseEvent(QTest::MouseMove, edit.Button(), Qt::NoButton, modifiers, kPress + QPoint(dx, 3));
    return edit.text();
  }
  static void Release(TDragEdit& edit, int dx = 0) {
    // Releases the button DragBy left held; callers pass the same dx as their last move.
    QTest::mouseRelease(edit.Button(), Qt::LeftButton, {}, kPress + QPoint(dx, 0));
  }
  // Reads and closes the message box a press raises.
  static void AnswerMessageBox(QString& text) {
    // A zero-delay timer fires only once an event loop runs, here the modal loop the press opens,
    // so AnswerMessageBox must be called before the press. The lambda keeps `text` by reference,
    // and if no modal box is up it returns, leaving `text` as it was.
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
    // IncStep is the number of pixels per value step; ButtonWidth defaults to the size hint's
    // height less 3.
    QCOMPARE(edit.IncStep(), 2);
    QCOMPARE(edit.ButtonWidth(), edit.sizeHint().height() - 3);
    QCOMPARE(edit.Button()->Mark(), QStringLiteral("◇"));
    QCOMPARE(edit.Button()->MarkColor(), clBlack);
    QVERIFY(!edit.Button()->accessibleName().isEmpty());
  }

  // At the default 2 pixels a step, dx 7 gives 7 / 2 = 3 steps, truncated toward zero, and -7
  // gives -3. Shift makes a step 10, Alt or Ctrl 100, both 1000, so 3 steps add 30, 300 or 3000.
  // Empty text counts as 0, so -4 gives -2; 2000 / 2 × 1000 = 1,000,000 added to 2147483000 passes
  // the int maximum and stops at 2147483647.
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
    // Ends the drag DragBy began, so no row leaves the button held.
    Release(edit, dx);
  }

  void everyMoveStartsFromThePress() {
    TDragEdit edit;
    edit.setText(QStringLiteral("10"));
    QSignalSpy changes(&edit, &QLineEdit::textChanged);
    // Each move is measured from the press, not from the last move: +20 pixels is 10 steps on 10,
    // giving 20, then +6 is 3 steps on the same 10, giving 13 rather than 23, and moving back to
    // the press restores 10.
    DragBy(edit, 20);
    QCOMPARE(edit.text(), QStringLiteral("20"));
    QTest::mouseEvent(QTest::MouseMove, edit.Button(), Qt::NoButton, {}, kPress + QPoint(6, 0));
    QCOMPARE(edit.text(), QStringLiteral("13"));
    QTest::mouseEvent(QTest::MouseMove, edit.Button(), Qt::NoButton, {}, kPress);
    QCOMPARE(edit.text(), QStringLiteral("10"));
    // One textChanged per move, since each of the three moves changed the value.
    QCOMPARE(changes.count(), 3);
    Release(edit);
    // Once released, moves no longer change the text.
    QTest::mouseEvent(QTest::MouseMove, edit.Button(), Qt::NoButton, {}, kPress + QPoint(20, 0));
    QCOMPARE(edit.text(), QStringLiteral("10"));
  }

  void incStepSetsThePixelsPerStep_data() {
    QTest::addColumn<int>("incStep");
    QTest::addColumn<int>("dx");
    QTest::addColumn<QString>("expected");
    // 10 pixels at 3 a step is 3 steps, so 10 + 3 = 13; an IncStep of 0 acts as 1 pixel a step, so
    // 4 pixels add 4.
    QTest::newRow("3 pixels a step") << 3 << 10 << "13";
    QTest::newRow("no pixels count as one") << 0 << 4 << "14";
  }
  void incStepSetsThePixelsPerStep() {
    QFETCH(int, incStep);
    QFETCH(int, dx);
    QFETCH(QString, expected);
    TDragEdit edit;
    edit.SetIncStep(incStep);
    edit.setText(QStringLiteral("10"));
    QCOMPARE(DragBy(edit, dx), expected);
    Release(edit, dx);
  }

  void marksWhileIdleAndHeld() {
    TDragEdit edit;
    edit.setText(QStringLiteral("1"));
    QCOMPARE(edit.Button()->Mark(), QStringLiteral("◇"));
    // The right button starts a drag just as the left one does.
    QTest::mousePress(edit.Button(), Qt::RightButton, {}, kPress);
    QVERIFY(edit.Dragging());
    QVERIFY(edit.Button()->Lowered());
    QCOMPARE(edit.Button()->Mark(), QStringLiteral("◆"));
    QCOMPARE(edit.Button()->MarkColor(), RGBColor(255, 0, 0));
    // The text colour stays black while dragging; only the button's look changes.
    QCOMPARE(edit.palette().color(QPalette::Text), QColor(Qt::black));
    QTest::mouseRelease(edit.Button(), Qt::RightButton, {}, kPress);
    QVERIFY(!edit.Dragging());
    QVERIFY(!edit.Button()->Lowered());
    QCOMPARE(edit.Button()->Mark(), QStringLiteral("◇"));
    QCOMPARE(edit.Button()->MarkColor(), clBlack);
  }

  void readOnlyIgnoresPress() {
    TDragEdit edit;
    edit.setText(QStringLiteral("7"));
    edit.setReadOnly(true);
    // With the edit read-only the press starts no drag, so the move leaves the text as set.
    QCOMPARE(DragBy(edit, 20), QStringLiteral("7"));
    QVERIFY(!edit.Dragging());
    Release(edit);
  }

  void conversionErrorStartsNoDrag_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // Each message quotes the text that failed to convert.
    QTest::newRow("lone minus") << "-"
                                << "'-' は整数ではありません";
    QTest::newRow("fraction") << "1.5"
                              << "'1.5' は整数ではありません";
  }
  void conversionErrorStartsNoDrag() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    TDragEdit edit;
    edit.setText(text);
    QString shown;
    AnswerMessageBox(shown);
    // The press shows the message box and returns only after the timer's lambda accepts it.
    QTest::mousePress(edit.Button(), Qt::LeftButton, {}, kPress);
    QCOMPARE(shown, message);
    QVERIFY(!edit.Dragging());
    QCOMPARE(edit.Button()->Mark(), QStringLiteral("◇"));
    // With no drag started, a later move leaves the text untouched.
    QTest::mouseEvent(QTest::MouseMove, edit.Button(), Qt::NoButton, {}, kPress + QPoint(20, 0));
    QCOMPARE(edit.text(), text);
    Release(edit);
  }

  void position() {
    TDragEdit edit;
    QSignalSpy changes(&edit, &QLineEdit::textChanged);
    // SetPosition writes the number as text, emitting textChanged once.
    edit.SetPosition(-42);
    QCOMPARE(edit.text(), QStringLiteral("-42"));
    QCOMPARE(edit.Position(), -42);
    QCOMPARE(changes.count(), 1);
    // Position reads 0 whenever the text is not a whole integer, as with a lone minus or trailing
    // letters.
    edit.setText(QStringLiteral("-"));
    QCOMPARE(edit.Position(), 0);
    edit.setText(QStringLiteral("12abc"));
    QCOMPARE(edit.Position(), 0);
  }

  void typingFilter_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("after");
    // Digits and editing keys pass; a minus or plus is taken only at caret 0, the start of the
    // text; letters, space, Enter, the point and e are refused.
    QTest::newRow("digit") << "12" << 2 << int(Qt::Key_3) << "123";
    QTest::newRow("letter refused") << "12" << 2 << int(Qt::Key_A) << "12";
    QTest::newRow("space refused") << "12" << 2 << int(Qt::Key_Space) << "12";
    QTest::newRow("enter refused") << "12" << 2 << int(Qt::Key_Return) << "12";
    QTest::newRow("backspace") << "12" << 2 << int(Qt::Key_Backspace) << "1";
    QTest::newRow("minus at start") << "12" << 0 << int(Qt::Key_Minus) << "-12";
    QTest::newRow("minus inside refused") << "12" << 1 << int(Qt::Key_Minus) << "12";
    QTest::newRow("plus at start") << "12" << 0 << int(Qt::Key_Plus) << "+12";
    QTest::newRow("point refused") << "12" << 2 << int(Qt::Key_Period) << "12";
    QTest::newRow("e refused") << "12" << 2 << int(Qt::Key_E) << "12";
  }
  void typingFilter() {
    QFETCH(QString, before);
    QFETCH(int, caret);
    QFETCH(int, key);
    QFETCH(QString, after);
    TDragEdit edit;
    edit.setText(before);
    edit.setCursorPosition(caret);
    QSignalSpy refused(&edit, &TDragEdit::KeyRefused);
    QTest::keyClick(&edit, Qt::Key(key));
    QCOMPARE(edit.text(), after);
    // Every row that leaves the text unchanged is a refused key, so KeyRefused fires once for
    // those rows and never for the others.
    QCOMPARE(refused.count(), after == before ? 1 : 0);
  }

  void shortcutsPass() {
    TDragEdit edit;
    edit.setText(QStringLiteral("123"));
    QSignalSpy refused(&edit, &TDragEdit::KeyRefused);
    // Ctrl+A reaches the line edit as a shortcut and selects all, rather than being refused as a
    // plain A would be.
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(edit.selectedText(), QStringLiteral("123"));
    QCOMPARE(refused.count(), 0);
  }

  void autoSelectUnlessClickedIn_data() {
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("selected");
    // Focus from Tab or a shortcut selects the whole text; focus from a mouse press does not, so
    // the click can place the caret.
    QTest::newRow("tab") << int(Qt::TabFocusReason) << true;
    QTest::newRow("shortcut") << int(Qt::ShortcutFocusReason) << true;
    QTest::newRow("mouse press") << int(Qt::MouseFocusReason) << false;
  }
  void autoSelectUnlessClickedIn() {
    QFETCH(int, reason);
    QFETCH(bool, selected);
    TDragEdit edit;
    edit.setText(QStringLiteral("2024"));
    // Clearing the selection first means any selection seen afterwards comes from the focus event.
    edit.deselect();
    QFocusEvent focus(QEvent::FocusIn, Qt::FocusReason(reason));
    // The event is sent directly, so the edit needs no shown window or real focus.
    QApplication::sendEvent(&edit, &focus);
    QCOMPARE(edit.hasSelectedText(), selected);
  }

  void buttonStaysAtTheRightEdge() {
    QWidget window;
    auto* edit = new TDragEdit(&window);
    edit->SetButtonWidth(15);
    window.show();  // a hidden widget hears of its resizes only when shown
    // At each width the button keeps its 15 pixels and ends within 4 pixels of the edit's right
    // edge, and the right text margin is the button width plus 2 so text never runs under it.
    for (int width : {60, 140, 300}) {
      edit->resize(width, 26);
      const QRect button = edit->Button()->geometry();
      QCOMPARE(button.width(), 15);
      QVERIFY(button.right() < width && button.right() >= width - 4);
      QCOMPARE(edit->textMargins().right(), 15 + 2);
    }
    const int right = edit->Button()->geometry().right();
    // Widening the button keeps its right edge where it was, so it grows to the left.
    edit->SetButtonWidth(30);
    QCOMPARE(edit->Button()->geometry().right(), right);
    QCOMPARE(edit->Button()->width(), 30);
  }
};

// QTEST_MAIN builds the QApplication the widgets need and runs every private slot; the moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(DragEditTest)
#include "dragedit_qtest.moc"
