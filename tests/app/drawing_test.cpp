// The drawing's extras around the calendar engine: the backdrop, the boxes
// of the texts drawn, and the scaling of the calendar to a picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/Drawing.h"
#include "pictures/BitmapCanvas.h"

namespace koyomaru {
namespace {

using namespace std::chrono;

// Every character is `size` pixels wide, every line 2 × size + 1 high; the
// calls that draw are recorded in order.
class FakeCanvas : public Canvas {
 public:
  // One FillRoundRect call; textsBefore is the number of texts drawn before it, which tells
  // whether the band lies under the shadow and the text.
  struct Fill {
    TBox box;
    int radius;
    TColor color;
    int alpha;
    std::size_t textsBefore;
  };
  void SetFont(const TFont& font) override { font_ = font; }
  const TFont& Font() const override { return font_; }
  void SetFontSize(int points) override { font_.Size = points; }
  void SetFontColor(TColor color) override { font_.Color = color; }
  void SetFontStyle(int style) override { font_.Style = style; }
  void SetBrushStyle(TBrushStyle) override {}
  void SetBrushColor(TColor) override {}
  // Counts characters rather than bytes: every UTF-8 byte except a continuation byte (10xxxxxx)
  // starts one, so "memo" at size 12 is 4 × 12 = 48 wide.
  int TextWidth(std::string_view text) override {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; })) *
           font_.Size;
  }
  int TextHeight(std::string_view) override { return 2 * font_.Size + 1; }
  void TextOut(int x, int y, std::string_view text) override {
    // Empty strings are not recorded, so the list holds only texts that put something on the
    // canvas.
    if (!text.empty()) texts.push_back({x, y, x + TextWidth(text), y + TextHeight(text)});
  }
  void FillRoundRect(const TBox& box, int radius, TColor color, int alpha) override {
    fills.push_back({box, radius, color, alpha, texts.size()});
  }

  std::vector<TBox> texts;
  std::vector<Fill> fills;

 private:
  TFont font_;
};

// Settings shared by the backdrop tests: the calendar at 100, 60 in a 10-point font, a shadow
// offset of 3 right and 2 up, and a band of colour 0x112233 at alpha 77, each switched by the
// flags.
TSettings Calendar(bool shadow, bool backdrop) {
  TSettings s = TSettings::Defaults(2026y / December / 1d);
  s.Left = 100;
  s.Top = 60;
  s.CalendarFont.Size = 10;
  s.Shadow = shadow;
  s.OffsetLeft = 3;
  s.OffsetTop = -2;
  s.Backdrop = backdrop;
  s.BackdropColor = 0x112233;
  s.BackdropAlpha = 77;
  return s;
}

// Bounding box of the boxes in [from, to); it starts from *from, so the range must not be empty.
TBox Union(std::vector<TBox>::const_iterator from, std::vector<TBox>::const_iterator to) {
  TBox u = *from;
  for (auto it = from; it != to; ++it)
    u = {std::min(u.Left, it->Left), std::min(u.Top, it->Top), std::max(u.Right, it->Right),
         std::max(u.Bottom, it->Bottom)};
  return u;
}

TEST(DrawingBackdrop, CalendarBandSurroundsTheTextsUnderTheShadow) {
  FakeCanvas canvas;
  const TSettings s = Calendar(true, true);
  const TDrawing drawn = DrawCalendar(canvas, s, 2026y / December / 1d, {}, {});
  const TTextBoxes& boxes = drawn.texts;
  ASSERT_EQ(canvas.fills.size(), 1u);
  const FakeCanvas::Fill& fill = canvas.fills.front();
  EXPECT_EQ(fill.textsBefore, 0u) << "drawn before the shadow and the text";
  EXPECT_EQ(fill.color, 0x112233);
  EXPECT_EQ(fill.alpha, 77);
  // The text pass is the second half; its box, grown by half a row.
  ASSERT_EQ(boxes.size() % 2, 0u);
  FakeCanvas probe;
  // The margin is half the row height MeasureCalendar gives for the same top, font and style, and
  // it also serves as the band's corner radius.
  const int margin = MeasureCalendar(probe, s.Top, s.CalendarFont, CalendarStyleOf(s)).rowHeight / 2;
  const TBox texts = Union(boxes.begin() + static_cast<long>(boxes.size() / 2), boxes.end());
  EXPECT_EQ(fill.box, (TBox{texts.Left - margin, texts.Top - margin, texts.Right + margin, texts.Bottom + margin}));
  EXPECT_EQ(fill.radius, margin);
  EXPECT_EQ(drawn.backdrop, fill.box);
  EXPECT_EQ(boxes, canvas.texts) << "the boxes of every text drawn, shadows included";
}

// Turning the band on adds only the fill: the texts land in the same places with and without it.
TEST(DrawingBackdrop, NoneUnlessChosenAndTheTextsAsWithout) {
  FakeCanvas with, without;
  DrawCalendar(with, Calendar(true, true), 2026y / December / 1d, {}, {});
  DrawCalendar(without, Calendar(true, false), 2026y / December / 1d, {}, {});
  EXPECT_TRUE(without.fills.empty());
  EXPECT_EQ(with.texts, without.texts);
}

TEST(DrawingBackdrop, MemoBandIsHalfTheLineAroundIt) {
  TSettings s = TSettings::Defaults(2026y / December / 1d);
  s.MemoLeft = 40;
  s.MemoTop = 30;
  s.MemoFont.Size = 12;
  s.MemoBackdrop = true;
  s.MemoBackdropColor = 0x00FF00;
  s.MemoBackdropAlpha = 200;
  FakeCanvas canvas;
  const TDrawing drawn = DrawMemo(canvas, s, "memo");
  const TTextBoxes& boxes = drawn.texts;
  ASSERT_EQ(canvas.fills.size(), 1u);
  // The line is 48 by 25: a margin of 12 around it.
  EXPECT_EQ(canvas.fills[0].box, (TBox{28, 18, 100, 67}));
  // Half the 25-pixel line, rounded down.
  EXPECT_EQ(canvas.fills[0].radius, 12);
  EXPECT_EQ(drawn.backdrop, canvas.fills[0].box);
  EXPECT_EQ(canvas.fills[0].textsBefore, 0u);
  EXPECT_EQ(boxes.size(), 2u) << "shadow and text";

  // An empty memo draws nothing, so the returned backdrop box is empty and no fill is made.
  FakeCanvas empty;
  EXPECT_TRUE(DrawMemo(empty, s, "").backdrop.Empty());
  EXPECT_TRUE(empty.fills.empty()) << "no text, no band";
}

// In a 100 by 50 picture a box reaching right 100 or bottom 50 still fits; the four counted start
// at x = -1, end at x = 101, end at y = 51, or lie wholly to the right.
TEST(TextsOutside, CountsEveryBoxThatLeavesThePicture) {
  const TTextBoxes boxes = {{0, 0, 100, 50}, {-1, 0, 10, 10},  {90, 40, 101, 50},
                            {5, 45, 20, 51}, {200, 0, 250, 9}, {10, 10, 20, 20}};
  EXPECT_EQ(TextsOutside(boxes, 100, 50), 4);
  EXPECT_EQ(TextsOutside({}, 100, 50), 0);
}

// ------------------------------------------------------------- fit to size

TEST(ScaleCalendar, ScalesFontGapsAndOffsetsByOneFactorWithinTheirRanges) {
  // At 2.5 the font 10 becomes 25 and the gaps 24 and 8 become 60 and 20; the offsets 3 and -2
  // become 8 and -5.
  TSettings s = Calendar(true, false);
  s.H_Space = 24;
  s.V_Space = 8;
  s.OffsetLeft = 3;
  s.OffsetTop = -2;
  const TSettings scaled = ScaleCalendar(s, 2.5);
  EXPECT_EQ(scaled.CalendarFont.Size, 25);
  EXPECT_EQ(scaled.H_Space, 60);
  EXPECT_EQ(scaled.V_Space, 20);
  EXPECT_EQ(scaled.OffsetLeft, 8);  // 7.5 rounds away from zero
  EXPECT_EQ(scaled.OffsetTop, -5);
  // The scaled fields are put back from the input, so the comparison checks that every other
  // setting passes through unchanged.
  TSettings rest = scaled;
  rest.CalendarFont = s.CalendarFont;
  rest.H_Space = s.H_Space;
  rest.V_Space = s.V_Space;
  rest.OffsetLeft = s.OffsetLeft;
  rest.OffsetTop = s.OffsetTop;
  EXPECT_EQ(rest, s) << "nothing else changes";

  // A factor of 100 drives each value to its bound: the font to 255, the horizontal gap to
  // kSpaceMax and the offsets to plus or minus kOffsetMax; 0.01 would make the font 0.1, held at
  // 1.
  const TSettings huge = ScaleCalendar(s, 100);
  EXPECT_EQ(huge.CalendarFont.Size, 255);
  EXPECT_EQ(huge.H_Space, kSpaceMax);
  EXPECT_EQ(huge.OffsetLeft, kOffsetMax);
  EXPECT_EQ(huge.OffsetTop, -kOffsetMax);
  EXPECT_EQ(ScaleCalendar(s, 0.01).CalendarFont.Size, 1) << "a font keeps a size";
}

TEST(ScaleMemo, ScalesFontAndOffsetsByOneFactorWithinTheirRanges) {
  TSettings s = TSettings::Defaults(2026y / December / 1d);
  s.MemoFont.Size = 14;
  s.MemoOffsetLeft = 3;
  s.MemoOffsetTop = -2;
  // 14 × 2.5 = 35; the offsets scale as in the calendar case, 3 to 8 and -2 to -5, and the
  // calendar's own fields are left alone.
  const TSettings scaled = ScaleMemo(s, 2.5);
  EXPECT_EQ(scaled.MemoFont.Size, 35);
  EXPECT_EQ(scaled.MemoOffsetLeft, 8);
  EXPECT_EQ(scaled.MemoOffsetTop, -5);
  TSettings rest = scaled;
  rest.MemoFont = s.MemoFont;
  rest.MemoOffsetLeft = s.MemoOffsetLeft;
  rest.MemoOffsetTop = s.MemoOffsetTop;
  EXPECT_EQ(rest, s) << "the calendar and the rest stay";

  const TSettings huge = ScaleMemo(s, 100);
  EXPECT_EQ(huge.MemoFont.Size, 255);
  EXPECT_EQ(huge.MemoOffsetLeft, kOffsetMax);
  EXPECT_EQ(huge.MemoOffsetTop, -kOffsetMax);
  EXPECT_EQ(ScaleMemo(s, 0.01).MemoFont.Size, 1);
}

// One fitting case: the picture width and the calendar's font size before fitting; name becomes
// the instantiated test's name.
struct FitCase {
  const char* name;
  int pictureWidth;
  int fontSize;
};

class FitTest : public ::testing::TestWithParam<FitCase> {};

// The largest size whose calendar is no wider than a quarter of the
// picture, measured with the real fonts.
TEST_P(FitTest, CalendarIsAQuarterOfThePicture) {
  const FitCase& c = GetParam();
  // A 1 × 1, 24-bit bitmap is enough to give a canvas that measures text with real fonts.
  TBitmap probe;
  probe.SetSize(1, 1, 24);
  TBitmapCanvas measure(probe);
  TSettings s = Calendar(true, false);
  s.CalendarFont.Size = c.fontSize;
  const TSettings fitted = FitCalendarToPicture(s, c.pictureWidth, measure);
  auto width = [&](const TSettings& t) {
    return MeasureCalendar(measure, 0, t.CalendarFont, CalendarStyleOf(t)).calendarWidth;
  };
  // For the 6000-wide picture the target is 6000 / 4 = 1500 pixels.
  const int target = c.pictureWidth / 4;
  const int size = fitted.CalendarFont.Size;
  // Fitting picks only a font size; the gaps and offsets follow by the same ratio, new size over
  // starting size.
  EXPECT_EQ(fitted, ScaleCalendar(s, static_cast<double>(size) / c.fontSize));
  // At size 1 the calendar may still be wider than a tiny picture allows, and at 255 narrower than
  // a huge one would take, so each bound skips the check it cannot meet; between them the size
  // must be the largest that fits.
  if (size > 1) {
    EXPECT_LE(width(fitted), target);
  }
  if (size < 255) {
    EXPECT_GT(width(ScaleCalendar(s, static_cast<double>(size + 1) / c.fontSize)), target);
  }
}

// Each case's name becomes its test name; the 40 and 60000 wide pictures are named for the two
// ends of the font size range.
INSTANTIATE_TEST_SUITE_P(Pictures, FitTest,
                         ::testing::Values(FitCase{"Photo6000FromDefault", 6000, 9},
                                           FitCase{"Screen1920FromLarge", 1920, 72},
                                           FitCase{"TinyPictureGivesTheSmallestSize", 40, 9},
                                           FitCase{"HugePictureGivesTheLargestSize", 60000, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace koyomaru
