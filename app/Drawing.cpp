#include "app/Drawing.h"

#include "engine/LunarCalendar.h"
#include "engine/NationalHolidays.h"

namespace koyomaru {
namespace {

int InRangeOrFirst(int index, int count) { return index >= 0 && index < count ? index : 0; }

}  // namespace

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

void DrawCalendar(Canvas& canvas, const TSettings& s, std::chrono::year_month_day date, const DayList& holidays,
                  const DayList& schedules, const TPassObserver& beforePass) {
  const CalendarStyle style = CalendarStyleOf(s);
  const std::chrono::year_month month = date.year() / date.month();
  const Kyureki rokuyo = RokuyoTableToDraw(s, month);
  const DayList holidaysToDraw = HolidaysToDraw(s, month, holidays);
  auto pass = [&](int x, int y, const TFont& font, const CalendarStyle& passStyle) {
    if (beforePass) beforePass(MeasureCalendar(canvas, y, font, passStyle));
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
}

void DrawMemo(Canvas& canvas, const TSettings& s, std::string_view text) {
  canvas.SetBrushStyle(TBrushStyle::bsClear);
  if (s.MemoShadow) {
    TFont shadow = s.MemoFont;
    shadow.Color = s.MemoShadowColor;
    if (s.MemoItalic) shadow.Style |= fsItalic;
    canvas.SetFont(shadow);
    canvas.TextOut(s.MemoLeft + s.MemoOffsetLeft, s.MemoTop + s.MemoOffsetTop, text);
  }
  canvas.SetFont(s.MemoFont);
  canvas.TextOut(s.MemoLeft, s.MemoTop, text);
}

}  // namespace koyomaru
