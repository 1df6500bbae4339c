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

// fontconfig names a face in the locale's language; either name is the face.
TEST(Canvas, FacesMatchByAnyOfTheirNames) {
  EXPECT_TRUE(SameFace(QStringLiteral("IPAPGothic"), QStringLiteral("IPAPGothic")));
  EXPECT_TRUE(SameFace(QStringLiteral("IPA Pゴシック"), QStringLiteral("IPAPGothic")));
  EXPECT_TRUE(SameFace(QStringLiteral("IPAMincho"), QStringLiteral("IPA明朝")));
  // The proportional and the fixed-pitch twin are different faces.
  EXPECT_FALSE(SameFace(QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")));
  EXPECT_FALSE(SameFace(QStringLiteral("IPA Pゴシック"), QStringLiteral("IPAゴシック")));
  EXPECT_FALSE(SameFace(QStringLiteral("DejaVu Sans"), QStringLiteral("IPAPGothic")));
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

// ---- Rounded fill ------------------------------------------------------------

TBitmap Plain(int width, int height, int bpp, TColor color) {
  TBitmap b;
  b.SetSize(width, height, bpp);
  if (bpp <= 8) b.SetPalette({TRGBQuad{0, 0, 0, 0}, TRGBQuad{0, 0, 255, 0}});
  TBitmapCanvas canvas(b);
  canvas.SetBrushColor(color);
  canvas.FillRect({0, 0, width, height});
  return b;
}

TEST(CanvasRoundFill, BlendsInsideAndRoundsTheCorners) {
  TBitmap b = Plain(60, 40, 24, RGBColor(0, 100, 200));
  TBitmapCanvas canvas(b);
  canvas.FillRoundRect({10, 5, 50, 35}, 8, RGBColor(255, 0, 0), 102);
  // 102 of 255 of red over the blue-green: (src * a + dst * (255 - a) + 127) / 255.
  EXPECT_EQ(b.PixelColor(30, 20), RGBColor(102, 60, 120));
  EXPECT_EQ(b.PixelColor(10, 20), RGBColor(102, 60, 120)) << "the straight edges are whole";
  EXPECT_EQ(b.PixelColor(30, 5), RGBColor(102, 60, 120));
  EXPECT_EQ(b.PixelColor(10, 5), RGBColor(0, 100, 200)) << "the corner is cut";
  EXPECT_EQ(b.PixelColor(49, 34), RGBColor(0, 100, 200));
  EXPECT_EQ(b.PixelColor(9, 20), RGBColor(0, 100, 200)) << "right and bottom exclusive, left inclusive";
  EXPECT_EQ(b.PixelColor(50, 20), RGBColor(0, 100, 200));
  EXPECT_EQ(b.PixelColor(30, 35), RGBColor(0, 100, 200));
}

TEST(CanvasRoundFill, NothingForAnEmptyBoxOrAClearColour) {
  const TBitmap before = Plain(20, 20, 24, clWhite);
  for (const auto& [box, alpha] : {std::pair{TBox{5, 5, 5, 15}, 255}, std::pair{TBox{15, 5, 5, 15}, 255},
                                   std::pair{TBox{0, 0, 20, 20}, 0}, std::pair{TBox{0, 0, 20, 20}, -40}}) {
    TBitmap b = before;
    TBitmapCanvas canvas(b);
    canvas.FillRoundRect(box, 3, clBlack, alpha);
    EXPECT_EQ(b, before) << box.Left << "," << box.Top << " alpha " << alpha;
  }
}

// Boxes from settings may lie anywhere in int's range; only what lands on
// the picture is touched, and a radius larger than the box is its half.
TEST(CanvasRoundFill, ClipsBoxesFarOffAndOversizedRadii) {
  const TBitmap before = Plain(20, 20, 24, clWhite);
  TBitmap b = before;
  TBitmapCanvas canvas(b);
  canvas.FillRoundRect({INT_MIN, INT_MIN, -1, INT_MAX}, INT_MAX, clBlack, 255);
  canvas.FillRoundRect({21, 0, INT_MAX, INT_MAX}, 5, clBlack, 255);
  EXPECT_EQ(b, before);
  canvas.FillRoundRect({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 0, clBlack, 255);
  EXPECT_EQ(b.PixelColor(0, 0), clBlack);
  EXPECT_EQ(b.PixelColor(19, 19), clBlack);
  TBitmap round = before;
  TBitmapCanvas roundCanvas(round);
  roundCanvas.FillRoundRect({0, 0, 20, 20}, 1000, clBlack, 255);
  EXPECT_EQ(round.PixelColor(10, 10), clBlack);
  EXPECT_EQ(round.PixelColor(0, 0), clWhite) << "a circle of radius 10";
  EXPECT_EQ(round.PixelColor(10, 1), clBlack);
}

// An indexed picture cannot blend: a fill at least half opaque takes the
// nearest palette entry, a fainter one leaves the pixels.
TEST(CanvasRoundFill, IndexedPicturesTakeThePaletteEntryOrNothing) {
  for (int bpp : {1, 4, 8}) {
    TBitmap b = Plain(16, 16, bpp, clBlack);
    TBitmapCanvas canvas(b);
    canvas.FillRoundRect({0, 0, 8, 16}, 0, RGBColor(250, 0, 0), 200);
    canvas.FillRoundRect({8, 0, 16, 16}, 0, RGBColor(250, 0, 0), 100);
    EXPECT_EQ(b.PixelColor(3, 3), RGBColor(255, 0, 0)) << bpp;
    EXPECT_EQ(b.PixelColor(12, 3), clBlack) << bpp;
  }
}

// The render pipeline fills a band of rows at a time: each pixel depends on
// its place alone, so the bands give the whole.
TEST(CanvasRoundFill, BandsOfRowsGiveTheWholeFill) {
  const TBox box{3, 4, 57, 37};
  TBitmap whole = Plain(60, 40, 24, RGBColor(10, 20, 30));
  TBitmapCanvas(whole).FillRoundRect(box, 9, RGBColor(200, 150, 100), 170);
  TBitmap banded = Plain(60, 40, 24, RGBColor(10, 20, 30));
  for (int top = 0; top < 40; top += 7) {
    // Each band on a picture of its own rows, placed as the pipeline's
    // picture would be.
    TBitmap band;
    band.SetSize(60, std::min(7, 40 - top), 24);
    TBitmapCanvas(band).Draw(0, -top, banded);
    TBitmapCanvas(band).FillRoundRect({box.Left, box.Top - top, box.Right, box.Bottom - top}, 9,
                                      RGBColor(200, 150, 100), 170);
    TBitmapCanvas(banded).Draw(0, top, band);
  }
  EXPECT_EQ(banded, whole);
}

}  // namespace
}  // namespace koyomaru
