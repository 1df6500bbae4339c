/*
 * Builds Japan's national holidays for one year in stages. THolidayYear first gathers the days the
 * laws fix by date, by n-th Monday, by computed equinox or by one-off law, and drops those before
 * the law took force. That base list alone feeds the substitute-day rule and the bridge-day rule;
 * the bridge rule also skips the substitutes. Both derived lists are then appended and the whole
 * list is sorted by date, and the month query filters the year's list.
 */
#include "engine/NationalHolidays.h"

#include <algorithm>

#include "engine/Astronomy.h"

namespace koyomaru {
namespace {

using namespace std::chrono;

// Dates before kLawInForce are never added. Substitutes need a Sunday holiday on or after
// kSubstitutesFrom, and bridge days a day on or after kBridgeDaysFrom. kRevisionOf2007 switches
// both rules to their later form.
constexpr sys_days kLawInForce{1948y / July / 20};
constexpr sys_days kSubstitutesFrom{1973y / April / 12};
constexpr sys_days kBridgeDaysFrom{1985y / December / 27};
constexpr sys_days kRevisionOf2007{2007y / January / 1};
constexpr int kFirstYear = 1948;

constexpr const char* kSubstituteName = "振替休日";
constexpr const char* kBridgeName = "国民の休日";

// Holidays set by their own one-off laws; they count as national holidays
// for the substitute and bridge rules.
struct TOneOffDay {
  year_month_day date;
  const char* name;
};
// Each is added only in the year its date falls in, by AddOneOffDays.
constexpr TOneOffDay kOneOffDays[] = {
    {1959y / April / 10, "皇太子明仁親王の結婚の儀"},
    {1989y / February / 24, "昭和天皇の大喪の礼"},
    {1990y / November / 12, "即位礼正殿の儀"},
    {1993y / June / 9, "皇太子徳仁親王の結婚の儀"},
    {2019y / May / 1, "天皇の即位の日"},
    {2019y / October / 22, "即位礼正殿の儀"},
};

class THolidayYear {
 public:
  explicit THolidayYear(int year) : year_(year) {}

  void Add(month m, unsigned d, const char* name) { Add(sys_days{year_ / m / day{d}}, name); }
  void Add(sys_days date, const char* name) {
    // So 1948 keeps only the holidays after 20 July, and every day added by AddWinterAndSpring is
    // dropped that year.
    if (date >= kLawInForce) holidays_.push_back({date, name});
  }
  // The n-th Monday of a month, for the days the laws of 2000 and 2003 moved.
  void AddMonday(month m, unsigned n, const char* name) { Add(sys_days{year_ / m / Monday[n]}, name); }

  // Sees only what was added here, because substitute and bridge days live in separate lists, so
  // neither rule counts them as holidays.
  bool IsHoliday(sys_days date) const {
    return std::any_of(holidays_.begin(), holidays_.end(), [&](const TNationalHoliday& h) { return h.Date == date; });
  }
  int Year() const { return static_cast<int>(year_); }
  std::vector<TNationalHoliday>& Holidays() { return holidays_; }

 private:
  year year_;
  std::vector<TNationalHoliday> holidays_;
};

// Passes the Julian day of the 21st as the starting estimate and takes the JST date of the instant
// the Sun reaches the given longitude: 0 for spring, 180 for autumn.
sys_days EquinoxDate(int y, month m, double longitude) {
  const double near = astro::JulianDayOf(sys_days{year{y} / m / 21});
  return astro::JstDateOf(astro::SolarLongitudeInstant(longitude, near));
}

void AddWinterAndSpring(THolidayYear& h) {
  const int y = h.Year();
  h.Add(January, 1, "元日");
  // From 2000 this is the second Monday. In 2000, January 1 is a Saturday, so the day falls on
  // January 10.
  if (y < 2000)
    h.Add(January, 15, "成人の日");
  else
    h.AddMonday(January, 2, "成人の日");
  if (y >= 1967) h.Add(February, 11, "建国記念の日");
  if (y >= 2020) h.Add(February, 23, "天皇誕生日");
  // None is added in 1948, since the spring equinox came before the law.
  if (y > kFirstYear) h.Add(EquinoxDate(y, March, 0.0), "春分の日");
  if (y <= 1988)
    h.Add(April, 29, "天皇誕生日");
  else if (y <= 2006)
    h.Add(April, 29, "みどりの日");
  else
    h.Add(April, 29, "昭和の日");
  h.Add(May, 3, "憲法記念日");
  if (y >= 2007) h.Add(May, 4, "みどりの日");
  h.Add(May, 5, "こどもの日");
}

// 2020 and 2021 moved three days to the Olympic Games.
void AddSummer(THolidayYear& h) {
  const int y = h.Year();
  if (y == 2020) {
    h.Add(July, 23, "海の日");
    h.Add(July, 24, "スポーツの日");
    h.Add(August, 10, "山の日");
  } else if (y == 2021) {
    h.Add(July, 22, "海の日");
    h.Add(July, 23, "スポーツの日");
    h.Add(August, 8, "山の日");
  } else {
    if (y >= 1996 && y <= 2002) h.Add(July, 20, "海の日");
    if (y >= 2003) h.AddMonday(July, 3, "海の日");
    if (y >= 2016) h.Add(August, 11, "山の日");
  }
}

void AddAutumn(THolidayYear& h) {
  const int y = h.Year();
  if (y >= 1966 && y <= 2002) h.Add(September, 15, "敬老の日");
  if (y >= 2003) h.AddMonday(September, 3, "敬老の日");
  h.Add(EquinoxDate(y, September, 180.0), "秋分の日");
  if (y >= 1966 && y <= 1999) h.Add(October, 10, "体育の日");
  if (y >= 2000 && y <= 2019) h.AddMonday(October, 2, "体育の日");
  if (y >= 2022) h.AddMonday(October, 2, "スポーツの日");
  h.Add(November, 3, "文化の日");
  h.Add(November, 23, "勤労感謝の日");
  if (y >= 1989 && y <= 2018) h.Add(December, 23, "天皇誕生日");
}

void AddOneOffDays(THolidayYear& h) {
  for (const TOneOffDay& day : kOneOffDays)
    if (static_cast<int>(day.date.year()) == h.Year()) h.Add(sys_days{day.date}, day.name);
}

// A holiday on a Sunday gives the next day off; since 2007 the next day
// that is no holiday itself.
std::vector<sys_days> SubstituteDays(const THolidayYear& h, const std::vector<TNationalHoliday>& holidays) {
  std::vector<sys_days> days;
  for (const TNationalHoliday& holiday : holidays) {
    if (holiday.Date < kSubstitutesFrom || weekday{holiday.Date} != Sunday) continue;
    sys_days next = holiday.Date + std::chrono::days{1};
    // Since 2007 the search skips further holidays. May 4, 2008 is a Sunday and May 5 a holiday,
    // so May 6 becomes the substitute.
    if (holiday.Date >= kRevisionOf2007)
      while (h.IsHoliday(next)) next += std::chrono::days{1};
    // Before 2007 only the next day is tried, so a Sunday holiday followed by another holiday
    // gives no substitute.
    if (!h.IsHoliday(next)) days.push_back(next);
  }
  return days;
}

// A day between two holidays is a holiday; before 2007 not a Sunday nor a
// substitute day.
std::vector<sys_days> BridgeDays(const THolidayYear& h, const std::vector<TNationalHoliday>& holidays,
                                 const std::vector<sys_days>& substitutes) {
  std::vector<sys_days> days;
  for (const TNationalHoliday& holiday : holidays) {
    const sys_days between = holiday.Date + std::chrono::days{1};
    // The day must come on or after kBridgeDaysFrom, be no holiday itself and lie just before one.
    // In 2019, April 30 and May 2 sit between April 29, May 1 and May 3.
    if (between < kBridgeDaysFrom || h.IsHoliday(between) || !h.IsHoliday(between + std::chrono::days{1})) continue;
    if (std::find(substitutes.begin(), substitutes.end(), between) != substitutes.end()) continue;
    if (between < kRevisionOf2007 && weekday{between} == Sunday) continue;
    days.push_back(between);
  }
  return days;
}

}  // namespace

std::vector<TNationalHoliday> NationalHolidaysOf(int year) {
  if (year < kFirstYear || year > kNationalHolidayLastYear) return {};
  THolidayYear h(year);
  AddWinterAndSpring(h);
  AddSummer(h);
  AddAutumn(h);
  AddOneOffDays(h);
  // Takes a copy, so the base list inside h stays as it was while the derived days are appended.
  std::vector<TNationalHoliday> holidays = h.Holidays();
  const std::vector<sys_days> substitutes = SubstituteDays(h, holidays);
  const std::vector<sys_days> bridges = BridgeDays(h, holidays, substitutes);
  for (sys_days day : substitutes) holidays.push_back({day, kSubstituteName});
  for (sys_days day : bridges) holidays.push_back({day, kBridgeName});
  std::sort(holidays.begin(), holidays.end(),
            [](const TNationalHoliday& a, const TNationalHoliday& b) { return a.Date < b.Date; });
  return holidays;
}

// Computes the whole year and keeps the dates whose year and month match. A month outside the
// covered years gives an empty list.
std::vector<TNationalHoliday> NationalHolidaysOf(year_month month) {
  std::vector<TNationalHoliday> holidays = NationalHolidaysOf(static_cast<int>(month.year()));
  std::erase_if(holidays, [&](const TNationalHoliday& h) {
    const year_month_day date{h.Date};
    return date.year() / date.month() != month;
  });
  return holidays;
}

}  // namespace koyomaru
