#pragma once
// What the Draw command puts on the picture, shared by the windows and the
// batch mode: the calendar with its shadow, or the memo line with its shadow.

#include <chrono>
#include <functional>
#include <string_view>

#include "app/Settings.h"
#include "engine/Canvas.h"
#include "engine/DayList.h"
#include "engine/MonthCalendar.h"

namespace koyomaru {

// The drawing choices of the settings.  A list with nothing selected draws
// as its first item, since the engine needs every style in range.
CalendarStyle CalendarStyleOf(const TSettings& settings);

// The rokuyo of the drawn month: from the old calendar when AutoRokuyo is
// on and the month lies in the years it is computed for, else the
// settings' Kyureki table.
Kyureki RokuyoTableToDraw(const TSettings& settings, std::chrono::year_month month);

// The holiday list the drawing looks days up in: with NationalHolidays on,
// the national holidays of `month` follow the lines of holiday.txt, so that
// a line of the file for the same day gives the name.
DayList HolidaysToDraw(const TSettings& settings, std::chrono::year_month month, const DayList& holidays);

// Called before each pass with the pass's measures.
using TPassObserver = std::function<void(const TCalendarMeasures&)>;

// The shadow pass (when Shadow is on: moved by the offsets, all three
// colours the shadow colour, italic added when Italic is on), then the
// normal pass at (Left, Top).
// The rokuyo labels and holidays are those of RokuyoTableToDraw and
// HolidaysToDraw.
void DrawCalendar(Canvas& canvas, const TSettings& settings, std::chrono::year_month_day date, const DayList& holidays,
                  const DayList& schedules, const TPassObserver& beforePass = {});

// The memo line: its shadow when MemoShadow is on, then the text in the
// memo font's own colour, both with a clear brush.
void DrawMemo(Canvas& canvas, const TSettings& settings, std::string_view text);

}  // namespace koyomaru
