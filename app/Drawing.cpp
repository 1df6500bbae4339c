#include "app/Drawing.h"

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

void DrawCalendar(Canvas& canvas, const TSettings& s, std::chrono::year_month_day date, const DayList& holidays,
                  const DayList& schedules, const TPassObserver& beforePass) {
  const CalendarStyle style = CalendarStyleOf(s);
  auto pass = [&](int x, int y, const TFont& font, const CalendarStyle& passStyle) {
    if (beforePass) beforePass(MeasureCalendar(canvas, y, font, passStyle));
    DrawMonthCalendar(canvas, x, y, font, date, passStyle, s.Kyureki, holidays, schedules);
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
