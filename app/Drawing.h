#pragma once
// What the Draw command puts on the picture, shared by the windows and the
// batch mode: the calendar with its shadow, or the memo line with its shadow.

#include <chrono>
#include <functional>
#include <string_view>
#include <vector>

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

// The calendar notes of each day of `month` that the settings choose, in
// the order solar term, seasonal days, moon phase, lucky days, separated by
// spaces; empty days outside 1900..2100.
TDayNotes NotesToDraw(const TSettings& settings, std::chrono::year_month month);

// The part of the picture a drawing covers, shadow included, in picture
// pixels; Right and Bottom lie just outside it.  The preview lets the user
// pick the drawing up there.
struct TDrawnBox {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool Empty() const { return Right <= Left || Bottom <= Top; }
  bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  // The smallest box holding both.
  TDrawnBox United(const TDrawnBox& other) const;
  bool operator==(const TDrawnBox&) const = default;
};

// Called before each pass with the pass's measures.
using TPassObserver = std::function<void(const TCalendarMeasures&)>;

// The boxes of the texts a drawing put on the canvas, shadows included.
using TTextBoxes = std::vector<TBox>;

// What a drawing put on the canvas: its texts, and the band behind them
// (empty when there is none).
struct TDrawing {
  TTextBoxes texts;
  TBox backdrop;
};

// The backdrop (when Backdrop is on: a rounded band around the normal
// pass's texts, half a row's height wider on every side), the shadow pass
// (when Shadow is on: moved by the offsets, all three colours the shadow
// colour, italic added when Italic is on), then the normal pass at
// (Left, Top).
// The rokuyo labels, holidays and notes are those of RokuyoTableToDraw,
// HolidaysToDraw and NotesToDraw.
TDrawing DrawCalendar(Canvas& canvas, const TSettings& settings, std::chrono::year_month_day date,
                      const DayList& holidays, const DayList& schedules, const TPassObserver& beforePass = {});

// The memo line: its backdrop when MemoBackdrop is on (half the line's
// height around it), its shadow when MemoShadow is on, then the text in
// the memo font's own colour, both with a clear brush.
TDrawing DrawMemo(Canvas& canvas, const TSettings& settings, std::string_view text);

// The box the preview lets the user pick a drawing up by: every text,
// widened by what a slanted or overhanging glyph may reach (a third of its
// height), and the backdrop, which moves with them.
TDrawnBox GrabBox(const TDrawing& drawing);

// How many of the boxes reach outside a picture of the given size.
int TextsOutside(const TTextBoxes& boxes, int pictureWidth, int pictureHeight);

// The calendar scaled by one factor: its font size, the gaps and the
// shadow offsets, each rounded and kept within its setting's range.
TSettings ScaleCalendar(const TSettings& settings, double factor);

// The memo's counterpart: its font size and shadow offsets.
TSettings ScaleMemo(const TSettings& settings, double factor);

// The calendar scaled so that it is as wide as a quarter of the picture,
// or as near below it as the font sizes allow, measured on `measure`.
TSettings FitCalendarToPicture(const TSettings& settings, int pictureWidth, Canvas& measure);

}  // namespace koyomaru
