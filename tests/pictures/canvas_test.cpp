#include <gtest/gtest.h>

#include <QFontMetrics>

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
  EXPECT_EQ(PointsToPixels(10), 13);   // 13.33
  EXPECT_EQ(PointsToPixels(11), 15);   // 14.67
  EXPECT_EQ(PointsToPixels(3), 4);     // 4.0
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

TEST(Canvas, MeasuresAsQtDoes) {
  TBitmap b;
  b.SetSize(10, 10, 24);
  TBitmapCanvas canvas(b);
  for (int size : {9, 24}) {
    canvas.SetFont(Gothic(size));
    QFont q("IPAPGothic");
    q.setPixelSize(PointsToPixels(size));
    QFontMetrics fm(q);
    for (const char* text : {"99", "|"}) {
      EXPECT_EQ(canvas.TextWidth(text), fm.horizontalAdvance(QString::fromUtf8(text))) << text << size;
      EXPECT_EQ(canvas.TextHeight(text), fm.ascent() + fm.descent()) << text << size;
    }
    EXPECT_EQ(canvas.TextHeight("|"), canvas.TextHeight("日本"));
  }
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

}  // namespace
}  // namespace koyomaru
