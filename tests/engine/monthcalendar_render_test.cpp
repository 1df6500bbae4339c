// The calendar drawn for real, through the Qt canvas onto a 24-bit picture.
#include <gtest/gtest.h>

#include "engine/MonthCalendar.h"
#include "pictures/BitmapCanvas.h"

namespace koyomaru {
namespace {

using namespace std::chrono;

constexpr int kWidth = 480, kHeight = 400, kX = 40, kY = 30;
constexpr TColor kRed = 0x0000FF;

// A background where every pixel differs from its neighbours, so that a
// stray write shows wherever it lands.
TBitmap Background() {
  TBitmap b;
  b.SetSize(kWidth, kHeight, 24);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t* p = b.ScanLine(y) + 3 * x;
      p[0] = static_cast<std::uint8_t>(x * 7 + y);
      p[1] = static_cast<std::uint8_t>(60 + (x ^ y) % 64);
      p[2] = static_cast<std::uint8_t>(y * 3);
    }
  return b;
}

TFont CalendarFont() {
  TFont font;
  font.Name = "ＭＳ Ｐゴシック";
  font.Size = 14;
  return font;
}

CalendarStyle RenderStyle() {
  CalendarStyle style;
  style.WeekType = 4;  // one kanji per weekday, narrower than a cell
  style.WeekColor = clWhite;
  style.HolidayColor = kRed;
  style.SaturdayColor = RGBColor(0, 0, 255);
  return style;
}

struct Area {
  int left, top, right, bottom;  // right and bottom exclusive
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The calendar's extent: headings to the last week's name line, origin to
// the end of the year heading.
Area CalendarArea(TBitmap& picture, const CalendarStyle& style) {
  TBitmapCanvas probe(picture);
  const TCalendarMeasures m = MeasureCalendar(probe, kY, CalendarFont(), style);
  return {kX, kY, kX + m.calendarWidth, m.gridTop + 5 * (m.rowHeight + style.V_Space) + m.rowHeight};
}

TEST(CalendarRender, ChangesPixelsOnlyInsideTheCalendar) {
  TBitmap picture = Background();
  const TBitmap before = picture;
  const CalendarStyle style = RenderStyle();
  const Area area = CalendarArea(picture, style);
  ASSERT_LE(area.right, kWidth);
  ASSERT_LE(area.bottom, kHeight);
  Kyureki kyureki;
  kyureki.fill(0);
  FillKyureki(kyureki, 1, 2);
  TBitmapCanvas canvas(picture);
  DrawMonthCalendar(canvas, kX, kY, CalendarFont(), 2019y / May / 1d, style, kyureki, DayList{{"0506休"}},
                    DayList{{"0510会"}});
  bool changed = false;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (picture.PixelColor(x, y) == before.PixelColor(x, y)) continue;
      changed = true;
      ASSERT_TRUE(area.Contains(x, y)) << "pixel " << x << "," << y << " outside the calendar";
    }
  EXPECT_TRUE(changed);
}

// Pure holiday red (full coverage) appears only in the Sunday column when
// no day is listed.
TEST(CalendarRender, HolidayColourOnlyInTheSundayColumn) {
  TBitmap picture = Background();
  const CalendarStyle style = RenderStyle();
  TBitmapCanvas probe(picture);
  const TCalendarMeasures m = MeasureCalendar(probe, kY, CalendarFont(), style);
  TBitmapCanvas canvas(picture);
  DrawMonthCalendar(canvas, kX, kY, CalendarFont(), 2019y / May / 1d, style, Kyureki{}, {}, {});
  bool red = false;
  for (int y = m.gridTop - m.weekdayHeight; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (picture.PixelColor(x, y) != kRed) continue;
      red = true;
      ASSERT_LT(x, kX + m.cellWidth) << "red at " << x << "," << y;
    }
  EXPECT_TRUE(red);
}

}  // namespace
}  // namespace koyomaru
