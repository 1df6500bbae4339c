#pragma once
// The old Japanese lunisolar calendar (旧暦), reckoned at Japan Standard
// Time: a month begins on the date of a new moon; the month holding the
// winter solstice is month 11; of thirteen months between two month-11s,
// the first without a principal term is a leap month and repeats the
// number of the month before it.  And the rokuyo that follow from it.

#include <chrono>
#include <optional>
#include <vector>

#include "engine/Rokuyo.h"

namespace koyomaru {

// Gregorian years the calendar is computed for; the astronomy is known to
// be right to within a minute there.
constexpr int kLunarFirstYear = 1900;
constexpr int kLunarLastYear = 2100;

struct TLunarDate {
  int Year = 0;   // the lunar year: months 11 and 12 belong to the year before month 1
  int Month = 0;  // 1..12
  bool Leap = false;
  int Day = 0;  // 1..30
  bool operator==(const TLunarDate&) const = default;
};

struct TLunarMonth {
  std::chrono::sys_days Start;
  int Year = 0;
  int Month = 0;
  bool Leap = false;
  bool operator==(const TLunarMonth&) const = default;
};

// The months of the Gregorian years `firstYear` to `lastYear`.
class TLunarCalendar {
 public:
  // Both years within kLunarFirstYear..kLunarLastYear and in order, else
  // std::out_of_range.
  TLunarCalendar(int firstYear, int lastYear);

  // The lunar date of `date`; none outside the months computed.
  std::optional<TLunarDate> DateOf(std::chrono::sys_days date) const;
  // In order, each ending where the next begins; the last ends at End().
  const std::vector<TLunarMonth>& Months() const { return months_; }
  std::chrono::sys_days End() const { return end_; }

 private:
  std::vector<TLunarMonth> months_;
  std::chrono::sys_days end_;
};

// The lunar date of one day; none outside the years 1900..2100.
std::optional<TLunarDate> LunarDateOf(std::chrono::year_month_day date);

// (month + day) mod 6, a leap month counting as its number: the value of
// the rokuyo table, so that 1/1 is 先勝 (2).
int RokuyoOf(const TLunarDate& date);

// The rokuyo of days 1..31 of `month`; days the month lacks continue the
// cycle of its last day.  None outside the years 1900..2100.
std::optional<Kyureki> RokuyoTableOf(std::chrono::year_month month);

}  // namespace koyomaru
