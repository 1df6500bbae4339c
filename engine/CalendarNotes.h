#pragma once
// The calendar notes (暦注) printed beside a day: the solar terms, the
// seasonal days, the Moon's quarters, the day's sexagenary sign and the
// lucky days reckoned from them, all at Japan Standard Time.

#include <chrono>
#include <string>

namespace koyomaru {

struct TCalendarNotes {
  std::string Sekki;     // 二十四節気 on this day, or empty
  std::string Zassetsu;  // 雑節, several joined by "・" in the order, or empty
  std::string Moon;      // 新月, 上弦, 満月 or 下弦 on this day, or empty
  std::string Kanshi;    // the day's 干支, e.g. "戊午" (always set within the years)
  std::string Senjitsu;  // 天赦日 and/or 一粒万倍日 joined by "・", or empty
  bool operator==(const TCalendarNotes&) const = default;
};

// The notes of a day at Japan Standard Time, for 1900..2100; all empty outside.
// Computed once per year and cached (thread-safe: the batch mode draws months in parallel).
TCalendarNotes CalendarNotesOf(std::chrono::year_month_day date);

}  // namespace koyomaru
