#include "app/Drawing.h"

#include <algorithm>
#include <climits>

#include "engine/LunarCalendar.h"
#include "engine/NationalHolidays.h"

namespace koyomaru {
namespace {

int InRangeOrFirst(int index, int count) { return index >= 0 && index < count ? index : 0; }

// Every month is laid out on six week rows, filled or not.
constexpr int kWeekRows = 6;

// A calendar pass's box from its measures.  Day names are centred on their
// cell and may reach half a cell beyond the grid on either side.
TDrawnBox CalendarPassBox(int x, int y, const TCalendarMeasures& m, const CalendarStyle& style) {
  const long long spill = m.cellWidth / 2;
  const long long bottom =
      static_cast<long long>(m.gridTop) + kWeekRows * static_cast<long long>(m.rowHeight + style.V_Space);
  auto clamp = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN / 2, INT_MAX / 2)); };
  return {clamp(x - spill), clamp(y), clamp(x + m.calendarWidth + spill), clamp(bottom)};
}

// A line's box: its advance, and beyond it on both sides what a slanted or
// overhanging glyph may reach, up to a third of the line's height.
TDrawnBox TextBox(Canvas& canvas, int x, int y, std::string_view text) {
  const int height = canvas.TextHeight(text);
  const int overhang = height / 3 + 1;
  return {x - overhang, y, x + canvas.TextWidth(text) + overhang, y + height};
}

}  // namespace

TDrawnBox TDrawnBox::United(const TDrawnBox& other) const {
  if (Empty()) return other;
  if (other.Empty()) return *this;
  return {std::min(Left, other.Left), std::min(Top, other.Top), std::max(Right, other.Right),
          std::max(Bottom, other.Bottom)};
}

CalendarStyle CalendarStyleOf(const TSettings& s) {
  CalendarStyle style;
  style.H_Space = static_cast<std::uint8_t>(s.H_Space);
  style.V_Space = static_cast<std::uint8_t>(s.V_Space);
  style.YearType = InRangeOrFirst(s.YearType, kYearTypeCount);
  style.YearNum = InRangeOrFirst(s.YearNum, kNumeralStyleCount);
  style.Nen = s.Nen;
  style.MonthType = InRangeOrFirst(s.MonthType, kMonthTypeCount);
  style.MonthNum = InRangeOrFirst(s.MonthNum, kNumeralStyleCount);
  style.WeekType = InRangeOrFirst(s.WeekType, kWeekTypeCount);
  style.DayType = InRangeOrFirst(s.DayType, kNumeralStyleCount);
  style.WeekColor = s.WeekColor;
  style.HolidayColor = s.HolidayColor;
  style.SaturdayColor = s.SaturdayColor;
  style.Rokuyo = s.Rokuyo;
  style.RokuyoType = InRangeOrFirst(s.RokuyoType, kRokuyoTypeCount);
  style.ShowHoliday = s.ShowHoliday;
  style.ShowHolidayName = s.ShowHolidayName;
  style.ShowName = s.ShowName;
  return style;
}

Kyureki RokuyoTableToDraw(const TSettings& s, std::chrono::year_month month) {
  if (!s.AutoRokuyo) return s.Kyureki;
  return RokuyoTableOf(month).value_or(s.Kyureki);
}

DayList HolidaysToDraw(const TSettings& s, std::chrono::year_month month, const DayList& holidays) {
  if (!s.NationalHolidays || !month.ok()) return holidays;
  DayList merged = holidays;
  for (const TNationalHoliday& holiday : NationalHolidaysOf(month)) {
    const std::chrono::year_month_day date{holiday.Date};
    merged.Lines.push_back(DayKey(static_cast<int>(static_cast<unsigned>(date.month())),
                                  static_cast<int>(static_cast<unsigned>(date.day()))) +
                           holiday.Name);
  }
  return merged;
}

TDrawnBox DrawCalendar(Canvas& canvas, const TSettings& s, std::chrono::year_month_day date, const DayList& holidays,
                       const DayList& schedules, const TPassObserver& beforePass) {
  const CalendarStyle style = CalendarStyleOf(s);
  const std::chrono::year_month month = date.year() / date.month();
  const Kyureki rokuyo = RokuyoTableToDraw(s, month);
  const DayList holidaysToDraw = HolidaysToDraw(s, month, holidays);
  TDrawnBox box;
  auto pass = [&](int x, int y, const TFont& font, const CalendarStyle& passStyle) {
    const TCalendarMeasures measures = MeasureCalendar(canvas, y, font, passStyle);
    if (beforePass) beforePass(measures);
    box = box.United(CalendarPassBox(x, y, measures, passStyle));
    DrawMonthCalendar(canvas, x, y, font, date, passStyle, rokuyo, holidaysToDraw, schedules);
  };
  if (s.Shadow) {
    TFont font = s.CalendarFont;
    if (s.Italic) font.Style |= fsItalic;
    CalendarStyle shadow = style;
    shadow.WeekColor = shadow.HolidayColor = shadow.SaturdayColor = s.ShadowColor;
    pass(s.Left + s.OffsetLeft, s.Top + s.OffsetTop, font, shadow);
  }
  pass(s.Left, s.Top, s.CalendarFont, style);
  return box;
}

TDrawnBox DrawMemo(Canvas& canvas, const TSettings& s, std::string_view text) {
  canvas.SetBrushStyle(TBrushStyle::bsClear);
  TDrawnBox box;
  if (s.MemoShadow) {
    TFont shadow = s.MemoFont;
    shadow.Color = s.MemoShadowColor;
    if (s.MemoItalic) shadow.Style |= fsItalic;
    canvas.SetFont(shadow);
    const int x = s.MemoLeft + s.MemoOffsetLeft, y = s.MemoTop + s.MemoOffsetTop;
    box = TextBox(canvas, x, y, text);
    canvas.TextOut(x, y, text);
  }
  canvas.SetFont(s.MemoFont);
  box = box.United(TextBox(canvas, s.MemoLeft, s.MemoTop, text));
  canvas.TextOut(s.MemoLeft, s.MemoTop, text);
  return box;
}

}  // namespace koyomaru
