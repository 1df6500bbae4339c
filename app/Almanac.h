#pragma once
// The almanac the batch mode prints: one line per day with its weekday,
// its date in the old calendar, its rokuyo, its national holiday and its
// calendar notes.

#include <chrono>
#include <iosfwd>
#include <optional>

namespace koyomaru {

// One TAB-separated line per day of `year` (or of its `month` only):
// YYYY-MM-DD, the weekday as one kanji, the lunar date as M/D with 閏
// before a leap month's number, the rokuyo of name table 0, and the
// national holiday's name or nothing; then the calendar notes: the solar
// term, the seasonal days, the Moon's quarter, the day's 干支 and the lucky
// days, each empty where none falls.  The year must lie within 1900..2100
// (std::out_of_range otherwise).
void WriteAlmanac(std::ostream& out, int year, std::optional<unsigned> month = std::nullopt);

}  // namespace koyomaru
