#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <climits>
#include <string>

#include "pictures/BitmapCanvas.h"

namespace koyomaru {
namespace {

TFont Gothic(int size) {
  TFont f;
  f.Name = "ＭＳ Ｐゴシック";
  f.Size = size;
  f.Color = RGBColor(255, 0, 0);
  return f;
}

TEST(Canvas, PointsBecomePixelsAt96Dpi) {
  EXPECT_EQ(PointsToPixels(9), 12);
  EXPECT_EQ(PointsToPixels(24), 32);
  EXPECT_EQ(PointsToPixels(10), 13);  // 13.33
  EXPECT_EQ(PointsToPixels(11), 15);  // 14.67
  EXPECT_EQ(PointsToPixels(3), 4);    // 4.0
  EXPECT_EQ(PointsToPixels(-9), -12);
}

TEST(Canvas, WindowsFacesMapToTheirTwins) {
  EXPECT_EQ(FontFamilyFor("ＭＳ Ｐゴシック"), "IPAPGothic");
  EXPECT_EQ(FontFamilyFor("MS UI Gothic"), "IPAPGothic");
  EXPECT_EQ(FontFamilyFor("ＭＳ ゴシック"), "IPAGothic");
  EXPECT_EQ(FontFamilyFor("MS PMincho"), "IPAPMincho");
  EXPECT_EQ(FontFamilyFor("ＭＳ 明朝"), "IPAMincho");
  EXPECT_EQ(FontFamilyFor("No Such Face 123"), "IPAPGothic");
}

TEST(Canvas, MeasuresTheMappedFaceAtItsPixelSize) {
  TBitmap b;
  b.SetSize(10, 10, 24);
  TBitmapCanvas canvas(b);
  const QFontInfo info(MakeQFont(Gothic(24)));
  EXPECT_EQ(info.family(), QStringLiteral("IPAPGothic"));
  EXPECT_EQ(info.pixelSize(), 32);
  int previousHeight = 0, previousWidth = 0;
  for (int size : {9, 24}) {
    canvas.SetFont(Gothic(size));
    // Digits are of one width, so columns of numbers line up; advances
    // are fractional, so a pair may round one pixel apart from twice one.
    EXPECT_NEAR(canvas.TextWidth("99"), 2 * canvas.TextWidth("9"), 1) << size;
    EXPECT_EQ(canvas.TextWidth("10"), canvas.TextWidth("99")) << size;
    EXPECT_EQ(canvas.TextHeight("|"), canvas.TextHeight("日本")) << "one line height whatever the text";
    EXPECT_GT(canvas.TextHeight("9"), previousHeight);
    EXPECT_GT(canvas.TextWidth("9"), previousWidth);
    previousHeight = canvas.TextHeight("9");
    previousWidth = canvas.TextWidth("9");
  }
  EXPECT_EQ(canvas.TextWidth(""), 0);
}

// Draws "88" in red with a clear brush and checks that only pixels of the
// text box changed, and that some of them became the text colour.
void CheckDrawnOnlyNearText(int bpp) {
  TBitmap b;
  b.SetSize(80, 60, bpp);
  if (bpp <= 8) {
    std::vector<TRGBQuad> palette(std::size_t{1} << bpp);
    palette[0] = {0, 255, 0, 0};  // green background
    palette[1] = {0, 0, 255, 0};  // red
    b.SetPalette(palette);
  } else {
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 80; ++x) b.ScanLine(y)[x * (bpp / 8) + 1] = 255;
  }
  const TBitmap before = b;
  TBitmapCanvas canvas(b);
  canvas.SetFont(Gothic(24));
  canvas.SetBrushStyle(TBrushStyle::bsClear);
  const int x = 20, y = 10;
  const int w = canvas.TextWidth("88"), h = canvas.TextHeight("88");
  canvas.TextOut(x, y, "88");
  int red = 0;
  for (int py = 0; py < 60; ++py)
    for (int px = 0; px < 80; ++px) {
      bool inside = px >= x && px < x + w && py >= y && py < y + h;
      if (!inside) {
        ASSERT_EQ(b.PixelColor(px, py), before.PixelColor(px, py)) << px << "," << py;
      }
      if (b.PixelColor(px, py) == RGBColor(255, 0, 0)) ++red;
    }
  EXPECT_GT(red, 20);
  EXPECT_EQ(b.PixelColor(x + w / 2, y), before.PixelColor(x + w / 2, y)) << "clear brush keeps the background";
}

TEST(Canvas, TextOn24BitPicture) { CheckDrawnOnlyNearText(24); }
TEST(Canvas, TextOn4BitPicture) { CheckDrawnOnlyNearText(4); }

TEST(Canvas, SolidBrushFillsTheTextBox) {
  TBitmap b;
  b.SetSize(100, 50, 32);
  TBitmapCanvas canvas(b);
  canvas.SetFont(Gothic(9));
  canvas.SetBrushStyle(TBrushStyle::bsSolid);
  canvas.SetBrushColor(clWhite);
  canvas.TextOut(-3, 40, "abc");  // partly outside: clipped, no crash
  EXPECT_EQ(b.PixelColor(0, 40), clWhite);
  EXPECT_EQ(b.PixelColor(0, 39), clBlack);
}

TEST(Canvas, DrawCopiesAndClips) {
  TBitmap source;
  source.SetSize(4, 4, 8);
  source.SetPalette({{0, 0, 0, 0}, {10, 20, 30, 0}});
  source.ScanLine(0)[0] = 1;
  TBitmap target;
  target.SetSize(3, 3, 24);
  TBitmapCanvas canvas(target);
  canvas.Draw(1, 1, source);
  EXPECT_EQ(target.PixelColor(1, 1), RGBColor(30, 20, 10));
  canvas.Draw(-10, -10, source);
  canvas.Draw(5, 5, source);
}

// Positions come from settings files and may be anything an int holds.
struct FarPosition {
  const char* name;
  int x, y;
};

class TextFarOff : public ::testing::TestWithParam<FarPosition> {};

TEST_P(TextFarOff, ChangesNoPixel) {
  const FarPosition& p = GetParam();
  for (int bpp : {1, 8, 16, 24, 32}) {
    TBitmap b;
    b.SetSize(40, 30, bpp);
    if (bpp <= 8) b.SetPalette({{0, 0, 0, 0}, {255, 255, 255, 0}});
    const TBitmap before = b;
    TBitmapCanvas canvas(b);
    canvas.SetFont(Gothic(24));
    canvas.SetFontColor(clWhite);
    canvas.SetBrushColor(clWhite);
    for (TBrushStyle brush : {TBrushStyle::bsClear, TBrushStyle::bsSolid}) {
      canvas.SetBrushStyle(brush);
      canvas.TextOut(p.x, p.y, "88日本");
      canvas.Draw(p.x, p.y, before);
      canvas.FillRect({p.x, p.y, p.x, p.y});
    }
    ASSERT_EQ(b, before) << bpp << " bits";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Positions, TextFarOff,
    ::testing::Values(FarPosition{"SmallestInt", INT_MIN, INT_MIN}, FarPosition{"LargestInt", INT_MAX, INT_MAX},
                      FarPosition{"NearLargestX", INT_MAX - 5, 0}, FarPosition{"NearLargestY", 0, INT_MAX - 5},
                      FarPosition{"NearSmallestX", INT_MIN + 5, 10}, FarPosition{"FarLeft", -100000, 10},
                      FarPosition{"JustRight", 40, 0}, FarPosition{"JustBelow", 0, 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Canvas, TextJustLeftOfThePictureKeepsItsRightPart) {
  TBitmap b;
  b.SetSize(60, 40, 24);
  TBitmapCanvas canvas(b);
  canvas.SetFont(Gothic(24));
  canvas.SetFontColor(clWhite);
  canvas.SetBrushStyle(TBrushStyle::bsClear);
  const int w = canvas.TextWidth("88");
  canvas.TextOut(-w / 2, 0, "88");
  int lit = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) lit += b.PixelColor(x, y) != clBlack;
  EXPECT_GT(lit, 10) << "the second digit shows";
}

}  // namespace
}  // namespace koyomaru
