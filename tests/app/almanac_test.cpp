#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/Batch.h"
#include "engine/Cp932.h"
#include "engine/FileIO.h"

namespace koyomaru {
namespace {

namespace fs = std::filesystem;

struct BatchRun {
  int status;
  std::vector<std::string> lines;
  std::string err;
};

BatchRun Batch(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = RunBatch(args, out, err);
  BatchRun run{status, {}, err.str()};
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) run.lines.push_back(line);
  return run;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string f; std::getline(in, f, '\t');) fields.push_back(f);
  return fields;
}

struct AlmanacLineCase {
  const char* name;
  const char* period;
  std::size_t lineCount;
  std::size_t index;
  const char* line;
};

class AlmanacLineTest : public ::testing::TestWithParam<AlmanacLineCase> {};

TEST_P(AlmanacLineTest, LineOfTheDay) {
  const AlmanacLineCase& c = GetParam();
  BatchRun run = Batch({"--almanac", c.period});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.lines.size(), c.lineCount);
  EXPECT_EQ(run.lines[c.index], c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Days, AlmanacLineTest,
    ::testing::Values(
        AlmanacLineCase{"HolidayAndRokuyo", "2019-05", 31, 0,
                        "2019-05-01\t水\t3/27\t大安\t天皇の即位の日\t\t\t\t戊戌\t"},
        AlmanacLineCase{"LeapMonth", "2017-07", 31, 14, "2017-07-15\t土\t閏5/22\t友引\t\t\t\t\t癸卯\t"},
        AlmanacLineCase{"LeapEleventh", "2033-12", 31, 21, "2033-12-22\t木\t閏11/1\t大安\t\t\t\t新月\t丁未\t"},
        AlmanacLineCase{"NewYear", "2026-02", 28, 16, "2026-02-17\t火\t1/1\t先勝\t\t\t\t新月\t壬戌\t"},
        AlmanacLineCase{"WholeYear", "2026", 365, 0, "2026-01-01\t木\t11/13\t大安\t元日\t\t\t\t乙亥\t一粒万倍日"},
        AlmanacLineCase{"WholeLeapYear", "2024", 366, 365, "2024-12-31\t火\t12/1\t赤口\t\t\t\t新月\t己巳\t"},
        AlmanacLineCase{"FirstYear", "1900-01", 31, 0, "1900-01-01\t月\t12/1\t赤口\t\t\t\t新月\t甲戌\t"},
        AlmanacLineCase{"LastYear", "2100", 365, 364, "2100-12-31\t金\t12/1\t赤口\t\t\t\t新月\t丁未\t"},
        // The notes: a solar term, a seasonal day, and several of them together.
        AlmanacLineCase{"SolarTerm", "2024-02", 29, 3, "2024-02-04\t日\t12/25\t赤口\t\t立春\t\t\t戊戌\t"},
        AlmanacLineCase{"Doyo", "2024-07", 31, 23, "2024-07-24\t水\t6/19\t赤口\t\t\t土用の丑\t\t己丑\t"},
        AlmanacLineCase{"AllNotes", "2024-01", 31, 0,
                        "2024-01-01\t月\t11/20\t赤口\t元日\t\t\t\t甲子\t天赦日・一粒万倍日"}),
    [](const ::testing::TestParamInfo<AlmanacLineCase>& info) { return std::string(info.param.name); });

// The notes come after the five fields that scripts have always read.
TEST(AlmanacTest, EveryLineHasTenFields) {
  BatchRun run = Batch({"--almanac", "2020"});
  ASSERT_EQ(run.lines.size(), 366u);
  for (const std::string& line : run.lines)
    ASSERT_EQ(Fields(line).size() + (line.ends_with('\t') ? 1 : 0), 10u) << line;
  EXPECT_EQ(Fields(run.lines[1])[1], "木");
  EXPECT_EQ(Fields(run.lines[205])[0], "2020-07-24");
  EXPECT_EQ(Fields(run.lines[205])[4], "スポーツの日");
  EXPECT_EQ(Fields(run.lines[205])[8], "戊辰");
}

TEST(AlmanacTest, PeriodsOutsideTheComputedYearsAreUsageErrors) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--almanac"},
                                             {"--almanac", "1899"},
                                             {"--almanac", "1899-12"},
                                             {"--almanac", "2101-01"},
                                             {"--almanac", "2026-13"},
                                             {"--almanac", "2026-0"},
                                             {"--almanac", "2026-1x"},
                                             {"--almanac", "-2026"},
                                             {"--almanac", "2026", "2027"},
                                             {"--almanac", "2026", "--settings", "k.ini"}}) {
    BatchRun run = Batch(args);
    EXPECT_EQ(run.status, kBatchUsageError) << args.size() << " " << (args.size() > 1 ? args[1] : "");
    EXPECT_TRUE(run.lines.empty());
    EXPECT_NE(run.err.find("--almanac"), std::string::npos);
  }
}

// The drawing's rokuyo and holidays, seen through --layout: settings and
// lists in a folder of their own.
class ComputedCalendarLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("almanac_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    WriteFileAtomically((dir_ / "holiday.txt").string(), Utf8ToCp932("1103自作の名前\r\n"));
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The texts of the normal pass, the last of the two.
  std::vector<std::vector<std::string>> NormalPass(const std::string& ini, const std::string& month) {
    const std::string path = (dir_ / "k.ini").string();
    WriteFileAtomically(path, Utf8ToCp932("[Calendar]\r\nFont.Size=12\r\n" + ini));
    BatchRun run = Batch({"--render", "--layout", "--settings", path, "--month", month});
    EXPECT_EQ(run.status, 0) << run.err;
    auto pass = std::find_if(run.lines.rbegin(), run.lines.rend(), [](const std::string& l) { return l[0] == '#'; });
    std::vector<std::vector<std::string>> texts;
    for (auto line = pass.base(); line != run.lines.end(); ++line) texts.push_back(Fields(*line));
    return texts;
  }

  // The texts drawn after the day number `day`: its rokuyo label, then its
  // name; each field list is x, y, size, colour, width, height, text.
  static std::vector<std::vector<std::string>> AfterDay(const std::vector<std::vector<std::string>>& texts, int day,
                                                        std::size_t count) {
    // The headings come first; day numbers are the texts at day size.
    auto at = std::find_if(texts.begin() + 8, texts.end(), [&](const std::vector<std::string>& f) {
      return f[2] == "12" && f[6] == std::to_string(day);
    });
    EXPECT_NE(at, texts.end()) << day;
    if (at == texts.end()) return {};
    return {at, at + static_cast<std::ptrdiff_t>(std::min<std::size_t>(count + 1, texts.end() - at))};
  }

  fs::path dir_;
};

constexpr const char* kRed = "255";
constexpr const char* kWhite = "16777215";

TEST_F(ComputedCalendarLayoutTest, RokuyoComeFromTheOldCalendar) {
  // December 2026: the 8th is 10/30 (先負), the 9th 11/1 (大安).
  auto texts = NormalPass("", "2026-12");
  EXPECT_EQ(AfterDay(texts, 8, 1)[1][6], "先負");
  EXPECT_EQ(AfterDay(texts, 9, 1)[1][6], "大安");
  // Off, the table of the settings (all 0, 大安) serves.
  texts = NormalPass("AutoRokuyo=0\r\n", "2026-12");
  EXPECT_EQ(AfterDay(texts, 8, 1)[1][6], "大安");
  // A stored table fills the months the old calendar is not computed for.
  texts = NormalPass("[Kyureki]\r\n1=3\r\n", "2101-01");
  EXPECT_EQ(AfterDay(texts, 1, 1)[1][6], "友引");
  texts = NormalPass("[Kyureki]\r\n1=3\r\n", "1899-12");
  EXPECT_EQ(AfterDay(texts, 1, 1)[1][6], "友引");
}

TEST_F(ComputedCalendarLayoutTest, NationalHolidaysCountAsListedHolidays) {
  // November 2026: 3rd 文化の日 (Tuesday), 23rd 勤労感謝の日 (Monday).
  auto texts = NormalPass("", "2026-11");
  auto labourDay = AfterDay(texts, 23, 2);
  EXPECT_EQ(labourDay[0][3], kRed);
  EXPECT_EQ(labourDay[2][6], "勤労感謝の日");
  EXPECT_EQ(labourDay[2][3], kRed);
  // holiday.txt names its own day.
  auto cultureDay = AfterDay(texts, 3, 2);
  EXPECT_EQ(cultureDay[0][3], kRed);
  EXPECT_EQ(cultureDay[2][6], "自作の名前");

  texts = NormalPass("NationalHolidays=0\r\n", "2026-11");
  labourDay = AfterDay(texts, 23, 2);
  EXPECT_EQ(labourDay[0][3], kWhite);
  EXPECT_NE(labourDay.back()[6], "勤労感謝の日");
  EXPECT_EQ(AfterDay(texts, 3, 2)[2][6], "自作の名前");

  // Under ShowHoliday, as the lines of holiday.txt are.
  texts = NormalPass("ShowHoliday=0\r\n", "2026-11");
  EXPECT_EQ(AfterDay(texts, 23, 2)[0][3], kWhite);
}

}  // namespace
}  // namespace koyomaru
