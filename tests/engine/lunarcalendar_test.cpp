#include <gtest/gtest.h>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Astronomy.h"
#include "engine/LunarCalendar.h"
#include "engine/Rokuyo.h"

namespace koyomaru {
namespace {

using namespace std::chrono;

std::string Iso(sys_days d) {
  const year_month_day date{d};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  return text;
}

// Julian day (UT) of a civil date and time.
double InstantOf(year_month_day date, int hour, int minute) {
  return astro::JulianDayOf(sys_days{date}) + (hour * 60 + minute) / 1440.0;
}

struct InstantCase {
  const char* name;
  double computed;
  double published;
};

// Published instants, rounded to the minute.
TEST(AstronomyTest, InstantsAgreeWithPublishedOnesToAMinute) {
  const InstantCase cases[] = {
      {"NewMoon2000", astro::NewMoonInstant(0), InstantOf(2000y / January / 6, 18, 14)},
      {"NewMoonOfTheEclipse2017", astro::NewMoonInstant(astro::LunationNear(InstantOf(2017y / August / 21, 0, 0))),
       InstantOf(2017y / August / 21, 18, 30)},
      {"MarchEquinox2024", astro::SolarLongitudeInstant(0, InstantOf(2024y / March / 20, 0, 0)),
       InstantOf(2024y / March / 20, 3, 6)},
      {"DecemberSolstice2000", astro::SolarLongitudeInstant(270, InstantOf(2000y / December / 21, 0, 0)),
       InstantOf(2000y / December / 21, 13, 37)},
  };
  for (const InstantCase& c : cases) EXPECT_NEAR(c.computed, c.published, 1.0 / 1440) << c.name;
}

// The rough terms decide a new moon's date unless they fall near midnight;
// the margin holds only while they stay well inside it.
TEST(AstronomyTest, RoughNewMoonsStayWellInsideTheMargin) {
  const int first = astro::LunationNear(InstantOf(1899y / December / 1, 0, 0));
  const int last = astro::LunationNear(InstantOf(2101y / January / 31, 0, 0));
  for (int lunation = first; lunation <= last; lunation += 7) {
    const double minutes = std::abs(astro::RoughNewMoonInstant(lunation) - astro::NewMoonInstant(lunation)) * 1440;
    EXPECT_LT(minutes, astro::kRoughMarginMinutes / 2) << "lunation " << lunation;
  }
}

TEST(AstronomyTest, DeltaTFollowsTheObservedValues) {
  EXPECT_NEAR(astro::DeltaTSeconds(1900.0), -2.8, 1.0);
  EXPECT_NEAR(astro::DeltaTSeconds(1950.0), 29.1, 1.0);
  EXPECT_NEAR(astro::DeltaTSeconds(2000.0), 63.8, 1.0);
}

struct NewYearCase {
  int lunarYear;
  year_month_day firstDay;
};

TEST(LunarCalendarTest, NewYearsDays) {
  const NewYearCase cases[] = {{2023, 2023y / January / 22},
                               {2024, 2024y / February / 10},
                               {2025, 2025y / January / 29},
                               {2026, 2026y / February / 17}};
  for (const NewYearCase& c : cases) {
    EXPECT_EQ(LunarDateOf(c.firstDay), (TLunarDate{c.lunarYear, 1, false, 1})) << c.lunarYear;
    const sys_days eve = sys_days{c.firstDay} - days{1};
    EXPECT_EQ(LunarDateOf(year_month_day{eve})->Month, 12) << c.lunarYear;
  }
}

struct LeapCase {
  const char* name;
  int gregorianYear;
  int leapMonth;
  year_month_day start;
};

TEST(LunarCalendarTest, LeapMonths) {
  const LeapCase cases[] = {{"Leap3rdOf2012", 2012, 3, 2012y / April / 21},
                            {"Leap5thOf2017", 2017, 5, 2017y / June / 24},
                            {"Leap11thOf2033", 2033, 11, 2033y / December / 22}};
  for (const LeapCase& c : cases) {
    const TLunarCalendar calendar(c.gregorianYear, c.gregorianYear);
    std::vector<TLunarMonth> leaps;
    std::copy_if(
        calendar.Months().begin(), calendar.Months().end(), std::back_inserter(leaps),
        [&](const TLunarMonth& m) { return m.Leap && year_month_day{m.Start}.year() == year{c.gregorianYear}; });
    ASSERT_EQ(leaps.size(), 1u) << c.name;
    EXPECT_EQ(leaps[0].Month, c.leapMonth) << c.name;
    EXPECT_EQ(year_month_day{leaps[0].Start}, c.start) << c.name;
  }
  EXPECT_EQ(LunarDateOf(2017y / July / 15), (TLunarDate{2017, 5, true, 22}));
  EXPECT_EQ(LunarDateOf(2034y / January / 1), (TLunarDate{2033, 11, true, 11}));
}

TEST(LunarCalendarTest, RokuyoFollowsMonthAndDay) {
  EXPECT_EQ(RokuyoOf({2026, 1, false, 1}), 2);  // 先勝
  EXPECT_EQ(RokuyoOf({2017, 5, true, 22}), RokuyoOf({2017, 5, false, 22}));
  const std::optional<TLunarDate> date = LunarDateOf(2026y / December / 9);
  EXPECT_EQ(date, (TLunarDate{2026, 11, false, 1}));
  const std::optional<Kyureki> table = RokuyoTableOf(2026y / December);
  ASSERT_TRUE(table);
  EXPECT_EQ(RokuyoLabel(9, *table, 0), "大安");
  EXPECT_EQ(RokuyoLabel(8, *table, 0), "先負");  // 10/30
}

TEST(LunarCalendarTest, RokuyoTableOfAMonth) {
  // February 2026: 1/1 on the 17th; the days it lacks continue the cycle.
  const std::optional<Kyureki> table = RokuyoTableOf(2026y / February);
  ASSERT_TRUE(table);
  EXPECT_EQ((*table)[16], 2);  // 1/1 先勝
  EXPECT_EQ((*table)[15], 5);  // 12/29 仏滅, the last day of the month
  for (int day = 2; day <= 31; ++day)
    if (day != 17) {
      EXPECT_EQ((*table)[day - 1], ((*table)[day - 2] + 1) % 6) << day;
    }
  EXPECT_FALSE(RokuyoTableOf(1899y / December));
  EXPECT_FALSE(RokuyoTableOf(2101y / January));
  EXPECT_TRUE(RokuyoTableOf(1900y / January));
  EXPECT_TRUE(RokuyoTableOf(2100y / December));
}

TEST(LunarCalendarTest, YearsOutsideTheRange) {
  EXPECT_THROW(TLunarCalendar(1899, 1900), std::out_of_range);
  EXPECT_THROW(TLunarCalendar(2100, 2101), std::out_of_range);
  EXPECT_THROW(TLunarCalendar(2001, 2000), std::out_of_range);
  EXPECT_FALSE(LunarDateOf(1899y / December / 31));
  EXPECT_FALSE(LunarDateOf(2101y / January / 1));
}

// Walks every day of 1900-2100: days count up within 29- or 30-day months,
// the month numbers follow each other and a leap month repeats the one
// before it.
TEST(LunarCalendarTest, EveryDayFollowsTheOneBefore) {
  const TLunarCalendar calendar(kLunarFirstYear, kLunarLastYear);
  const sys_days first{year{kLunarFirstYear} / January / 1};
  const sys_days last{year{kLunarLastYear} / December / 31};
  TLunarDate previous = *calendar.DateOf(first);
  int leapMonths = 0;
  for (sys_days d = first + days{1}; d <= last; d += days{1}) {
    const TLunarDate date = *calendar.DateOf(d);
    if (date.Day != 1) {
      ASSERT_EQ(date, (TLunarDate{previous.Year, previous.Month, previous.Leap, previous.Day + 1})) << Iso(d);
      ASSERT_LE(date.Day, 30);
    } else {
      ASSERT_GE(previous.Day, 29) << Iso(d);
      if (date.Leap) {
        ++leapMonths;
        ASSERT_EQ(date.Month, previous.Month);
        ASSERT_FALSE(previous.Leap);
      } else {
        ASSERT_EQ(date.Month, previous.Month % 12 + 1) << Iso(d);
        ASSERT_EQ(date.Year, previous.Year + (date.Month == 1 ? 1 : 0));
      }
    }
    previous = date;
  }
  // Seven leap months in nineteen years.
  EXPECT_NEAR(leapMonths, 201 * 7 / 19, 2);
}

struct TIcuDate {
  int month = 0;
  bool leap = false;
  int day = 0;
  bool operator==(const TIcuDate&) const = default;
};

class TKoreanCalendar {
 public:
  TKoreanCalendar() {
    UErrorCode status = U_ZERO_ERROR;
    calendar_.reset(
        icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), icu::Locale("ko_KR@calendar=dangi"), status));
    if (U_FAILURE(status)) throw std::runtime_error("no Korean calendar in ICU");
  }
  TIcuDate DateOf(sys_days d) {
    UErrorCode status = U_ZERO_ERROR;
    calendar_->setTime(static_cast<UDate>(d.time_since_epoch().count()) * U_MILLIS_PER_DAY, status);
    TIcuDate date{calendar_->get(UCAL_MONTH, status) + 1, calendar_->get(UCAL_IS_LEAP_MONTH, status) != 0,
                  calendar_->get(UCAL_DATE, status)};
    if (U_FAILURE(status)) throw std::runtime_error("ICU could not reckon a date");
    return date;
  }

 private:
  std::unique_ptr<icu::Calendar> calendar_;
};

// The minutes between JST midnight and the new moon or principal term
// nearest to it among those that shape the days from `first` to `last`.
struct TNearMidnight {
  double minutes = 1e9;
  const char* event = "";
  double instant = 0;
};

TNearMidnight EventNearestMidnight(sys_days first, sys_days last) {
  TNearMidnight nearest;
  auto consider = [&](double instant, const char* event) {
    const double minutes = astro::MinutesFromJstMidnight(instant);
    if (minutes < nearest.minutes) nearest = {minutes, event, instant};
  };
  const int firstLunation = astro::LunationNear(astro::JulianDayOf(first)) - 1;
  const int lastLunation = astro::LunationNear(astro::JulianDayOf(last)) + 1;
  for (int lunation = firstLunation; lunation <= lastLunation; ++lunation)
    consider(astro::NewMoonInstant(lunation), "new moon");
  // A principal term moves a leap month, so its whole sui counts.
  for (double jd = astro::JulianDayOf(first) - 400; jd <= astro::JulianDayOf(last) + 400; jd += 30.4) {
    const double longitude = std::floor(astro::SunApparentLongitude(astro::TerrestrialFromUniversal(jd)) / 30) * 30;
    consider(astro::SolarLongitudeInstant(longitude, jd), "principal term");
  }
  return nearest;
}

// ICU's Korean lunisolar calendar is reckoned at UTC+9 from 1912 by the
// same rules; its astronomy is rougher, so the two part only where a new
// moon or a principal term falls within minutes of JST midnight.  Each
// stretch of differing days is shown with the event that explains it.
TEST(LunarCalendarTest, AgreesWithIcuKoreanCalendarFrom1912To2100) {
  constexpr double kIcuToleranceMinutes = 15;
  const TLunarCalendar calendar(1912, kLunarLastYear);
  TKoreanCalendar korean;
  const sys_days first{1912y / January / 1};
  const sys_days last{year{kLunarLastYear} / December / 31};
  std::vector<std::pair<sys_days, sys_days>> stretches;
  for (sys_days d = first; d <= last; d += days{1}) {
    const TLunarDate ours = *calendar.DateOf(d);
    if (korean.DateOf(d) == TIcuDate{ours.Month, ours.Leap, ours.Day}) continue;
    if (!stretches.empty() && stretches.back().second + days{1} == d)
      stretches.back().second = d;
    else
      stretches.emplace_back(d, d);
  }
  // The month running on 1912-01-01 began with the new moon of 00:40 JST on
  // 1911-12-21, which ICU, reckoning 1911 an hour behind (UTC+8), puts on
  // the 20th.
  ASSERT_FALSE(stretches.empty());
  if (stretches.front().first == first) {
    const double newMoon = astro::NewMoonInstant(astro::LunationNear(astro::JulianDayOf(first)));
    EXPECT_EQ(Iso(astro::JstDateOf(newMoon)), "1911-12-21");
    EXPECT_LT(astro::MinutesFromJstMidnight(newMoon), 60.0);
    EXPECT_EQ(Iso(astro::JstDateOf(newMoon - 1.0 / 24)), "1911-12-20");
    stretches.erase(stretches.begin());
  }
  for (const auto& [from, to] : stretches) {
    const TNearMidnight cause = EventNearestMidnight(from, to);
    std::cout << "differs " << Iso(from) << " to " << Iso(to) << ": " << cause.event << " " << cause.minutes
              << " min from JST midnight on " << Iso(astro::JstDateOf(cause.instant)) << "\n";
    EXPECT_LT(cause.minutes, kIcuToleranceMinutes) << Iso(from) << " to " << Iso(to);
  }
  EXPECT_LT(stretches.size(), 40u);
}

}  // namespace
}  // namespace koyomaru
