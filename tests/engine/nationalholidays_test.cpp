/*
 * Checks the Japanese national holiday lists returned by NationalHolidaysOf, for a whole year or
 * for one month. A helper scans a year's list for one date. A parameterised table names the
 * expected holiday, or none, on dates around each change of the law: fixed dates moved to Mondays,
 * renamings, one-off ceremonial holidays, the 2020 and 2021 moves, substitute holidays and bridge
 * days. Further tests cover years with no list, a month's slice, and the order, count and
 * substitute rule of every year up to kNationalHolidayLastYear.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/NationalHolidays.h"

namespace koyomaru {
namespace {

using namespace std::chrono;

// The holiday name of a day, empty for a working day.
std::string HolidayOn(year_month_day date) {
  // A linear scan of the year's list that compares whole days and returns the first match's name.
  // A date not in the list yields an empty string, which the cases write as "".
  for (const TNationalHoliday& h : NationalHolidaysOf(static_cast<int>(date.year())))
    if (h.Date == sys_days{date}) return h.Name;
  return {};
}

struct HolidayCase {
  const char* name;
  year_month_day date;
  const char* holiday;  // empty: a working day
};

class NationalHolidayTest : public ::testing::TestWithParam<HolidayCase> {};

TEST_P(NationalHolidayTest, NameOfTheDay) {
  const HolidayCase& c = GetParam();
  EXPECT_EQ(HolidayOn(c.date), c.holiday);
}

// Cases around a change pair a date that is a holiday under one rule with the date that takes its
// place under the next: 15 January is the holiday in 1999, but in 2000 it is a working day and the
// holiday falls on Monday 10 January.
INSTANTIATE_TEST_SUITE_P(
    LawAndAmendments, NationalHolidayTest,
    ::testing::Values(HolidayCase{"BeforeTheLaw", 1948y / April / 29, ""},
                      HolidayCase{"FirstAutumnEquinox", 1948y / September / 23, "秋分の日"},
                      HolidayCase{"FirstNewYear", 1949y / January / 1, "元日"},
                      HolidayCase{"ComingOfAgeFixed", 1999y / January / 15, "成人の日"},
                      HolidayCase{"ComingOfAgeMonday", 2000y / January / 10, "成人の日"},
                      HolidayCase{"ComingOfAgeNoLongerFixed", 2000y / January / 15, ""},
                      HolidayCase{"FoundationNotYet", 1966y / February / 11, ""},
                      HolidayCase{"Foundation", 1967y / February / 11, "建国記念の日"},
                      HolidayCase{"ShowaBirthday", 1988y / April / 29, "天皇誕生日"},
                      HolidayCase{"GreeneryOnTheOldBirthday", 1989y / April / 29, "みどりの日"},
                      HolidayCase{"HeiseiBirthday", 1989y / December / 23, "天皇誕生日"},
                      HolidayCase{"NoBirthdayIn2019", 2019y / December / 23, ""},
                      HolidayCase{"ReiwaBirthday", 2020y / February / 23, "天皇誕生日"},
                      HolidayCase{"ShowaDay", 2007y / April / 29, "昭和の日"},
                      HolidayCase{"GreeneryMoved", 2007y / May / 4, "みどりの日"},
                      HolidayCase{"MarineNotYet", 1995y / July / 20, ""},
                      HolidayCase{"MarineFixed", 2002y / July / 20, "海の日"},
                      HolidayCase{"MarineMonday", 2003y / July / 21, "海の日"},
                      HolidayCase{"AgedFixed", 1966y / September / 15, "敬老の日"},
                      HolidayCase{"AgedMonday", 2003y / September / 15, "敬老の日"},
                      HolidayCase{"AgedNoLongerFixed", 2004y / September / 15, ""},
                      HolidayCase{"SportsFixed", 1999y / October / 10, "体育の日"},
                      HolidayCase{"SportsMonday", 2000y / October / 9, "体育の日"},
                      HolidayCase{"SportsRenamed", 2022y / October / 10, "スポーツの日"},
                      HolidayCase{"MountainNotYet", 2015y / August / 11, ""},
                      HolidayCase{"Mountain", 2016y / August / 11, "山の日"},
                      HolidayCase{"VernalEquinox2024", 2024y / March / 20, "春分の日"},
                      HolidayCase{"AutumnEquinox2024", 2024y / September / 22, "秋分の日"},
                      HolidayCase{"VernalEquinoxOnThe19th", 2096y / March / 19, "春分の日"},
                      HolidayCase{"CrownPrinceWedding1959", 1959y / April / 10, "皇太子明仁親王の結婚の儀"},
                      HolidayCase{"StateFuneral1989", 1989y / February / 24, "昭和天皇の大喪の礼"},
                      HolidayCase{"Enthronement1990", 1990y / November / 12, "即位礼正殿の儀"},
                      HolidayCase{"CrownPrinceWedding1993", 1993y / June / 9, "皇太子徳仁親王の結婚の儀"},
                      HolidayCase{"Enthronement2019", 2019y / October / 22, "即位礼正殿の儀"},
                      // Golden Week 2019: a ten-day run.
                      HolidayCase{"Showa2019", 2019y / April / 29, "昭和の日"},
                      HolidayCase{"BridgeBeforeAccession", 2019y / April / 30, "国民の休日"},
                      HolidayCase{"Accession", 2019y / May / 1, "天皇の即位の日"},
                      HolidayCase{"BridgeAfterAccession", 2019y / May / 2, "国民の休日"},
                      HolidayCase{"Children2019OnASunday", 2019y / May / 5, "こどもの日"},
                      HolidayCase{"Substitute2019", 2019y / May / 6, "振替休日"},
                      // The Olympic years.
                      HolidayCase{"Marine2020", 2020y / July / 23, "海の日"},
                      HolidayCase{"Sports2020", 2020y / July / 24, "スポーツの日"},
                      HolidayCase{"Mountain2020", 2020y / August / 10, "山の日"},
                      HolidayCase{"NoMarineMonday2020", 2020y / July / 20, ""},
                      HolidayCase{"NoSportsMonday2020", 2020y / October / 12, ""},
                      HolidayCase{"Marine2021", 2021y / July / 22, "海の日"},
                      HolidayCase{"Sports2021", 2021y / July / 23, "スポーツの日"},
                      HolidayCase{"Mountain2021OnASunday", 2021y / August / 8, "山の日"},
                      HolidayCase{"Substitute2021", 2021y / August / 9, "振替休日"},
                      HolidayCase{"NoSportsMonday2021", 2021y / October / 11, ""},
                      // Substitutes: none before 12 April 1973; the next day until 2006;
                      // the next day that is no holiday since 2007.
                      HolidayCase{"NoSubstituteBeforeTheRule", 1973y / February / 12, ""},
                      HolidayCase{"FirstSubstitute", 1973y / April / 30, "振替休日"},
                      HolidayCase{"OldRuleSubstituteBeforeABridge", 1992y / May / 4, "振替休日"},
                      HolidayCase{"SundayAfterTheNewRule", 2007y / May / 6, ""},
                      HolidayCase{"NewRuleSkipsHolidays", 2008y / May / 6, "振替休日"},
                      HolidayCase{"SubstituteForTheBirthday", 2018y / December / 24, "振替休日"},
                      // Bridge days.
                      HolidayCase{"FirstBridgeMay4", 1988y / May / 4, "国民の休日"},
                      HolidayCase{"SilverWeek2009", 2009y / September / 22, "国民の休日"},
                      HolidayCase{"SilverWeek2015", 2015y / September / 22, "国民の休日"}),
    [](const ::testing::TestParamInfo<HolidayCase>& info) { return std::string(info.param.name); });

TEST(NationalHolidaysTest, YearsWithoutTheLaw) {
  // 1947 has no holidays and 1948 has only three, so the list starts part way through 1948; past
  // the last year the list is empty.
  EXPECT_TRUE(NationalHolidaysOf(1947).empty());
  EXPECT_EQ(NationalHolidaysOf(1948).size(), 3u);
  EXPECT_TRUE(NationalHolidaysOf(kNationalHolidayLastYear + 1).empty());
}

TEST(NationalHolidaysTest, HolidaysOfAMonth) {
  const std::vector<TNationalHoliday> may = NationalHolidaysOf(2019y / May);
  // The month overload returns only May's entries, 1 to 6 May 2019 in date order, leaving out 29
  // and 30 April.
  ASSERT_EQ(may.size(), 6u);
  EXPECT_EQ(may.front().Date, sys_days{2019y / May / 1});
  EXPECT_EQ(may.back().Date, sys_days{2019y / May / 6});
}

// Every year: dates in order, none twice, every substitute after a Sunday
// holiday, and from nine holidays a year (1949) to at most 22.
TEST(NationalHolidaysTest, EveryYearIsConsistent) {
  for (int year = 1949; year <= kNationalHolidayLastYear; ++year) {
    const std::vector<TNationalHoliday> holidays = NationalHolidaysOf(year);
    // adjacent_find with >= finds any pair that is not strictly increasing, so getting end() means
    // the dates are in order with none doubled.
    EXPECT_TRUE(std::adjacent_find(holidays.begin(), holidays.end(),
                                   [](const auto& a, const auto& b) { return a.Date >= b.Date; }) == holidays.end())
        << year;
    EXPECT_GE(holidays.size(), 9u) << year;
    EXPECT_LE(holidays.size(), 22u) << year;
    for (std::size_t i = 0; i < holidays.size(); ++i) {
      if (holidays[i].Name != "振替休日") continue;
      // A substitute first in the year would have no earlier holiday in the list, so the check
      // stops there.
      ASSERT_GT(i, 0u);
      // Walks back from the holiday before the substitute while each entry is the day after the
      // previous one and is not itself a Sunday; the entry it stops on must be a Sunday. For 6 May
      // 2008 it starts at Monday 5 May, steps back to Sunday 4 May and stops. For 6 May 2019 it
      // stops at once on Sunday 5 May.
      std::size_t run = i - 1;
      while (run > 0 && holidays[run - 1].Date + days{1} == holidays[run].Date && weekday{holidays[run].Date} != Sunday)
        --run;
      EXPECT_EQ(weekday{holidays[run].Date}, Sunday) << year << " " << i;
    }
  }
}

}  // namespace
}  // namespace koyomaru
