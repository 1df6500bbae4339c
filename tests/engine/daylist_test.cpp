/*
 * Tests DayList, which holds text lines read from CP932 files, and the lookups over it. Parse
 * splits bytes at CR, LF or CRLF and decodes each line. Serialize writes CP932 with CRLF after
 * every line. FindHoliday and FindSchedule take the first line whose first four characters are the
 * month-day key. ParseEntries keeps only lines that can match a day, and the file tests cover
 * loading, missing files, folders given as files, and saving, in a per-process temporary folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/DayList.h"
#include "engine/FileIO.h"

namespace koyomaru {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Keys are always four characters, month then day, each zero-padded.
TEST(DayKey, TwoDigitsEachWithLeadingZero) {
  EXPECT_EQ(DayKey(1, 5), "0105");
  EXPECT_EQ(DayKey(12, 31), "1231");
  EXPECT_EQ(DayKey(2, 29), "0229");
}

struct ParseCase {
  const char* name;
  std::string bytes;
  Lines lines;
};

class DayListParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DayListParseTest, Lines) { EXPECT_EQ(DayList::Parse(GetParam().bytes).Lines, GetParam().lines); }

// LF followed by CR counts as two line ends, leaving an empty line between; a final end starts no
// extra line; an invalid lead byte before CR must not swallow the line end.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, DayListParseTest,
    ::testing::Values(ParseCase{"EmptyFileHasNoLines", "", {}},
                      ParseCase{"LastLineWithoutEnd", "0101a\r\n0102b", {"0101a", "0102b"}},
                      ParseCase{"FinalEndStartsNoLine", "0101a\r\n", {"0101a"}},
                      ParseCase{"CrAndLfAloneEndLines", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
                      ParseCase{"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
                      ParseCase{"EmptyLinesKept", "\r\n\r\na\r\n\r\n", {"", "", "a", ""}},
                      ParseCase{"SpacesKept", " 0101 x \r\n", {" 0101 x "}},
                      ParseCase{"Cp932Decoded", "0101\x8c\xb3\x93\xfa\r\n", {"0101元日"}},
                      ParseCase{"TrailByteLikeBackslashStaysInItsCharacter", "0505\x95\x5c\r\n", {"0505表"}},
                      ParseCase{"InvalidLeadByteBeforeCrKeepsTheLineEnd", "ab\x81\r\ncd", {"ab\xEF\xBF\xBD", "cd"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DayList, SerializesAsCp932WithCrLf) {
  const DayList list{{"0101元日", "", " x", "0505"}};
  // Every line, the last included, ends in CRLF, so an empty line becomes a bare CRLF and an empty
  // list serializes to nothing.
  EXPECT_EQ(list.Serialize(), "0101\x8c\xb3\x93\xfa\r\n\r\n x\r\n0505\r\n");
  EXPECT_EQ(DayList{}.Serialize(), "");
}

TEST(DayList, EveryLineSurvivesAReadAndAWrite) {
  const std::string file = "0505\x82\xb1\x82\xc7\x82\xe0\x82\xcc\x93\xfa\r\n\r\n505x\r\n1301X\r\n0132Y\r\n  \r\n";
  // A file already in this form comes back byte for byte, non-entry lines included; lone CR or LF
  // come back as CRLF, and a missing final end is added.
  EXPECT_EQ(DayList::Parse(file).Serialize(), file);
  EXPECT_EQ(DayList::Parse("a\rb\nc").Serialize(), "a\r\nb\r\nc\r\n");
}

struct LookupCase {
  const char* name;
  Lines lines;
  int month, day;
  bool found;
  const char* title;
};

class DayListLookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(DayListLookupTest, HolidayAndSchedule) {
  const LookupCase& c = GetParam();
  const DayList list{c.lines};
  // Both lookups must agree: FindSchedule returns the title FindHoliday reports, and an empty
  // title when nothing matches.
  EXPECT_EQ(FindHoliday(list, c.month, c.day), (THolidayMatch{c.found, c.title}));
  EXPECT_EQ(FindSchedule(list, c.month, c.day), c.title);
}

// A match needs the first four characters to be exactly the zero-padded key; the rest of the line,
// leading spaces included, is the title, and the first match in file order wins.
INSTANTIATE_TEST_SUITE_P(
    Lookups, DayListLookupTest,
    ::testing::Values(LookupCase{"EmptyList", {}, 5, 5, false, ""},
                      LookupCase{"FirstOfDuplicatesWins", {"0504X", "0505A", "0505B"}, 5, 5, true, "A"},
                      LookupCase{"FileOrderNotSorted", {"1231Z", "0505B", "0101Y"}, 1, 1, true, "Y"},
                      LookupCase{"KeyWithoutLeadingZeroNeverMatches", {"505Children"}, 5, 5, false, ""},
                      LookupCase{"KeyAloneIsHolidayWithEmptyTitle", {"0505"}, 5, 5, true, ""},
                      LookupCase{"LeadingSpaceBelongsToTitle", {"0101 New Year"}, 1, 1, true, " New Year"},
                      LookupCase{"ShortAndEmptyLinesSkipped", {"", "05", "050", "0505x"}, 5, 5, true, "x"},
                      LookupCase{"LeapDay", {"0229閏日"}, 2, 29, true, "閏日"},
                      LookupCase{"MonthAndDayNotSwapped", {"0102a"}, 2, 1, false, ""},
                      LookupCase{"JapaneseTitle", {"0103三が日"}, 1, 3, true, "三が日"}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines that are not entries must never match any day of a leap year.
TEST(DayListLookup, NonEntryLinesMatchNoDay) {
  // Short keys, month 13, day 32, all zeros, too-short and empty lines, a leading space, letters
  // and full-width digits.
  const DayList list{{"505C", "1301X", "0132Y", "0000", "12", "", " 0101", "abcd", "０１０１全角"}};
  using namespace std::chrono;
  // 2024 is a leap year, so 29 February is checked too.
  for (sys_days d = sys_days{2024y / January / 1}; d <= sys_days{2024y / December / 31}; d += days{1}) {
    const year_month_day ymd{d};
    const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
    const int day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    ASSERT_FALSE(FindHoliday(list, m, day).Found) << m << "/" << day;
  }
}

// Drawing reads the entries alone: the lines that can match a day, and the
// same first match for every day as the whole list.
TEST(DayListEntries, KeepOnlyLinesThatCanMatchAndFindTheSameDays) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines entries;
  };
  // The first case holds a thousand LF endings and nothing else, so it must yield no entries.
  for (const Case& c :
       {Case{"empty_lines_only", std::string(1000, '\n') + "\r\r\n", {}},
        Case{"mixed",
             "\r\n0505\x82\xb1\r\n505x\r\nab\r\n 0101\r\n1301X\r\n\x82\x4f\x82\x50\x82\x4f\x82\x50\r\n050\r\n0505"
             "B\r\n0101\r\n",
             {"0505こ", "1301X", "0505B", "0101"}},
        Case{"last_line_without_end", "x\n1231end", {"1231end"}}}) {
    const DayList whole = DayList::Parse(c.bytes);
    const DayList entries = DayList::ParseEntries(c.bytes);
    EXPECT_EQ(entries.Lines, c.entries) << c.name;
    using namespace std::chrono;
    for (sys_days d = sys_days{2024y / January / 1}; d <= sys_days{2024y / December / 31}; d += days{1}) {
      const year_month_day ymd{d};
      const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
      const int day = static_cast<int>(static_cast<unsigned>(ymd.day()));
      // Matches every day only if the dropped lines could never match and the kept lines stay in
      // file order.
      ASSERT_EQ(FindHoliday(entries, m, day), FindHoliday(whole, m, day)) << c.name << " " << m << "/" << day;
    }
  }
}

class DayListFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent runs of this suite out of each other's folders.
    dir_ = fs::temp_directory_path() / ("daylist_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  // TearDown runs after failed tests as well, so the folder is removed either way.
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(DayListFileTest, MissingFileIsEmptyList) {
  EXPECT_EQ(DayList::LoadFromFile(dir_ / "holiday.txt").Lines, Lines{});
  EXPECT_EQ(DayList::LoadEntriesFromFile(dir_ / "holiday.txt").Lines, Lines{});
}

TEST_F(DayListFileTest, EntriesAreReadFromTheFile) {
  WriteFileAtomically(dir_ / "holiday.txt", std::string("\r\nnote\r\n0101\x8c\xb3\x93\xfa\r\n"));
  EXPECT_EQ(DayList::LoadEntriesFromFile(dir_ / "holiday.txt").Lines, Lines{"0101元日"});
  // Passing the folder itself must throw EFileError rather than give an empty list.
  EXPECT_THROW(DayList::LoadEntriesFromFile(dir_), EFileError);
}

TEST_F(DayListFileTest, FolderInsteadOfFileIsAnError) { EXPECT_THROW(DayList::LoadFromFile(dir_), EFileError); }

TEST_F(DayListFileTest, SaveReplacesTheFileWholeAndLeavesNoTemporary) {
  const fs::path path = dir_ / "holiday.txt";
  // The old content is longer than the new, so any leftover tail would show in the byte comparison
  // below.
  WriteFileAtomically(path, std::string_view("old line that is longer than the new list\r\n"));
  const DayList list{{"0105元日"}};
  list.SaveToFile(path);
  EXPECT_EQ(DayList::LoadFromFile(path), list);
  const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0105\x8c\xb3\x93\xfa\r\n");
  std::vector<fs::path> files;
  // Only holiday.txt may remain, so any temporary file used during the save must be gone.
  for (const auto& entry : fs::directory_iterator(dir_)) files.push_back(entry.path().filename());
  EXPECT_EQ(files, std::vector<fs::path>{"holiday.txt"});
}

TEST_F(DayListFileTest, SaveIntoMissingFolderFailsAndLeavesNothing) {
  EXPECT_THROW(DayList{{"0101a"}}.SaveToFile(dir_ / "absent" / "schedule.txt"), EFileError);
  // A failed save must not create the missing folder.
  EXPECT_FALSE(fs::exists(dir_ / "absent"));
}

}  // namespace
}  // namespace koyomaru
