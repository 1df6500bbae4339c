// The JPEG options, the save dialog's type change, the about box and the
// start without a display.
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>

#include "app/windows/AboutDialog.h"
#include "app/windows/ColorPanel.h"
#include "app/windows/Desktop.h"
#include "app/windows/FontDialog.h"
#include "app/windows/JpegSave.h"
#include "app/windows/PictureDialogs.h"
#include "tests/support/WindowTestSupport.h"

using namespace koyomaru;
using namespace koyomaru::testing;

// Slots that need a dialog build their own on the stack, so no dialog state carries from one test
// to the next; the JPEG and save dialogs are driven through child widgets found by object name,
// the about and font dialogs through their accessors.
class DialogsTest : public QObject {
  Q_OBJECT

 private:
  // Both lookups go by the object names the dialog gives its quality edit and its level combo box;
  // findChild returns null when no child has that name.
  static QLineEdit* QualityField(TdlgJpeg& dialog) {
    return dialog.findChild<QLineEdit*>(QStringLiteral("qualityField"));
  }
  static QComboBox* Levels(TdlgJpeg& dialog) { return dialog.findChild<QComboBox*>(QStringLiteral("qualityLevels")); }

 private slots:
  // Before show the level box has no current entry (-1); the setting 3 and the standard level
  // appear once the dialog is shown, and Quality reports the setting times ten, 30, with
  // progressive output off.
  void jpegDialogOpensAtStandard() {
    TdlgJpeg dialog;
    QCOMPARE(Levels(dialog)->currentIndex(), -1);
    dialog.show();
    QCOMPARE(QualityField(dialog)->text(), QStringLiteral("3"));
    QCOMPARE(Levels(dialog)->currentText(), QStringLiteral("標準"));
    QCOMPARE(dialog.Quality(), 30);
    QVERIFY(!dialog.Progressive());
  }

  // The main window opens it at the setting chosen last; a second show
  // keeps what the user chose meanwhile.
  void jpegDialogOpensAtItsStartSetting_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("level");
    QTest::newRow("9, as the batch mode") << 9 << 3;
    QTest::newRow("5 high") << 5 << 2;
    QTest::newRow("0 selects no level") << 0 << -1;
  }
  // A start of 9 selects level index 3, 5 selects index 2, and 0 selects no level, while the field
  // shows the number and Quality is start × 10. After editing to 2, a hide and a second show leave
  // 2, so the start setting is not applied again.
  void jpegDialogOpensAtItsStartSetting() {
    QFETCH(int, start);
    QFETCH(int, level);
    TdlgJpeg dialog(nullptr, start);
    dialog.show();
    QCOMPARE(QualityField(dialog)->text(), QString::number(start));
    QCOMPARE(Levels(dialog)->currentIndex(), level);
    QCOMPARE(int(dialog.Quality()), start * 10);
    QualityField(dialog)->setText(QStringLiteral("2"));
    dialog.hide();
    dialog.show();
    QCOMPARE(QualityField(dialog)->text(), QStringLiteral("2"));
  }

  // Each level index maps to a fixed setting: lowest 1, standard 3, high 6, highest 10; Quality is
  // then setting × 10, for example 60 for high.
  void jpegLevelSetsTheQuality_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("setting");
    QTest::newRow("lowest") << 0 << 1;
    QTest::newRow("standard") << 1 << 3;
    QTest::newRow("high") << 2 << 6;
    QTest::newRow("highest") << 3 << 10;
  }
  void jpegLevelSetsTheQuality() {
    QFETCH(int, level);
    QFETCH(int, setting);
    TdlgJpeg dialog;
    dialog.show();
    Levels(dialog)->setCurrentIndex(level);
    // setCurrentIndex alone does not emit activated, which Qt sends only on user interaction, so
    // the signal is emitted by hand to reach the dialog's handler.
    emit Levels(dialog)->activated(level);  // as the user's choice
    QCOMPARE(QualityField(dialog)->text(), QString::number(setting));
    QCOMPARE(dialog.Quality(), setting * 10);
  }

  // The out-of-range rows fit setting × 10 wrapped into a byte and read back in tens: 30 gives
  // 300, wrapping to 44 and settling as 4; -1 gives -10, wrapping to 246 and settling as 24; 26
  // gives 260, wrapping to 4 and settling as 0. A typed 0 leaves the standard level as it was, yet
  // 26 settling to 0 selects the lowest.
  void typedQualitySettles_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("settled");
    QTest::addColumn<QString>("level");
    QTest::newRow("1 lowest") << "1"
                              << "1"
                              << "低画質(高圧縮率)";
    QTest::newRow("2 standard") << "2"
                                << "2"
                                << "標準";
    QTest::newRow("5 high") << "5"
                            << "5"
                            << "高画質";
    QTest::newRow("7 highest") << "7"
                               << "7"
                               << "最高画質(低圧縮率)";
    QTest::newRow("0 keeps the level") << "0"
                                       << "0"
                                       << "標準";
    QTest::newRow("30 wraps to 4") << "30"
                                   << "4"
                                   << "高画質";
    QTest::newRow("-1 wraps to 24") << "-1"
                                    << "24"
                                    << "標準";
    QTest::newRow("26 wraps to 0") << "26"
                                   << "0"
                                   << "低画質(高圧縮率)";
    QTest::newRow("15 stays") << "15"
                              << "15"
                              << "標準";
  }
  void typedQualitySettles() {
    QFETCH(QString, typed);
    QFETCH(QString, settled);
    QFETCH(QString, level);
    TdlgJpeg dialog;
    dialog.show();
    QLineEdit* field = QualityField(dialog);
    field->setText(typed);  // the whole setting at once, as a paste brings it
    QCOMPARE(field->text(), settled);
    QCOMPARE(Levels(dialog)->currentText(), level);
    // Every settled value here is at most 24, so setting × 10 stays within 240 and the mask leaves
    // it unchanged.
    QCOMPARE(int(dialog.Quality()), (settled.toInt() * 10) & 0xFF);
  }

  // With the text selected, the first key replaces it with 3 and the second makes 30, which must
  // settle to 4 just as the pasted 30 does.
  void typingKeyByKeySettlesToo() {
    TdlgJpeg dialog;
    dialog.show();
    QLineEdit* field = QualityField(dialog);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("30"));
    QCOMPARE(field->text(), QStringLiteral("4"));
    QCOMPARE(Levels(dialog)->currentText(), QStringLiteral("高画質"));
  }

  void typeChangeRenamesTheExtension_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("renamed");
    QTest::newRow("bmp to jpeg") << "abc.bmp" << 2 << "abc.jpg";
    QTest::newRow("jpeg to bmp") << "abc.jpeg" << 1 << "abc.bmp";
    QTest::newRow("no extension") << "abc" << 2 << "abc.jpg";
    QTest::newRow("bmp to png") << "abc.bmp" << 3 << "abc.png";
    QTest::newRow("png to jpeg") << "abc.png" << 2 << "abc.jpg";
  }
  // The type is the filter's 1-based index, one above the combo row: type 2 is row 1, JPEG.
  // Choosing a type replaces the file name's extension with the type's own, a .jpeg or a missing
  // extension included, and FilterIndex reports the type back.
  void typeChangeRenamesTheExtension() {
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QString, renamed);
    ScratchFolder folder;
    TSavePictureDialog dialog(nullptr, folder.File(name.toStdString()));
    QCOMPARE(dialog.FileNameBox(), name);
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types);
    QCOMPARE(types->itemText(0), QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)"));
    QCOMPARE(types->itemText(1), QStringLiteral("JPEG Image File (*.jpg; *.jpeg)"));
    QCOMPARE(types->itemText(2), QStringLiteral("PNG Image File (*.png)"));
    types->setCurrentIndex(type - 1);
    // Both the index form and the text form of the user signal are emitted, so whichever one the
    // dialog listens to sees the change.
    emit types->activated(type - 1);  // as the user's choice
    emit types->textActivated(types->itemText(type - 1));
    QCOMPARE(dialog.FileNameBox(), renamed);
    QCOMPARE(dialog.FilterIndex(), type);
  }

  void extensionsOfTheFilter() {
    QCOMPARE(TSavePictureDialog::ExtensionOfType(1), QStringLiteral(".bmp"));
    QCOMPARE(TSavePictureDialog::ExtensionOfType(2), QStringLiteral(".jpg"));
    QCOMPARE(TSavePictureDialog::ExtensionOfType(3), QStringLiteral(".png"));
    // The dot in the folder name is not taken for an extension, so .bmp is appended to the bare
    // file name; the extension read back is lowercased.
    QCOMPARE(WithExtension(QStringLiteral("/a.b/c"), QStringLiteral(".bmp")), QStringLiteral("/a.b/c.bmp"));
    QCOMPARE(LowerExtensionOf(QStringLiteral("/x/PIC.JPG")), QStringLiteral(".jpg"));
  }

  // The list starts with one entry matching every format's pattern, then one entry per format in
  // the given order, its description followed by its pattern.
  void openDialogListsEveryFormat() {
    const QStringList filters =
        OpenPictureFilters({TPictureFormat{"bmp", "Bitmaps"}, TPictureFormat{"gif", "GIF (plug-in)"}});
    QCOMPARE(filters, (QStringList{"すべての画像 (*.bmp *.gif)", "Bitmaps (*.bmp)", "GIF (plug-in) (*.gif)"}));
  }

  void aboutBoxShowsTheMemory() {
    // MemoryLine takes bytes and shows whole kilobytes with thousands separators: 536281088 / 1024
    // = 523712, shown as 523,712.
    QCOMPARE(MemoryLine(536281088), QStringLiteral("Physical Memory Aviailable to Windows: 523,712 KB"));
    QCOMPARE(MemoryLine(1023 * 1024), QStringLiteral("Physical Memory Aviailable to Windows: 1,023 KB"));
    QVERIFY(TotalPhysicalMemory() > 0);
    TAboutDialog texts;
    // The form is built from the TAboutDialog texts; its memory label must show the line for
    // TotalPhysicalMemory, and it must have no lblComment label.
    TdlgAbout form(texts);
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("Koyomaruのバージョン情報"));
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("lblMemory"))->text(), MemoryLine(TotalPhysicalMemory()));
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("lblComment")), nullptr);
  }

  void fontDialogKeepsWhatWasNotChanged() {
    // This face name need not be installed; Font still returns it unchanged, and after the size,
    // bold and colour are changed through the chooser, the check box and the colour panel, the
    // name and the italic bit come back as given.
    const TFont original{"ＭＳ Ｐゴシック", 12, clWindowText, fsItalic};
    TFontDialog dialog(original);
    QCOMPARE(dialog.Font(), original);  // the Windows face name survives
    QFont chosen = dialog.Chooser().currentFont();
    chosen.setPointSize(20);
    dialog.Chooser().setCurrentFont(chosen);
    dialog.findChild<QCheckBox*>(QStringLiteral("chkBold"))->setChecked(true);
    dialog.ColorPanel().SetColor(0x0000FF);
    const TFont font = dialog.Font();
    QCOMPARE(font.Name, original.Name);
    QCOMPARE(font.Size, 20);
    QCOMPARE(font.Style, fsBold | fsItalic);
    QCOMPARE(font.Color, 0x0000FF);
  }

  void noDisplayIsToldApart() {
    // qgetenv gives a null array for an unset variable, unlike one set to an empty value, so the
    // restore loop can unset the variables that were absent and put back the rest.
    const QByteArray saved[] = {qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"), qgetenv("QT_QPA_PLATFORM")};
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    for (const char* name : names) qunsetenv(name);
    // With none of the three variables set no display is found, and DISPLAY alone is then enough
    // to count as one.
    QVERIFY(!HasDisplay());
    qputenv("DISPLAY", ":9");
    QVERIFY(HasDisplay());
    for (int i = 0; i < 3; ++i)
      if (saved[i].isNull())
        qunsetenv(names[i]);
      else
        qputenv(names[i], saved[i]);
    // The message shown when there is no display must point to the --render option.
    QVERIFY(QString::fromUtf8(kNoDisplayMessage).contains(QLatin1String("--render")));
  }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_qtest.moc"
