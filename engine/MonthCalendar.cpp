#include "engine/MonthCalendar.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "engine/TextStyles.h"

namespace koyomaru {
namespace {

constexpr int kColumns = 7;
constexpr int kWeeks = 6;
constexpr int kLongestMonth = 31;
constexpr int kMaxPointSize = 255;  // sizes are held in 8 bits
constexpr std::string_view kCellWidthSample = "99";
constexpr std::string_view kLineHeightSample = "|";

// Widths and heights are held in 16 bits; a canvas that reports more
// saturates instead of wrapping into a small or negative value.
int Pixels16(int value) { return std::clamp(value, 0, int{std::numeric_limits<std::uint16_t>::max()}); }

// Positions are computed wide, so that an origin near the end of the int
// range cannot overflow, and saturate at its ends.
int Coordinate(long long value) {
  return static_cast<int>(
      std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// How far a text centred in a cell reaches into the next cell's text, at
// a cell width: the centring is the one DrawCentered does.
long long Overreach(long long cellWidth, int hSpace, int left, int right) {
  const long long leftEnd = (cellWidth - left) / 2 + left;
  const long long rightStart = cellWidth + hSpace + (cellWidth - right) / 2;
  return std::max(0LL, leftEnd - rightStart);
}

// The cell width at which no weekday name runs into the next one, nor any
// day numeral into the next day's, in any month.  A layout where none did
// keeps its width, so it draws as it always has; otherwise the cell grows
// just enough.
int CellWidthKeepingApart(int cellWidth, int hSpace, std::span<const int> weekdays, std::span<const int> numerals) {
  constexpr long long kWidest = std::numeric_limits<std::uint16_t>::max();
  long long width = cellWidth;
  for (;;) {
    long long overlap = 0;
    for (std::span<const int> texts : {weekdays, numerals})
      for (std::size_t i = 1; i < texts.size(); ++i)
        overlap = std::max(overlap, Overreach(width, hSpace, texts[i - 1], texts[i]));
    // Each pixel added moves the next text on by about a pixel, and the
    // centring by half of one: a few rounds at most.
    if (overlap == 0 || width >= kWidest) return static_cast<int>(std::min(width, kWidest));
    width += overlap;
  }
}

struct TMonthFacts {
  int year = 0;
  int month = 0;
  int firstWeekday = 0;  // 0 = Sunday
  int lastDay = 0;
};

TMonthFacts MonthFactsOf(std::chrono::year_month ym) {
  using namespace std::chrono;
  TMonthFacts facts;
  facts.year = static_cast<int>(ym.year());
  facts.month = static_cast<int>(static_cast<unsigned>(ym.month()));
  facts.firstWeekday = static_cast<int>(weekday{sys_days{ym / 1}}.c_encoding());
  facts.lastDay = static_cast<int>(static_cast<unsigned>(year_month_day_last{ym / last}.day()));
  return facts;
}

// Everything one drawing needs besides the canvas.
struct TCalendarDrawing {
  Canvas& canvas;
  int x;
  const CalendarStyle& style;
  const TCalendarMeasures& measures;
  TMonthFacts facts;

  // Left edge of column c.
  long long ColumnLeft(int c) const { return x + static_cast<long long>(c) * (measures.cellWidth + style.H_Space); }

  // Centres a text in column c; the division truncates toward zero, also
  // when the text is wider than the column.
  void DrawCentered(int c, long long top, std::string_view text) const {
    if (text.empty()) return;
    const int width = Pixels16(canvas.TextWidth(text));
    canvas.TextOut(Coordinate(ColumnLeft(c) + (measures.cellWidth - width) / 2), Coordinate(top), text);
  }
};

void DrawHeadings(const TCalendarDrawing& d, int y) {
  const CalendarStyle& s = d.style;
  d.canvas.SetFontColor(s.WeekColor);
  d.canvas.SetFontSize(d.measures.headingSize);
  const std::string month = MonthText(d.facts.month, s.MonthType, s.MonthNum);
  if (!month.empty()) d.canvas.TextOut(d.x, y, month);

  // The year ends calendarWidth right of the origin, H_Space beyond the
  // Saturday column; its top is level with the month heading.
  d.canvas.SetFontSize(d.measures.yearSize);
  const std::string year = YearText(d.facts.year, d.facts.month, d.facts.lastDay, s.YearType, s.YearNum, s.Nen);
  if (year.empty()) return;
  const int width = Pixels16(d.canvas.TextWidth(year));
  d.canvas.TextOut(Coordinate(static_cast<long long>(d.x) + d.measures.calendarWidth - width), y, year);
}

TColor ColumnColor(const CalendarStyle& s, int c) {
  if (c == 0) return s.HolidayColor;
  if (c == kColumns - 1) return s.SaturdayColor;
  return s.WeekColor;
}

void DrawWeekdayRow(const TCalendarDrawing& d) {
  d.canvas.SetFontSize(d.measures.weekdaySize);
  const long long top = static_cast<long long>(d.measures.gridTop) - d.measures.weekdayHeight;
  for (int c = 0; c < kColumns; ++c) {
    d.canvas.SetFontColor(ColumnColor(d.style, c));
    d.DrawCentered(c, top, WeekdayText(c, d.style.WeekType));
  }
}

void DrawDayCell(const TCalendarDrawing& d, int r, int c, const Kyureki& kyureki, const DayList& holidays,
                 const DayList& schedules, const TDayNotes& notes) {
  const CalendarStyle& s = d.style;
  const TCalendarMeasures& m = d.measures;
  const int day = kColumns * r + c + 1 - d.facts.firstWeekday;
  const bool valid = day >= 1 && day <= d.facts.lastDay;
  const long long cellTop = m.gridTop + static_cast<long long>(r) * (m.rowHeight + s.V_Space);

  d.canvas.SetFontSize(m.daySize);
  TColor color = ColumnColor(s, c);
  std::string holidayTitle;
  if (valid && s.ShowHoliday) {
    THolidayMatch holiday = FindHoliday(holidays, d.facts.month, day);
    if (holiday.Found) {
      holidayTitle = std::move(holiday.Title);
      color = s.HolidayColor;
    }
  }
  d.canvas.SetFontColor(color);
  if (valid) d.DrawCentered(c, cellTop, NumberText(day, s.DayType));

  d.canvas.SetFontSize(m.smallSize);
  d.canvas.SetFontColor(s.WeekColor);
  if (!valid) return;
  if (s.Rokuyo) d.DrawCentered(c, cellTop + m.dayHeight, RokuyoLabel(day, kyureki, s.RokuyoType));
  // A schedule title wins over the holiday title; an empty one counts as
  // no schedule.
  std::string name = s.ShowName ? FindSchedule(schedules, d.facts.month, day) : std::string();
  if (name.empty() && s.ShowHolidayName) {
    name = std::move(holidayTitle);
    d.canvas.SetFontColor(s.HolidayColor);
  }
  const std::string& note = notes[static_cast<std::size_t>(day - 1)];
  if (!note.empty() && name.empty()) {
    // With no name before it, a note takes the schedule colour.
    d.canvas.SetFontColor(s.WeekColor);
    name = note;
  } else if (!note.empty()) {
    name += ' ' + note;
  }
  d.DrawCentered(c, cellTop + m.dayHeight + m.smallHeight, name);
}

}  // namespace

TCalendarMeasures MeasureCalendar(Canvas& canvas, int y, const TFont& font, const CalendarStyle& style) {
  canvas.SetFont(font);
  canvas.SetBrushStyle(TBrushStyle::bsClear);
  TCalendarMeasures m;
  // A size beyond 8 bits is taken as the largest one rather than wrapped,
  // and the heading sizes grow past it rather than wrap to tiny ones.
  m.daySize = std::clamp(canvas.Font().Size, 0, kMaxPointSize);
  m.headingSize = m.daySize + 6;
  m.yearSize = m.headingSize - 4;
  m.weekdaySize = m.daySize / 2;
  m.smallSize = m.daySize / 3;

  canvas.SetFontSize(m.daySize);
  m.cellWidth = Pixels16(canvas.TextWidth(kCellWidthSample));
  m.dayHeight = Pixels16(canvas.TextHeight(kLineHeightSample));
  std::array<int, kLongestMonth> numerals{};
  for (int day = 1; day <= kLongestMonth; ++day)
    numerals[day - 1] = Pixels16(canvas.TextWidth(NumberText(day, style.DayType)));
  canvas.SetFontSize(m.headingSize);
  m.headingHeight = Pixels16(canvas.TextHeight(kLineHeightSample));
  canvas.SetFontSize(m.weekdaySize);
  m.weekdayHeight = Pixels16(canvas.TextHeight(kLineHeightSample));
  std::array<int, kColumns> weekdays{};
  for (int c = 0; c < kColumns; ++c) weekdays[c] = Pixels16(canvas.TextWidth(WeekdayText(c, style.WeekType)));
  m.cellWidth = CellWidthKeepingApart(m.cellWidth, style.H_Space, weekdays, numerals);
  canvas.SetFontSize(m.smallSize);
  m.smallHeight = Pixels16(canvas.TextHeight(kLineHeightSample));

  // Holiday names alone add no line: they share the schedule line.
  m.rowHeight = m.dayHeight + (style.Rokuyo ? m.smallHeight : 0) + (style.ShowName || style.Notes ? m.smallHeight : 0);
  m.calendarWidth = kColumns * m.cellWidth + kColumns * style.H_Space;
  m.gridTop = Coordinate(static_cast<long long>(y) + m.headingHeight + style.V_Space + m.weekdayHeight);
  return m;
}

void DrawMonthCalendar(Canvas& canvas, int x, int y, const TFont& font, std::chrono::year_month_day date,
                       const CalendarStyle& style, const Kyureki& kyureki, const DayList& holidays,
                       const DayList& schedules, const TDayNotes& notes) {
  const TCalendarMeasures measures = MeasureCalendar(canvas, y, font, style);
  const std::chrono::year_month ym = date.year() / date.month();
  // A month outside 1..12 has no calendar to draw.
  if (!ym.ok()) return;
  const TCalendarDrawing drawing{canvas, x, style, measures, MonthFactsOf(ym)};
  DrawHeadings(drawing, y);
  DrawWeekdayRow(drawing);
  for (int r = 0; r < kWeeks; ++r)
    for (int c = 0; c < kColumns; ++c) DrawDayCell(drawing, r, c, kyureki, holidays, schedules, notes);
}

}  // namespace koyomaru
