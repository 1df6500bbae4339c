#include "engine/LunarCalendar.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "engine/Astronomy.h"

namespace koyomaru {
namespace {

using namespace std::chrono;

constexpr int kMonthsInYear = 12;
constexpr int kMonthOfSolstice = 11;
constexpr double kWinterSolstice = 270.0;
constexpr double kDegreesPerPrincipalTerm = 30.0;
constexpr double kMeanDaysPerPrincipalTerm = 365.2422 / kMonthsInYear;

double WinterSolsticeOf(int year) {
  return astro::SolarLongitudeInstant(kWinterSolstice,
                                      astro::JulianDayOf(sys_days{::std::chrono::year{year} / December / 21}));
}

// The lunation that begins on or before `date` and ends after it.
int LunationHolding(sys_days date) {
  int lunation = astro::LunationNear(astro::JulianDayOf(date));
  while (astro::NewMoonJstDate(lunation) > date) --lunation;
  while (astro::NewMoonJstDate(lunation + 1) <= date) ++lunation;
  return lunation;
}

// One sui: from the month 11 of the solstice of `year` - 1 up to, not
// including, the month 11 of the solstice of `year`.
struct TSui {
  std::vector<sys_days> starts;  // month starts, and the next month 11 last
  std::vector<sys_days> principalTerms;
};

TSui SuiEndingIn(int year) {
  TSui sui;
  const double solstice = WinterSolsticeOf(year - 1);
  const sys_days first = astro::JstDateOf(solstice);
  const sys_days last = astro::JstDateOf(WinterSolsticeOf(year));
  const int firstLunation = LunationHolding(first);
  const int lastLunation = LunationHolding(last);
  for (int lunation = firstLunation; lunation <= lastLunation; ++lunation)
    sui.starts.push_back(astro::NewMoonJstDate(lunation));
  for (int term = 0; term <= kMonthsInYear; ++term)
    sui.principalTerms.push_back(astro::JstDateOf(astro::SolarLongitudeInstant(
        kWinterSolstice + term * kDegreesPerPrincipalTerm, solstice + term * kMeanDaysPerPrincipalTerm)));
  return sui;
}

bool HoldsPrincipalTerm(const TSui& sui, std::size_t month) {
  return std::any_of(sui.principalTerms.begin(), sui.principalTerms.end(),
                     [&](sys_days term) { return term >= sui.starts[month] && term < sui.starts[month + 1]; });
}

// Index of the leap month of a sui of thirteen months, or 0 for none
// (month 11 itself, holding the solstice, is never leap).
std::size_t LeapMonthOf(const TSui& sui) {
  const std::size_t months = sui.starts.size() - 1;
  if (months <= kMonthsInYear) return 0;
  for (std::size_t month = 1; month < months; ++month)
    if (!HoldsPrincipalTerm(sui, month)) return month;
  return 0;
}

// Appends the months of the sui ending in `year` and returns its end.
sys_days AppendMonthsOf(int year, std::vector<TLunarMonth>& months) {
  const TSui sui = SuiEndingIn(year);
  const std::size_t leap = LeapMonthOf(sui);
  TLunarMonth month{sui.starts[0], year - 1, kMonthOfSolstice, false};
  months.push_back(month);
  for (std::size_t i = 1; i + 1 < sui.starts.size(); ++i) {
    month.Start = sui.starts[i];
    month.Leap = i == leap;
    if (!month.Leap) {
      month.Month = month.Month % kMonthsInYear + 1;
      if (month.Month == 1) month.Year = year;
    }
    months.push_back(month);
  }
  return sui.starts.back();
}

}  // namespace

TLunarCalendar::TLunarCalendar(int firstYear, int lastYear) {
  if (firstYear < kLunarFirstYear || lastYear > kLunarLastYear || firstYear > lastYear)
    throw std::out_of_range("the old calendar is computed for the years 1900 to 2100 only");
  // The sui ending in a year starts in the December before it; the one
  // after the last year holds that year's last December days.
  for (int year = firstYear; year <= lastYear + 1; ++year) end_ = AppendMonthsOf(year, months_);
}

std::optional<TLunarDate> TLunarCalendar::DateOf(sys_days date) const {
  if (months_.empty() || date < months_.front().Start || date >= end_) return std::nullopt;
  auto next = std::upper_bound(months_.begin(), months_.end(), date,
                               [](sys_days d, const TLunarMonth& m) { return d < m.Start; });
  const TLunarMonth& month = *std::prev(next);
  return TLunarDate{month.Year, month.Month, month.Leap, static_cast<int>((date - month.Start).count()) + 1};
}

std::optional<TLunarDate> LunarDateOf(year_month_day date) {
  const int year = static_cast<int>(date.year());
  if (!date.ok() || year < kLunarFirstYear || year > kLunarLastYear) return std::nullopt;
  return TLunarCalendar(year, year).DateOf(sys_days{date});
}

int RokuyoOf(const TLunarDate& date) { return (date.Month + date.Day) % kRokuyoCycle; }

std::optional<Kyureki> RokuyoTableOf(year_month month) {
  const int year = static_cast<int>(month.year());
  if (!month.ok() || year < kLunarFirstYear || year > kLunarLastYear) return std::nullopt;
  const TLunarCalendar calendar(year, year);
  const unsigned lastDay = static_cast<unsigned>(year_month_day_last{month / last}.day());
  Kyureki table{};
  for (unsigned day = 1; day <= table.size(); ++day) {
    if (day <= lastDay)
      table[day - 1] = static_cast<std::uint8_t>(RokuyoOf(*calendar.DateOf(sys_days{month / ::std::chrono::day{day}})));
    else
      table[day - 1] = static_cast<std::uint8_t>((table[day - 2] + 1) % kRokuyoCycle);
  }
  return table;
}

}  // namespace koyomaru
