/*
 * Turns the settings into what the engine's drawing calls take: style indices kept in range, the
 * month's rokuyo table, holiday lines and day notes. It then draws the calendar or the memo
 * through a canvas wrapper that records the box of each text. With a backdrop, DrawCalendar first
 * runs a measuring pass that only collects boxes to size the band. It fills the band, then draws
 * an optional shadow pass, then the normal pass, and returns the drawn passes' boxes. GrabBox,
 * TextsOutside and the scaling functions work afterwards on those boxes and settings; the fit
 * finds its size by binary search.
 */
#include "app/Drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/CalendarNotes.h"
#include "engine/LunarCalendar.h"
#include "engine/NationalHolidays.h"

namespace koyomaru {
namespace {

// Any index outside 0..count-1 falls back to 0: with count 3, both 3 and -1 give 0.
int InRangeOrFirst(int index, int count) { return index >= 0 && index < count ? index : 0; }

constexpr int kMaxFontSize = 255;  // the drawing holds sizes in 8 bits

// Narrows a long long result to int by clamping instead of wrapping, so INT_MAX + 10 stays
// INT_MAX. The box arithmetic below widens its operands before adding so that this sees the true
// sum.
int Saturated(long long value) {
  return static_cast<int>(
      std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// `value` times `factor`, rounded and kept within low..high.
int Scaled(int value, double factor, int low, int high) {
  return static_cast<int>(std::clamp<double>(std::lround(value * factor), low, high));
}

// Passes everything on to `inner` and notes the box of every text; with
// `draw` off it only measures, so that a drawing's extent is known before
// anything of it is drawn.
class TTextBoxCanvas : public TForwardingCanvas {
 public:
  TTextBoxCanvas(Canvas& inner, bool draw) : TForwardingCanvas(inner), draw_(draw) {}
  void TextOut(int x, int y, std::string_view text) override {
    // Empty texts leave no box, so they cannot stretch the band or the grab box.
    if (text.empty()) return;
    // The box runs from (x, y) by the width and height that the inner canvas measures under
    // whatever font it holds at this call.
    boxes_.push_back({x, y, Saturated(static_cast<long long>(x) + Inner().TextWidth(text)),
                      Saturated(static_cast<long long>(y) + Inner().TextHeight(text))});
    if (draw_) Inner().TextOut(x, y, text);
  }
  // In measuring mode the fill is skipped too, so a probe leaves no ink on the target.
  void FillRoundRect(const TBox& box, int radius, TColor color, int alpha) override {
    if (draw_) Inner().FillRoundRect(box, radius, color, alpha);
  }

  // Hands the collected boxes over by move.
  TTextBoxes TakeBoxes() { return std::move(boxes_); }

 private:
  bool draw_;
  TTextBoxes boxes_;
};

// The band behind texts: their common box grown by `margin` on every side,
// its corners rounded by as much.  Returns the band.
TBox DrawBackdrop(Canvas& canvas, const TTextBoxes& boxes, int margin, TColor color, int alpha) {
  // No texts means no band: an empty TBox is returned and nothing is filled.
  if (boxes.empty()) return {};
  TBox band = boxes.front();
  for (const TBox& box : boxes) {
    band.Left = std::min(band.Left, box.Left);
    band.Top = std::min(band.Top, box.Top);
    band.Right = std::max(band.Right, box.Right);
    band.Bottom = std::max(band.Bottom, box.Bottom);
  }
  // Texts spanning 10..110 across and 20..60 down, with margin 8, give a band of 2..118 by 12..68.
  band = {Saturated(static_cast<long long>(band.Left) - margin), Saturated(static_cast<long long>(band.Top) - margin),
          Saturated(static_cast<long long>(band.Right) + margin),
          Saturated(static_cast<long long>(band.Bottom) + margin)};
  canvas.FillRoundRect(band, margin, color, alpha);
  return band;
}

}  // namespace

// An empty box counts for nothing, so uniting with the zero-sized default gives the other box
// unchanged instead of stretching it to the origin.
TDrawnBox TDrawnBox::United(const TDrawnBox& other) const {
  if (Empty()) return other;
  if (other.Empty()) return *this;
  return {std::min(Left, other.Left), std::min(Top, other.Top), std::max(Right, other.Right),
          std::max(Bottom, other.Bottom)};
}

// The gaps are narrowed to 8 bits as they stand, while each list index goes through
// InRangeOrFirst. Notes turns on when any of the four note kinds is chosen.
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
  style.Notes = s.ShowSekki || s.ShowZassetsu || s.ShowMoon || s.ShowSenjitsu;
  return style;
}

// Without AutoRokuyo the settings' fixed table is used. With it, a month that RokuyoTableOf has no
// table for falls back to the same fixed table.
Kyureki RokuyoTableToDraw(const TSettings& s, std::chrono::year_month month) {
  if (!s.AutoRokuyo) return s.Kyureki;
  return RokuyoTableOf(month).value_or(s.Kyureki);
}

// Hands back the file's list unchanged when NationalHolidays is off or the month is not valid.
// Otherwise it returns a copy with one line per national holiday appended after the file's lines.
DayList HolidaysToDraw(const TSettings& s, std::chrono::year_month month, const DayList& holidays) {
  if (!s.NationalHolidays || !month.ok()) return holidays;
  DayList merged = holidays;
  for (const TNationalHoliday& holiday : NationalHolidaysOf(month)) {
    const std::chrono::year_month_day date{holiday.Date};
    // Each appended line is DayKey of the holiday's month and day followed directly by its name.
    merged.Lines.push_back(DayKey(static_cast<int>(static_cast<unsigned>(date.month())),
                                  static_cast<int>(static_cast<unsigned>(date.day()))) +
                           holiday.Name);
  }
  return merged;
}

// Days run from 1 to the month's last day, and day d goes into slot d - 1; a leap-year February
// fills 29 slots.
TDayNotes NotesToDraw(const TSettings& s, std::chrono::year_month month) {
  using namespace std::chrono;
  TDayNotes notes;
  // CalendarStyleOf is used only for its Notes flag, which is true when at least one note kind is
  // chosen.
  if (!CalendarStyleOf(s).Notes || !month.ok()) return notes;
  const unsigned lastDay = static_cast<unsigned>(year_month_day_last{month / last}.day());
  for (unsigned d = 1; d <= lastDay; ++d) {
    const TCalendarNotes found = CalendarNotesOf(month / day{d});
    std::string& text = notes[d - 1];
    // Adds a chosen, nonempty note with a single space only between notes. With Sekki empty and
    // Moon and Senjitsu both set, the text is the moon note, a space, then the lucky-day note.
    auto add = [&text](bool chosen, const std::string& note) {
      if (!chosen || note.empty()) return;
      if (!text.empty()) text += ' ';
      text += note;
    };
    add(s.ShowSekki, found.Sekki);
    add(s.ShowZassetsu, found.Zassetsu);
    add(s.ShowMoon, found.Moon);
    add(s.ShowSenjitsu, found.Senjitsu);
  }
  return notes;
}

TDrawing DrawCalendar(Canvas& target, const TSettings& s, std::chrono::year_month_day date, const DayList& holidays,
                      const DayList& schedules, const TPassObserver& beforePass) {
  const CalendarStyle style = CalendarStyleOf(s);
  const std::chrono::year_month month = date.year() / date.month();
  const Kyureki rokuyo = RokuyoTableToDraw(s, month);
  const DayList holidaysToDraw = HolidaysToDraw(s, month, holidays);
  const TDayNotes notes = NotesToDraw(s, month);
  TBox backdrop;
  if (s.Backdrop) {
    // The probe runs the normal pass without ink. The band has to be filled before any text lands
    // on it, and its size comes from that pass's boxes.
    TTextBoxCanvas probe(target, false);
    const TCalendarMeasures m = MeasureCalendar(probe, s.Top, s.CalendarFont, style);
    DrawMonthCalendar(probe, s.Left, s.Top, s.CalendarFont, date, style, rokuyo, holidaysToDraw, schedules, notes);
    // The margin, and so the corner radius, is half a row: a row height of 24 widens the band by
    // 12 on every side.
    backdrop = DrawBackdrop(target, probe.TakeBoxes(), m.rowHeight / 2, s.BackdropColor, s.BackdropAlpha);
  }
  TTextBoxCanvas canvas(target, true);
  // Measures are taken on the drawing canvas at the pass's own y, font and style, so the observer
  // sees the shadow pass's values as well.
  auto pass = [&](int x, int y, const TFont& font, const CalendarStyle& passStyle) {
    if (beforePass) beforePass(MeasureCalendar(canvas, y, font, passStyle));
    DrawMonthCalendar(canvas, x, y, font, date, passStyle, rokuyo, holidaysToDraw, schedules, notes);
  };
  if (s.Shadow) {
    TFont font = s.CalendarFont;
    // Italic changes only the shadow's font; the normal pass keeps CalendarFont as it is set.
    if (s.Italic) font.Style |= fsItalic;
    CalendarStyle shadow = style;
    shadow.WeekColor = shadow.HolidayColor = shadow.SaturdayColor = s.ShadowColor;
    pass(s.Left + s.OffsetLeft, s.Top + s.OffsetTop, font, shadow);
  }
  pass(s.Left, s.Top, s.CalendarFont, style);
  return {canvas.TakeBoxes(), backdrop};
}

// The memo is one text at (MemoLeft, MemoTop), so its band is computed directly rather than by a
// probe. MemoFont is set first so that the measures match the final pass.
TDrawing DrawMemo(Canvas& target, const TSettings& s, std::string_view text) {
  TTextBoxCanvas canvas(target, true);
  canvas.SetBrushStyle(TBrushStyle::bsClear);
  TBox backdrop;
  if (s.MemoBackdrop && !text.empty()) {
    canvas.SetFont(s.MemoFont);
    const int height = canvas.TextHeight(text);
    const TBox box{s.MemoLeft, s.MemoTop, Saturated(static_cast<long long>(s.MemoLeft) + canvas.TextWidth(text)),
                   Saturated(static_cast<long long>(s.MemoTop) + height)};
    // The band is filled on the target rather than on the recording canvas, so it adds no text
    // box.
    backdrop = DrawBackdrop(target, {box}, height / 2, s.MemoBackdropColor, s.MemoBackdropAlpha);
  }
  if (s.MemoShadow) {
    TFont shadow = s.MemoFont;
    shadow.Color = s.MemoShadowColor;
    if (s.MemoItalic) shadow.Style |= fsItalic;
    canvas.SetFont(shadow);
    canvas.TextOut(s.MemoLeft + s.MemoOffsetLeft, s.MemoTop + s.MemoOffsetTop, text);
  }
  // The font is set again because the shadow pass may have left its colour and italic style on the
  // canvas.
  canvas.SetFont(s.MemoFont);
  canvas.TextOut(s.MemoLeft, s.MemoTop, text);
  return {canvas.TakeBoxes(), backdrop};
}

// Starts from the backdrop. When there is none, the backdrop is empty and United skips it.
TDrawnBox GrabBox(const TDrawing& drawing) {
  TDrawnBox box{drawing.backdrop.Left, drawing.backdrop.Top, drawing.backdrop.Right, drawing.backdrop.Bottom};
  for (const TBox& text : drawing.texts) {
    // A text 30 pixels tall gets 30 / 3 + 1 = 11 pixels on either side. Only the left and right
    // edges are widened.
    const int overhang = (text.Bottom - text.Top) / 3 + 1;
    box = box.United({Saturated(static_cast<long long>(text.Left) - overhang), text.Top,
                      Saturated(static_cast<long long>(text.Right) + overhang), text.Bottom});
  }
  return box;
}

// A box counts once however many edges it crosses. Right equal to the width, or Bottom equal to
// the height, still counts as inside.
int TextsOutside(const TTextBoxes& boxes, int width, int height) {
  return static_cast<int>(std::count_if(boxes.begin(), boxes.end(), [&](const TBox& b) {
    return b.Left < 0 || b.Top < 0 || b.Right > width || b.Bottom > height;
  }));
}

// Left and Top stay as they are, and only the sizes, gaps and shadow offsets scale. A 200-point
// font at factor 2 is capped at 255.
TSettings ScaleCalendar(const TSettings& s, double factor) {
  TSettings out = s;
  out.CalendarFont.Size = Scaled(s.CalendarFont.Size, factor, 1, kMaxFontSize);
  out.H_Space = Scaled(s.H_Space, factor, 0, kSpaceMax);
  out.V_Space = Scaled(s.V_Space, factor, 0, kSpaceMax);
  out.OffsetLeft = Scaled(s.OffsetLeft, factor, -kOffsetMax, kOffsetMax);
  out.OffsetTop = Scaled(s.OffsetTop, factor, -kOffsetMax, kOffsetMax);
  return out;
}

// The memo's position stays as it is, and its font size never drops below 1.
TSettings ScaleMemo(const TSettings& s, double factor) {
  TSettings out = s;
  out.MemoFont.Size = Scaled(s.MemoFont.Size, factor, 1, kMaxFontSize);
  out.MemoOffsetLeft = Scaled(s.MemoOffsetLeft, factor, -kOffsetMax, kOffsetMax);
  out.MemoOffsetTop = Scaled(s.MemoOffsetTop, factor, -kOffsetMax, kOffsetMax);
  return out;
}

// The target is a quarter of the picture's width, with a negative width taken as 0: a 1920-pixel
// picture gives 480. from is the current size, at least 1, so atSize(n) scales everything by n /
// from and puts the font at n.
TSettings FitCalendarToPicture(const TSettings& s, int pictureWidth, Canvas& measure) {
  const int target = std::max(pictureWidth, 0) / 4;
  const double from = std::max(s.CalendarFont.Size, 1);
  auto atSize = [&](int size) { return ScaleCalendar(s, size / from); };
  auto width = [&](const TSettings& scaled) {
    return MeasureCalendar(measure, 0, scaled.CalendarFont, CalendarStyleOf(scaled)).calendarWidth;
  };
  // The width grows with the size; the largest size that fits wins.
  int low = 1, high = kMaxFontSize;
  // If even size 1 is too wide, size 1 is returned. Past this point, low always holds a size known
  // to fit.
  if (width(atSize(low)) > target) return atSize(low);
  while (low < high) {
    // Rounding mid up keeps the loop moving when high = low + 1: with low 10 and high 11, mid is
    // 11, and either branch narrows the range.
    const int mid = (low + high + 1) / 2;
    if (width(atSize(mid)) <= target)
      low = mid;
    else
      high = mid - 1;
  }
  return atSize(low);
}

}  // namespace koyomaru
