/*
 * Checks the day table and its labels: RokuyoLabel reads the table entry of a day from 1 to 31 and
 * names it in one of three sets, as RokuyoName does for a bare value, and FillKyureki writes a
 * repeating cycle of six values from a given day to the end of the table. Days, values or sets out
 * of range give empty text or leave the table as it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Rokuyo.h"

namespace koyomaru {
namespace {

// Every entry gets the same value, so a label test sees one answer on all 31 days.
Kyureki TableOf(std::uint8_t value) {
  Kyureki table;
  table.fill(value);
  return table;
}

std::vector<int> Values(const Kyureki& table) { return {table.begin(), table.end()}; }

struct LabelCase {
  const char* name;
  std::uint8_t value;
  int rokuyoType;
  const char* label;
};

class RokuyoLabelTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(RokuyoLabelTest, LabelOfEveryDay) {
  const LabelCase& c = GetParam();
  const Kyureki table = TableOf(c.value);
  for (int day = 1; day <= 31; ++day) EXPECT_EQ(RokuyoLabel(day, table, c.rokuyoType), c.label) << day;
}

// A value of 6 or a set of 3 is past its table and gives empty text rather than failing.
INSTANTIATE_TEST_SUITE_P(
    Tables, RokuyoLabelTest,
    ::testing::Values(LabelCase{"DefaultPresentDay", 0, 0, "大安"}, LabelCase{"DefaultKansei", 0, 1, "周吉"},
                      LabelCase{"DefaultKamakura", 0, 2, "小吉"}, LabelCase{"FivePresentDay", 5, 0, "仏滅"},
                      LabelCase{"FiveKansei", 5, 1, "赤口"}, LabelCase{"FiveKamakura", 5, 2, "赤口"},
                      LabelCase{"OnePresentDay", 1, 0, "赤口"}, LabelCase{"TwoNamesEachSet", 2, 1, "泰安"},
                      LabelCase{"TwoKamakura", 2, 2, "大安"}, LabelCase{"CorruptValueHasNoLabel", 6, 0, ""},
                      LabelCase{"TypeOutsideRangeHasNoLabel", 0, 3, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RokuyoLabel, TakesTheEntryOfItsOwnDay) {
  Kyureki table = TableOf(0);
  table[0] = 2;
  table[30] = 4;
  // Day 1 reads index 0 and day 31 index 30; days 0 and 32 fall outside and give empty text.
  EXPECT_EQ(RokuyoLabel(1, table, 0), "先勝");
  EXPECT_EQ(RokuyoLabel(2, table, 0), "大安");
  EXPECT_EQ(RokuyoLabel(31, table, 0), "先負");
  EXPECT_EQ(RokuyoLabel(0, table, 0), "");
  EXPECT_EQ(RokuyoLabel(32, table, 0), "");
}

TEST(FillKyureki, FromDayOneFillsTheMonthWithOneCycle) {
  Kyureki table = TableOf(0);
  FillKyureki(table, 1, 2);
  std::vector<int> expected;
  // Each day after the first steps one value on and wraps after 5, so the 31st entry is (2 + 30) %
  // 6 = 2.
  for (int i = 0; i < 31; ++i) expected.push_back((2 + i) % 6);
  EXPECT_EQ(Values(table), expected);
  EXPECT_EQ(table[30], 2);
  // In the present-day set the cycle reads 先勝, 友引, 先負, 仏滅, 大安, 赤口.
  const std::vector<std::string> cycle = {"先勝", "友引", "先負", "仏滅", "大安", "赤口", "先勝"};
  for (int day = 1; day <= 7; ++day) EXPECT_EQ(RokuyoLabel(day, table, 0), cycle[day - 1]);
}

TEST(FillKyureki, FromALaterDayKeepsTheDaysBefore) {
  Kyureki table = TableOf(3);
  FillKyureki(table, 20, 0);
  std::vector<int> expected(19, 3);
  // From day 20 the cycle starts at 0; days 1 to 19 keep their 3.
  for (int v : {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5}) expected.push_back(v);
  EXPECT_EQ(Values(table), expected);
}

TEST(RokuyoName, NamesOfValuesAndOutsideTheirRanges) {
  EXPECT_EQ(RokuyoName(2, 0), "先勝");
  EXPECT_EQ(RokuyoName(2, 1), "泰安");
  EXPECT_EQ(RokuyoName(6, 0), "");
  EXPECT_EQ(RokuyoName(-1, 0), "");
  EXPECT_EQ(RokuyoName(0, 3), "");
}

TEST(FillKyureki, LastDayAloneChangesOnlyIt) {
  Kyureki table = TableOf(1);
  FillKyureki(table, 31, 5);
  std::vector<int> expected(30, 1);
  expected.push_back(5);
  EXPECT_EQ(Values(table), expected);
}

TEST(FillKyureki, ArgumentsOutsideTheirRangesChangeNothing) {
  // A day outside 1..31 or a value outside 0..5 leaves every entry untouched.
  for (auto [day, value] : {std::pair{0, 1}, {32, 1}, {1, 6}, {1, -1}}) {
    Kyureki table = TableOf(4);
    FillKyureki(table, day, value);
    EXPECT_EQ(table, TableOf(4)) << day << " " << value;
  }
}

}  // namespace
}  // namespace koyomaru
