/*
 * Checks the month-calendar layout and drawing by running MeasureCalendar and DrawMonthCalendar
 * against a fake canvas that records every text it is asked to draw. The fake's metrics are simple
 * functions of text and font size, so every expected position in the tables can be worked out by
 * hand from the size-10 layout described below. Draw measures on a separate probe canvas and draws
 * on the canvas it returns. The tests then pick recorded texts out by their y, an x range or their
 * font size: 16 and 12 for the headings, 10 for day numbers, 5 for weekday names and 3 for the
 * rokuyo and name lines. Parameterised suites cover measures, headings, cell widening, the grid,
 * the small lines, colour rules and day notes, and single tests cover edge cases such as an
 * invalid month and an origin near INT_MAX.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/MonthCalendar.h"

namespace koyomaru {
namespace {

using namespace std::chrono;
using Lines = std::vector<std::string>;

// One recorded TextOut call: its position and text, plus the font size and colour in force at that
// moment. Defaulted equality lets whole vectors of these be compared with EXPECT_EQ.
struct Drawn {
  int x, y;
  std::string text;
  int size;
  TColor color;
  bool operator==(const Drawn&) const = default;
};

// Lets gtest print a Drawn in failure messages and in the context streamed after EXPECT lines.
std::ostream& operator<<(std::ostream& os, const Drawn& d) {
  return os << "'" << d.text << "' at (" << d.x << "," << d.y << ") size " << d.size << " colour " << d.color;
}

// Counts UTF-8 code points by counting every byte that is not a continuation byte (bit pattern
// 10xxxxxx). For example, "2019年" is seven bytes but five code points, so the fake canvas measures
// it as 5 × size.
int CodePoints(std::string_view text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Metrics that are simple functions of text and size: every character is
// `size` pixels wide and every line 2 × size + 1 high, unless a test fixes
// the width of a text.
class FakeCanvas : public Canvas {
 public:
  // Stores the font but forces its charset to DEFAULT_CHARSET, so Font().Charset reads
  // DEFAULT_CHARSET after any SetFont, whatever the caller's font held.
  void SetFont(const TFont& font) override {
    font_ = font;
    font_.Charset = DEFAULT_CHARSET;
  }
  const TFont& Font() const override { return font_; }
  void SetFontSize(int points) override { font_.Size = points; }
  void SetFontColor(TColor color) override { font_.Color = color; }
  void SetFontStyle(int style) override { font_.Style = style; }
  void SetBrushStyle(TBrushStyle style) override { brush = style; }
  void SetBrushColor(TColor) override {}
  // A text listed in fixedWidths gets that width at any font size; any other text is its
  // code-point count times the current size, e.g. "Sun" at size 5 is 15 wide.
  int TextWidth(std::string_view text) override {
    auto fixed = fixedWidths.find(std::string(text));
    return fixed != fixedWidths.end() ? fixed->second : CodePoints(text) * font_.Size;
  }
  // Height ignores the text and is 2 × size + 1, so size 10 gives 21 and size 3 gives 7, the
  // day-line and small-line heights in the measure tables.
  int TextHeight(std::string_view) override { return 2 * font_.Size + 1; }
  void TextOut(int x, int y, std::string_view text) override {
    // Every text must go over a clear brush; because brush starts as bsSolid, a calendar that
    // never switches it fails here on its first text.
    EXPECT_EQ(brush, TBrushStyle::bsClear) << "text must be drawn with a clear brush";
    // Empty texts are dropped rather than recorded, so a heading or name that comes out empty
    // leaves no trace and tests can expect an empty vector.
    if (!text.empty()) drawn.push_back({x, y, std::string(text), font_.Size, font_.Color});
  }
  // Any backdrop call fails the test outright.
  void FillRoundRect(const TBox&, int, TColor, int) override { ADD_FAILURE() << "a calendar draws no backdrop"; }

  std::map<std::string, int> fixedWidths;
  std::vector<Drawn> drawn;
  // Starts solid rather than clear, so the check in TextOut proves that the calendar sets the
  // brush itself.
  TBrushStyle brush = TBrushStyle::bsSolid;

 private:
  TFont font_;
};

constexpr TColor kWeek = 0x010101;
constexpr TColor kHoliday = 0x0000FF;
constexpr TColor kSaturday = 0xFF0000;
// Origin of every drawing unless a test passes another; all expected coordinates below are offsets
// from 100 and 50.
constexpr int kX = 100, kY = 50;

// With font size 10, H_Space 4 and V_Space 2: cells 20 wide at a pitch of
// 24, day lines 21 high, headings 33, weekday row 11, small lines 7; the
// weekday row starts at 85 and the grid at 96.
TFont Font10() {
  TFont font;
  font.Size = 10;
  font.Color = 0x123456;
  return font;
}

// Base style for most tests, with gaps of 4 and 2 and three distinct colours, so a recorded colour
// shows which rule chose it; WeekType 1 gives the three-letter names seen in the weekday-row test.
// Tests then override single fields.
CalendarStyle TestStyle() {
  CalendarStyle s;
  s.H_Space = 4;
  s.V_Space = 2;
  s.WeekType = 1;
  s.WeekColor = kWeek;
  s.HolidayColor = kHoliday;
  s.SaturdayColor = kSaturday;
  return s;
}

struct Calendar {
  FakeCanvas canvas;
  TCalendarMeasures measures;
};

Calendar Draw(year_month_day date, const CalendarStyle& style, const DayList& holidays = {},
              const DayList& schedules = {}, const Kyureki& kyureki = {}, int x = kX, int y = kY) {
  Calendar c;
  // Measuring on a throwaway probe keeps it from adding recorded texts or leaving font and brush
  // state on the canvas under test. It measures at the drawing's own y because gridTop depends on
  // it.
  FakeCanvas probe;
  c.measures = MeasureCalendar(probe, y, Font10(), style);
  DrawMonthCalendar(c.canvas, x, y, Font10(), date, style, kyureki, holidays, schedules);
  return c;
}

// Returns the recorded texts whose top is exactly y, in draw order. Rows are told apart only by y,
// so this picks out one heading row, the weekday row or one grid line.
std::vector<Drawn> DrawnAt(const Calendar& c, int y) {
  std::vector<Drawn> found;
  for (const Drawn& d : c.canvas.drawn)
    if (d.y == y) found.push_back(d);
  return found;
}

// ---------------------------------------------------------------- measures

struct MeasureCase {
  const char* name;
  int fontSize;
  bool rokuyo, showName, showHolidayName;
  std::uint8_t hSpace, vSpace;
  TCalendarMeasures expected;
};

class CalendarMeasuresTest : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(CalendarMeasuresTest, FromFontAndStyle) {
  const MeasureCase& c = GetParam();
  CalendarStyle style = TestStyle();
  style.Rokuyo = c.rokuyo;
  style.ShowName = c.showName;
  style.ShowHolidayName = c.showHolidayName;
  style.H_Space = c.hSpace;
  style.V_Space = c.vSpace;
  TFont font = Font10();
  // The size goes in unchanged. The last two cases pass 300 and -12 and expect the results for 255
  // and 0, e.g. a cell of 510 and a day height of 511 for 300.
  font.Size = c.fontSize;
  FakeCanvas canvas;
  // Derived sizes follow from the font size: heading +6, year +2, weekday / 2 and small / 3
  // truncated, cell 2 × size, line heights 2 × size + 1. Row height is the day line plus one small
  // line each for rokuyo and names (21 + 7 + 7 = 35). Width is 7 × (cell + H_Space). Grid top is y
  // + heading + V_Space + weekday height (50 + 33 + 2 + 11 = 96).
  EXPECT_EQ(MeasureCalendar(canvas, kY, font, style), c.expected);
}

// Fields: sizes day, heading, year, weekday, small; cell width; heights day,
// heading, weekday, small; row height; calendar width; grid top.
INSTANTIATE_TEST_SUITE_P(
    Layouts, CalendarMeasuresTest,
    ::testing::Values(
        MeasureCase{"AllLines", 10, true, true, true, 4, 2, {10, 16, 12, 5, 3, 20, 21, 33, 11, 7, 35, 168, 96}},
        MeasureCase{"NoRokuyo", 10, false, true, true, 4, 2, {10, 16, 12, 5, 3, 20, 21, 33, 11, 7, 28, 168, 96}},
        MeasureCase{"NoSchedules", 10, true, false, true, 4, 2, {10, 16, 12, 5, 3, 20, 21, 33, 11, 7, 28, 168, 96}},
        MeasureCase{"HolidayNamesAloneAddNoLine",
                    10,
                    false,
                    false,
                    true,
                    4,
                    2,
                    {10, 16, 12, 5, 3, 20, 21, 33, 11, 7, 21, 168, 96}},
        MeasureCase{"OddSizeTruncates", 11, true, true, true, 0, 0, {11, 17, 13, 5, 3, 22, 23, 35, 11, 7, 37, 154, 96}},
        MeasureCase{"WideSpaces", 10, true, true, true, 255, 255, {10, 16, 12, 5, 3, 20, 21, 33, 11, 7, 35, 1925, 349}},
        MeasureCase{"SizeBeyondEightBitsIsTheLargest",
                    300,
                    true,
                    true,
                    true,
                    4,
                    2,
                    {255, 261, 257, 127, 85, 510, 511, 523, 255, 171, 853, 3598, 830}},
        MeasureCase{"NegativeSizeIsZero", -12, true, true, true, 4, 2, {0, 6, 2, 0, 0, 0, 1, 13, 1, 1, 3, 28, 66}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- headings

struct HeadingCase {
  const char* name;
  year_month_day date;
  int monthType, yearType;
  bool nen;
  std::uint8_t hSpace;
  std::vector<Drawn> expected;
};

class CalendarHeadingTest : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(CalendarHeadingTest, MonthLeftYearRight) {
  const HeadingCase& c = GetParam();
  CalendarStyle style = TestStyle();
  style.MonthType = c.monthType;
  style.YearType = c.yearType;
  style.Nen = c.nen;
  style.H_Space = c.hSpace;
  // Only texts on the origin's line are compared: the month at the origin in size 16 and the year,
  // size 12, ending at the calendar's right edge. In PlainYear "2019年" is 60 wide, so it starts at
  // 100 + 168 − 60 = 208; with H_Space 0 the width is 140 and "2019" starts at 240 − 48 = 192.
  EXPECT_EQ(DrawnAt(Draw(c.date, style), kY), c.expected);
}

// In the era cases the heading names the era of the month's last day: January 1989 ends in 平成 and
// May 2019 in 令和, which is why each shows year 1.
INSTANTIATE_TEST_SUITE_P(
    Headings, CalendarHeadingTest,
    ::testing::Values(
        // The year ends 168 right of the origin: 7 cells of 20 and 7 gaps of 4.
        HeadingCase{
            "PlainYear", 2019y / May / 1d, 0, 0, true, 4, {{100, 50, "5", 16, kWeek}, {208, 50, "2019年", 12, kWeek}}},
        HeadingCase{"NoGapEndsAtSaturdayEdge",
                    2019y / May / 1d,
                    2,
                    0,
                    false,
                    0,
                    {{100, 50, "5月", 16, kWeek}, {192, 50, "2019", 12, kWeek}}},
        HeadingCase{"EraOfTheLastDayJanuary1989",
                    1989y / January / 7d,
                    3,
                    2,
                    true,
                    4,
                    {{100, 50, "睦月", 16, kWeek}, {220, 50, "平成1年", 12, kWeek}}},
        HeadingCase{"EraOfTheLastDayMay2019",
                    2019y / May / 1d,
                    1,
                    2,
                    false,
                    4,
                    {{100, 50, "May", 16, kWeek}, {232, 50, "令和1", 12, kWeek}}},
        HeadingCase{"EmptyHeadingsDrawNothing", 2019y / May / 1d, 7, 3, false, 4, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CalendarLayout, EmptyTextsKeepTheGridInPlace) {
  CalendarStyle style = TestStyle();
  style.MonthType = 7;
  style.YearType = 3;
  style.Nen = false;
  style.WeekType = 8;
  const Calendar c = Draw(2019y / May / 1d, style);
  EXPECT_EQ(DrawnAt(c, 85), std::vector<Drawn>{});
  // MonthType 7, YearType 3 and WeekType 8 all yield empty texts, yet the first day keeps its
  // place. 1 May 2019 is a Wednesday, column 3, and "1" is 10 wide, centred by (20 − 10) / 2 = 5,
  // so it is at x 100 + 72 + 5 and the unchanged grid top of 96.
  EXPECT_EQ(c.canvas.drawn.front(), (Drawn{100 + 3 * 24 + 5, 96, "1", 10, kWeek}));
}

// ------------------------------------------------------------ weekday row

TEST(CalendarLayout, WeekdayRowCentredAndColoured) {
  // Each name is 15 wide at size 5 and centred by (20 − 15) / 2 = 2, so Sunday starts at 102 and
  // each following name 24 further on. Sunday takes the holiday colour and Saturday the Saturday
  // colour.
  const std::vector<Drawn> expected = {{102, 85, "Sun", 5, kHoliday}, {126, 85, "Mon", 5, kWeek},
                                       {150, 85, "Tue", 5, kWeek},    {174, 85, "Wed", 5, kWeek},
                                       {198, 85, "Thu", 5, kWeek},    {222, 85, "Fri", 5, kWeek},
                                       {246, 85, "Sat", 5, kSaturday}};
  EXPECT_EQ(DrawnAt(Draw(2019y / May / 1d, TestStyle()), 85), expected);
}

TEST(CalendarLayout, WideTextCentringTruncatesTowardZero) {
  CalendarStyle style = TestStyle();
  Calendar c;
  c.canvas.fixedWidths["Wed"] = 23;  // wider than its cell of 20, within the pitch of 24
  // Draws straight on c.canvas rather than through Draw, so the fixed width set just above is in
  // force while drawing.
  DrawMonthCalendar(c.canvas, kX, kY, Font10(), 2019y / May / 1d, style, {}, {}, {});
  const std::vector<Drawn> row = DrawnAt(c, 85);
  // (20 - 23) / 2 is -1, not -2.
  ASSERT_EQ(row.size(), 7u);
  EXPECT_EQ(row[3], (Drawn{100 + 72 - 1, 85, "Wed", 5, kWeek}));
}

// Where a weekday name or day numeral would run into its neighbour's, the
// cells widen just enough that none does, in any month; the gaps stay as
// set, and where nothing ran into anything the cell stays as it was.
struct WideningCase {
  const char* name;
  int weekType, dayType;
  std::uint8_t hSpace;
  int cellWidth;
};

class CalendarWideningTest : public ::testing::TestWithParam<WideningCase> {};

TEST_P(CalendarWideningTest, NeighboursJustKeepApart) {
  const WideningCase& c = GetParam();
  CalendarStyle style = TestStyle();
  style.WeekType = c.weekType;
  style.DayType = c.dayType;
  style.H_Space = c.hSpace;
  FakeCanvas canvas;
  const TCalendarMeasures m = MeasureCalendar(canvas, kY, Font10(), style);
  EXPECT_EQ(m.cellWidth, c.cellWidth);
  // Each case must also give exactly seven cells and seven gaps, so widening changes the cell and
  // never the spacing.
  EXPECT_EQ(m.calendarWidth, 7 * (c.cellWidth + c.hSpace));
  // The months of 2026 start on different weekdays, so each numeral is tried beside different
  // neighbours.
  for (unsigned month = 1; month <= 12; ++month) {
    const Calendar drawn = Draw(2026y / std::chrono::month{month} / 1d, style);
    std::map<int, std::vector<std::pair<int, int>>> lines;
    for (const Drawn& d : drawn.canvas.drawn)
      if (d.size == 10 || d.size == 5) lines[d.y].push_back({d.x, d.x + CodePoints(d.text) * d.size});
    for (auto& [y, spans] : lines) {
      // After sorting by left edge, each span must end at or before the next one starts: touching
      // is allowed, but one pixel of overlap is not.
      std::sort(spans.begin(), spans.end());
      for (std::size_t i = 1; i < spans.size(); ++i)
        EXPECT_LE(spans[i - 1].second, spans[i].first) << "month " << month << ", the line at " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, CalendarWideningTest,
                         ::testing::Values(
                             // "Wednesday" (45 at size 5) between "Tuesday" and "Thursday": at a
                             // cell of 39 it ends a pixel before "Thursday", at 38 it would reach it.
                             WideningCase{"LongWeekdayNames", 0, 0, 4, 39},
                             // Wider than the pitch of 44, yet clear of its narrower neighbours.
                             WideningCase{"WideNameClearOfItsNeighbours", 0, 0, 24, 20},
                             // Full-width Roman day numerals run to four letters, 40 at size 10.
                             WideningCase{"FullWidthRomanNumerals", 1, 6, 4, 31},
                             WideningCase{"NarrowTextsKeepTheCell", 1, 0, 4, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the grid

struct GridCase {
  const char* name;
  year_month_day date;
  int lastDay;
  int day, row, column;  // where one day must stand
};

class CalendarGridTest : public ::testing::TestWithParam<GridCase> {};

TEST_P(CalendarGridTest, DayStandsInItsCell) {
  const GridCase& c = GetParam();
  const Calendar drawing = Draw(c.date, TestStyle());
  std::vector<std::string> numbers, expectedNumbers;
  std::optional<Drawn> found;
  for (const Drawn& d : drawing.canvas.drawn) {
    if (d.size != 10) continue;  // day numbers only
    numbers.push_back(d.text);
    if (d.text == std::to_string(c.day)) found = d;
  }
  for (int day = 1; day <= c.lastDay; ++day) expectedNumbers.push_back(std::to_string(day));
  // The size-10 texts must be exactly 1 to lastDay in draw order, so no day is missing, doubled or
  // drawn from a neighbouring month.
  EXPECT_EQ(numbers, expectedNumbers);
  ASSERT_TRUE(found.has_value());
  // Each digit is 10 wide at size 10 and centred in the cell of 20, so one digit sits 5 right of
  // the column edge and two digits sit flush with it. Rows are 37 apart (35 + V_Space 2). In
  // SaturdayStartUsesSixthRow the 1st is in column 6, so the 31st is cell 36: row 5, column 1, y
  // 96 + 185 = 281.
  const int width = c.day < 10 ? 10 : 20;
  EXPECT_EQ(found->x, 100 + c.column * 24 + (20 - width) / 2);
  EXPECT_EQ(found->y, 96 + c.row * 37);
}

INSTANTIATE_TEST_SUITE_P(Months, CalendarGridTest,
                         ::testing::Values(GridCase{"WednesdayStartFirst", 2019y / May / 1d, 31, 1, 0, 3},
                                           GridCase{"WednesdayStartEndOfFirstWeek", 2019y / May / 1d, 31, 4, 0, 6},
                                           GridCase{"WednesdayStartLastWeekBegins", 2019y / May / 1d, 31, 26, 4, 0},
                                           GridCase{"WednesdayStartLast", 2019y / May / 1d, 31, 31, 4, 5},
                                           GridCase{"SaturdayStartFirst", 2020y / August / 1d, 31, 1, 0, 6},
                                           GridCase{"SaturdayStartUsesSixthRow", 2020y / August / 1d, 31, 31, 5, 1},
                                           GridCase{"SundayStartTwentyEightDays", 2015y / February / 1d, 28, 28, 3, 6},
                                           GridCase{"LeapFebruary", 2024y / February / 1d, 29, 29, 4, 4},
                                           GridCase{"CenturyNotLeap", 2100y / February / 1d, 28, 28, 4, 0},
                                           GridCase{"FourHundredLeap", 2000y / February / 1d, 29, 29, 4, 2},
                                           GridCase{"DecemberEndsBeforeNextYear", 2024y / December / 1d, 31, 31, 4, 2},
                                           GridCase{"ThirtyDays", 2019y / April / 1d, 30, 30, 4, 2},
                                           GridCase{"AnyDayOfTheMonthGivesTheMonth", 2019y / May / 31d, 31, 1, 0, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CalendarLayout, DayOfTheGivenDateDoesNotMatter) {
  const DayList holidays{{"0506振替休日"}};
  const std::vector<Drawn> first = Draw(2019y / May / 1d, TestStyle(), holidays).canvas.drawn;
  // Drawing from the 17th or the 31st must record exactly the same texts as from the 1st, holiday
  // name included, so only the date's year and month count.
  for (day d : {17d, 31d}) EXPECT_EQ(Draw(2019y / May / d, TestStyle(), holidays).canvas.drawn, first);
}

// Cells outside the month draw nothing whatever the flags and lists hold.
TEST(CalendarLayout, CellsOutsideTheMonthStayEmpty) {
  // Every day of every month gets a key in both lists, so any cell outside the month would have
  // something to draw if it were drawn at all.
  DayList everyDay;
  for (int m = 1; m <= 12; ++m)
    for (int d = 1; d <= 31; ++d) everyDay.Lines.push_back(DayKey(m, d) + "x");
  Kyureki kyureki;
  kyureki.fill(0);
  for (year_month_day date : {2015y / February / 1d, 2019y / May / 1d, 2020y / August / 1d}) {
    const Calendar c = Draw(date, TestStyle(), everyDay, everyDay, kyureki);
    // first is the column of the 1st, counting Sunday as 0 through c_encoding; last is the month's
    // length.
    const int first = static_cast<int>(weekday{sys_days{date.year() / date.month() / 1}}.c_encoding());
    const int last = static_cast<int>(static_cast<unsigned>((date.year() / date.month() / std::chrono::last).day()));
    for (const Drawn& d : c.canvas.drawn) {
      // Texts above the grid top are headings or the weekday row and are skipped.
      if (d.y < 96) continue;
      // Maps each text back to its cell by the pitches of 24 and 37. Day numbers and the
      // one-letter names ("x" is 3 wide at size 3) start inside their cell, so the division lands
      // on the right column.
      const int row = (d.y - 96) / 37, column = (d.x - 100) / 24;
      // For example, in May 2019 first is 3, so row 0, column 3 gives day 1 and row 4, column 5
      // gives day 31.
      const int day = 7 * row + column + 1 - first;
      EXPECT_TRUE(day >= 1 && day <= last) << d << " in month " << static_cast<unsigned>(date.month());
    }
  }
}

TEST(CalendarLayout, MonthOutsideTheCalendarDrawsNothing) {
  // Month 13 is not a valid month, and nothing at all is drawn, headings included.
  EXPECT_EQ(Draw(year{2019} / month{13} / 1d, TestStyle()).canvas.drawn, std::vector<Drawn>{});
}

TEST(CalendarLayout, LeavesClearBrushAndTheLastSizeAndColour) {
  const Calendar c = Draw(2019y / May / 1d, TestStyle());
  EXPECT_EQ(c.canvas.brush, TBrushStyle::bsClear);
  // The canvas is left with the clear brush and with the size 3 and weekday colour of the small
  // lines rather than the caller's size 10.
  EXPECT_EQ(c.canvas.Font().Size, 3);
  EXPECT_EQ(c.canvas.Font().Color, kWeek);
  EXPECT_EQ(c.canvas.Font().Charset, DEFAULT_CHARSET);
}

TEST(CalendarLayout, OriginAtTheEndOfTheIntRangeSaturates) {
  // With the origin 50 below INT_MAX, the year heading would start at INT_MAX − 50 + 168 − 60,
  // past the int range.
  const Calendar c = Draw(2019y / May / 1d, TestStyle(), {}, {}, {}, INT_MAX - 50, INT_MAX - 50);
  ASSERT_FALSE(c.canvas.drawn.empty());
  EXPECT_EQ(c.canvas.drawn[1].text, "2019年");
  // The heading is expected pinned at INT_MAX rather than wrapped, and every y must stay at or
  // above the origin, which a wrap to negative values would break. drawn[1] is the year because
  // the month heading is recorded first.
  EXPECT_EQ(c.canvas.drawn[1].x, INT_MAX);
  for (const Drawn& d : c.canvas.drawn) EXPECT_GE(d.y, INT_MAX - 50) << d;
}

// ----------------------------------------------- rokuyo and name lines

struct LineCase {
  const char* name;
  bool rokuyo, showName, showHolidayName;
  // Drawn texts of 6 May 2019 (row 1, column 1), day number first.
  std::vector<Drawn> expected;
};

class CalendarLinesTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CalendarLinesTest, UnderTheDayNumber) {
  const LineCase& c = GetParam();
  CalendarStyle style = TestStyle();
  style.Rokuyo = c.rokuyo;
  style.ShowName = c.showName;
  style.ShowHolidayName = c.showHolidayName;
  Kyureki kyureki;
  kyureki.fill(0);
  FillKyureki(kyureki, 6, 2);
  const Calendar drawing = Draw(2019y / May / 1d, style, DayList{{"0506振替休日"}}, DayList{{"0507会議"}}, kyureki);
  // Without small lines in the pitch the name line reaches into the next
  // row, so the next row's number is left out by its text.
  const int top = 96 + drawing.measures.rowHeight + 2;
  std::vector<Drawn> cell;
  for (const Drawn& d : drawing.canvas.drawn)
    if (d.x >= 124 - 10 && d.x < 148 - 10 && d.y >= top && d.y <= top + 28 && (d.size != 10 || d.text == "6"))
      cell.push_back(d);
  EXPECT_EQ(cell, c.expected);
}

// Row pitch: 37 with both small lines, 30 with one, 23 with none.
INSTANTIATE_TEST_SUITE_P(
    Flags, CalendarLinesTest,
    ::testing::Values(
        LineCase{"RokuyoAndNames",
                 true,
                 true,
                 true,
                 {{129, 133, "6", 10, kHoliday}, {131, 154, "先勝", 3, kWeek}, {128, 161, "振替休日", 3, kHoliday}}},
        LineCase{"NameLineStaysBelowAnEmptyRokuyoLine",
                 false,
                 true,
                 true,
                 {{129, 126, "6", 10, kHoliday}, {128, 154, "振替休日", 3, kHoliday}}},
        LineCase{"HolidayNamesAloneAddNoHeight",
                 false,
                 false,
                 true,
                 {{129, 119, "6", 10, kHoliday}, {128, 147, "振替休日", 3, kHoliday}}},
        LineCase{"RokuyoOnly", true, false, false, {{129, 126, "6", 10, kHoliday}, {131, 147, "先勝", 3, kWeek}}},
        LineCase{"NoLines", false, false, false, {{129, 119, "6", 10, kHoliday}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CalendarLayout, TextWiderThanTheColumnStartsLeftOfIt) {
  CalendarStyle style = TestStyle();
  FakeCanvas canvas;
  canvas.fixedWidths["LONG"] = 31;
  // The schedule for 6 May puts LONG in column 1, whose edge is 124, and its fixed width of 31
  // exceeds the cell of 20.
  DrawMonthCalendar(canvas, kX, kY, Font10(), 2019y / May / 1d, style, {}, {}, DayList{{"0506LONG"}});
  const auto it =
      std::find_if(canvas.drawn.begin(), canvas.drawn.end(), [](const Drawn& d) { return d.text == "LONG"; });
  ASSERT_NE(it, canvas.drawn.end());
  // (20 - 31) / 2 truncates to -5, not -6.
  EXPECT_EQ(it->x, 124 - 5);
}

// ------------------------------------------------------------------ colours

struct ColourCase {
  const char* name;
  int day;  // of May 2019: the 4th is a Saturday, the 5th a Sunday
  Lines holidays, schedules;
  bool showHoliday, showHolidayName, showName;
  TColor numberColour;
  std::vector<std::pair<std::string, TColor>> names;  // empty: no name drawn
};

class CalendarColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(CalendarColourTest, NumberAndName) {
  const ColourCase& c = GetParam();
  CalendarStyle style = TestStyle();
  style.ShowHoliday = c.showHoliday;
  style.ShowHolidayName = c.showHolidayName;
  style.ShowName = c.showName;
  const Calendar drawing = Draw(2019y / May / 1d, style, DayList{c.holidays}, DayList{c.schedules});
  const TCalendarMeasures& m = drawing.measures;
  // 1 May 2019 is in column 3, so day n is cell n + 2: the 4th is cell 6 (row 0, Saturday) and the
  // 6th is cell 8 (row 1, column 1).
  const int cell = c.day - 1 + 3, row = cell / 7, column = cell % 7;
  // The row pitch is rowHeight plus V_Space 2.
  const int top = m.gridTop + row * (m.rowHeight + 2);
  std::optional<TColor> number, rokuyo;
  std::vector<std::pair<std::string, TColor>> names;
  for (const Drawn& d : drawing.canvas.drawn) {
    // A text belongs to this column if it starts from 10 left of the column edge up to 14 right of
    // it, which is 10 short of the next column's edge.
    if (d.x < 100 + column * 24 - 10 || d.x >= 100 + column * 24 + 14) continue;
    // The three line offsets pick the number, the rokuyo line and the name line of the cell.
    if (d.y == top) number = d.color;
    if (d.y == top + m.dayHeight) rokuyo = d.color;
    if (d.y == top + m.dayHeight + m.smallHeight) names.emplace_back(d.text, d.color);
  }
  EXPECT_EQ(number, c.numberColour);
  EXPECT_EQ(rokuyo, kWeek) << "rokuyo labels are always in the weekday colour";
  EXPECT_EQ(names, c.names);
}

// A listed holiday colours the number even on a Saturday. A schedule takes the name line in the
// weekday colour while the number keeps the holiday colour. An empty schedule title leaves the
// line to the holiday name, and a holiday key with no title colours the number but names nothing.
INSTANTIATE_TEST_SUITE_P(
    Rules, CalendarColourTest,
    ::testing::Values(
        ColourCase{"Weekday", 1, {}, {}, true, true, true, kWeek, {}},
        ColourCase{"Sunday", 5, {}, {}, true, true, true, kHoliday, {}},
        ColourCase{"Saturday", 4, {}, {}, true, true, true, kSaturday, {}},
        ColourCase{
            "ListedHolidayOnSaturday", 4, {"0504みどり"}, {}, true, true, true, kHoliday, {{"みどり", kHoliday}}},
        ColourCase{"ListedHolidayOnWeekday", 6, {"0506振替"}, {}, true, true, true, kHoliday, {{"振替", kHoliday}}},
        ColourCase{"HolidayListOffNeitherColoursNorNames", 6, {"0506振替"}, {}, false, true, true, kWeek, {}},
        ColourCase{"ScheduleOnHolidayWinsInWeekColour",
                   6,
                   {"0506振替"},
                   {"0506会議"},
                   true,
                   true,
                   true,
                   kHoliday,
                   {{"会議", kWeek}}},
        ColourCase{"ScheduleOnSundayInWeekColour", 5, {}, {"0505旅行"}, true, true, true, kHoliday, {{"旅行", kWeek}}},
        ColourCase{"EmptyScheduleGivesWayToHoliday",
                   6,
                   {"0506振替"},
                   {"0506"},
                   true,
                   true,
                   true,
                   kHoliday,
                   {{"振替", kHoliday}}},
        ColourCase{"HolidayKeyAloneColoursButNamesNothing", 6, {"0506"}, {}, true, true, true, kHoliday, {}},
        ColourCase{"SchedulesOffShowHolidayName",
                   6,
                   {"0506振替"},
                   {"0506会議"},
                   true,
                   true,
                   false,
                   kHoliday,
                   {{"振替", kHoliday}}},
        ColourCase{"HolidayNamesOffShowNoHolidayName", 6, {"0506振替"}, {}, true, false, true, kHoliday, {}},
        ColourCase{"OtherMonthsEntryIgnored", 6, {"0606振替"}, {"0406会議"}, true, true, true, kWeek, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------- day notes

struct NoteCase {
  const char* name;
  Lines holidays, schedules;  // of 6 May 2019, a Monday
  bool showHolidayName, showName;
  std::vector<std::pair<std::string, TColor>> names;
};

class CalendarNotesTest : public ::testing::TestWithParam<NoteCase> {};

TEST_P(CalendarNotesTest, FollowTheNameInItsColour) {
  const NoteCase& c = GetParam();
  CalendarStyle style = TestStyle();
  style.ShowHolidayName = c.showHolidayName;
  style.ShowName = c.showName;
  style.Notes = true;
  TDayNotes notes;
  // Index 5 holds the note for 6 May, as the expected lines show; it is joined to any name on that
  // line with one space.
  notes[5] = "立夏 新月";
  FakeCanvas probe;
  const TCalendarMeasures m = MeasureCalendar(probe, kY, Font10(), style);
  FakeCanvas canvas;
  // Calls the overload that also takes notes, with an empty Kyureki.
  DrawMonthCalendar(canvas, kX, kY, Font10(), 2019y / May / 1d, style, {}, DayList{c.holidays}, DayList{c.schedules},
                    notes);
  // The name line of 6 May is the second row's top (gridTop + rowHeight + 2) plus the day line and
  // one small line.
  const int nameLine = m.gridTop + m.rowHeight + 2 + m.dayHeight + m.smallHeight;
  std::vector<std::pair<std::string, TColor>> names;
  for (const Drawn& d : canvas.drawn)
    if (d.y == nameLine && d.x >= 124 - 30 && d.x < 148) names.emplace_back(d.text, d.color);
  EXPECT_EQ(names, c.names);
}

// A note follows the name before it and takes that name's colour; when the holiday name is hidden
// or has no title, the note stands alone in the weekday colour while the number stays in the
// holiday colour.
INSTANTIATE_TEST_SUITE_P(
    Lines, CalendarNotesTest,
    ::testing::Values(
        NoteCase{"AfterTheHolidayName", {"0506振替"}, {}, true, true, {{"振替 立夏 新月", kHoliday}}},
        NoteCase{"AfterTheSchedule", {"0506振替"}, {"0506会議"}, true, true, {{"会議 立夏 新月", kWeek}}},
        NoteCase{"AloneInTheScheduleColour", {}, {}, true, true, {{"立夏 新月", kWeek}}},
        // The holiday colours the number, but the line names nothing.
        NoteCase{"AloneUnderAHolidayWithoutItsName", {"0506振替"}, {}, false, true, {{"立夏 新月", kWeek}}},
        NoteCase{"AloneUnderAHolidayKeyWithoutTitle", {"0506"}, {}, true, true, {{"立夏 新月", kWeek}}},
        NoteCase{"NamesOffStillShowTheNote", {"0506振替"}, {"0506会議"}, false, false, {{"立夏 新月", kWeek}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CalendarLayout, NotesTakeTheNameLineAsSchedulesDo) {
  CalendarStyle style = TestStyle();
  style.ShowName = false;
  FakeCanvas canvas;
  const int without = MeasureCalendar(canvas, kY, Font10(), style).rowHeight;
  style.Notes = true;
  const int withNotes = MeasureCalendar(canvas, kY, Font10(), style).rowHeight;
  style.Notes = false;
  style.ShowName = true;
  // Row height with only Notes on must equal that with only ShowName on, and must exceed that with
  // both off, so notes get the name line even when schedules are hidden.
  EXPECT_EQ(withNotes, MeasureCalendar(canvas, kY, Font10(), style).rowHeight);
  EXPECT_GT(withNotes, without);
}

TEST(CalendarLayout, LeapDayEntryShowsOnlyInLeapYears) {
  const DayList holidays{{"0229閏"}};
  auto shown = [&](year_month_day date) {
    const Calendar c = Draw(date, TestStyle(), holidays);
    return std::any_of(c.canvas.drawn.begin(), c.canvas.drawn.end(), [](const Drawn& d) { return d.text == "閏"; });
  };
  EXPECT_TRUE(shown(2024y / February / 1d));
  // 2023 has no 29 February, so the entry has no cell.
  EXPECT_FALSE(shown(2023y / February / 1d));
  // In March the entry is not carried over to another day.
  EXPECT_FALSE(shown(2023y / March / 1d));
}

}  // namespace
}  // namespace koyomaru
