/*
 * Tests how settings are read, limited, written and located. Each test has a scratch folder whose
 * koyomaru.ini is reached through TIniGT. Tests plant raw bytes, load with LoadSettings against a
 * fixed today of 2026-12-12, save with SaveSettings, and compare the exact bytes or the values
 * read back. Parameterised suites cover the Kyureki entries, stored dates, values limited to their
 * controls and dates that cannot be formed. Day numbers are checked against a day-by-day walk, and
 * DefaultSettingsLocation is driven by a made-up environment whose file-exists test is a lambda.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/Settings.h"
#include "app/SettingsLocation.h"
#include "app/SettingsStore.h"
#include "components/IniGT.h"
#include "engine/FileIO.h"

namespace koyomaru {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Today for every test; its month, December 2026, is what unreadable dates fall back to.
constexpr year_month_day kToday = year{2026} / December / 12;

// Mixed into each fixture so that the plain and the parameterised tests share one scratch-folder
// helper; MakeFolder must run before any other member is used.
class SettingsFolder {
 protected:
  void MakeFolder() {
    // The serial gives each test in the run its own folder, and the process id keeps parallel runs
    // apart.
    static int serial = 0;
    dir_ = fs::temp_directory_path() / ("settings_test_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Only the file name is set here; nothing is created until a test writes.
    ini_.SetFileName((dir_ / "koyomaru.ini").string());
  }
  void RemoveFolder() { fs::remove_all(dir_); }
  // Bypasses TIniGT, so a test can plant any bytes, line ends included.
  void WriteRaw(std::string_view bytes) { WriteFileAtomically(ini_.Path(), bytes); }
  std::string Raw() const {
    auto bytes = ReadFileBytes(ini_.Path());
    return std::string(bytes.begin(), bytes.end());
  }
  // Reads through the TIniGT object, not through the store, always against kToday.
  TSettings Load() const { return LoadSettings(ini_, kToday); }

  fs::path dir_;
  TIniGT ini_;
};

class SettingsTest : public ::testing::Test, protected SettingsFolder {
 protected:
  void SetUp() override { MakeFolder(); }
  void TearDown() override { RemoveFolder(); }
};

// Spelled out rather than taken from the struct, so a wrong default shows.
TSettings FirstStartSettings() {
  TSettings s;
  s.FormLeft = 64;
  s.FormTop = 48;
  s.UseToday = true;
  s.Year = 2026;
  s.Month = 12;
  s.Rokuyo = true;
  s.RokuyoType = 0;
  // Every Kyureki entry starts at 0.
  s.Kyureki.fill(0);
  s.AutoRokuyo = true;
  s.Left = 16;
  s.Top = 8;
  s.H_Space = 24;
  s.V_Space = 8;
  s.WeekColor = 16777215;
  s.SaturdayColor = 8388608;
  s.HolidayColor = 255;
  s.Shadow = true;
  s.OffsetLeft = 1;
  s.OffsetTop = 1;
  s.Italic = true;
  s.ShadowColor = 0;
  s.YearType = s.YearNum = s.MonthType = s.MonthNum = s.WeekType = s.DayType = 0;
  s.Nen = true;
  // Both fonts start the same, with clWindowText as their colour, which the file stores as
  // -2147483640.
  s.CalendarFont = s.MemoFont = TFont{"ＭＳ Ｐゴシック", 9, clWindowText, 0, DEFAULT_CHARSET, 0};
  s.ShowHoliday = s.ShowHolidayName = s.ShowName = true;
  s.NationalHolidays = true;
  s.Backdrop = false;
  s.BackdropColor = 0;
  s.BackdropAlpha = 128;
  s.MemoHistory.clear();
  s.MemoLeft = 32;
  s.MemoTop = 32;
  s.MemoShadow = true;
  s.MemoOffsetLeft = 1;
  s.MemoOffsetTop = 1;
  s.MemoItalic = true;
  s.MemoShadowColor = 0;
  s.MemoBackdrop = false;
  s.MemoBackdropColor = 0;
  s.MemoBackdropAlpha = 128;
  s.AutoDraw = true;
  // 9 on the 0 to 10 range that the JpegSave cases of the clamp suite show.
  s.JpegQuality = 9;
  return s;
}

TEST_F(SettingsTest, NoFileGivesFirstStartSettings) {
  // The defaults must equal this spelled-out list both when loaded with no file and when taken
  // directly.
  EXPECT_EQ(Load(), FirstStartSettings());
  EXPECT_EQ(TSettings::Defaults(kToday), FirstStartSettings());
  // Loading does not create the file.
  EXPECT_FALSE(fs::exists(ini_.Path()));
}

std::string KyurekiKeys() {
  std::string keys;
  // Keys 1 to 31, each set to 0, as a new file writes them.
  for (int day = 1; day <= 31; ++day) keys += std::to_string(day) + "=0\r\n";
  return keys;
}

// The order of a new file follows the order of writing, HolidayColor before
// SaturdayColor included; keys added later close their sections, so the
// keys before them keep their bytes.
TEST_F(SettingsTest, FirstSaveWritesKeysInOrder) {
  TSettings s = FirstStartSettings();
  // January 2000 is written as Date=36526, the day number of 2000-01-01.
  s.Year = 2000;
  s.Month = 1;
  SaveSettings(ini_, s);
  const std::string msPGothic = "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";
  // The four font keys that the calendar section and the memo section share.
  auto font = [&](const char* ident) {
    return std::string(ident) + ".Name=" + msPGothic + "\r\n" + ident + ".Size=9\r\n" + ident +
           ".Color=-2147483640\r\n" + ident + ".Style=0\r\n";
  };
  // Memo.Count leads the memo section, and there is no [Preferences] section because no language
  // has been chosen.
  EXPECT_EQ(Raw(),
            "[Form]\r\nLeft=64\r\nTop=48\r\n"
            "[Calendar]\r\nUseToday=1\r\nDate=36526\r\nRokuyo=1\r\nRokuyoType=0\r\nAutoRokuyo=1\r\n"
            "Left=16\r\nTop=8\r\nH_Space=24\r\nV_Space=8\r\nWeekColor=16777215\r\nHolidayColor=255\r\n"
            "SaturdayColor=8388608\r\nShadow=1\r\nOffsetLeft=1\r\nOffsetTop=1\r\nItalic=1\r\nShadowColor=0\r\n"
            "YearType=0\r\nYearNum=0\r\nNen=1\r\nMonthType=0\r\nMonthNum=0\r\nWeekType=0\r\nDayType=0\r\n" +
                font("Font") + "ShowHoliday=1\r\nShowHolidayName=1\r\nShowName=1\r\nNationalHolidays=1\r\n" +
                "Backdrop=0\r\nBackdropColor=0\r\nBackdropAlpha=128\r\n" +
                "ShowSekki=0\r\nShowZassetsu=0\r\nShowMoon=0\r\nShowSenjitsu=0\r\n" + "[Kyureki]\r\n" + KyurekiKeys() +
                "[Memo]\r\nMemo.Count=0\r\nLeft=32\r\nTop=32\r\n" + font("Font") +
                "Shadow=1\r\nOffsetLeft=1\r\nOffsetTop=1\r\nItalic=1\r\nShadowColor=0\r\n"
                "Backdrop=0\r\nBackdropColor=0\r\nBackdropAlpha=128\r\n"
                "[Preview]\r\nAutoDraw=1\r\n"
                "[JpegSave]\r\nQuality=9\r\n");
}

// Differs from the defaults in every field, many at the edge of their ranges (H_Space 255,
// OffsetLeft -100, MonthNum -1, alphas 0 and 255, JpegQuality 0), so a save and load that lost or
// limited a value would show.
TSettings EverythingChanged() {
  TSettings s;
  // Window positions are not limited: -300 and 2000 survive the round trip.
  s.FormLeft = -300;
  s.FormTop = 2000;
  s.UseToday = false;
  s.Year = 1868;
  s.Month = 9;
  s.Rokuyo = false;
  s.RokuyoType = 2;
  // Cycles through 0 to 5, every value a Kyureki entry keeps; 6 and above read as 0.
  for (std::size_t i = 0; i < s.Kyureki.size(); ++i) s.Kyureki[i] = static_cast<std::uint8_t>(i % 6);
  s.Left = 640;
  s.Top = 480;
  s.H_Space = 255;
  s.V_Space = 0;
  s.WeekColor = 0x010203;
  s.SaturdayColor = 0x040506;
  s.HolidayColor = 0x070809;
  s.Shadow = false;
  s.OffsetLeft = -100;
  s.OffsetTop = 100;
  s.Italic = false;
  s.ShadowColor = clWindowText;
  s.YearType = 3;
  s.YearNum = 6;
  s.Nen = false;
  s.MonthType = 7;
  s.MonthNum = -1;
  s.WeekType = 8;
  s.DayType = 5;
  s.CalendarFont = TFont{"ＭＳ 明朝", 24, 0x00FFEE, fsBold | fsItalic | fsStrikeOut, DEFAULT_CHARSET, 0};
  s.ShowHoliday = false;
  s.ShowHolidayName = false;
  s.ShowName = false;
  s.AutoRokuyo = false;
  s.NationalHolidays = false;
  // Memos with an empty entry, surrounding spaces and quotes, all of which must come back
  // unchanged.
  s.MemoHistory = {"お知らせ", " 前後に空白 ", "", "\"引用\""};
  s.MemoLeft = 40;
  s.MemoTop = 70;
  s.MemoFont = TFont{"IPAexGothic", 11, 0x7F7F7F, fsUnderline, DEFAULT_CHARSET, 0};
  s.MemoShadow = false;
  s.MemoOffsetLeft = -7;
  s.MemoOffsetTop = 9;
  s.MemoItalic = false;
  s.MemoShadowColor = 0x123456;
  s.Backdrop = true;
  s.BackdropColor = 0x203040;
  s.BackdropAlpha = 255;
  s.MemoBackdrop = true;
  s.MemoBackdropColor = clWindowText;
  s.MemoBackdropAlpha = 0;
  s.JpegQuality = 0;
  s.Language = "en";
  // Mixed, so that two notes' keys swapped would show.
  s.ShowSekki = true;
  s.ShowZassetsu = false;
  s.ShowMoon = true;
  s.ShowSenjitsu = true;
  return s;
}

TEST_F(SettingsTest, SaveAndLoadChangeNothing) {
  TSettings s = EverythingChanged();
  SaveSettings(ini_, s);
  std::string first = Raw();
  EXPECT_EQ(Load(), s);
  // Saving what was loaded must give the very same bytes, so loading changes nothing on the way.
  SaveSettings(ini_, Load());
  EXPECT_EQ(Raw(), first);
}

// The language follows the locale until one is chosen: no key is written
// for it, and going back to the locale empties a stored choice.
TEST_F(SettingsTest, LanguageIsStoredOnlyOnceChosen) {
  TSettings s = TSettings::Defaults(kToday);
  SaveSettings(ini_, s);
  // With no language chosen, no [Preferences] section appears at all.
  EXPECT_EQ(Raw().find("Preferences"), std::string::npos);

  s.Language = "en";
  SaveSettings(ini_, s);
  EXPECT_NE(Raw().find("[Preferences]\r\nLanguage=en\r\n"), std::string::npos) << Raw();
  EXPECT_EQ(Load().Language, "en");
  // The store reads the same choice back as a TLanguage.
  EXPECT_EQ(TSettingsStore(SettingsLocationOf(ini_.Path())).ReadLanguage(), TLanguage::English);

  s.Language.clear();
  SaveSettings(ini_, s);
  EXPECT_EQ(Load().Language, "");
  EXPECT_EQ(Raw().find("Language=en"), std::string::npos) << Raw();
  // With the choice emptied, the store falls back to the locale's language.
  EXPECT_EQ(TSettingsStore(SettingsLocationOf(ini_.Path())).ReadLanguage(), LocaleLanguage());
}

// Files of earlier versions lack the two keys of the computed calendar;
// they read as on, and the keys beside them keep their meaning.
TEST_F(SettingsTest, ComputedCalendarKeysDefaultToOn) {
  // Only the two older keys are set, both to 0, while the newer keys are absent.
  WriteRaw("[Calendar]\r\nRokuyo=0\r\nShowHoliday=0\r\n");
  TSettings s = Load();
  EXPECT_TRUE(s.AutoRokuyo);
  EXPECT_TRUE(s.NationalHolidays);
  EXPECT_FALSE(s.Rokuyo);
  EXPECT_FALSE(s.ShowHoliday);
  // And the reverse: with the newer keys off and Rokuyo absent, Rokuyo reads as its default, on.
  WriteRaw("[Calendar]\r\nAutoRokuyo=0\r\nNationalHolidays=0\r\n");
  s = Load();
  EXPECT_FALSE(s.AutoRokuyo);
  EXPECT_FALSE(s.NationalHolidays);
  EXPECT_TRUE(s.Rokuyo);
}

TEST_F(SettingsTest, HandWrittenCp932FileReadsExactly) {
  WriteRaw(
      "[Calendar]\r\n"
      "Font.Name=\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9\r\n"  // ＭＳ 明朝
      "Font.Size=12\r\n"
      "Font.Color=255\r\n"
      "Font.Style=3\r\n"
      "[Memo]\r\n"
      "Memo.Count=3\r\n"
      "Memo.0=\x82\xa8\x92\x6d\x82\xe7\x82\xb9\r\n"                  // お知らせ
      "Memo.1=\x95\x5c\x8e\xa6\x81\x40\x83\x5c\x83\x74\x83\x67\r\n"  // 表示　ソフト
      "Memo.2=plain\r\n"
      "Font.Name=\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e\r\n");
  TSettings s = Load();
  // Font.Style=3 reads as bold plus italic.
  EXPECT_EQ(s.CalendarFont, (TFont{"ＭＳ 明朝", 12, 255, fsBold | fsItalic, DEFAULT_CHARSET, 0}));
  EXPECT_EQ(s.MemoHistory, (std::vector<std::string>{"お知らせ", "表示　ソフト", "plain"}));
  // The memo section's font name follows its memo list and is still read.
  EXPECT_EQ(s.MemoFont.Name, "ＭＳ Ｐゴシック");
}

TEST_F(SettingsTest, BareFileNameIsReadFromWorkingFolder) {
  // LF line ends and a bare file name, read relative to the working folder.
  WriteRaw("[Memo]\nLeft=45\n");
  fs::path old = fs::current_path();
  fs::current_path(dir_);
  TSettings s = TSettingsStore(SettingsLocationOf("koyomaru.ini")).ReadSettings(kToday);
  // The working folder is set back before the checks.
  fs::current_path(old);
  EXPECT_EQ(s.MemoLeft, 45);
}

// The desktop program shows the error at start and must not replace the
// file it could not read when it writes every setting at closing.
TEST_F(SettingsTest, UnreadableFileRaisesAndIsNeverReplaced) {
  ASSERT_EQ(::mkfifo(ini_.Path().c_str(), 0644), 0);  // nobody writes: opening would wait forever
  EXPECT_THROW(TSettingsStore(SettingsLocationOf(ini_.Path())).ReadSettings(kToday), EFileError);
  // Saving over the FIFO throws too, rather than writing anything.
  EXPECT_THROW(SaveSettings(ini_, FirstStartSettings()), EIniError);
  EXPECT_TRUE(fs::is_fifo(ini_.Path()));
  fs::remove(ini_.Path());
  EXPECT_EQ(TSettingsStore(SettingsLocationOf(ini_.Path())).ReadSettings(kToday),
            FirstStartSettings());  // missing: defaults
}

// ---- Reading rules ----------------------------------------------------------

struct KyurekiCase {
  const char* name;
  const char* stored;
  std::uint8_t expected;
};

class KyurekiTest : public ::testing::TestWithParam<KyurekiCase>, protected SettingsFolder {
 protected:
  void SetUp() override { MakeFolder(); }
  void TearDown() override { RemoveFolder(); }
};

// Index 4 holds key 5 and index 3 holds key 4: the file counts days from 1 while the array counts
// from 0.
TEST_P(KyurekiTest, ReadsLowByteAndZeroesOutOfRange) {
  WriteRaw(std::string("[Kyureki]\n4=3\n5=") + GetParam().stored + "\n");
  TSettings s = Load();
  EXPECT_EQ(s.Kyureki[4], GetParam().expected);
  EXPECT_EQ(s.Kyureki[3], 3);  // neighbours untouched
  EXPECT_EQ(s.Kyureki[5], 0);
}

// Values run from 0 to 5. A stored number keeps only its low byte first, so 258 (0x102) gives 2,
// while 263 (0x107) gives 7, which is out of range and reads as 0. Hexadecimal values are
// accepted.
INSTANTIATE_TEST_SUITE_P(Values, KyurekiTest,
                         ::testing::Values(KyurekiCase{"InRange", "5", 5}, KyurekiCase{"Six", "6", 0},
                                           KyurekiCase{"Seven", "7", 0}, KyurekiCase{"LowByteTwo", "258", 2},
                                           KyurekiCase{"LowByteTooLarge", "263", 0}, KyurekiCase{"MinusOne", "-1", 0},
                                           KyurekiCase{"Hex", "0x4", 4}, KyurekiCase{"NotANumber", "x", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DateCase {
  const char* name;
  const char* stored;
  int year, month;
  // The Date value that a save writes back.
  std::int32_t writtenBack;
};

class DateTest : public ::testing::TestWithParam<DateCase>, protected SettingsFolder {
 protected:
  void SetUp() override { MakeFolder(); }
  void TearDown() override { RemoveFolder(); }
};

TEST_P(DateTest, KeepsYearAndMonthOfStoredDay) {
  const DateCase& c = GetParam();
  WriteRaw(std::string("[Calendar]\nUseToday=0\nDate=") + c.stored + "\n");
  TSettings s = Load();
  EXPECT_EQ(s.Year, c.year);
  EXPECT_EQ(s.Month, c.month);
  EXPECT_FALSE(s.UseToday);
  SaveSettings(ini_, s);
  // A save writes the first day of the stored month.
  EXPECT_EQ(ini_.ReadInteger("Calendar", "Date", 0), c.writtenBack);
}

// 36545 is 19 days into January 2000 and is written back as 36526; the last day of 9999 comes back
// as 2958435, thirty days earlier; values outside the range or unreadable give today's month,
// written as 46357.
INSTANTIATE_TEST_SUITE_P(Days, DateTest,
                         ::testing::Values(DateCase{"FirstOfMonth", "36526", 2000, 1, 36526},
                                           DateCase{"MidMonthWrittenAsFirst", "36545", 2000, 1, 36526},
                                           DateCase{"FirstDayOfYearOne", "-693593", 1, 1, -693593},
                                           DateCase{"LastDayOfYear9999", "2958465", 9999, 12, 2958435},
                                           DateCase{"BeforeYearOneIsToday", "-693594", 2026, 12, 46357},
                                           DateCase{"AfterYear9999IsToday", "2958466", 2026, 12, 46357},
                                           DateCase{"SmallestIntegerIsToday", "-2147483648", 2026, 12, 46357},
                                           DateCase{"NotANumberIsToday", "soon", 2026, 12, 46357}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ClampCase {
  const char* name;
  const char* section;
  const char* key;
  const char* stored;
  // The member of TSettings that the key fills.
  int TSettings::*field;
  int expected;
};

class ClampTest : public ::testing::TestWithParam<ClampCase>, protected SettingsFolder {
 protected:
  void SetUp() override { MakeFolder(); }
  void TearDown() override { RemoveFolder(); }
};

// Drop-down indices outside their lists read as "no selection" (-1), which
// is written back as -1; positions are limited to their fields' ranges.
TEST_P(ClampTest, StoredValueIsLimitedToItsControl) {
  const ClampCase& c = GetParam();
  WriteRaw(std::string("[") + c.section + "]\n" + c.key + "=" + c.stored + "\n");
  TSettings s = Load();
  EXPECT_EQ(s.*c.field, c.expected);
  SaveSettings(ini_, s);
  // 12345 as the fallback shows that the key was written rather than missing.
  EXPECT_EQ(ini_.ReadInteger(c.section, c.key, 12345), c.expected);
}

// Ranges the rows show: YearType 0 to 3, YearNum 0 to 6, MonthType 0 to 7, WeekType 0 to 8,
// RokuyoType 0 to 2; spaces and alphas 0 to 255, offsets -100 to 100, positions 0 to 32767,
// quality 0 to 10.
INSTANTIATE_TEST_SUITE_P(
    Fields, ClampTest,
    ::testing::Values(
        ClampCase{"YearTypePastList", "Calendar", "YearType", "9", &TSettings::YearType, -1},
        ClampCase{"YearTypeLastItem", "Calendar", "YearType", "3", &TSettings::YearType, 3},
        ClampCase{"YearTypeOnePast", "Calendar", "YearType", "4", &TSettings::YearType, -1},
        ClampCase{"YearTypeNegative", "Calendar", "YearType", "-5", &TSettings::YearType, -1},
        ClampCase{"YearNumLastItem", "Calendar", "YearNum", "6", &TSettings::YearNum, 6},
        ClampCase{"YearNumOnePast", "Calendar", "YearNum", "7", &TSettings::YearNum, -1},
        ClampCase{"MonthTypeLastItem", "Calendar", "MonthType", "7", &TSettings::MonthType, 7},
        ClampCase{"MonthTypeOnePast", "Calendar", "MonthType", "8", &TSettings::MonthType, -1},
        ClampCase{"MonthNumOnePast", "Calendar", "MonthNum", "7", &TSettings::MonthNum, -1},
        ClampCase{"WeekTypeLastItem", "Calendar", "WeekType", "8", &TSettings::WeekType, 8},
        ClampCase{"WeekTypeOnePast", "Calendar", "WeekType", "9", &TSettings::WeekType, -1},
        ClampCase{"DayTypeOnePast", "Calendar", "DayType", "7", &TSettings::DayType, -1},
        ClampCase{"RokuyoTypeLastItem", "Calendar", "RokuyoType", "2", &TSettings::RokuyoType, 2},
        ClampCase{"RokuyoTypeOnePast", "Calendar", "RokuyoType", "3", &TSettings::RokuyoType, -1},
        ClampCase{"SpaceAboveRange", "Calendar", "H_Space", "500", &TSettings::H_Space, 255},
        ClampCase{"BackdropAlphaAboveRange", "Calendar", "BackdropAlpha", "256", &TSettings::BackdropAlpha, 255},
        ClampCase{"MemoBackdropAlphaBelowRange", "Memo", "BackdropAlpha", "-1", &TSettings::MemoBackdropAlpha, 0},
        ClampCase{"SpaceBelowRange", "Calendar", "V_Space", "-3", &TSettings::V_Space, 0},
        ClampCase{"OffsetBelowRange", "Calendar", "OffsetLeft", "-300", &TSettings::OffsetLeft, -100},
        ClampCase{"MemoOffsetAboveRange", "Memo", "OffsetTop", "101", &TSettings::MemoOffsetTop, 100},
        ClampCase{"NegativePosition", "Calendar", "Left", "-5", &TSettings::Left, 0},
        ClampCase{"PositionBeyondSixteenBits", "Calendar", "Top", "40000", &TSettings::Top, 32767},
        ClampCase{"PositionAboveHundredKept", "Calendar", "Left", "640", &TSettings::Left, 640},
        ClampCase{"MemoLeftSurvives", "Memo", "Left", "40", &TSettings::MemoLeft, 40},
        ClampCase{"MemoTopSurvives", "Memo", "Top", "70", &TSettings::MemoTop, 70},
        ClampCase{"JpegQualityAboveRange", "JpegSave", "Quality", "25", &TSettings::JpegQuality, 10},
        ClampCase{"JpegQualityBelowRange", "JpegSave", "Quality", "-1", &TSettings::JpegQuality, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Writing ----------------------------------------------------------------

struct BadDateCase {
  const char* name;
  int year, month;
};

class BadDateTest : public ::testing::TestWithParam<BadDateCase>, protected SettingsFolder {
 protected:
  void SetUp() override { MakeFolder(); }
  void TearDown() override { RemoveFolder(); }
};

TEST_P(BadDateTest, UnformableDateRaisesAndWritesNothing) {
  // A file already in place, which the failed save must leave byte for byte.
  WriteRaw("[Form]\nLeft=1\n");
  TSettings s = FirstStartSettings();
  // A changed field that would reach the file if the save ran partway.
  s.FormLeft = 500;
  s.Year = GetParam().year;
  s.Month = GetParam().month;
  try {
    SaveSettings(ini_, s);
    FAIL() << "no error";
  } catch (const ESettingsError& e) {
    // The exact text of the message is part of the check.
    EXPECT_STREQ(e.what(), "日付に変換できない値が渡されました");
  }
  EXPECT_EQ(Raw(), "[Form]\nLeft=1\n");
}

// Years 0, 10000 and -1 and months 0 and 13 form no date.
INSTANTIATE_TEST_SUITE_P(Dates, BadDateTest,
                         ::testing::Values(BadDateCase{"YearZero", 0, 1}, BadDateCase{"Year10000", 10000, 1},
                                           BadDateCase{"NegativeYear", -1, 5}, BadDateCase{"MonthZero", 2000, 0},
                                           BadDateCase{"MonthThirteen", 2000, 13}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsMonth, UseTodayOnDrawsChosenMonthOffDrawsCurrent) {
  TSettings s = TSettings::Defaults(kToday);
  s.Year = 2000;
  s.Month = 1;
  s.UseToday = true;
  // With UseToday on, the stored year and month are drawn; with it off, kToday's month is drawn.
  EXPECT_EQ(s.MonthToDraw(kToday), year{2000} / January);
  s.UseToday = false;
  EXPECT_EQ(s.MonthToDraw(kToday), year{2026} / December);
  s.UseToday = true;
  s.Year = 0;  // an unusable year draws the current month rather than nothing
  EXPECT_EQ(s.MonthToDraw(kToday), year{2026} / December);
}

struct DayNumberCase {
  const char* name;
  year_month_day date;
  std::int32_t number;
};

class DayNumberTest : public ::testing::TestWithParam<DayNumberCase> {};

// Day 0 is 1899-12-30; both directions of the conversion are checked.
TEST_P(DayNumberTest, CountsDaysSince18991230) {
  EXPECT_EQ(DayNumberOf(GetParam().date), GetParam().number);
  EXPECT_EQ(DateOfDayNumber(GetParam().number), GetParam().date);
}

// 1900-01-01 is day 2 and 1900 has no 29 February here, so 1 March is 2 + 31 + 28 = 61.
INSTANTIATE_TEST_SUITE_P(Dates, DayNumberTest,
                         ::testing::Values(DayNumberCase{"DayZero", year{1899} / December / 30, 0},
                                           DayNumberCase{"DayOne", year{1899} / December / 31, 1},
                                           DayNumberCase{"LeapDay1900IsNotADay", year{1900} / March / 1, 61},
                                           DayNumberCase{"Y2K", year{2000} / January / 1, 36526},
                                           DayNumberCase{"YearOne", year{1} / January / 1, -693593},
                                           DayNumberCase{"Year9999", year{9999} / December / 31, 2958465}),
                         [](const auto& info) { return std::string(info.param.name); });

// The next calendar day, counted on the month's own last day rather than
// through sys_days, so the walk does not lean on the code under test.
year_month_day NextDay(year_month_day date) {
  // Not yet the month's last day, so step one day within the month.
  if (date.day() < (date.year() / date.month() / last).day())
    return date.year() / date.month() / (date.day() + days{1});
  // year_month arithmetic carries December over into January of the next year.
  const year_month next = date.year() / date.month() + months{1};
  return next / 1;
}

TEST(DayNumberWalk, EveryDayFrom1900To2100FollowsTheOneBefore) {
  year_month_day date = year{1900} / January / 1;
  std::int32_t number = DayNumberOf(date);
  // 1899-12-30 is day 0, so 1900-01-01 is day 2.
  ASSERT_EQ(number, 2);
  weekday previous = Monday;  // 1900-01-01
  // Checks the starting weekday with the standard library before the walk relies on it.
  ASSERT_EQ(weekday{sys_days{date}}, previous);
  const year_month_day end = year{2100} / December / 31;
  while (date != end) {
    date = NextDay(date);
    ASSERT_TRUE(date.ok()) << static_cast<int>(date.year());
    ASSERT_EQ(DayNumberOf(date), ++number)
        << static_cast<int>(date.year()) << "-" << static_cast<unsigned>(date.month());
    ASSERT_EQ(DateOfDayNumber(number), date) << number;
    // Each day's weekday must follow the one before, which catches a skipped or doubled day.
    ASSERT_EQ(weekday{sys_days{date}}, previous + days{1}) << number;
    previous = weekday{sys_days{date}};
  }
  // Every day of the 201 years, counted on from day 2.
  EXPECT_EQ(number, 73415) << "2100-12-31";
}

TEST(DayNumberRange, OutsideYearsOneTo9999HasNoDate) {
  // One day before year 1, one day after 9999, and both integer extremes give no date.
  EXPECT_EQ(DateOfDayNumber(-693594), std::nullopt);
  EXPECT_EQ(DateOfDayNumber(2958466), std::nullopt);
  EXPECT_EQ(DateOfDayNumber(INT32_MIN), std::nullopt);
  EXPECT_EQ(DateOfDayNumber(INT32_MAX), std::nullopt);
}

// ---- Where the settings live -------------------------------------------------

struct LocationCase {
  const char* name;
  const char* executable;
  const char* xdg;
  const char* existingFile;  // the one file that exists, or nullptr
  const char* iniFile;
  const char* listFolder;
};

class LocationTest : public ::testing::TestWithParam<LocationCase> {};

TEST_P(LocationTest, ChoosesPortableCopyOrUserFolder) {
  const LocationCase& c = GetParam();
  // Executable, XDG config folder, a home of /home/u, and a file-exists test that is true only for
  // the case's one file.
  TSettingsEnvironment env{c.executable, c.xdg, "/home/u",
                           [&](const fs::path& file) { return c.existingFile && file == fs::path(c.existingFile); }};
  TSettingsLocation where = DefaultSettingsLocation(env);
  EXPECT_EQ(where.IniFile, fs::path(c.iniFile));
  EXPECT_EQ(where.ListFolder, fs::path(c.listFolder));
  EXPECT_EQ(where.HolidayFile(), fs::path(c.listFolder) / "holiday.txt");
  EXPECT_EQ(where.ScheduleFile(), fs::path(c.listFolder) / "schedule.txt");
}

// A koyomaru.ini beside the program, named by replacing the program's extension, makes a portable
// copy and puts the lists there. Anything else, holiday lists or another ini included, uses the
// XDG folder when that folder is absolute, and otherwise the home's .config.
INSTANTIATE_TEST_SUITE_P(
    Installations, LocationTest,
    ::testing::Values(LocationCase{"PortableCopy", "/opt/k/koyomaru", "", "/opt/k/koyomaru.ini", "/opt/k/koyomaru.ini",
                                   "/opt/k"},
                      LocationCase{"ExtensionReplaced", "/opt/k/koyomaru.bin", "", "/opt/k/koyomaru.ini",
                                   "/opt/k/koyomaru.ini", "/opt/k"},
                      LocationCase{"FolderWithoutIniUsesXdg", "/opt/k/koyomaru", "/x/cfg", nullptr,
                                   "/x/cfg/koyomaru/koyomaru.ini", "/x/cfg/koyomaru"},
                      LocationCase{"ListsAloneMakeNoPortableCopy", "/opt/k/koyomaru", "/x/cfg", "/opt/k/holiday.txt",
                                   "/x/cfg/koyomaru/koyomaru.ini", "/x/cfg/koyomaru"},
                      LocationCase{"OtherIniIgnored", "/opt/k/koyomaru", "/x/cfg", "/opt/k/other.ini",
                                   "/x/cfg/koyomaru/koyomaru.ini", "/x/cfg/koyomaru"},
                      LocationCase{"InstalledUsesXdg", "/usr/bin/koyomaru", "/x/cfg", nullptr,
                                   "/x/cfg/koyomaru/koyomaru.ini", "/x/cfg/koyomaru"},
                      LocationCase{"InstalledWithoutXdg", "/usr/bin/koyomaru", "", nullptr,
                                   "/home/u/.config/koyomaru/koyomaru.ini", "/home/u/.config/koyomaru"},
                      LocationCase{"RelativeXdgIgnored", "/usr/bin/koyomaru", "cfg", nullptr,
                                   "/home/u/.config/koyomaru/koyomaru.ini", "/home/u/.config/koyomaru"}),
    [](const auto& info) { return std::string(info.param.name); });

// A real folder the program could write to (as root can /usr/bin) still
// gets no settings unless they were put there.
TEST_F(SettingsTest, WritableProgramFolderWithoutIniStaysClean) {
  fs::create_directories(dir_ / "bin");
  TSettingsEnvironment env = CurrentSettingsEnvironment();
  env.Executable = dir_ / "bin" / "koyomaru";
  env.XdgConfigHome = (dir_ / "config").string();
  // Without an ini beside the program, the XDG folder is used even though bin can be written to.
  EXPECT_EQ(DefaultSettingsLocation(env).IniFile, dir_ / "config" / "koyomaru" / "koyomaru.ini");
  WriteFileAtomically(dir_ / "bin" / "koyomaru.ini", "[Form]\n");
  // Once the ini exists, the real file-exists test finds it, and the lists follow it.
  EXPECT_EQ(DefaultSettingsLocation(env).IniFile, dir_ / "bin" / "koyomaru.ini");
  EXPECT_EQ(DefaultSettingsLocation(env).ListFolder, dir_ / "bin");
}

TEST(SettingsLocation, WithoutAHomeTheSettingsStayBesideTheProgram) {
  // No XDG folder and an empty home.
  TSettingsEnvironment env{"/usr/bin/koyomaru", "", "", [](const fs::path&) { return false; }};
  EXPECT_EQ(UserConfigFolder(env), std::nullopt);
  EXPECT_EQ(DefaultSettingsLocation(env).IniFile, fs::path("/usr/bin/koyomaru.ini"));
  EXPECT_EQ(RegistryFilePath(env), std::nullopt);
  // No user folder means no registry file and an empty plug-in folder.
  EXPECT_EQ(SusiePluginFolder(env), fs::path());
}

TEST(InstalledPluginFolder, FollowsThePrefixOfTheProgram) {
  // bin is replaced by lib/koyomaru/spi within the same prefix.
  EXPECT_EQ(InstalledPluginFolder("/usr/bin/koyomaru"), fs::path("/usr/lib/koyomaru/spi"));
  EXPECT_EQ(InstalledPluginFolder("/usr/local/bin/koyomaru"), fs::path("/usr/local/lib/koyomaru/spi"));
  EXPECT_EQ(InstalledPluginFolder("/stage/usr/bin/koyomaru"), fs::path("/stage/usr/lib/koyomaru/spi"));
  // An empty program path gives an empty folder.
  EXPECT_EQ(InstalledPluginFolder(""), fs::path());
}

TEST(SettingsLocationOf, ListsComeFromTheIniFolder) {
  EXPECT_EQ(SettingsLocationOf("/data/my.ini").ListFolder, fs::path("/data"));
  // The lists for a bare file name live in the working folder, ".".
  EXPECT_EQ(SettingsLocationOf("my.ini").ListFolder, fs::path("."));
}

TEST_F(SettingsTest, InstalledProgramSavesIntoNewUserFolder) {
  // The home is never used because an XDG folder is given, and that config folder does not exist
  // yet.
  TSettingsEnvironment env{"/usr/bin/koyomaru", (dir_ / "config").string(), "/nonexistent",
                           [](const fs::path&) { return false; }};
  TSettingsStore store(DefaultSettingsLocation(env));
  store.WriteSettings(FirstStartSettings(), {});
  EXPECT_EQ(store.ReadSettings(kToday), FirstStartSettings());
  // The write created the koyomaru folder under the XDG folder.
  EXPECT_TRUE(fs::is_directory(dir_ / "config" / "koyomaru"));
}

// ---- The user's plug-in folder -------------------------------------------------

class PluginFolderTest : public ::testing::Test, protected SettingsFolder {
 protected:
  void SetUp() override { MakeFolder(); }
  void TearDown() override { RemoveFolder(); }
  // An installed program with the scratch config as its XDG folder and no file beside it.
  TSettingsEnvironment Environment() const {
    return {"/usr/bin/koyomaru", (dir_ / "config").string(), "/nonexistent", [](const fs::path&) { return false; }};
  }
  void WriteRegistry(std::string_view text) {
    fs::create_directories(dir_ / "config" / "koyomaru");
    WriteFileAtomically(dir_ / "config" / "koyomaru" / "registry.ini", text);
  }
};

TEST_F(PluginFolderTest, ReadFromTheRegistryFileBesideTheSettings) {
  // The registry file sits beside the settings in the user folder; with no file, the plug-in
  // folder is empty.
  EXPECT_EQ(RegistryFilePath(Environment()), dir_ / "config" / "koyomaru" / "registry.ini");
  EXPECT_EQ(SusiePluginFolder(Environment()), fs::path()) << "no file";
  struct Row {
    const char* name;
    const char* text;
    const char* folder;
  };
  for (const Row& row : {
           // The section name and the key match in any case, and spaces around the value are
           // trimmed.
           Row{"SectionAndValueIgnoreCase", "[SOFTWARE\\quilmora\\SUSIE\\plug-in]\r\npath = /opt/spi \r\n", "/opt/spi"},
           Row{"OtherSectionsAreNotTaken", "[Other]\nPath=/nowhere\n[Software\\Quilmora\\Susie\\Plug-in]\nPath=/x\n",
               "/x"},
           Row{"MissingSection", "[Software\\Quilmora\\Susie\\Other]\nPath=/x\n", ""},
           Row{"MissingValue", "[Software\\Quilmora\\Susie\\Plug-in]\nFolder=/x\n", ""},
           // Not the folder the program was started from.
           Row{"RelativeToTheRegistryFile", "[Software\\Quilmora\\Susie\\Plug-in]\nPath=spi\n", "@/spi"},
       }) {
    WriteRegistry(row.text);
    const std::string folder = row.folder;
    // A leading @/ stands for the registry file's folder, so "@/spi" gives the koyomaru config
    // folder plus spi.
    const fs::path expected =
        folder.starts_with("@") ? dir_ / "config" / "koyomaru" / folder.substr(2) : fs::path(folder);
    EXPECT_EQ(SusiePluginFolder(Environment()), expected) << row.name;
  }
}

// ---- Positions limited by the picture -------------------------------------------

TEST(LimitPositions, KeepsCalendarAndMemoOnThePicture) {
  struct Row {
    const char* name;
    int x, y, width, height, expectedX, expectedY;
  };
  // Positions are limited to the range from 0 to the picture's width and height, both ends
  // included: a 30 by 20 picture keeps (30, 20), and an empty picture pins both to 0.
  for (const Row& row : {Row{"Inside", 10, 12, 30, 20, 10, 12}, Row{"OnTheEdges", 30, 20, 30, 20, 30, 20},
                         Row{"Beyond", 500, 400, 30, 20, 30, 20}, Row{"Negative", -5, -1, 30, 20, 0, 0},
                         Row{"EmptyPicture", 7, 7, 0, 0, 0, 0}}) {
    TSettings s;
    s.Left = s.MemoLeft = row.x;
    s.Top = s.MemoTop = row.y;
    LimitPositions(s, row.width, row.height);
    EXPECT_EQ(s.Left, row.expectedX) << row.name;
    EXPECT_EQ(s.MemoLeft, row.expectedX) << row.name;
    EXPECT_EQ(s.Top, row.expectedY) << row.name;
    EXPECT_EQ(s.MemoTop, row.expectedY) << row.name;
  }
}

}  // namespace
}  // namespace koyomaru
