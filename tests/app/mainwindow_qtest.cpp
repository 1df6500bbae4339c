// The main window on the offscreen platform: settings in and out, the
// Draw, Save As, Paste and Copy commands, and the picture limits.
#include <QAccessible>
#include <QCheckBox>
#include <QColorDialog>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <sstream>

#include "app/Batch.h"
#include "app/Settings.h"
#include "app/windows/JpegSave.h"
#include "app/windows/MainWindow.h"
#include "app/windows/PictureDialogs.h"
#include "app/windows/PreviewWindow.h"
#include "components/IniGT.h"
#include "engine/FileIO.h"
#include "pictures/QtImage.h"
#include "tests/support/WindowTestSupport.h"

using namespace koyomaru;
using namespace koyomaru::testing;

namespace {

TSettings ReadIni(const ScratchFolder& folder) {
  TIniGT ini;
  ini.SetFileName(folder.Location().IniFile.string());
  return LoadSettings(ini);
}

void WriteIni(const ScratchFolder& folder, const TSettings& settings) {
  TIniGT ini;
  ini.SetFileName(folder.Location().IniFile.string());
  SaveSettings(ini, settings);
}

std::string FileBytes(const QString& name) {
  auto bytes = ReadFileBytes(name.toStdString());
  return std::string(bytes.begin(), bytes.end());
}

// Picks `file` of type `filterIndex` (1 BMP, 2 JPEG) in the next save dialog.
void AnswerSaveDialog(const QString& file, int filterIndex) {
  WhenModal([file, filterIndex](QWidget* modal) {
    auto* dialog = qobject_cast<TSavePictureDialog*>(modal);
    QVERIFY(dialog);
    dialog->selectNameFilter(dialog->nameFilters().value(filterIndex - 1));
    dialog->selectFile(file);
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own accept, as the Save button
  });
}

// Accepts the next JPEG options dialog as it opens, then answers whatever
// follows with `next`.
void AcceptJpegOptions(std::function<void()> next = {}) {
  WhenModal([next](QWidget* modal) {
    auto* options = qobject_cast<TdlgJpeg*>(modal);
    QVERIFY(options);
    if (next) next();
    options->accept();
  });
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  template <class T>
  static T* Control(TForm1& form, const char* name) {
    T* control = form.findChild<T*>(QString::fromLatin1(name));
    if (!control) qFatal("no control %s", name);
    return control;
  }
  static void Draw(TForm1& form) { Control<QToolButton>(form, "btnDraw")->click(); }
  static void ShowPage(TForm1& form, const char* page) {
    auto* pages = Control<QTabWidget>(form, "PageControl1");
    pages->setCurrentWidget(Control<QWidget>(form, page));
  }

 private slots:
  void startWithoutIniShowsTheDefaults() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    QCOMPARE(form.CurrentSettings(), TSettings::Defaults(LocalToday()));
    QCOMPARE(Control<QTabWidget>(form, "PageControl1")->currentIndex(), 0);
    QCOMPARE(Control<QTabWidget>(form, "PageControl1")->count(), 5);
    QCOMPARE(Control<QComboBox>(form, "cmbDayNum")->count(), 7);
    QCOMPARE(Control<QComboBox>(form, "cmbMonthNum")->itemText(6), QStringLiteral("全角ギリシャ(ＭＣＭⅩⅥ)"));
    QCOMPARE(Control<QWidget>(form, "Edit1")->parentWidget()->objectName(), QStringLiteral("updLeft"));
    QVERIFY(!Control<QToolButton>(form, "btnSave")->isEnabled());
    QVERIFY(!Control<QToolButton>(form, "btnCopy")->isEnabled());
    QCOMPARE(form.Preview().windowTitle(), QStringLiteral("プレビュー"));
    QCOMPARE(form.Preview().pos(), QPoint(0, 48));  // 64 - 128 is pulled to 0
  }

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
    s.MemoHistory = {"abc", "漢字のメモ", "xyz"};
    s.MemoLeft = 40;
    s.MemoTop = 70;
    s.MemoFont.Size = 20;
    s.MemoShadow = false;
    s.MemoItalic = false;
    s.MemoShadowColor = 0x0000FF;
    WriteIni(folder, s);
    {
      TForm1 form(folder.Location());
      QCOMPARE(form.CurrentSettings(), s);
      QVERIFY(!Control<QWidget>(form, "pnlUseToday")->isEnabled());
      QVERIFY(!Control<QWidget>(form, "pnlShadow")->isEnabled());
      QVERIFY(!Control<QWidget>(form, "PanelEx1")->isEnabled());
      QVERIFY(Control<QWidget>(form, "btnEditSchedule")->isEnabled());
      QCOMPARE(Control<QComboBox>(form, "cmbMemo")->currentText(), QStringLiteral("abc"));
      QVERIFY(form.close());
    }
    QCOMPARE(ReadIni(folder), s);
  }

  void yearThatFormsNoDateKeepsTheWindowOpen() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    form.show();
    QString text;
    AnswerMessageBox(QMessageBox::Ok, &text);
    Control<QLineEdit>(form, "edtYear")->setText(QStringLiteral("10000"));
    QCOMPARE(text, QString::fromUtf8(kDateErrorText));
    text.clear();
    AnswerMessageBox(QMessageBox::Ok, &text);
    QVERIFY(!form.close());
    QCOMPARE(text, QString::fromUtf8(kDateErrorText));
    QVERIFY(form.isVisible());
    QVERIFY(!std::filesystem::exists(folder.Location().IniFile));
    Control<QLineEdit>(form, "edtYear")->setText(QStringLiteral("2001"));
    QVERIFY(form.close());
    QCOMPARE(ReadIni(folder).Year, 2001);
  }

  void drawThenSaveAsBmpGivesTheRenderedPixels() {
    ScratchFolder folder;
    const QString picture = WriteGradientBmp(folder, "background.bmp", 300, 200);
    const QString saved = folder.File("drawn.bmp");
    {
      TForm1 form(folder.Location());
      Control<QSpinBox>(form, "updLeft")->setValue(30);
      Control<QCheckBox>(form, "chkRokuyo")->setChecked(false);
      form.LoadPicture(picture);
      Draw(form);
      QVERIFY(form.Preview().Picture() != form.WorkingImage().Bitmap());
      AnswerSaveDialog(saved, TSavePictureDialog::kBmp);
      form.actSaveAsExecute();
      QVERIFY(form.close());
    }
    const QString rendered = folder.File("rendered.bmp");
    std::ostringstream out, err;
    const int status = RunBatch({"--render", picture.toStdString(), "-o", rendered.toStdString(), "--settings",
                                 folder.Location().IniFile.string()},
                                out, err);
    QCOMPARE(status, 0);
    QVERIFY(FileBytes(saved) == FileBytes(rendered));
    QVERIFY(FileBytes(saved) != FileBytes(picture));
  }

  void drawWithoutPictureOrMemoSaysSo() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    QString text, title;
    AnswerMessageBox(QMessageBox::Ok, &text, &title);
    Draw(form);
    QCOMPARE(text, QStringLiteral("背景がありません"));
    QCOMPARE(title, QStringLiteral("情報"));
    AnswerMessageBox(QMessageBox::Ok, &text, &title);
    form.actSaveAsExecute();
    QCOMPARE(text, QStringLiteral("画像がありません"));
    QCOMPARE(title, QStringLiteral("警告"));

    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 40, 30));
    ShowPage(form, "tbsMemo");
    AnswerMessageBox(QMessageBox::Ok, &text);
    Draw(form);
    QCOMPARE(text, QStringLiteral("メモがありません"));
    QCOMPARE(Control<QComboBox>(form, "cmbMemo")->count(), 0);
    QCOMPARE(form.Preview().Picture(), form.WorkingImage().Bitmap());
  }

  void memoHistoryKeepsTheLatestFirst() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 120, 60));
    ShowPage(form, "tbsMemo");
    auto* memo = Control<QComboBox>(form, "cmbMemo");
    for (const char* text : {"abc", "xyz", "ABC"}) {
      memo->setEditText(QString::fromUtf8(text));
      Draw(form);
    }
    QCOMPARE(form.CurrentSettings().MemoHistory, (std::vector<std::string>{"ABC", "xyz"}));
    QCOMPARE(memo->currentText(), QStringLiteral("ABC"));
    QVERIFY(form.Preview().Picture() != form.WorkingImage().Bitmap());

    TSettings s = form.CurrentSettings();
    s.MemoHistory.clear();
    for (int i = 0; i < kMemoHistoryMax; ++i) s.MemoHistory.push_back("memo " + std::to_string(i));
    form.ApplySettings(s);
    memo->setEditText(QStringLiteral("new"));
    Draw(form);
    const auto history = form.CurrentSettings().MemoHistory;
    QCOMPARE(static_cast<int>(history.size()), kMemoHistoryMax);
    QCOMPARE(history.front(), std::string("new"));
    QCOMPARE(history.back(), "memo " + std::to_string(kMemoHistoryMax - 2));
  }

  void memoAfterRenewKeepsTheCalendar() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 300, 200));
    const TBitmap background = form.WorkingImage().Bitmap();
    Draw(form);
    const TBitmap calendar = form.Preview().Picture();
    Draw(form);
    QCOMPARE(form.Preview().Picture(), calendar);  // each Draw starts from the working image
    Control<QToolButton>(form, "btnClear")->click();
    QCOMPARE(form.Preview().Picture(), background);
    Draw(form);
    Control<QToolButton>(form, "btnRenewal")->click();
    QCOMPARE(form.WorkingImage().Bitmap(), calendar);
    ShowPage(form, "tbsMemo");
    Control<QComboBox>(form, "cmbMemo")->setEditText(QStringLiteral("memo"));
    Draw(form);
    // The memo lands on the renewed calendar: the calendar's pixels outside
    // the memo line stay.
    const TBitmap& both = form.Preview().Picture();
    QCOMPARE(both.PixelColor(299, 199), calendar.PixelColor(299, 199));
    QVERIFY(both != calendar);
  }

  void saveAsNamesTheFileByItsType_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("written");
    QTest::newRow("bmp type renames jpg") << "pic.jpg" << int(TSavePictureDialog::kBmp) << "pic.bmp";
    QTest::newRow("bmp type adds bmp") << "pic" << int(TSavePictureDialog::kBmp) << "pic.bmp";
    QTest::newRow("jpeg type adds jpeg") << "pic" << int(TSavePictureDialog::kJpeg) << "pic.jpeg";
    QTest::newRow("jpeg type keeps JPG") << "pic.JPG" << int(TSavePictureDialog::kJpeg) << "pic.JPG";
    QTest::newRow("jpeg type renames bmp") << "a.b.bmp" << int(TSavePictureDialog::kJpeg) << "a.b.jpeg";
  }
  void saveAsNamesTheFileByItsType() {
    QFETCH(QString, typed);
    QFETCH(int, type);
    QFETCH(QString, written);
    ScratchFolder folder;
    TForm1 form(folder.Location());
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 40, 30));
    AnswerSaveDialog(folder.File(typed.toStdString()), type);
    if (type == TSavePictureDialog::kJpeg) {
      // The save dialog's answer runs first; the options dialog comes next.
      QTimer::singleShot(50, [] { AcceptJpegOptions(); });
    }
    form.actSaveAsExecute();
    QVERIFY2(QFileInfo::exists(folder.File(written.toStdString())), qPrintable(written));
    QCOMPARE(form.Preview().windowTitle(), written + QStringLiteral(" - プレビュー"));
  }

  void overwriteAnsweredCancelWritesNothing() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 40, 30));
    const QString target = WriteGradientBmp(folder, "old.bmp", 10, 10);
    const std::string before = FileBytes(target);
    Draw(form);
    QString text, title;
    AnswerSaveDialog(target, TSavePictureDialog::kBmp);
    QTimer::singleShot(50, [&] { AnswerMessageBox(QMessageBox::Cancel, &text, &title); });
    form.actSaveAsExecute();
    QCOMPARE(title, QStringLiteral("警告"));
    QVERIFY(text.startsWith(target));
    QVERIFY(text.contains(QStringLiteral("このファイルはすでに存在します。")));
    QCOMPARE(FileBytes(target), before);
    QCOMPARE(form.Preview().windowTitle(), QStringLiteral("old.bmp - プレビュー"));
    // Save As renewed the picture even though nothing was written.
    QCOMPARE(form.WorkingImage().Bitmap(), form.Preview().Picture());
  }

  void jpegSaveShowsTheDecodedResult() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 64, 48));
    const TBitmap before = form.WorkingImage().Bitmap();
    AnswerSaveDialog(folder.File("out.jpg"), TSavePictureDialog::kJpeg);
    QTimer::singleShot(50, [] { AcceptJpegOptions(); });
    form.actSaveAsExecute();
    QVERIFY(QFileInfo::exists(folder.File("out.jpg")));
    QVERIFY(form.WorkingImage().Bitmap() != before);  // now the decoded JPEG
    QCOMPARE(form.Preview().Picture(), form.WorkingImage().Bitmap());
  }

  void pasteAndCopyGoThroughTheClipboard() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    QGuiApplication::clipboard()->clear();
    form.actPasteExecute();  // nothing to paste: nothing changes
    QVERIFY(form.WorkingImage().Empty());
    QCOMPARE(form.Preview().windowTitle(), QStringLiteral("プレビュー"));

    QImage indexed(30, 20, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255)});
    indexed.fill(2);
    QGuiApplication::clipboard()->setImage(indexed);
    form.actPasteExecute();
    QCOMPARE(form.WorkingImage().Width(), 30);
    QCOMPARE(form.WorkingImage().Bitmap().PixelColor(5, 5), RGBColor(0, 0, 255));
    QCOMPARE(form.Preview().windowTitle(), QStringLiteral("クリップボード - プレビュー"));

    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 300, 200));
    Draw(form);
    form.actCopyExecute();
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.size(), QSize(300, 200));
    // The copy holds the drawing even though it was not renewed.
    QCOMPARE(copied.convertToFormat(QImage::Format_RGB888), BitmapView(form.Preview().Picture()).convertToFormat(QImage::Format_RGB888));
    QVERIFY(form.Preview().Picture() != form.WorkingImage().Bitmap());
  }

  void loadLimitsThePositionsToThePicture() {
    ScratchFolder folder;
    TSettings s = TSettings::Defaults(LocalToday());
    s.Left = 400;
    s.MemoTop = 250;
    WriteIni(folder, s);
    TForm1 form(folder.Location());
    QCOMPARE(Control<QSpinBox>(form, "updLeft")->value(), 400);
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 300, 200));
    QCOMPARE(Control<QSpinBox>(form, "updLeft")->maximum(), 300);
    QCOMPARE(Control<QSpinBox>(form, "updMemoLeft")->maximum(), 300);
    QCOMPARE(Control<QSpinBox>(form, "updTop")->maximum(), 200);
    QCOMPARE(Control<QSpinBox>(form, "updLeft")->value(), 300);
    QCOMPARE(Control<QSpinBox>(form, "updMemoTop")->value(), 200);
    QCOMPARE(form.Preview().size(), QSize(300, 200));
    QCOMPARE(form.Preview().maximumSize(), QSize(300, 200));
    QCOMPARE(form.Preview().windowTitle(), QStringLiteral("p.bmp - プレビュー"));
  }

  void damagedFileShowsTheReadersErrorAndKeepsThePicture() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    form.LoadPicture(WriteGradientBmp(folder, "good.bmp", 50, 40));
    const TBitmap before = form.WorkingImage().Bitmap();
    const QString broken = folder.File("broken.bmp");
    // A BMP header that ends before its size fields.
    const char damaged[] = {'B', 'M', 0x10, 0, 0, 0, 'g', 'a', 'r', 'b', 'a', 'g', 'e'};
    WriteFileAtomically(broken.toStdString(), std::string_view(damaged, sizeof damaged));
    QString text;
    AnswerMessageBox(QMessageBox::Ok, &text);
    form.LoadPicture(broken);
    QVERIFY(!text.isEmpty());
    QCOMPARE(form.WorkingImage().Bitmap(), before);
    QCOMPARE(form.Preview().windowTitle(), QStringLiteral("good.bmp - プレビュー"));
    form.LoadPicture(folder.File("missing.bmp"));  // nothing happens, no message
    QCOMPARE(form.WorkingImage().Bitmap(), before);
  }

  void recentFilesFollowTheSeparatorAndOpen() {
    ScratchFolder folder;
    const QString first = WriteGradientBmp(folder, "first.bmp", 30, 20);
    const QString second = WriteGradientBmp(folder, "second.bmp", 60, 40);
    {
      TForm1 form(folder.Location());
      form.LoadPicture(first);
      form.LoadPicture(second);
      auto* file = Control<QMenu>(form, "mnuFile");
      const QList<QAction*> items = file->actions();
      const int separator = static_cast<int>(items.indexOf(Control<QAction>(form, "N2")));
      QVERIFY(items.value(separator + 1)->text().endsWith(second));
      QAction* older = items.value(separator + 2);
      QVERIFY(older->text().endsWith(first));
      QVERIFY(items.last() == Control<QAction>(form, "mnuExit"));
      older->trigger();
      QCOMPARE(form.WorkingImage().Width(), 30);
      QVERIFY(form.close());
    }
    TForm1 again(folder.Location());
    const QList<QAction*> items = Control<QMenu>(again, "mnuFile")->actions();
    const int separator = static_cast<int>(items.indexOf(Control<QAction>(again, "N2")));
    QVERIFY(items.value(separator + 1)->text().endsWith(first));
  }

  void editorButtonsOpenTheirEditors_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("dialogClass");
    QTest::newRow("rokuyo table") << "btnKyureki" << "koyomaru::TdlgKyureki";
    QTest::newRow("holidays") << "btnEditHoliday" << "koyomaru::TdlgDayEdit";
    QTest::newRow("schedules") << "btnEditSchedule" << "koyomaru::TdlgDayEdit";
  }
  void editorButtonsOpenTheirEditors() {
    QFETCH(QString, button);
    QFETCH(QString, dialogClass);
    ScratchFolder folder;
    TForm1 form(folder.Location());
    const TSettings before = form.CurrentSettings();
    QString opened;
    WhenModal([&opened](QWidget* modal) {
      opened = QString::fromLatin1(modal->metaObject()->className());
      static_cast<QDialog*>(modal)->reject();
    });
    Control<QPushButton>(form, button.toLatin1().constData())->click();
    QCOMPARE(opened, dialogClass);
    QCOMPARE(form.CurrentSettings(), before);  // cancelled: nothing changes
  }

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
    auto* week = Control<QWidget>(form, "pnlWeekColor");
    QCOMPARE(week->accessibleName(), QStringLiteral("平日:"));
    QCOMPARE(week->accessibleDescription(), QStringLiteral("#ffffff"));
    QCOMPARE(Control<QWidget>(form, "pnlSaturdayColor")->accessibleDescription(), QStringLiteral("#000080"));
    QCOMPARE(Control<QToolButton>(form, "btnBack")->text(), QStringLiteral("背景..."));
    QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(week);
    QCOMPARE(panel->role(), QAccessible::Button);
    QCOMPARE(panel->text(QAccessible::Name), QStringLiteral("平日:"));
    QCOMPARE(panel->text(QAccessible::Description), QStringLiteral("#ffffff"));
    QAccessibleInterface* year = QAccessible::queryAccessibleInterface(Control<QWidget>(form, "edtYear"));
    QCOMPARE(year->text(QAccessible::Name), QStringLiteral("年:"));
    // Pressing the panel opens the colour dialog; its answer sets the colour.
    WhenModal([](QWidget* modal) {
      auto* dialog = qobject_cast<QColorDialog*>(modal);
      QVERIFY(dialog);
      dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
      dialog->accept();
    });
    panel->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(week->accessibleDescription(), QStringLiteral("#123456"));
    QCOMPARE(form.CurrentSettings().WeekColor, RGBColor(0x12, 0x34, 0x56));
  }
};

QTEST_MAIN(MainWindowTest)
#include "mainwindow_qtest.moc"
