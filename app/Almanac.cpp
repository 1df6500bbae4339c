/*
 * Prints a tab-separated almanac for one year or one of its months, walking every day from the
 * first to the last and joining the weekday, the old-calendar date, the rokuyo, the national
 * holiday and the calendar notes. The lunar calendar is built for that one year only. The holidays
 * are matched with one cursor that only moves forward with the days, so their list must be in date
 * order.
 */
#include "app/Almanac.h"

#include <array>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

#include "engine/CalendarNotes.h"
#include "engine/LunarCalendar.h"
#include "engine/NationalHolidays.h"
#include "engine/Rokuyo.h"

namespace koyomaru {
namespace {

using namespace std::chrono;

// Indexed by c_encoding, where Sunday is 0.
constexpr std::array<std::string_view, 7> kWeekdayKanji = {"日", "月", "火", "水", "木", "金", "土"};

std::string IsoDate(year_month_day date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  return text;
}

std::string LunarText(const TLunarDate& date) {
  // A day in leap month 4 on day 15 prints as 閏4/15.
  return (date.Leap ? "閏" : "") + std::to_string(date.Month) + "/" + std::to_string(date.Day);
}

}  // namespace

void WriteAlmanac(std::ostream& out, int y, std::optional<unsigned> m) {
  const TLunarCalendar calendar(y, y);
  const std::vector<TNationalHoliday> holidays = NationalHolidaysOf(y);
  // Without a month this spans January 1 to December 31; with month 2 of 2024 it spans 2024-02-01
  // to 2024-02-29.
  const sys_days first{year{y} / month{m.value_or(1)} / 1};
  const sys_days last{year_month_day_last{year{y} / month{m.value_or(12)} / std::chrono::last}};
  auto holiday = holidays.begin();
  for (sys_days d = first; d <= last; d += days{1}) {
    while (holiday != holidays.end() && holiday->Date < d) ++holiday;
    const TLunarDate lunar = *calendar.DateOf(d);
    out << IsoDate(year_month_day{d}) << '\t' << kWeekdayKanji[weekday{d}.c_encoding()] << '\t' << LunarText(lunar)
        << '\t' << RokuyoName(RokuyoOf(lunar), 0) << '\t'
        << (holiday != holidays.end() && holiday->Date == d ? holiday->Name : std::string());
    // The notes follow the first five fields, so that readers of those keep working.
    const TCalendarNotes notes = CalendarNotesOf(year_month_day{d});
    out << '\t' << notes.Sekki << '\t' << notes.Zassetsu << '\t' << notes.Moon << '\t' << notes.Kanshi << '\t'
        << notes.Senjitsu << '\n';
  }
}

}  // namespace koyomaru
