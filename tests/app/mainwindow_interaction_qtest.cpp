// The main window as it is worked: the month view as a chooser, the keys
// of the commands, and the live redraw that follows the settings.
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "app/Settings.h"
#include "app/windows/ColorPanel.h"
#include "app/windows/MainWindow.h"
#include "app/windows/PreviewWindow.h"
#include "pictures/QtImage.h"
#include "tests/support/WindowTestSupport.h"

using namespace koyomaru;
using namespace koyomaru::testing;

namespace {

// A chosen month (not today's) to start from.
void WriteChosenMonth(const ScratchFolder& folder, QDate month) {
  // Year and Month come from the given date; its day is not used.
  TSettings s = TSettings::Defaults(LocalToday());
  s.UseToday = true;
  s.Year = month.year();
  s.Month = month.month();
  WriteSettingsFile(folder, s);
}

// Closes every modal window while it lives and keeps their classes: a live
// redraw must ask nothing.
class ModalRecorder {
 public:
  // Needs a running event loop, such as a qWait or QTRY_ wait, for the timer to fire; recording
  // ends when the object is destroyed and its timer with it.
  ModalRecorder() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      // Nothing is recorded when no modal window is active or it is already hidden, so a window
      // that is still closing is not counted twice.
      if (!modal || !modal->isVisible()) return;
      shown_ << QString::fromLatin1(modal->metaObject()->className());
      modal->close();
    });
    // Polls every 5 ms, far below the live delay the tests wait out, so a modal that opens during
    // a wait is caught and closed before the wait ends.
    timer_.start(5);
  }
  const QStringList& Shown() const { return shown_; }

 private:
  QTimer timer_;
  QStringList shown_;
};

// Long enough for a redraw that should not come to have come.
void WaitPastTheLiveDelay() { QTest::qWait(5 * kLiveDrawDelayMs); }

}  // namespace

class MainWindowInteractionTest : public QObject {
  Q_OBJECT

 private:
  // The chosen month as the form's settings hold it, pinned to day 1 to match the selectedDate the
  // view marks.
  static QDate ChosenMonth(TForm1& form) {
    const TSettings s = form.CurrentSettings();
    return QDate(s.Year, s.Month, 1);
  }
  // Keyboard tests need the window really active, not just shown, for key clicks to reach its
  // shortcuts.
  static void Activate(QWidget& window) {
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
  }

 private slots:
  // Each way the month view pages becomes the chosen month, and the view
  // then marks the new month's first day.
  void monthViewChoosesTheMonth_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("chosen");
    QTest::newRow("next month arrow") << "next" << QDate(2024, 12, 1) << QDate(2025, 1, 1);
    QTest::newRow("previous month arrow") << "previous" << QDate(2024, 1, 1) << QDate(2023, 12, 1);
    QTest::newRow("month menu") << "menu" << QDate(2024, 1, 1) << QDate(2024, 7, 1);
    QTest::newRow("year in the header") << "year" << QDate(2024, 3, 1) << QDate(1999, 3, 1);
    // January 2024 shows February 4 on its last row, under Sunday.
    QTest::newRow("day of the next month") << "day" << QDate(2024, 1, 1) << QDate(2024, 2, 1);
    QTest::newRow("day of the same month") << "same day" << QDate(2024, 1, 1) << QDate(2024, 1, 1);
  }
  // The window is shown and exposed so that the view's buttons and day cells have real geometry to
  // click.
  void monthViewChoosesTheMonth() {
    QFETCH(QString, way);
    QFETCH(QDate, start);
    QFETCH(QDate, chosen);
    ScratchFolder folder;
    WriteChosenMonth(folder, start);
    TForm1 form(folder.Location());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* view = Control<QCalendarWidget>(form, "monthView");
    QCOMPARE(view->selectedDate(), start);
    auto click = [&](const char* name) { Control<QToolButton>(*view, name)->click(); };
    // `row` counts week rows from 0; the +1 skips the weekday-name row of the model.
    auto clickDay = [&](int row, int column) {
      auto* days = Control<QTableView>(*view, "qt_calendar_calendarview");
      // Row 0 holds the weekday names.
      const QPoint at = days->visualRect(days->model()->index(row + 1, column)).center();
      QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, at);
    };
    // Each way reaches the month through the view's own child widgets, found by their Qt object
    // names.
    if (way == QLatin1String("next")) click("qt_calendar_nextmonth");
    if (way == QLatin1String("previous")) click("qt_calendar_prevmonth");
    if (way == QLatin1String("menu"))
      Control<QToolButton>(*view, "qt_calendar_monthbutton")->menu()->actions()[6]->trigger();
    if (way == QLatin1String("year")) {
      click("qt_calendar_yearbutton");
      auto* year = Control<QSpinBox>(*view, "qt_calendar_yearedit");
      year->setValue(chosen.year());
      QTest::keyClick(year, Qt::Key_Return);
    }
    // Row 5, column 0 is February 4; clicking a day of another month must move the chosen month to
    // it.
    if (way == QLatin1String("day")) clickDay(5, 0);
    // Row 2, column 3 is January 17, inside the shown month, so the chosen month stays January.
    if (way == QLatin1String("same day")) clickDay(2, 3);
    // All five views must agree afterwards: the settings, the year field, the month list, the page
    // shown and the day marked.
    QCOMPARE(ChosenMonth(form), chosen);
    QCOMPARE(Control<QLineEdit>(form, "yearField")->text(), QString::number(chosen.year()));
    QCOMPARE(Control<QComboBox>(form, "monthList")->currentText(), QString::number(chosen.month()));
    QCOMPARE(view->yearShown(), chosen.year());
    QCOMPARE(view->monthShown(), chosen.month());
    QCOMPARE(view->selectedDate(), chosen);
  }

  void fieldsTurnTheMonthView() {
    ScratchFolder folder;
    WriteChosenMonth(folder, QDate(2024, 1, 1));
    TForm1 form(folder.Location());
    auto* view = Control<QCalendarWidget>(form, "monthView");
    Control<QLineEdit>(form, "yearField")->setText(QStringLiteral("2030"));
    // Index 4 is month 5; both fields turn the view as soon as they change.
    Control<QComboBox>(form, "monthList")->setCurrentIndex(4);
    QCOMPARE(view->yearShown(), 2030);
    QCOMPARE(view->monthShown(), 5);
    QCOMPARE(view->selectedDate(), QDate(2030, 5, 1));
    // A year being typed over (no year yet) keeps the year shown and the field's text.
    Control<QLineEdit>(form, "yearField")->clear();
    // Index 7 is month 8: the view still follows the month while the empty year field keeps its
    // year of 2030.
    Control<QComboBox>(form, "monthList")->setCurrentIndex(7);
    QCOMPARE(view->selectedDate(), QDate(2030, 8, 1));
    // The view must not write its year back into a field that is being typed over.
    QCOMPARE(Control<QLineEdit>(form, "yearField")->text(), QString());
  }

  // F5, Ctrl+C and Ctrl+V run Draw, Copy and Paste in either window.
  void keysRunTheCommands_data() {
    QTest::addColumn<bool>("inPreview");
    QTest::newRow("main window") << false;
    QTest::newRow("preview") << true;
  }
  // The same keys go to the main window or to the preview, and every command acts on the main form
  // in both cases.
  void keysRunTheCommands() {
    QFETCH(bool, inPreview);
    ScratchFolder folder;
    TForm1 form(folder.Location());
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 120, 80));
    Activate(form);
    QWidget* target = &form;
    if (inPreview) {
      target = &form.Preview();
      Activate(form.Preview());
    } else {
      Captioned(form, QStringLiteral("今日以外の月を使う(&N)"))->setFocus();
    }
    // Counts Draw runs through the form's drawn signal, which F5 must emit exactly once.
    QSignalSpy drawn(&form, &TForm1::drawn);
    QTest::keyClick(target, Qt::Key_F5);
    QCOMPARE(drawn.count(), 1);
    // The drawn calendar makes the preview differ from the loaded background.
    QVERIFY(form.Preview().Picture() != form.WorkingImage().Bitmap());

    // Cleared first, so that the image compared below can only have come from Ctrl+C.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
    // Both sides are converted to RGB888 so that the formats of the clipboard image and the bitmap
    // view do not count, only the pixels.
    QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB888),
             BitmapView(form.Preview().Picture()).convertToFormat(QImage::Format_RGB888));

    // Pasting makes the 30×20 clipboard image the working picture and renames the preview after
    // its source.
    QImage pasted(30, 20, QImage::Format_RGB32);
    pasted.fill(Qt::blue);
    QGuiApplication::clipboard()->setImage(pasted);
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(form.WorkingImage().Width(), 30);
    // The text shortcuts must not take Ctrl+O and Ctrl+S away from the Background and Save
    // actions.
    QCOMPARE(form.Preview().windowTitle(), QStringLiteral("クリップボード - プレビュー"));
    // The menu's own keys stay.
    QCOMPARE(Captioned<QToolButton>(form, QStringLiteral("背景..."))->defaultAction()->shortcut(),
             QKeySequence(Qt::CTRL | Qt::Key_O));
    QCOMPARE(Captioned<QToolButton>(form, QStringLiteral("保存..."))->defaultAction()->shortcut(),
             QKeySequence(Qt::CTRL | Qt::Key_S));
  }

  // An edit field with the focus copies and pastes its own text; the
  // picture stays where it was.
  void editFieldKeepsItsOwnCopyAndPaste() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 120, 80));
    Activate(form);
    ShowPage(form, QStringLiteral("メモ"));
    // The memo box is an editable combo box; its line edit is what holds the focus and the keys.
    QLineEdit* memo = Control<QComboBox>(form, "memoText")->lineEdit();
    memo->setFocus();
    memo->setText(QStringLiteral("memo"));
    memo->selectAll();
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("memo"));
    QVERIFY(QGuiApplication::clipboard()->image().isNull());

    // A clipboard holding a picture and a text: the field takes the text.
    auto* both = new QMimeData;
    // The QMimeData is handed to the clipboard, which takes ownership of it, so it is not deleted
    // here.
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    both->setImageData(picture);
    both->setText(QStringLiteral(" pasted"));
    QGuiApplication::clipboard()->setMimeData(both);
    // end(false) moves the cursor to the end without selecting, so the paste appends rather than
    // replacing "memo".
    memo->end(false);
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(memo->text(), QStringLiteral("memo pasted"));
    // The working picture keeps its 120-pixel width: the image part of the clipboard was not
    // pasted.
    QCOMPARE(form.WorkingImage().Width(), 120);
  }

  // The colour panels are reached by Tab, show the focus and open by Space.
  void colorPanelsTakeTheKeyboard() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    Activate(form);
    ShowPage(form, QStringLiteral("位置/色/影"));
    // Grabbed before it has the focus, so a focus mark shows as a change in the pixels.
    auto* panel = Control<TColorPanel>(form, "weekdayColor");
    const QImage unfocused = panel->grab().toImage();
    Control<QSpinBox>(form, "rowGap")->setFocus();
    // Starts from rowGap, which must be the control just before the panel in the tab order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), panel);
    QVERIFY(panel->grab().toImage() != unfocused);
    QString opened;
    // The opened dialog is rejected, so the panel's colour stays and the test only learns the
    // dialog's class.
    WhenModal([&opened](QWidget* modal) {
      opened = QString::fromLatin1(modal->metaObject()->className());
      static_cast<QDialog*>(modal)->reject();
    });
    QTest::keyClick(panel, Qt::Key_Space);
    QCOMPARE(opened, QStringLiteral("QColorDialog"));
  }

  // After a Draw, each kind of change redraws once, to what Draw gives.
  void liveRedrawFollowsEachKindOfChange_data() {
    QTest::addColumn<QString>("change");
    for (const char* change : {"position field", "style list", "check box", "colour panel", "year field", "month list",
                               "month view", "memo text", "calendar font", "rokuyo table", "holiday list", "notes box"})
      QTest::newRow(change) << change;
  }
  // One data row per kind of control; the change is made only after a first Draw, since live
  // redraws follow a Draw.
  void liveRedrawFollowsEachKindOfChange() {
    QFETCH(QString, change);
    ScratchFolder folder;
    WriteChosenMonth(folder, QDate(2024, 1, 1));
    TForm1 form(folder.Location());
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 300, 200));
    // The memo gets text before Draw, because an emptied memo waits silently; changing it from
    // "abc" to "xyz" is then a real drawable change.
    if (change == QLatin1String("memo text")) {
      ShowPage(form, QStringLiteral("メモ"));
      Control<QComboBox>(form, "memoText")->setEditText(QStringLiteral("abc"));
    }
    Draw(form);
    // The spy starts after Draw, so it counts only live redraws.
    QSignalSpy redraws(&form, &TForm1::drawn);
    // The accept is handed over before the click that opens the dialog.
    auto acceptDialogAfter = [&](const char* button) {
      WhenModal([](QWidget* modal) { static_cast<QDialog*>(modal)->accept(); });
      Control<QPushButton>(form, button)->click();
    };
    if (change == QLatin1String("position field")) Control<QSpinBox>(form, "calendarLeft")->setValue(50);
    if (change == QLatin1String("style list")) Control<QComboBox>(form, "weekdayStyle")->setCurrentIndex(3);
    if (change == QLatin1String("check box")) Control<QCheckBox>(form, "calendarShadow")->click();
    if (change == QLatin1String("notes box")) Control<QCheckBox>(form, "showSekki")->click();
    if (change == QLatin1String("colour panel")) Control<TColorPanel>(form, "weekdayColor")->SetColor(0x00FF00);
    if (change == QLatin1String("year field")) Control<QLineEdit>(form, "yearField")->setText(QStringLiteral("2025"));
    if (change == QLatin1String("month list")) Control<QComboBox>(form, "monthList")->setCurrentIndex(5);
    if (change == QLatin1String("month view")) Control<QCalendarWidget>(form, "monthView")->showNextMonth();
    if (change == QLatin1String("memo text")) Control<QComboBox>(form, "memoText")->setEditText(QStringLiteral("xyz"));
    if (change == QLatin1String("calendar font")) acceptDialogAfter("calendarFontButton");
    if (change == QLatin1String("rokuyo table")) acceptDialogAfter("kyurekiButton");
    if (change == QLatin1String("holiday list")) acceptDialogAfter("editHolidaysButton");
    // QTRY_COMPARE spins the event loop until the delayed redraw arrives or the wait times out.
    QTRY_COMPARE(redraws.count(), 1);
    const TBitmap live = form.Preview().Picture();
    Draw(form);
    // A second Draw over the same settings must give the very picture the live redraw showed.
    QCOMPARE(form.Preview().Picture(), live);
  }

  // A burst of changes redraws once; with the box off nothing redraws.
  void liveRedrawCoalescesAndCanBeTurnedOff_data() {
    QTest::addColumn<bool>("autoDraw");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
  }
  void liveRedrawCoalescesAndCanBeTurnedOff() {
    QFETCH(bool, autoDraw);
    ScratchFolder folder;
    TForm1 form(folder.Location());
    // AutoDraw is on at a first start, so the "off" row has to turn it off through the check box.
    QVERIFY(form.CurrentSettings().AutoDraw);  // on at a first start
    Captioned(form, QStringLiteral("設定を変えたらすぐ描画する(&L)"))->setChecked(autoDraw);
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 300, 200));
    Draw(form);
    const TBitmap first = form.Preview().Picture();
    QSignalSpy redraws(&form, &TForm1::drawn);
    auto* left = Control<QSpinBox>(form, "calendarLeft");
    // Three quick values within one live delay must come out as one redraw, at the last value.
    for (int x : {40, 50, 60}) left->setValue(x);
    QTRY_COMPARE(redraws.count(), autoDraw ? 1 : 0);
    // Waits past the delay again, so that a late second redraw would still be counted.
    WaitPastTheLiveDelay();
    QCOMPARE(redraws.count(), autoDraw ? 1 : 0);
    const TBitmap shown = form.Preview().Picture();
    // With the box off, the preview keeps the first Draw's picture.
    if (!autoDraw) QCOMPARE(shown, first);
    Draw(form);
    // When on, the live picture already equals Draw's picture at left 60; when off, Draw now
    // changes it.
    QCOMPARE(shown == form.Preview().Picture(), autoDraw);
    // The closing asks about the drawing; Discard lets close() succeed without saving the picture.
    AnswerMessageBox(QMessageBox::Discard);  // the drawing is not wanted
    QVERIFY(form.close());
    // The check box's state is stored with the settings at closing.
    QCOMPARE(ReadSettingsFile(folder).AutoDraw, autoDraw);
  }

  // Nothing redraws before a first Draw, nor after Renew or Clear; a
  // setting that cannot be drawn yet (a year being typed, an empty memo)
  // waits silently.
  void liveRedrawWaitsForADrawAndAsksNothing() {
    // ModalRecorder below closes any prompt a redraw might raise, and records it so that the last
    // check fails.
    ScratchFolder folder;
    WriteChosenMonth(folder, QDate(2024, 1, 1));
    TForm1 form(folder.Location());
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 300, 200));
    QSignalSpy drawn(&form, &TForm1::drawn);
    ModalRecorder modals;
    auto* left = Control<QSpinBox>(form, "calendarLeft");
    auto changeAndWait = [&] {
      left->setValue(left->value() + 1);
      WaitPastTheLiveDelay();
    };
    // Before any Draw a change redraws nothing, and the preview still shows the bare background.
    changeAndWait();
    QCOMPARE(drawn.count(), 0);
    QCOMPARE(form.Preview().Picture(), form.WorkingImage().Bitmap());

    // After Draw, either command stops the live redraw until the next Draw.
    for (const char* command : {"更新", "消去"}) {
      Draw(form);
      const int draws = static_cast<int>(drawn.count());
      Captioned(form, QString::fromUtf8(command))->click();
      changeAndWait();
      QVERIFY2(drawn.count() == draws, command);
    }

    Draw(form);
    const int draws = static_cast<int>(drawn.count());
    // An empty year cannot be drawn, so no redraw and no prompt; once a year is typed in, the
    // redraw comes.
    Control<QLineEdit>(form, "yearField")->clear();
    WaitPastTheLiveDelay();
    QCOMPARE(drawn.count(), draws);
    Control<QLineEdit>(form, "yearField")->setText(QStringLiteral("2025"));
    QTRY_COMPARE(drawn.count(), draws + 1);

    ShowPage(form, QStringLiteral("メモ"));
    auto* memo = Control<QComboBox>(form, "memoText");
    // Draw with "abc" adds one more to the count, draws + 2 in all.
    memo->setEditText(QStringLiteral("abc"));
    Draw(form);
    // An empty memo cannot be drawn, so the count stays at draws + 2.
    memo->setEditText(QString());
    WaitPastTheLiveDelay();
    QCOMPARE(drawn.count(), draws + 2);
    // Typed letter by letter, the memo history keeps only what Draw drew.
    for (const QString& typed : {QStringLiteral("x"), QStringLiteral("xy")}) memo->setEditText(typed);
    // The two keystrokes come within one delay and give a single redraw.
    QTRY_COMPARE(drawn.count(), draws + 3);
    // Live redraws leave the history alone: only "abc", which Draw drew, is in it.
    QCOMPARE(memo->count(), 1);
    QCOMPARE(memo->itemText(0), QStringLiteral("abc"));
    // Not one modal window opened over all these changes.
    QCOMPARE(modals.Shown(), QStringList{});
  }
};

QTEST_MAIN(MainWindowInteractionTest)
#include "mainwindow_interaction_qtest.moc"
