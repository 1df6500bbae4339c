// The main window on the offscreen platform: settings in and out, the
// Draw, Save As, Paste and Copy commands, and the picture limits.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sstream>

#include "app/Batch.h"
#include "app/Drawing.h"
#include "app/Settings.h"
#include "app/windows/JpegSave.h"
#include "app/windows/MainWindow.h"
#include "app/windows/PictureDialogs.h"
#include "app/windows/PreviewWindow.h"
#include "engine/FileIO.h"
#include "pictures/BitmapCanvas.h"
#include "pictures/QtImage.h"
#include "tests/support/WindowTestSupport.h"

using namespace koyomaru;
using namespace koyomaru::testing;

namespace {

// Copies the whole file into a std::string so that tests can compare two files with == and check
// their leading bytes with starts_with.
std::string FileBytes(const QString& name) {
  auto bytes = ReadFileBytes(name.toStdString());
  return std::string(bytes.begin(), bytes.end());
}

// Picks `file` of type `filterIndex` (1 BMP, 2 JPEG, 3 PNG) in the next save dialog.
void AnswerSaveDialog(const QString& file, int filterIndex) {
  // The handler is only registered here; it runs once the next modal widget opens, so this must be
  // called before the command that opens the save dialog.
  WhenModal([file, filterIndex](QWidget* modal) {
    auto* dialog = qobject_cast<TSavePictureDialog*>(modal);
    QVERIFY(dialog);
    // Name filters are counted from zero while filterIndex starts at one, so type 2 selects the
    // second filter. The filter is selected before the file name.
    dialog->selectNameFilter(dialog->nameFilters().value(filterIndex - 1));
    dialog->selectFile(file);
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own accept, as the Save button
  });
}

// Accepts the next JPEG options dialog as it opens, then answers whatever
// follows with `next`.
void AcceptJpegOptions(std::function<void()> next = {}) {
  // `next` runs while the options dialog is still open, before accept lets the save go on.
  // Whatever it arranges is therefore in place before the save shows anything that follows the
  // options dialog.
  WhenModal([next](QWidget* modal) {
    auto* options = qobject_cast<TdlgJpeg*>(modal);
    QVERIFY(options);
    if (next) next();
    options->accept();
  });
}

// Adds "month/day title" in the next list editor and presses OK.
void AddInNextListEditor(int month, int day, const QString& title) {
  // Combo indexes start at zero, so month 1 and day 5 select indexes 0 and 4. Buttons are found by
  // their captions. Two separate loops ensure the add button is pressed before OK, whatever order
  // the children are in, so the new line is in the list when OK closes the editor.
  WhenModal([month, day, title](QWidget* modal) {
    modal->findChild<QComboBox*>(QStringLiteral("monthList"))->setCurrentIndex(month - 1);
    modal->findChild<QComboBox*>(QStringLiteral("dayList"))->setCurrentIndex(day - 1);
    modal->findChild<QLineEdit*>(QStringLiteral("titleField"))->setText(title);
    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
      if (button->text() == QStringLiteral("追加(&A)")) button->click();
    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
      if (button->text() == QStringLiteral("OK")) button->click();
  });
}

// The lines the next list editor shows; it is then cancelled.
void ReadNextListEditor(QStringList* lines) {
  // Copies every row's text in display order. The editor is then rejected, so the list it showed
  // is left as it was.
  WhenModal([lines](QWidget* modal) {
    auto* list = modal->findChild<QListWidget*>(QStringLiteral("lines"));
    for (int row = 0; row < list->count(); ++row) *lines << list->item(row)->text();
    static_cast<QDialog*>(modal)->reject();
  });
}

// A folder or a FIFO where a file is expected: even root cannot read it.
void MakeUnreadable(const std::filesystem::path& path, bool asFolder) {
  // A directory and a FIFO both sit where a regular file is expected. The FIFO is made with owner
  // read and write permission, and the QCOMPARE checks that mkfifo succeeded.
  if (asFolder)
    std::filesystem::create_directory(path);
  else
    QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
}

}  // namespace

// QTEST_MAIN runs each private slot as a test case, in declaration order. A slot whose name ends
// in _data supplies the rows for the slot of the same name. The private static helpers are not
// slots, so they are never run as tests by themselves.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // Each helper finds a menu action by its caption and triggers it synchronously. Any dialog or
  // message box the action opens must be answered beforehand with WhenModal, AnswerSaveDialog or
  // AnswerMessageBox.
  static void SaveAs(TForm1& form) { Command(form, QStringLiteral("名前を付けて保存(&A)..."))->trigger(); }
  static void Paste(TForm1& form) { Command(form, QStringLiteral("イメージの貼り付け(&P)"))->trigger(); }
  static void Copy(TForm1& form) { Command(form, QStringLiteral("イメージのコピー(&C)"))->trigger(); }

  // Checks both ways of opening the picture. The path goes straight to LoadPicture, and then it is
  // picked through the open command's file dialog. A 30×20 picture is shown first, so that a
  // failed load has a known image to leave in place.
  static void VerifyPictureIsReported(const QString& picture, const QString& reason) {
    ScratchFolder folder;
    MessageBoxRecorder boxes;
    TForm1 form(folder.Location());
    form.LoadPicture(WriteGradientBmp(folder, "shown.bmp", 30, 20));
    const TBitmap shown = form.WorkingImage().Bitmap();
    form.LoadPicture(picture);
    // Exactly one box is expected: the good picture's load must have raised none, and the bad one
    // exactly one.
    QCOMPARE(boxes.Texts().size(), 1);
    QVERIFY2(boxes.Texts().first().contains(reason), qPrintable(boxes.Texts().first()));
    QCOMPARE(form.WorkingImage().Bitmap(), shown);
    // The same through 背景...: the file dialog picks it.
    WhenModal([picture](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog);
      dialog->selectFile(picture);
      // As typed and confirmed: the dialog's own check would open a folder
      // instead, and cannot see behind a locked one.
      dialog->QDialog::accept();
    });
    Command(form, QStringLiteral("背景画像を開く(&O)..."))->trigger();
    // The open command runs the file dialog and the load through the event loop, so this polls
    // until the second box has been recorded instead of comparing at once.
    QTRY_COMPARE(boxes.Texts().size(), 2);
    QVERIFY2(boxes.Texts().last().contains(reason), qPrintable(boxes.Texts().last()));
    QCOMPARE(form.WorkingImage().Bitmap(), shown);
  }

  // Runs this same test binary as the user nobody, so that folder permissions apply to it.
  static void RunAsNobody(const std::filesystem::path& picture, const QString& reason) {
    // The folders on the way to the picture and this program must let the
    // user through.
    for (std::filesystem::path p = picture.parent_path().parent_path(); p != p.root_path(); p = p.parent_path())
      std::filesystem::permissions(p, std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
    // The child is asked to run only the lockedPictureSubject slot. The picture's path and the
    // expected reason reach it through the environment, and the offscreen platform lets it build
    // windows without a display.
    QProcess subject;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KOYOMARU_LOCKED_PICTURE"), QString::fromStdString(picture.string()));
    env.insert(QStringLiteral("KOYOMARU_LOCKED_REASON"), reason);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
    subject.setProcessEnvironment(env);
    // Merging stdout and stderr puts all of the child's test log into one buffer, which is then
    // shown if a check below fails.
    subject.setProcessChannelMode(QProcess::MergedChannels);
    subject.start(QStringLiteral("runuser"),
                  {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                   QCoreApplication::applicationFilePath(), QStringLiteral("lockedPictureSubject")});
    if (!subject.waitForStarted()) QSKIP("runuser is not at hand: a locked folder proves nothing to root");
    // The wait is capped at 120000 ms, which is two minutes.
    QVERIFY(subject.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(subject.readAll());
    // Exit code 0 alone is not enough. A skipped slot also exits with 0 but prints SKIP, so the
    // PASS line is what proves the subject really ran its checks.
    QVERIFY2(subject.exitStatus() == QProcess::NormalExit && subject.exitCode() == 0, qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("PASS   : MainWindowTest::lockedPictureSubject()")), qPrintable(output));
  }

 private slots:
  // The scratch folder has no settings file, so the window must start from the defaults for
  // today's date.
  void startWithoutIniShowsTheDefaults() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    QCOMPARE(form.CurrentSettings(), TSettings::Defaults(LocalToday()));
    QVERIFY(Captioned(form, QStringLiteral("六曜を暦から求める(&A)"))->isChecked());
    QVERIFY(Captioned(form, QStringLiteral("国民の祝日を表示する(&J)"))->isChecked());
    // The first of the five pages is shown. There are seven day numeral styles, and month numeral
    // style 6 is the seventh.
    QCOMPARE(Control<QTabWidget>(form, "pages")->currentIndex(), 0);
    QCOMPARE(Control<QTabWidget>(form, "pages")->count(), 5);
    QCOMPARE(Control<QComboBox>(form, "dayNumerals")->count(), 7);
    QCOMPARE(Control<QComboBox>(form, "monthNumerals")->itemText(6), QStringLiteral("全角ギリシャ(ＭＣＭⅩⅥ)"));
    // Ranges come from the settings table.
    QCOMPARE(Control<QSpinBox>(form, "columnGap")->maximum(), kSpaceMax);
    QCOMPARE(Control<QSpinBox>(form, "memoShadowY")->minimum(), -kOffsetMax);
    QCOMPARE(Control<QSpinBox>(form, "calendarLeft")->maximum(), kPositionMax);
    // Nothing has been loaded yet, so saving, copying and Save As are all disabled.
    QVERIFY(!Captioned(form, QStringLiteral("保存..."))->isEnabled());
    QVERIFY(!Captioned(form, QStringLiteral("コピー"))->isEnabled());
    QVERIFY(!Command(form, QStringLiteral("名前を付けて保存(&A)..."))->isEnabled());
    QCOMPARE(form.Preview().windowTitle(), QStringLiteral("プレビュー"));
    // No room left of the window at 64: the preview starts right of it.
    QCOMPARE(form.Preview().pos(), QPoint(form.frameGeometry().right() + 1, 48));
  }

  // Every field is given a value that differs from its default, so that any field lost while
  // reading or writing the settings file changes the comparison.
  void settingsRoundTripChangesNothing() {
    ScratchFolder folder;
    TSettings s = TSettings::Defaults(LocalToday());
    s.FormLeft = 200;
    s.FormTop = 150;
    s.UseToday = false;
    s.Year = 2000;
    s.Month = 1;
    s.Rokuyo = false;
    s.RokuyoType = 2;
    s.AutoRokuyo = false;
    // Fills each entry with 0 to 5 in turn: entry 7, for example, gets 7 % 6 = 1.
    for (std::size_t i = 0; i < s.Kyureki.size(); ++i) s.Kyureki[i] = static_cast<std::uint8_t>(i % 6);
    s.Left = 400;  // beyond the first picture's range; kept until a picture comes
    s.Top = 7;
    s.H_Space = 100;
    s.V_Space = 0;
    s.WeekColor = 0x123456;
    s.SaturdayColor = clWindowText;
    s.Shadow = false;
    s.OffsetLeft = -100;
    s.OffsetTop = 100;
    s.Italic = false;
    s.YearType = -1;
    s.YearNum = 6;
    s.Nen = false;
    s.MonthType = 7;
    s.WeekType = 8;
    s.DayType = 3;
    s.CalendarFont = TFont{"IPAMincho", 14, 0x00FF00, fsBold | fsUnderline};
    s.ShowHoliday = false;
    s.ShowHolidayName = false;
    s.NationalHolidays = false;
    s.MemoHistory = {"abc", "漢字のメモ", "xyz"};
    s.MemoLeft = 40;
    s.MemoTop = 70;
    s.MemoFont.Size = 20;
    s.MemoShadow = false;
    s.MemoItalic = false;
    s.MemoShadowColor = 0x0000FF;
    s.AutoDraw = false;
    WriteSettingsFile(folder, s);
    {
      TForm1 form(folder.Location());
      // The window must show exactly what the file holds.
      QCOMPARE(form.CurrentSettings(), s);
      QVERIFY(!Control<QWidget>(form, "yearField")->isEnabled());
      // The controls follow the settings loaded: with Shadow off the shadow field is disabled, and
      // with ShowHoliday off the holiday editor is disabled while the schedule editor stays
      // enabled.
      QVERIFY(!Control<QWidget>(form, "calendarShadowX")->isEnabled());
      QVERIFY(!Captioned(form, QStringLiteral("休日の編集(&K)"))->isEnabled());
      QVERIFY(Captioned(form, QStringLiteral("予定の編集(&Y)"))->isEnabled());
      // The memo field starts with the first entry of the history.
      QCOMPARE(Control<QComboBox>(form, "memoText")->currentText(), QStringLiteral("abc"));
      // Close succeeds only when the settings are valid, and it writes them to the settings file.
      // The braces destroy the window before the file is read back.
      QVERIFY(form.close());
    }
    QCOMPARE(ReadSettingsFile(folder), s);
  }

  // The captions clicked here belong to boxes that contain the two checked controls, so unticking
  // a box disables what it contains.
  void groupBoxesEnableTheirPanels() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    auto* autoRokuyo = Captioned(form, QStringLiteral("六曜を暦から求める(&A)"));
    auto* nationalHolidays = Captioned(form, QStringLiteral("国民の祝日を表示する(&J)"));
    QVERIFY(autoRokuyo->isEnabled());
    QVERIFY(nationalHolidays->isEnabled());
    // Rokuyo is on by default, so this click turns it off.
    Captioned(form, QStringLiteral("六曜を付加する(&R)"))->click();
    QVERIFY(!autoRokuyo->isEnabled());
    Captioned(form, QStringLiteral("休日を表示する(&H)"))->click();
    QVERIFY(!nationalHolidays->isEnabled());
    QVERIFY(Captioned(form, QStringLiteral("予定を表示する(&S)"))->isEnabled());
    // The second click turns holidays back on.
    Captioned(form, QStringLiteral("休日を表示する(&H)"))->click();
    QVERIFY(nationalHolidays->isEnabled());
    QVERIFY(nationalHolidays->isChecked());  // its own state survives
  }

  // The first window checks that all four note boxes start unticked and that their group lies on
  // the holiday page.
  void calendarNotesBoxesRoundTrip() {
    ScratchFolder folder;
    {
      TForm1 form(folder.Location());
      for (const char* box : {"showSekki", "showZassetsu", "showMoon", "showSenjitsu"})
        QVERIFY2(!Control<QCheckBox>(form, box)->isChecked(), box);
      QCOMPARE(Control<QGroupBox>(form, "notesGroup")->title(), QStringLiteral("暦注"));
      QVERIFY(Control<QWidget>(form, "holidayPage")->isAncestorOf(Control<QWidget>(form, "notesGroup")));
    }
    TSettings s = TSettings::Defaults(LocalToday());
    s.ShowSekki = true;
    s.ShowMoon = true;
    WriteSettingsFile(folder, s);
    {
      TForm1 form(folder.Location());
      QCOMPARE(form.CurrentSettings(), s);
      // Sekki goes from on to off, while Zassetsu and Senjitsu go from off to on. Moon is left
      // alone and must stay on.
      Captioned(form, QStringLiteral("二十四節気(&S)"))->click();
      Captioned(form, QStringLiteral("雑節(&Z)"))->click();
      Captioned(form, QStringLiteral("天赦日・一粒万倍日(&T)"))->click();
      QVERIFY(Captioned(form, QStringLiteral("月の満ち欠け(&O)"))->isChecked());
      QVERIFY(form.close());
    }
    // The expected settings are the written ones with the same three changes that the clicks made.
    s.ShowSekki = false;
    s.ShowZassetsu = true;
    s.ShowSenjitsu = true;
    QCOMPARE(ReadSettingsFile(folder), s);
  }

  // A letter taken twice on one page only moves the focus between its
  // owners; the menu bar's letters stand beside every page's.
  // Each mnemonic of the page and the menu bar is one control's, but for
  // the S that the schedule box and the solar terms' box both keep: their
  // captions are given, and Alt+S then moves between the two.
  void holidayPageMnemonicsAreUnique() {
    // The captions of the menu bar and of the holiday page's buttons, labels and groups are all
    // collected into one list.
    ScratchFolder folder;
    TForm1 form(folder.Location());
    QStringList captions;
    for (QAction* menu : form.menuBar()->actions()) captions << menu->text();
    QWidget* page = Control<QWidget>(form, "holidayPage");
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) captions << button->text();
    for (QLabel* label : page->findChildren<QLabel*>()) captions << label->text();
    for (QGroupBox* group : page->findChildren<QGroupBox*>()) captions << group->title();
    QMap<QChar, QString> owners;
    for (const QString& caption : captions) {
      // Only the first ampersand counts. A caption with none, or one that ends in an ampersand,
      // has no mnemonic letter.
      const qsizetype at = caption.indexOf(QLatin1Char('&'));
      if (at < 0 || at + 1 >= caption.size()) continue;
      // The letter is upper-cased, so that &s and &S count as the same key.
      const QChar letter = caption.at(at + 1).toUpper();
      if (caption == QStringLiteral("二十四節気(&S)")) continue;
      // On a clash, the failure message names both captions that take the letter.
      QVERIFY2(!owners.contains(letter), qPrintable(caption + QStringLiteral(" / ") + owners.value(letter)));
      owners.insert(letter, caption);
    }
  }

  // Each value is away from its default. H_Space is set at its upper bound, kSpaceMax, so the
  // bound itself must survive the round trip.
  void backdropControlsRoundTripAndFollowTheirBoxes() {
    ScratchFolder folder;
    TSettings s = TSettings::Defaults(LocalToday());
    s.Backdrop = true;
    s.BackdropColor = 0x204060;
    s.BackdropAlpha = 200;
    s.MemoBackdrop = false;
    s.MemoBackdropColor = clWindowText;
    s.MemoBackdropAlpha = 0;
    s.H_Space = kSpaceMax;
    s.V_Space = 200;
    WriteSettingsFile(folder, s);
    {
      TForm1 form(folder.Location());
      QCOMPARE(form.CurrentSettings(), s);
      for (const char* box : {"calendarBackdrop", "memoBackdrop"})
        QCOMPARE(Control<QCheckBox>(form, box)->text(), QStringLiteral("背景の帯(&B)"));
      QCOMPARE(Control<QSpinBox>(form, "calendarBackdropAlpha")->maximum(), kAlphaMax);
      // The row gap allows up to 255, even though the value read in is 200.
      QCOMPARE(Control<QSpinBox>(form, "rowGap")->maximum(), 255);
      // Each colour panel and opacity field has a caption that names it.
      for (const char* name :
           {"calendarBackdropColor", "calendarBackdropAlpha", "memoBackdropColor", "memoBackdropAlpha"}) {
        QWidget* field = Control<QWidget>(form, name);
        bool labelled = false;
        // A field counts as labelled when any label has it as its buddy. The loop only collects
        // the result and never resets it.
        for (QLabel* label : form.findChildren<QLabel*>()) labelled = labelled || label->buddy() == field;
        QVERIFY2(labelled, name);
      }
      // Backdrop is on and MemoBackdrop is off, so only the calendar's colour and opacity fields
      // start enabled.
      QVERIFY(Control<QWidget>(form, "calendarBackdropColor")->isEnabled());
      QVERIFY(Control<QWidget>(form, "calendarBackdropAlpha")->isEnabled());
      QVERIFY(!Control<QWidget>(form, "memoBackdropColor")->isEnabled());
      QVERIFY(!Control<QWidget>(form, "memoBackdropAlpha")->isEnabled());
      // Ticking the memo box enables its fields. Unticking the calendar box disables its own. The
      // expected settings below take the same changes, with opacity 64.
      Control<QCheckBox>(form, "memoBackdrop")->click();
      QVERIFY(Control<QWidget>(form, "memoBackdropAlpha")->isEnabled());
      Control<QSpinBox>(form, "memoBackdropAlpha")->setValue(64);
      Control<QCheckBox>(form, "calendarBackdrop")->click();
      QVERIFY(!Control<QWidget>(form, "calendarBackdropColor")->isEnabled());
      QVERIFY(form.close());
    }
    s.Backdrop = false;
    s.MemoBackdrop = true;
    s.MemoBackdropAlpha = 64;
    QCOMPARE(ReadSettingsFile(folder), s);
  }

  // The status message is checked after each Draw: it is set when a text goes past the picture's
  // edge and cleared when the text fits again.
  void statusLineTellsWhenTextsLeaveThePicture() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    auto* status = Control<QStatusBar>(form, "statusBar");
    const QString outside = QStringLiteral("カレンダーの一部が画像の外にあります");
    form.LoadPicture(WriteGradientBmp(folder, "wide.bmp", 600, 400));
    Control<QSpinBox>(form, "calendarLeft")->setValue(10);
    Control<QSpinBox>(form, "calendarTop")->setValue(10);
    Draw(form);
    QCOMPARE(status->currentMessage(), QString());
    // A left position of 590 leaves only 10 of the picture's 600 columns for the calendar.
    Control<QSpinBox>(form, "calendarLeft")->setValue(590);
    Draw(form);
    QCOMPARE(status->currentMessage(), outside);
    Control<QSpinBox>(form, "calendarLeft")->setValue(10);
    Draw(form);
    QCOMPARE(status->currentMessage(), QString());

    // Draw acts on the page shown. On the memo page it draws the memo, as the memo-page checks
    // elsewhere in this file also rely on.
    ShowPage(form, QStringLiteral("メモ"));
    Control<QComboBox>(form, "memoText")->setEditText(QStringLiteral("長いメモの文字列"));
    // A top position of 395 leaves 5 of the picture's 400 rows for the memo line.
    Control<QSpinBox>(form, "memoTop")->setValue(395);
    Draw(form);
    QCOMPARE(status->currentMessage(), outside);
    Control<QSpinBox>(form, "memoTop")->setValue(10);
    Draw(form);
    QCOMPARE(status->currentMessage(), QString());
  }

  // The fit command lives in the view menu under a fixed object name. It stays disabled until a
  // picture is loaded.
  void fitSizeMakesTheCalendarAQuarterOfThePicture() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    QAction* fit = Command(form, QStringLiteral("大きさを写真に合わせる(&Z)"));
    QCOMPARE(fit->objectName(), QStringLiteral("fitSizeAction"));
    auto* view = Control<QMenu>(form, "viewMenu");
    QCOMPARE(view->title(), QStringLiteral("表示(&V)"));
    QVERIFY(view->actions().contains(fit));
    QVERIFY(!fit->isEnabled());

    form.LoadPicture(WriteGradientBmp(folder, "photo.bmp", 1600, 300));
    QVERIFY(fit->isEnabled());
    const TSettings before = form.CurrentSettings();
    Draw(form);
    const TBitmap small = form.Preview().Picture();
    fit->trigger();
    // A 1×1, 24-bit bitmap gives a canvas for measuring text, so the expected settings can be
    // computed independently with the same measuring.
    TBitmap probe;
    probe.SetSize(1, 1, 24);
    TBitmapCanvas measure(probe);
    const TSettings after = form.CurrentSettings();
    // Only the picture's width, 1600, is passed to the fit, and the window's result must match it
    // exactly.
    QCOMPARE(after, FitCalendarToPicture(before, 1600, measure));
    QVERIFY(after.CalendarFont.Size > before.CalendarFont.Size);
    QVERIFY(after.H_Space > before.H_Space);
    // The drawing shown follows at once.
    QVERIFY(form.Preview().Picture() != small);
  }

  // The window is shown so that its close can be refused while it stays visible.
  void yearThatFormsNoDateKeepsTheWindowOpen() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    form.show();
    QString text;
    AnswerMessageBox(QMessageBox::Ok, &text);
    // Setting the text raises the date error at once, so the box must be answered before the edit
    // is made.
    Control<QLineEdit>(form, "yearField")->setText(QStringLiteral("10000"));
    QCOMPARE(text, QString::fromUtf8(kDateErrorText));
    text.clear();
    AnswerMessageBox(QMessageBox::Ok, &text);
    // Close is refused with the same error, and nothing is written: no settings file exists
    // afterwards.
    QVERIFY(!form.close());
    QCOMPARE(text, QString::fromUtf8(kDateErrorText));
    QVERIFY(form.isVisible());
    QVERIFY(!std::filesystem::exists(folder.Location().IniFile));
    // Once the year forms a valid date, close succeeds and writes 2001.
    Control<QLineEdit>(form, "yearField")->setText(QStringLiteral("2001"));
    QVERIFY(form.close());
    QCOMPARE(ReadSettingsFile(folder).Year, 2001);
  }

  // The window's drawing, saved, is the batch mode's rendering of the same
  // settings, byte for byte.
  void drawThenSaveAsGivesTheRenderedPixels_data() {
    // Each row sets rokuyo, its automatic mode, national holidays, the four calendar-note boxes,
    // and the save type with its extension.
    QTest::addColumn<bool>("rokuyo");
    QTest::addColumn<bool>("autoRokuyo");
    QTest::addColumn<bool>("nationalHolidays");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("notes");
    QTest::newRow("defaults without rokuyo")
        << false << true << true << int(TSavePictureDialog::kBmp) << ".bmp" << false;
    QTest::newRow("rokuyo from the table") << true << false << true << int(TSavePictureDialog::kBmp) << ".bmp" << false;
    QTest::newRow("no national holidays") << false << true << false << int(TSavePictureDialog::kBmp) << ".bmp" << false;
    QTest::newRow("png") << true << true << true << int(TSavePictureDialog::kPng) << ".png" << false;
    QTest::newRow("calendar notes") << true << true << true << int(TSavePictureDialog::kBmp) << ".bmp" << true;
  }
  // The settings are changed through the window, and the window's close writes them. The batch run
  // below reads that file, so both drawings use the same settings.
  void drawThenSaveAsGivesTheRenderedPixels() {
    QFETCH(bool, rokuyo);
    QFETCH(bool, autoRokuyo);
    QFETCH(bool, nationalHolidays);
    QFETCH(int, type);
    QFETCH(QString, extension);
    QFETCH(bool, notes);
    ScratchFolder folder;
    const QString picture = WriteGradientBmp(folder, "background.bmp", 300, 200);
    const QString saved = folder.File("drawn" + extension.toStdString());
    // January 2024 has national holidays on a Monday and on New Year's Day.
    TSettings start = TSettings::Defaults(LocalToday());
    start.UseToday = true;
    start.Year = 2024;
    start.Month = 1;
    WriteSettingsFile(folder, start);
    {
      TForm1 form(folder.Location());
      Control<QSpinBox>(form, "calendarLeft")->setValue(30);
      Captioned(form, QStringLiteral("六曜を付加する(&R)"))->setChecked(rokuyo);
      Captioned(form, QStringLiteral("六曜を暦から求める(&A)"))->setChecked(autoRokuyo);
      Captioned(form, QStringLiteral("国民の祝日を表示する(&J)"))->setChecked(nationalHolidays);
      for (const char* box : {"showSekki", "showZassetsu", "showMoon", "showSenjitsu"})
        Control<QCheckBox>(form, box)->setChecked(notes);
      form.LoadPicture(picture);
      Draw(form);
      // A drawing must exist, otherwise the comparison would only show that the background was
      // copied.
      QVERIFY(form.Preview().Picture() != form.WorkingImage().Bitmap());
      AnswerSaveDialog(saved, type);
      SaveAs(form);
      // The window must be closed before RunBatch: the settings file the batch reads is written
      // only at close.
      QVERIFY(form.close());
    }
    const QString rendered = folder.File("rendered" + extension.toStdString());
    std::ostringstream out, err;
    // The batch renders the same background with the settings file that the window wrote.
    const int status = RunBatch({"--render", picture.toStdString(), "-o", rendered.toStdString(), "--settings",
                                 folder.Location().IniFile.string()},
                                out, err);
    QCOMPARE(status, 0);
    // Compares every byte of the two files, including the file headers.
    QVERIFY(FileBytes(saved) == FileBytes(rendered));
    // Read back as the type it names, with the calendar on it.
    const QImage savedPicture(saved, extension.mid(1).toLatin1().constData());
    QCOMPARE(savedPicture.size(), QSize(300, 200));
    // The saved picture must differ from the plain background, which shows that the calendar was
    // drawn on it.
    QVERIFY(savedPicture.convertToFormat(QImage::Format_RGB888) !=
            QImage(picture).convertToFormat(QImage::Format_RGB888));
    const TSettings written = ReadSettingsFile(folder);
    QCOMPARE(written.AutoRokuyo, autoRokuyo);
    QCOMPARE(written.NationalHolidays, nationalHolidays);
    // All four note boxes were set to the same value, so their conjunction equals that value.
    QCOMPARE(written.ShowSekki && written.ShowZassetsu && written.ShowMoon && written.ShowSenjitsu, notes);
  }

  // Each row puts a folder or a FIFO in place of the settings file or of one of the two lists.
  void unreadableFileAtStartIsReportedAndLeftAlone_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("asFolder");
    QTest::newRow("settings file is a folder") << "koyomaru.ini" << true;
    QTest::newRow("settings file is a fifo") << "koyomaru.ini" << false;
    QTest::newRow("holiday list is a fifo") << "holiday.txt" << false;
    QTest::newRow("schedule list is a folder") << "schedule.txt" << true;
  }
  void unreadableFileAtStartIsReportedAndLeftAlone() {
    QFETCH(QString, fileName);
    QFETCH(bool, asFolder);
    ScratchFolder folder;
    const std::filesystem::path unreadable = folder.Path() / fileName.toStdString();
    MakeUnreadable(unreadable, asFolder);
    // True only for the rows that block the settings file itself.
    const bool settingsFile = unreadable == folder.Location().IniFile;
    {
      MessageBoxRecorder boxes;
      {
        TForm1 form(folder.Location());
        // Opening the window reports the blocked file once, by its name, and falls back to the
        // default settings.
        QCOMPARE(boxes.Texts().size(), 1);
        QVERIFY2(boxes.Texts().first().contains(fileName), qPrintable(boxes.Texts().first()));
        QCOMPARE(form.CurrentSettings(), TSettings::Defaults(LocalToday()));
        // The recent files are kept with the settings when the window closes.
        form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 30, 20));
        QVERIFY(form.close());
      }
      QCOMPARE(boxes.Texts().size(), 1);
    }
    // symlink_status looks at the entry itself. The blocker must still be the same kind of entry
    // afterwards, and a folder must still be empty, so nothing was written over it or into it.
    const auto type = std::filesystem::symlink_status(unreadable).type();
    QVERIFY(type == (asFolder ? std::filesystem::file_type::directory : std::filesystem::file_type::fifo));
    if (asFolder) QVERIFY(std::filesystem::is_empty(unreadable));
    // An unreadable list does not stop the settings from being kept.
    QCOMPARE(std::filesystem::is_regular_file(folder.Location().IniFile), !settingsFile);
  }

  // Without a picture, Draw reports the missing background as information.
  void drawWithoutPictureOrMemoSaysSo() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    QString text, title;
    AnswerMessageBox(QMessageBox::Ok, &text, &title);
    Draw(form);
    QCOMPARE(text, QStringLiteral("背景がありません"));
    QCOMPARE(title, QStringLiteral("情報"));
    // Save As is greyed out without a picture; the command, reached all the
    // same, says why it cannot save.
    QAction* saveAs = Command(form, QStringLiteral("名前を付けて保存(&A)..."));
    QVERIFY(!saveAs->isEnabled());
    // The action is enabled by hand so that its handler runs. The handler must still refuse, with
    // a warning.
    saveAs->setEnabled(true);
    AnswerMessageBox(QMessageBox::Ok, &text, &title);
    saveAs->trigger();
    QCOMPARE(text, QStringLiteral("画像がありません"));
    QCOMPARE(title, QStringLiteral("警告"));

    // The memo page is shown, but its text is empty. Draw reports the missing memo, adds no empty
    // entry to the history, and leaves the preview equal to the background.
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 40, 30));
    ShowPage(form, QStringLiteral("メモ"));
    AnswerMessageBox(QMessageBox::Ok, &text);
    Draw(form);
    QCOMPARE(text, QStringLiteral("メモがありません"));
    QCOMPARE(Control<QComboBox>(form, "memoText")->count(), 0);
    QCOMPARE(form.Preview().Picture(), form.WorkingImage().Bitmap());
  }

  // Drawing on the memo page records the memo text in the history, newest first.
  void memoHistoryKeepsTheLatestFirst() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 120, 60));
    ShowPage(form, QStringLiteral("メモ"));
    auto* memo = Control<QComboBox>(form, "memoText");
    for (const char* text : {"abc", "xyz", "ABC"}) {
      memo->setEditText(QString::fromUtf8(text));
      Draw(form);
    }
    // "ABC" has replaced "abc": the matching ignores case, and the repeated memo moves to the
    // front instead of being added twice.
    QCOMPARE(form.CurrentSettings().MemoHistory, (std::vector<std::string>{"ABC", "xyz"}));
    QCOMPARE(memo->currentText(), QStringLiteral("ABC"));
    QVERIFY(form.Preview().Picture() != form.WorkingImage().Bitmap());

    // The history is filled to exactly kMemoHistoryMax entries, from "memo 0" at the front to the
    // oldest entry at the back.
    TSettings s = form.CurrentSettings();
    s.MemoHistory.clear();
    for (int i = 0; i < kMemoHistoryMax; ++i) s.MemoHistory.push_back("memo " + std::to_string(i));
    form.ApplySettings(s);
    memo->setEditText(QStringLiteral("new"));
    Draw(form);
    const auto history = form.CurrentSettings().MemoHistory;
    QCOMPARE(static_cast<int>(history.size()), kMemoHistoryMax);
    QCOMPARE(history.front(), std::string("new"));
    // The new memo goes to the front, and the oldest entry, "memo kMemoHistoryMax-1", is dropped.
    // For a limit of N, the last entry is then "memo N-2".
    QCOMPARE(history.back(), "memo " + std::to_string(kMemoHistoryMax - 2));
  }

  // 消去 puts the background back in the preview. 更新 makes the current drawing the new working
  // image, so later draws start from it.
  void memoAfterRenewKeepsTheCalendar() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 300, 200));
    const TBitmap background = form.WorkingImage().Bitmap();
    Draw(form);
    const TBitmap calendar = form.Preview().Picture();
    Draw(form);
    QCOMPARE(form.Preview().Picture(), calendar);  // each Draw starts from the working image
    Captioned(form, QStringLiteral("消去"))->click();
    QCOMPARE(form.Preview().Picture(), background);
    Draw(form);
    Captioned(form, QStringLiteral("更新"))->click();
    QCOMPARE(form.WorkingImage().Bitmap(), calendar);
    ShowPage(form, QStringLiteral("メモ"));
    Control<QComboBox>(form, "memoText")->setEditText(QStringLiteral("memo"));
    Draw(form);
    // The memo lands on the renewed calendar: the calendar's pixels outside
    // the memo line stay.
    const TBitmap& both = form.Preview().Picture();
    // The bottom-right corner pixel of the 300×200 picture lies outside the memo, so it must keep
    // the calendar drawing's colour.
    QCOMPARE(both.PixelColor(299, 199), calendar.PixelColor(299, 199));
    QVERIFY(both != calendar);
  }

  // Each row gives the name typed, the type chosen in the dialog, and the name that must be
  // written.
  void saveAsNamesTheFileByItsType_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("written");
    // A typed extension that names a type chooses it over the type shown;
    // any other gets the type's own extension.
    QTest::newRow("bmp type, typed jpg") << "pic.jpg" << int(TSavePictureDialog::kBmp) << "pic.jpg";
    QTest::newRow("bmp type adds bmp") << "pic" << int(TSavePictureDialog::kBmp) << "pic.bmp";
    QTest::newRow("bmp type renames txt") << "pic.txt" << int(TSavePictureDialog::kBmp) << "pic.bmp";
    QTest::newRow("jpeg type adds jpeg") << "pic" << int(TSavePictureDialog::kJpeg) << "pic.jpeg";
    QTest::newRow("jpeg type keeps JPG") << "pic.JPG" << int(TSavePictureDialog::kJpeg) << "pic.JPG";
    QTest::newRow("jpeg type, typed bmp") << "a.b.bmp" << int(TSavePictureDialog::kJpeg) << "a.b.bmp";
    QTest::newRow("png type adds png") << "pic" << int(TSavePictureDialog::kPng) << "pic.png";
    QTest::newRow("png type keeps PNG") << "pic.PNG" << int(TSavePictureDialog::kPng) << "pic.PNG";
    QTest::newRow("png type, typed jpeg") << "pic.jpeg" << int(TSavePictureDialog::kPng) << "pic.jpeg";
    QTest::newRow("jpeg type, typed PNG") << "pic.PNG" << int(TSavePictureDialog::kJpeg) << "pic.PNG";
  }
  void saveAsNamesTheFileByItsType() {
    QFETCH(QString, typed);
    QFETCH(int, type);
    QFETCH(QString, written);
    ScratchFolder folder;
    TForm1 form(folder.Location());
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 40, 30));
    AnswerSaveDialog(folder.File(typed.toStdString()), type);
    // The expected name decides whether a JPEG options dialog must be answered, because a typed
    // extension can override the type chosen.
    const int writtenType = TSavePictureDialog::TypeOfName(written);
    if (writtenType == TSavePictureDialog::kJpeg) {
      // The save dialog's answer runs first; the options dialog comes next.
      QTimer::singleShot(50, [] { AcceptJpegOptions(); });
    }
    SaveAs(form);
    QVERIFY2(QFileInfo::exists(folder.File(written.toStdString())), qPrintable(written));
    // After a save, the preview's caption takes the saved file's name.
    QCOMPARE(form.Preview().windowTitle(), written + QStringLiteral(" - プレビュー"));
    // The bytes are of the type the name says.
    const std::string bytes = FileBytes(folder.File(written.toStdString()));
    // These are the leading bytes of the JPEG, PNG and BMP formats: the start-of-image marker, the
    // PNG signature and "BM".
    const char* magic = writtenType == TSavePictureDialog::kJpeg  ? "\xFF\xD8"
                        : writtenType == TSavePictureDialog::kPng ? "\x89PNG"
                                                                  : "BM";
    QVERIFY2(bytes.starts_with(magic), qPrintable(written));
  }

  // The target file already exists, so saving over it raises a confirmation box.
  void overwriteAnsweredCancelWritesNothing() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 40, 30));
    const QString target = WriteGradientBmp(folder, "old.bmp", 10, 10);
    const std::string before = FileBytes(target);
    Draw(form);
    QString text, title;
    AnswerSaveDialog(target, TSavePictureDialog::kBmp);
    // The timer registers the Cancel answer after the save dialog's handler has run, so the
    // confirmation box gets it.
    QTimer::singleShot(50, [&] { AnswerMessageBox(QMessageBox::Cancel, &text, &title); });
    SaveAs(form);
    QCOMPARE(title, QStringLiteral("警告"));
    // The warning starts with the full path that would be overwritten.
    QVERIFY(text.startsWith(target));
    QVERIFY(text.contains(QStringLiteral("このファイルはすでに存在します。")));
    QCOMPARE(FileBytes(target), before);
    // Nothing saved: the caption, the picture and the drawing stay.
    QCOMPARE(form.Preview().windowTitle(), QStringLiteral("p.bmp - プレビュー"));
    QVERIFY(form.WorkingImage().Bitmap() != form.Preview().Picture());
  }

  // The picture is saved as JPEG without drawing, and the options dialog is accepted with its
  // defaults.
  void jpegSaveShowsTheDecodedResult() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 64, 48));
    const TBitmap before = form.WorkingImage().Bitmap();
    AnswerSaveDialog(folder.File("out.jpg"), TSavePictureDialog::kJpeg);
    QTimer::singleShot(50, [] { AcceptJpegOptions(); });
    SaveAs(form);
    QVERIFY(QFileInfo::exists(folder.File("out.jpg")));
    // JPEG is lossy, so the decoded picture that replaces the working image differs from the
    // gradient.
    QVERIFY(form.WorkingImage().Bitmap() != before);  // now the decoded JPEG
    QCOMPARE(form.Preview().Picture(), form.WorkingImage().Bitmap());
  }

  void pasteAndCopyGoThroughTheClipboard() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    // With an empty clipboard, Paste changes neither the image nor the caption.
    QGuiApplication::clipboard()->clear();
    Paste(form);  // nothing to paste: nothing changes
    QVERIFY(form.WorkingImage().Empty());
    QCOMPARE(form.Preview().windowTitle(), QStringLiteral("プレビュー"));

    // An indexed image with a three-colour table. fill(2) sets every pixel to index 2, which is
    // (0, 0, 255), so the pasted pixel must come out blue.
    QImage indexed(30, 20, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255)});
    indexed.fill(2);
    QGuiApplication::clipboard()->setImage(indexed);
    Paste(form);
    QCOMPARE(form.WorkingImage().Width(), 30);
    QCOMPARE(form.WorkingImage().Bitmap().PixelColor(5, 5), RGBColor(0, 0, 255));
    QCOMPARE(form.Preview().windowTitle(), QStringLiteral("クリップボード - プレビュー"));

    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 300, 200));
    // Draw changes only the preview; the working image is not renewed.
    Draw(form);
    Copy(form);
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.size(), QSize(300, 200));
    // The copy holds the drawing even though it was not renewed.
    QCOMPARE(copied.convertToFormat(QImage::Format_RGB888),
             BitmapView(form.Preview().Picture()).convertToFormat(QImage::Format_RGB888));
    QVERIFY(form.Preview().Picture() != form.WorkingImage().Bitmap());
  }

  // The positions 400 and 250 are outside a 300×200 picture. They are kept until a picture
  // arrives, and loading one then clamps the ranges and values to its width and height.
  void loadLimitsThePositionsToThePicture() {
    ScratchFolder folder;
    TSettings s = TSettings::Defaults(LocalToday());
    s.Left = 400;
    s.MemoTop = 250;
    WriteSettingsFile(folder, s);
    TForm1 form(folder.Location());
    QCOMPARE(Control<QSpinBox>(form, "calendarLeft")->value(), 400);
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 300, 200));
    QCOMPARE(Control<QSpinBox>(form, "calendarLeft")->maximum(), 300);
    QCOMPARE(Control<QSpinBox>(form, "memoLeft")->maximum(), 300);
    QCOMPARE(Control<QSpinBox>(form, "calendarTop")->maximum(), 200);
    // 400 is clamped to the width, 300, and 250 to the height, 200.
    QCOMPARE(Control<QSpinBox>(form, "calendarLeft")->value(), 300);
    QCOMPARE(Control<QSpinBox>(form, "memoTop")->value(), 200);
    // The preview takes exactly the picture's size and can grow no larger.
    QCOMPARE(form.Preview().size(), QSize(300, 200));
    QCOMPARE(form.Preview().maximumSize(), QSize(300, 200));
    QCOMPARE(form.Preview().windowTitle(), QStringLiteral("p.bmp - プレビュー"));
  }

  // A good picture is loaded first, so a failed load has a known image and caption to keep.
  void damagedFileShowsTheReadersErrorAndKeepsThePicture() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    form.LoadPicture(WriteGradientBmp(folder, "good.bmp", 50, 40));
    const TBitmap before = form.WorkingImage().Bitmap();
    const QString broken = folder.File("broken.bmp");
    // A BMP header that ends before its size fields.
    const char damaged[] = {'B', 'M', 0x10, 0, 0, 0, 'g', 'a', 'r', 'b', 'a', 'g', 'e'};
    // The damaged bytes are written as a file, and the reader's error text is what the box must
    // show.
    WriteFileAtomically(broken.toStdString(), std::string_view(damaged, sizeof damaged));
    QString text;
    AnswerMessageBox(QMessageBox::Ok, &text);
    form.LoadPicture(broken);
    QVERIFY(!text.isEmpty());
    QCOMPARE(form.WorkingImage().Bitmap(), before);
    QCOMPARE(form.Preview().windowTitle(), QStringLiteral("good.bmp - プレビュー"));
    text.clear();
    AnswerMessageBox(QMessageBox::Ok, &text);
    form.LoadPicture(folder.File("missing.bmp"));  // started with a file that is not there
    // The reader's message for a missing file is shown, and the earlier picture stays.
    QVERIFY2(text.contains(QStringLiteral("no such file")), qPrintable(text));
    QCOMPARE(form.WorkingImage().Bitmap(), before);
  }

  // The most recently opened file is listed right after the separator.
  void recentFilesFollowTheSeparatorAndOpen() {
    ScratchFolder folder;
    const QString first = WriteGradientBmp(folder, "first.bmp", 30, 20);
    const QString second = WriteGradientBmp(folder, "second.bmp", 60, 40);
    {
      TForm1 form(folder.Location());
      form.LoadPicture(first);
      form.LoadPicture(second);
      auto* file = Control<QMenu>(form, "fileMenu");
      const QList<QAction*> items = file->actions();
      const int separator = static_cast<int>(items.indexOf(Control<QAction>(form, "recentFilesSeparator")));
      // second was opened last, so it comes first after the separator and first.bmp comes next.
      // The exit command stays at the end of the menu.
      QVERIFY(items.value(separator + 1)->text().endsWith(second));
      QAction* older = items.value(separator + 2);
      QVERIFY(older->text().endsWith(first));
      QVERIFY(items.last() == Command(form, QStringLiteral("終了(&X)")));
      // Opening an entry loads that file; first.bmp is 30 pixels wide.
      older->trigger();
      QCOMPARE(form.WorkingImage().Width(), 30);
      QVERIFY(form.close());
    }
    // The list is kept at close. Since first.bmp was reopened last, it now comes first.
    TForm1 again(folder.Location());
    const QList<QAction*> items = Control<QMenu>(again, "fileMenu")->actions();
    const int separator = static_cast<int>(items.indexOf(Control<QAction>(again, "recentFilesSeparator")));
    QVERIFY(items.value(separator + 1)->text().endsWith(first));
  }

  void editorButtonsOpenTheirEditors_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("dialogClass");
    // The expected class names include the namespace, because className gives the full name.
    QTest::newRow("rokuyo table") << "設定(&E)"
                                  << "koyomaru::TdlgKyureki";
    QTest::newRow("holidays") << "休日の編集(&K)"
                              << "koyomaru::TdlgDayEdit";
    QTest::newRow("schedules") << "予定の編集(&Y)"
                               << "koyomaru::TdlgDayEdit";
  }
  void editorButtonsOpenTheirEditors() {
    QFETCH(QString, button);
    QFETCH(QString, dialogClass);
    ScratchFolder folder;
    TForm1 form(folder.Location());
    const TSettings before = form.CurrentSettings();
    QString opened;
    // The handler records the class of whatever modal widget opens, then cancels it.
    WhenModal([&opened](QWidget* modal) {
      opened = QString::fromLatin1(modal->metaObject()->className());
      static_cast<QDialog*>(modal)->reject();
    });
    Captioned(form, button)->click();
    QCOMPARE(opened, dialogClass);
    QCOMPARE(form.CurrentSettings(), before);  // cancelled: nothing changes
  }

  // The check covers all spin boxes and combo boxes, and every line edit except those that serve
  // as the inside editor of a spin box or combo box.
  void controlsCarryTheirCaptionsForAssistiveTechnology() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    for (QWidget* field : form.findChildren<QWidget*>()) {
      const bool needsLabel = qobject_cast<QSpinBox*>(field) || qobject_cast<QComboBox*>(field) ||
                              (qobject_cast<QLineEdit*>(field) && !qobject_cast<QSpinBox*>(field->parentWidget()) &&
                               !qobject_cast<QComboBox*>(field->parentWidget()));
      // The month view's own parts are named by the view.
      if (!needsLabel || field->objectName().startsWith(QLatin1String("qt_"))) continue;
      bool labelled = false;
      for (QLabel* label : form.findChildren<QLabel*>()) labelled = labelled || label->buddy() == field;
      QVERIFY2(labelled, qPrintable(field->objectName()));
    }
    auto* week = Control<QWidget>(form, "weekdayColor");
    QCOMPARE(week->accessibleName(), QStringLiteral("平日:"));
    // A colour panel's description is its colour in #rrggbb form: white for weekdays and #000080
    // for Saturdays by default.
    QCOMPARE(week->accessibleDescription(), QStringLiteral("#ffffff"));
    QCOMPARE(Control<QWidget>(form, "saturdayColor")->accessibleDescription(), QStringLiteral("#000080"));
    QCOMPARE(Control<QToolButton>(form, "openButton")->text(), QStringLiteral("背景..."));
    QVERIFY(Control<QToolButton>(form, "openButton")->defaultAction() ==
            Command(form, QStringLiteral("背景画像を開く(&O)...")));
    // The colour panel is reached through the accessibility interface, as assistive software would
    // reach it. It is a button named by its label.
    QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(week);
    QCOMPARE(panel->role(), QAccessible::Button);
    QCOMPARE(panel->text(QAccessible::Name), QStringLiteral("平日:"));
    QCOMPARE(panel->text(QAccessible::Description), QStringLiteral("#ffffff"));
    QAccessibleInterface* year = QAccessible::queryAccessibleInterface(Control<QWidget>(form, "yearField"));
    QCOMPARE(year->text(QAccessible::Name), QStringLiteral("年:"));
    // Pressing the panel opens the colour dialog; its answer sets the colour.
    WhenModal([](QWidget* modal) {
      auto* dialog = qobject_cast<QColorDialog*>(modal);
      QVERIFY(dialog);
      dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
      dialog->accept();
    });
    // Pressing the panel through the accessibility interface opens the colour dialog. The
    // handler's colour then appears in both the description and the settings.
    panel->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(week->accessibleDescription(), QStringLiteral("#123456"));
    QCOMPARE(form.CurrentSettings().WeekColor, RGBColor(0x12, 0x34, 0x56));
  }

  // A first start: the configuration folder does not exist yet.  OK in a
  // list editor makes it and keeps the list, in the file's CP932 lines.
  void firstStartKeepsEditedLists_data() {
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("holidays") << "休日の編集(&K)"
                              << "holiday.txt";
    QTest::newRow("schedules") << "予定の編集(&Y)"
                               << "schedule.txt";
  }
  void firstStartKeepsEditedLists() {
    QFETCH(QString, editor);
    QFETCH(QString, fileName);
    ScratchFolder scratch;
    // The settings file and the lists both point into config/koyomaru, which does not exist yet.
    const std::filesystem::path config = scratch.Path() / "config" / "koyomaru";
    const TSettingsLocation fresh{config / "koyomaru.ini", config};
    MessageBoxRecorder boxes;
    TForm1 form(fresh);
    // Adds month 1, day 5 in the editor that the click below opens.
    AddInNextListEditor(1, 5, QStringLiteral("元日"));
    Captioned(form, editor)->click();
    // No message box may appear: writing the list must create the missing folder.
    QCOMPARE(boxes.Texts(), QStringList{});
    // The line starts with the month and day as four digits, 0105, and ends in CR LF.
    QCOMPARE(FileBytes(QString::fromStdString((config / fileName.toStdString()).string())),
             std::string("0105\x8c\xb3\x93\xfa\r\n"));
  }

  // A list that cannot be written is reported and kept for the session;
  // the old file stays whole.
  void unwritableListIsReportedAndKept_data() {
    // Each row gives the cause and the system's text for the matching errno, which the report must
    // contain.
    QTest::addColumn<bool>("folderIsAFile");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder is a regular file") << true << QString::fromLocal8Bit(std::strerror(ENOTDIR));
    QTest::newRow("file would grow too large") << false << QString::fromLocal8Bit(std::strerror(EFBIG));
  }
  void unwritableListIsReportedAndKept() {
    QFETCH(bool, folderIsAFile);
    QFETCH(QString, reason);
    ScratchFolder scratch;
    // A regular file that can stand in where a folder is expected.
    const std::filesystem::path blocker = scratch.Path() / "not-a-folder";
    WriteFileAtomically(blocker, "x");
    const std::filesystem::path lists = folderIsAFile ? blocker : scratch.Path();
    // This old list is 9 bytes long. It is the file size limit in the second row, so any longer
    // list cannot be written.
    const std::string old = "0101old\r\n";
    if (!folderIsAFile) WriteFileAtomically(lists / "holiday.txt", old);
    MessageBoxRecorder boxes;
    // The list folder is either the regular file or the scratch folder.
    TForm1 form({scratch.Path() / "koyomaru.ini", lists});
    AddInNextListEditor(2, 2, QStringLiteral("a title that makes the list longer than the limit"));
    {
      // Writes beyond the old file's size fail with EFBIG, as on a full
      // disk; a read-only folder would not stop root.
      TFileSizeLimit limit(folderIsAFile ? RLIM_INFINITY : static_cast<rlim_t>(old.size()));
      Captioned(form, QStringLiteral("休日の編集(&K)"))->click();
    }
    // The failed write is reported exactly once, with the system's reason.
    QCOMPARE(boxes.Texts().size(), 1);
    QVERIFY2(boxes.Texts().first().contains(reason), qPrintable(boxes.Texts().first()));
    QStringList shown;
    ReadNextListEditor(&shown);
    // The editor is opened again, and ReadNextListEditor records what it shows. The list kept for
    // the session includes the added line, after the old line in the second row.
    Captioned(form, QStringLiteral("休日の編集(&K)"))->click();
    const QString added = QStringLiteral("0202a title that makes the list longer than the limit");
    QCOMPARE(shown, folderIsAFile ? QStringList{added} : (QStringList{"0101old", added}));
    if (!folderIsAFile) {
      // The old file keeps its bytes, and no file whose name starts with ".holiday.txt" is left in
      // the folder.
      QCOMPARE(FileBytes(QString::fromStdString((lists / "holiday.txt").string())), old);
      for (const auto& entry : std::filesystem::directory_iterator(lists))
        QVERIFY2(!entry.path().filename().string().starts_with(".holiday.txt"), "temporary left behind");
    }
  }

  // A picture that is no readable file gets the reader's message, whether
  // the program started with it or it came through 背景...; the picture
  // shown stays.
  void unreadablePictureIsReported_data() {
    // Each row names how the picture is made unreadable, and the text the report must contain.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("fifo") << "fifo"
                          << "not a regular file";
    QTest::newRow("folder") << "folder"
                            << "is a folder";
    QTest::newRow("file in a folder without permission") << "locked" << QString::fromLocal8Bit(std::strerror(EACCES));
  }
  void unreadablePictureIsReported() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    ScratchFolder folder;
    const std::filesystem::path picture = folder.Path() / "picture.bmp";
    // The FIFO and folder rows put the blocker at picture.bmp itself.
    if (kind == QLatin1String("fifo")) MakeUnreadable(picture, false);
    if (kind == QLatin1String("folder")) MakeUnreadable(picture, true);
    if (kind == QLatin1String("locked")) {
      const std::filesystem::path locked = folder.Path() / "locked";
      std::filesystem::create_directory(locked);
      GradientBitmap(20, 10).SaveToFile(locked / "picture.bmp");
      // The locked folder's mode is set to owner access only, and it holds a valid 20×10 picture.
      std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
      // Root passes any permission: the window must run as another user.
      if (::geteuid() == 0) {
        // The return skips the in-process check; the child process runs it instead.
        RunAsNobody(locked / "picture.bmp", reason);
        return;
      }
      VerifyPictureIsReported(QString::fromStdString((locked / "picture.bmp").string()), reason);
      return;
    }
    VerifyPictureIsReported(QString::fromStdString(picture.string()), reason);
  }

  // The window's side of the locked-folder case, started by the test above
  // as an unprivileged user.
  void lockedPictureSubject() {
    // The variables are set only by RunAsNobody, so a normal run of every slot skips this one.
    const QString picture = qEnvironmentVariable("KOYOMARU_LOCKED_PICTURE");
    if (picture.isEmpty()) QSKIP("run by unreadablePictureIsReported as an unprivileged user");
    VerifyPictureIsReported(picture, qEnvironmentVariable("KOYOMARU_LOCKED_REASON"));
  }
};

// QTEST_MAIN builds the application and runs the slots. A slot name on the command line, as
// RunAsNobody passes, runs that slot alone. The moc file must be included because the Q_OBJECT
// class is declared in this source file.
QTEST_MAIN(MainWindowTest)
#include "mainwindow_qtest.moc"
