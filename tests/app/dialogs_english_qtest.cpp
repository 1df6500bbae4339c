// The dialogs and edit controls under the English translation: every
// caption the user reads is English, the calendar's own names stay
// Japanese, and each dialog still does its work.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTranslator>
#include <functional>
#include <memory>

#include "app/windows/AboutDialog.h"
#include "app/windows/DayEdit.h"
#include "app/windows/FontDialog.h"
#include "app/windows/JpegSave.h"
#include "app/windows/Kyureki.h"
#include "app/windows/PictureDialogs.h"
#include "app/windows/WindowHelpers.h"
#include "components/DragEdit.h"
#include "engine/Messages.h"
#include "tests/support/WindowTestSupport.h"

using namespace koyomaru;
using namespace koyomaru::testing;

using DialogFactory = std::function<std::unique_ptr<QWidget>()>;
// Lets a QTest data column hold a factory, so each row builds its dialog only inside the test
// function.
Q_DECLARE_METATYPE(DialogFactory)

namespace {

// Kana, kanji, full-width and half-width forms: what an untranslated
// caption would show.
bool HasJapanese(const QString& text) {
  // Works on UTF-16 code units. Surrogates fall outside both ranges, so characters beyond the
  // Basic Multilingual Plane never count.
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= 0x3000 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF)) return true;
  }
  return false;
}

// What the user reads in `dialog`, apart from the choices of its lists:
// the title, buttons, check boxes, labels, group titles and the names
// assistive technology reads.
QStringList Captions(QWidget& dialog) {
  // findChildren searches all descendants, so controls nested in groups count. Empty strings are
  // removed so widgets without text add nothing.
  QStringList texts{dialog.windowTitle()};
  for (QWidget* widget : dialog.findChildren<QWidget*>()) {
    if (!widget->accessibleName().isEmpty()) texts << widget->accessibleName();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts << button->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget)) texts << group->title();
  }
  texts.removeAll(QString());
  return texts;
}

// Entry i holds i modulo kRokuyoCycle, so consecutive days run through the names in turn.
Kyureki CountingTable() {
  Kyureki table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i % kRokuyoCycle);
  return table;
}

}  // namespace

class DialogsEnglishTest : public QObject {
  Q_OBJECT

 private slots:
  // Installed once, before any dialog is made, so every test builds its dialogs under the English
  // translation.
  void initTestCase() {
    QVERIFY(english_.load(QStringLiteral(KOYOMARU_BINARY_DIR "/bin/translations/koyomaru_en.qm")));
    QCoreApplication::installTranslator(&english_);
    SetInterfaceLanguage(TLanguage::English);
  }

  // An expected list only has to be contained in the dialog's captions. The Japanese check covers
  // every caption the dialog has.
  void captionsAreEnglish_data() {
    QTest::addColumn<DialogFactory>("make");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("holiday list") << DialogFactory([] {
      return std::make_unique<TdlgDayEdit>(TDayListKind::Holiday, DayList{});
    }) << QStringList{"Edit Holidays", "&Add", "&Delete", "OK", "Cancel", "Entry", "Month", "Day", "Title", "Holidays"};
    QTest::newRow("schedule list") << DialogFactory([] {
      return std::make_unique<TdlgDayEdit>(TDayListKind::Schedule, DayList{});
    }) << QStringList{"Edit Events", "Events"};
    QTest::newRow("rokuyo table") << DialogFactory([] { return std::make_unique<TdlgKyureki>(CountingTable()); })
                                  << QStringList{"Rokuyo Settings", "OK", "Cancel", "From &Calendar", "is", "Day"};
    QTest::newRow("JPEG options") << DialogFactory([] {
      return std::make_unique<TdlgJpeg>();
    }) << QStringList{"Save as JPEG", "Image Options", "&Quality:", "&Progressive", "Quality level", "OK", "Cancel"};
    QTest::newRow("font") << DialogFactory([] { return std::make_unique<TFontDialog>(TFont{}); })
                          << QStringList{"Font", "&Bold", "&Italic", "&Color:", "Color", "OK", "Cancel"};
    QTest::newRow("about") << DialogFactory([] { return std::make_unique<TdlgAbout>(TAboutDialog{}); })
                           << QStringList{"About Koyomaru", "OK", "Icon"};
    QTest::newRow("save picture") << DialogFactory([] {
      return std::make_unique<TSavePictureDialog>(nullptr, QString());
    }) << QStringList{"Save As"};
  }
  // The dialog is shown before its captions are collected.
  void captionsAreEnglish() {
    QFETCH(DialogFactory, make);
    QFETCH(QStringList, expected);
    const std::unique_ptr<QWidget> dialog = make();
    dialog->show();
    const QStringList captions = Captions(*dialog);
    for (const QString& text : expected) QVERIFY2(captions.contains(text), qPrintable(text));
    for (const QString& text : captions) QVERIFY2(!HasJapanese(text), qPrintable(text));
  }

  // The day list editor adds in order, refuses an entry without a date in
  // English, and reads its rows aloud in English.
  void dayListEditorEdits() {
    // Lines are four digits of month and day followed by the title. The title is user data, so the
    // Japanese title stays.
    TdlgDayEdit dialog(TDayListKind::Schedule, DayList{{"1225Christmas"}});
    dialog.show();
    auto* months = Control<QComboBox>(dialog, "monthList");
    auto* days = Control<QComboBox>(dialog, "dayList");
    Control<QLineEdit>(dialog, "titleField")->setText(QStringLiteral("元日"));
    QString refusal;
    // Set up before the click, so the modal refusal is answered with OK and its text is captured.
    AnswerMessageBox(QMessageBox::Ok, &refusal);
    Captioned(dialog, QStringLiteral("&Add"))->click();
    QCOMPARE(refusal, QStringLiteral("Please choose a month and a day."));
    months->setCurrentIndex(0);
    days->setCurrentIndex(0);
    // Index 0 in both lists gives "0101". The new line sorts before "1225Christmas".
    Captioned(dialog, QStringLiteral("&Add"))->click();
    QCOMPARE(dialog.Lines().Lines, (std::vector<std::string>{"0101元日", "1225Christmas"}));
    auto* lines = Control<QListWidget>(dialog, "lines");
    QCOMPARE(lines->item(0)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("Month 01, day 01: 元日"));
    lines->setCurrentRow(1);
    Captioned(dialog, QStringLiteral("&Delete"))->click();
    QCOMPARE(dialog.Lines().Lines, std::vector<std::string>{"0101元日"});
  }

  // The rokuyo names are data: the choices stay Japanese, and choosing one
  // still fills the table from the day on.
  void rokuyoTableEdits() {
    // Starts from an all-zero table. Position 30 is day 30, which is entry 29.
    TdlgKyureki dialog(Kyureki{});
    dialog.show();
    auto* names = Control<QComboBox>(dialog, "rokuyoList");
    QCOMPARE(names->itemText(0), QStringLiteral("大安"));
    QCOMPARE(names->itemText(5), QStringLiteral("仏滅"));
    Control<TDragEdit>(dialog, "dayField")->SetPosition(30);
    names->setCurrentIndex(2);
    // setCurrentIndex alone does not emit activated, so the signal is raised by hand.
    emit names->activated(2);  // as the user's choice
    // Choosing name 2 at day 30 gives entry 29 the value 2 and entry 30 the next value, 3. Entry
    // 28 keeps its 0.
    QCOMPARE(int(dialog.Table()[29]), 2);
    QCOMPARE(int(dialog.Table()[30]), 3);
    QCOMPARE(int(dialog.Table()[28]), 0);
    auto* days = Control<QListWidget>(dialog, "days");
    QCOMPARE(days->item(29)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("Day 30 is 先勝"));
  }

  void jpegQualityRoundTrips_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("quality");
    QTest::newRow("low") << 0 << "Low (smallest file)" << 10;
    QTest::newRow("standard") << 1 << "Standard" << 30;
    QTest::newRow("high") << 2 << "High" << 60;
    QTest::newRow("best") << 3 << "Best (largest file)" << 100;
  }
  void jpegQualityRoundTrips() {
    QFETCH(int, level);
    QFETCH(QString, caption);
    QFETCH(int, quality);
    // The dialog takes the quality in tens: 30 becomes 3, which the dialog shows as level 1,
    // "Standard", and reports back as 30.
    TdlgJpeg dialog(nullptr, quality / 10);
    dialog.show();
    auto* levels = Control<QComboBox>(dialog, "qualityLevels");
    QCOMPARE(levels->currentIndex(), level);
    QCOMPARE(levels->currentText(), caption);
    QCOMPARE(int(dialog.Quality()), quality);
    // Switches to the mirrored level, for example 1 to 2, to check that a user's choice is kept.
    levels->setCurrentIndex(3 - level);
    emit levels->activated(3 - level);
    QCOMPARE(levels->currentIndex(), 3 - level);
    Captioned<QCheckBox>(dialog, QStringLiteral("&Progressive"))->setChecked(true);
    QVERIFY(dialog.Progressive());
  }

  void fontBoxesStillSetTheStyle() {
    TFontDialog dialog(TFont{});
    dialog.show();
    Captioned<QCheckBox>(dialog, QStringLiteral("&Bold"))->setChecked(true);
    Captioned<QCheckBox>(dialog, QStringLiteral("&Italic"))->setChecked(true);
    // Both style bits must be set together.
    QCOMPARE(dialog.Font().Style & (fsBold | fsItalic), fsBold | fsItalic);
  }

  // The save types read in English; choosing one still renames the file
  // and reports its number.
  void saveTypesInEnglish() {
    ScratchFolder folder;
    TSavePictureDialog dialog(nullptr, folder.File("picture.bmp"));
    QCOMPARE(dialog.nameFilters(),
             (QStringList{"Bitmap Image (*.bmp)", "JPEG Image (*.jpg; *.jpeg)", "PNG Image (*.png)"}));
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types);
    types->setCurrentIndex(1);
    // Both signals are emitted, as a user's choice would emit them. Index 1 is JPEG, so the .bmp
    // name becomes .jpg.
    emit types->activated(1);
    emit types->textActivated(types->itemText(1));
    QCOMPARE(dialog.FileNameBox(), QStringLiteral("picture.jpg"));
    QCOMPARE(dialog.FilterIndex(), int(TSavePictureDialog::kJpeg));
  }

  void openFilterStartsWithAllPictures() {
    // Two picture types give three filters: the combined "All Pictures" entry first, then one per
    // type.
    const QStringList filters = OpenPictureFilters({{"bmp", "Windows Bitmap"}, {"png", "PNG"}});
    QCOMPARE(filters.first(), QStringLiteral("All Pictures (*.bmp *.png)"));
    QCOMPARE(filters.size(), 3);
  }

  void alertBoxInEnglish_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::newRow("warning") << int(TAlertKind::Warning) << "Warning";
    QTest::newRow("information") << int(TAlertKind::Information) << "Information";
  }
  void alertBoxInEnglish() {
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QString title, ok, cancel;
    // Registered before AlertBox blocks. It reads the box's captions and clicks Cancel, which is
    // what AlertBox returns.
    WhenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box);
      title = box->windowTitle();
      ok = box->button(QMessageBox::Ok)->text();
      cancel = box->button(QMessageBox::Cancel)->text();
      box->button(QMessageBox::Cancel)->click();
    });
    const auto answer =
        AlertBox(nullptr, QStringLiteral("?"), static_cast<TAlertKind>(kind), QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(answer, QMessageBox::Cancel);
    QCOMPARE(title, caption);
    QCOMPARE(ok, QStringLiteral("OK"));
    QCOMPARE(cancel, QStringLiteral("Cancel"));
  }

  void messagesOfTheControls() {
    // 536281088 bytes divided by 1024 is 523712 KB, shown with an English thousands separator.
    QCOMPARE(MemoryLine(536281088), QStringLiteral("Physical memory: 523,712 KB"));
    try {
      StrToInt(QStringLiteral("x1"));
      QFAIL("no error");
    } catch (const EConvertError& error) {
      QCOMPARE(QString::fromStdString(error.what()), QStringLiteral("'x1' is not a valid integer."));
    }
    TDragEdit edit;
    QCOMPARE(edit.Button()->accessibleName(), QStringLiteral("Drag sideways to change the value"));
  }

  // A caption set by hand is not the translation file's: it shows as set.
  void aboutBoxKeepsACaptionSetByHand() {
    // A caption given in the texts is shown as given, without translation.
    TAboutDialog texts;
    texts.Caption = QStringLiteral("私の暦");
    TdlgAbout dialog(texts);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("私の暦"));
  }

 private:
  // A member, so the installed translator lives as long as the tests use it.
  QTranslator english_;
};

QTEST_MAIN(DialogsEnglishTest)
#include "dialogs_english_qtest.moc"
