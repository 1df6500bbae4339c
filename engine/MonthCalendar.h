#pragma once
// Draws the calendar of one month as text on a canvas: month heading at the
// top left, year heading at the top right, the weekday row and a grid of six
// weeks by seven days, Sunday first.

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "engine/Canvas.h"
#include "engine/DayList.h"
#include "engine/Rokuyo.h"
#include "engine/Types.h"

namespace koyomaru {

// The drawing choices; fields bear the names of the settings keys.
struct CalendarStyle {
  std::uint8_t H_Space = 24;                  // pixels after each column
  std::uint8_t V_Space = 8;                   // pixels above the weekday row and between weeks
  int YearType = 0;                           // 0..3, see YearText
  int YearNum = 0;                            // numeral style 0..6
  bool Nen = true;                            // append 年 to the year
  int MonthType = 0;                          // 0..7, see MonthText
  int MonthNum = 0;                           // numeral style of month forms 0 and 2
  int WeekType = 0;                           // 0..8, see WeekdayText
  int DayType = 0;                            // numeral style of the day numbers
  TColor WeekColor = clWhite;                 // ordinary days, headings, rokuyo, schedules
  TColor HolidayColor = RGBColor(255, 0, 0);  // Sundays, listed holidays, holiday names
  TColor SaturdayColor = RGBColor(0, 0, 128);
  bool Rokuyo = true;       // a rokuyo label under each day
  int RokuyoType = 0;       // 0..2, see RokuyoLabel
  bool ShowHoliday = true;  // colour the days of the holiday list
  bool ShowHolidayName = true;
  bool ShowName = true;  // schedule titles
  bool Notes = false;    // day notes: they need the name line as schedules do
};

// Text added to the name line of days 1..31, after the holiday or schedule
// name; an empty one adds nothing.
using TDayNotes = std::array<std::string, 31>;

// Sizes and pixel measures of one drawing, all following from the font.
struct TCalendarMeasures {
  int daySize = 0;  // point sizes
  int headingSize = 0;
  int yearSize = 0;
  int weekdaySize = 0;
  int smallSize = 0;
  int cellWidth = 0;  // pixels; grown where a weekday name or day numeral would reach the next one
  int dayHeight = 0;
  int headingHeight = 0;
  int weekdayHeight = 0;
  int smallHeight = 0;
  int rowHeight = 0;
  int calendarWidth = 0;
  int gridTop = 0;  // canvas y of the first week row
  bool operator==(const TCalendarMeasures&) const = default;
};

// Measures for a calendar whose top is at `y`.  Leaves the canvas font at
// the given font with the small size.
TCalendarMeasures MeasureCalendar(Canvas& canvas, int y, const TFont& font, const CalendarStyle& style);

// Draws with the top-left corner of the month heading at (x, y).  Only the
// year and month of `date` count.  The canvas keeps the clear brush and the
// size and colour the drawing ended with.  A day's note is drawn in its name
// line's colour, the schedule colour where the line has no name.
void DrawMonthCalendar(Canvas& canvas, int x, int y, const TFont& font, std::chrono::year_month_day date,
                       const CalendarStyle& style, const Kyureki& kyureki, const DayList& holidays,
                       const DayList& schedules, const TDayNotes& notes = {});

}  // namespace koyomaru
