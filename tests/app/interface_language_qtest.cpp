// The interface in Japanese and in English: every text the windows show
// under Japanese stays as it was, English leaves no Japanese behind but the
// calendar's own names, and the drawn picture is the same in both.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>
#include <QTranslator>
#include <algorithm>
#include <chrono>

#include "app/Settings.h"
#include "app/windows/MainWindow.h"
#include "app/windows/PreviewWindow.h"
#include "engine/Messages.h"
#include "tests/support/InterfaceTexts.h"
#include "tests/support/WindowTestSupport.h"

using namespace koyomaru;
using namespace koyomaru::testing;
using namespace std::chrono;

namespace {

const QString kJapaneseTexts = QStringLiteral(KOYOMARU_TESTDATA "/interface-ja.txt");

QStringList ReadLines(const QString& name) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void WriteLines(const QString& name, const QStringList& lines) {
  QFile file(name);
  if (file.open(QIODevice::WriteOnly)) file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

// Kana, kanji and the full-width forms.
bool HasJapanese(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= 0x3000 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF)) return true;
  }
  return false;
}

// What stays Japanese in English on purpose.  The items of these lists are
// the calendar's own names and samples of what gets drawn (rokuyo, eras,
// numerals, month and weekday names), data rather than interface.  The
// language menu names each language in itself, so that one who cannot read
// the interface's language still finds their own.
bool JapaneseOnPurpose(const QString& line) {
  static const QStringList dataLists = {
      QStringLiteral("rokuyoStyle"), QStringLiteral("yearStyle"),     QStringLiteral("yearNumerals"),
      QStringLiteral("monthStyle"),  QStringLiteral("monthNumerals"), QStringLiteral("weekdayStyle"),
      QStringLiteral("dayNumerals"), QStringLiteral("rokuyoList"),
  };
  const QStringList fields = line.split(QLatin1Char('\t'));
  static const QRegularExpression separators(QStringLiteral("[/>]"));
  const QStringList path = fields.value(0).split(separators);
  if (std::any_of(path.begin(), path.end(),
                  [](const QString& part) { return part.startsWith(QLatin1String("language")); }))
    return true;
  return fields.value(1).startsWith(QLatin1String("item[")) && dataLists.contains(path.last());
}

// The interface in English as the program starts it: its translation, the
// language the Qt-free parts follow, and an English locale.
class TEnglishInterface {
 public:
  TEnglishInterface() {
    loaded_ = translator_.load(QStringLiteral(KOYOMARU_BINARY_DIR "/bin/translations/koyomaru_en.qm"));
    QCoreApplication::installTranslator(&translator_);
    SetInterfaceLanguage(TLanguage::English);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
  ~TEnglishInterface() {
    QCoreApplication::removeTranslator(&translator_);
    SetInterfaceLanguage(TLanguage::Japanese);
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  }
  TEnglishInterface(const TEnglishInterface&) = delete;
  TEnglishInterface& operator=(const TEnglishInterface&) = delete;
  bool Loaded() const { return loaded_; }

 private:
  QTranslator translator_;
  bool loaded_ = false;
};

// A calendar with as much Japanese on it as it can carry: era, month and
// weekday names, rokuyo, holidays and the calendar notes.
TBitmap DrawnCalendar(const ScratchFolder& folder) {
  TSettings s = TSettings::Defaults(2026y / May / 1);
  s.UseToday = true;
  s.YearType = 2;
  s.YearNum = 2;
  s.MonthType = 3;
  s.WeekType = 3;
  s.Rokuyo = true;
  s.ShowSekki = s.ShowZassetsu = s.ShowMoon = s.ShowSenjitsu = true;
  s.Left = 4;
  s.Top = 4;
  WriteSettingsFile(folder, s);
  TForm1 form(folder.Location());
  form.LoadPicture(WriteGradientBmp(folder, "drawn.bmp", 480, 360));
  Control<QAction>(form, "drawAction")->trigger();
  return form.Preview().Picture();
}

}  // namespace

class InterfaceLanguageTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan)); }

  // No translation: every text as the program has always shown it.  A
  // difference leaves the walk beside the build for a look (and, when it
  // is meant, to become the new list).
  void japaneseTextsStayAsTheyWere() {
    ScratchFolder folder;
    const QStringList walked = WalkInterface(folder);
    const QStringList expected = ReadLines(kJapaneseTexts);
    if (walked == expected) return;
    const QString actual = QStringLiteral(KOYOMARU_BINARY_DIR "/interface-ja.actual.txt");
    WriteLines(actual, walked);
    for (const QString& line : expected)
      if (!walked.contains(line)) qWarning("gone:  %s", qPrintable(line));
    for (const QString& line : walked)
      if (!expected.contains(line)) qWarning("new:   %s", qPrintable(line));
    QFAIL(qPrintable(QStringLiteral("the walk differs from %1; it is in %2").arg(kJapaneseTexts, actual)));
  }

  void englishLeavesNoJapanese() {
    TEnglishInterface english;
    QVERIFY(english.Loaded());
    ScratchFolder folder;
    const QStringList walked = WalkInterface(folder);
    QStringList japanese;
    for (const QString& line : walked)
      if (HasJapanese(line.section(QLatin1Char('\t'), 2)) && !JapaneseOnPurpose(line)) japanese << line;
    for (const QString& line : japanese) qWarning("Japanese: %s", qPrintable(line));
    QVERIFY2(japanese.isEmpty(), qPrintable(QStringLiteral("%1 texts still Japanese").arg(japanese.size())));
    // The walk reached the dialogs in English too.
    for (const QString& line : walked) QVERIFY2(!line.endsWith(QLatin1String("\tdid not open")), qPrintable(line));
  }

  void drawnPictureIsTheSameInEitherLanguage() {
    ScratchFolder japaneseFolder, englishFolder;
    const TBitmap inJapanese = DrawnCalendar(japaneseFolder);
    TEnglishInterface english;
    QVERIFY(english.Loaded());
    const TBitmap inEnglish = DrawnCalendar(englishFolder);
    QVERIFY(!(inJapanese == GradientBitmap(480, 360)));
    QVERIFY(inJapanese == inEnglish);
  }

  // Kept with the other settings at closing; the system's choice empties
  // a stored one.
  void languageChoiceIsStoredAtClosing_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("written");
    QTest::newRow("English, none stored") << ""
                                          << "languageEnglishAction"
                                          << "en";
    QTest::newRow("Japanese over English") << "en"
                                           << "languageJapaneseAction"
                                           << "ja";
    QTest::newRow("the system's over English") << "en"
                                               << "languageSystemAction"
                                               << "";
    QTest::newRow("the system's over an unknown one") << "fr"
                                                      << "languageSystemAction"
                                                      << "";
  }
  void languageChoiceIsStoredAtClosing() {
    QFETCH(QString, stored);
    QFETCH(QString, choice);
    QFETCH(QString, written);
    ScratchFolder folder;
    TSettings s = TSettings::Defaults(LocalToday());
    s.Language = stored.toStdString();
    WriteSettingsFile(folder, s);
    {
      MessageBoxRecorder notes;
      TForm1 form(folder.Location());
      Control<QAction>(form, qPrintable(choice))->trigger();
      QVERIFY(form.close());
    }
    QCOMPARE(QString::fromStdString(ReadSettingsFile(folder).Language), written);
    QFile file(QString::fromStdString(folder.Location().IniFile.string()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.contains("Language=" + written.toUtf8() + "\r\n"), !stored.isEmpty() || !written.isEmpty());
  }

  // Other settings' loading and saving keep the stored language.
  void languageSurvivesAClosing() {
    ScratchFolder folder;
    TSettings s = TSettings::Defaults(LocalToday());
    s.Language = "en";
    WriteSettingsFile(folder, s);
    {
      TForm1 form(folder.Location());
      QVERIFY(form.close());
    }
    QCOMPARE(ReadSettingsFile(folder).Language, std::string("en"));
  }

  void languageMenuChecksTheStoredChoice_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("checked");
    QTest::newRow("Japanese") << "ja"
                              << "languageJapaneseAction";
    QTest::newRow("English") << "en"
                             << "languageEnglishAction";
    QTest::newRow("none: the system's") << ""
                                        << "languageSystemAction";
    QTest::newRow("unknown: the system's, as at start") << "fr"
                                                        << "languageSystemAction";
  }
  void languageMenuChecksTheStoredChoice() {
    QFETCH(QString, stored);
    QFETCH(QString, checked);
    ScratchFolder folder;
    TSettings s = TSettings::Defaults(LocalToday());
    s.Language = stored.toStdString();
    WriteSettingsFile(folder, s);
    TForm1 form(folder.Location());
    for (const char* name : {"languageSystemAction", "languageJapaneseAction", "languageEnglishAction"})
      QCOMPARE(Control<QAction>(form, name)->isChecked(), checked == QLatin1String(name));
  }

  // The note is in the language chosen, which the interface does not speak
  // yet; a choice that changes nothing tells nothing.
  void languageChangeIsToldInTheChosenLanguage() {
    ScratchFolder folder;
    {
      TForm1 form(folder.Location());
      MessageBoxRecorder notes;
      Control<QAction>(form, "languageJapaneseAction")->trigger();
      QVERIFY(notes.Texts().isEmpty());
      Control<QAction>(form, "languageEnglishAction")->trigger();
      QCOMPARE(notes.Texts().size(), 1);
      QVERIFY2(!HasJapanese(notes.Texts().first()) && notes.Texts().first().contains(QLatin1String("English")),
               qPrintable(notes.Texts().first()));
    }
    TEnglishInterface english;
    TForm1 form(folder.Location());
    MessageBoxRecorder notes;
    Control<QAction>(form, "languageJapaneseAction")->trigger();
    QCOMPARE(notes.Texts().size(), 1);
    QVERIFY2(notes.Texts().first().contains(QStringLiteral("日本語")), qPrintable(notes.Texts().first()));
  }
};

QTEST_MAIN(InterfaceLanguageTest)
#include "interface_language_qtest.moc"
