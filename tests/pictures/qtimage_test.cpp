/*
 * Tests the conversions between TBitmap and QImage. BitmapView shows a bitmap as a QImage and, for
 * most depths, uses the bitmap's own pixel memory; ToQImage returns a QImage that owns its pixels;
 * FromQImage builds a TBitmap from a QImage. One parameterised table sends each bitmap depth
 * through the view and back, comparing colours everywhere and raw bytes when the depth comes back
 * unchanged. A second table converts one opaque picture into several Qt formats and checks which
 * depth FromQImage picks. Smaller tests cover a short palette, empty input, writing to the view,
 * alpha and palette byte order.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "pictures/QtImage.h"

namespace koyomaru {
namespace {

// Every pixel a different value, so a swapped channel or row shows.
TBitmap Sample(int bpp, int width = 13, int height = 5) {
  // The default 13 x 5 size uses an odd width, so a pixel that lands in the wrong position or row
  // shows up.
  TBitmap b;
  b.SetSize(width, height, bpp);
  if (bpp <= 8) {
    std::vector<TRGBQuad> palette;
    // Each entry is {blue, green, red, reserved}, the order that the palette test at the end of
    // this file shows. An 8-bit bitmap gets all 256 entries, so every byte value is a valid index.
    // The casts wrap, so for i = 255 the red value 255 * 7 = 1785 is stored as 249.
    for (int i = 0; i < (1 << bpp); ++i)
      palette.push_back(
          {static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7), 0});
    b.SetPalette(palette);
  }
  // Every byte up to RowBytes is filled, including bytes past the last pixel. Byte i of row y is
  // (i*37 + y*11 + 5) mod 256; for example, row 1, byte 2 is 74 + 11 + 5 = 90. Because 37 is odd,
  // no two bytes in a row shorter than 256 bytes are equal.
  for (int y = 0; y < height; ++y)
    for (std::size_t i = 0; i < b.RowBytes(); ++i) b.ScanLine(y)[i] = static_cast<std::uint8_t>(i * 37 + y * 11 + 5);
  return b;
}

// Gives the colour that the bitmap assigns to a pixel as an opaque QRgb, because qRgb always sets
// alpha to 255.
QRgb Shown(const TBitmap& b, int x, int y) {
  const TColor c = b.PixelColor(x, y);
  return qRgb(RedOf(c), GreenOf(c), BlueOf(c));
}

struct DepthRow {
  const char* name;
  int bpp;
  QImage::Format viewFormat;
  // For the Nibbles row this differs from bpp: there is no 4-bit QImage format, so the view is an
  // 8-bit copy.
  int backBpp;  // depth after the way back
  bool sharesPixels;
};

class QtImageDepths : public ::testing::TestWithParam<DepthRow> {};

TEST_P(QtImageDepths, ViewShowsEveryPixelAndComesBackTheSame) {
  const DepthRow& row = GetParam();
  const TBitmap bitmap = Sample(row.bpp);
  const QImage view = BitmapView(bitmap);
  ASSERT_EQ(view.format(), row.viewFormat);
  ASSERT_EQ(view.size(), QSize(bitmap.Width(), bitmap.Height()));
  EXPECT_EQ(view.constBits() == bitmap.ScanLine(0), row.sharesPixels);
  // ORing in full alpha compares only the colour channels, whatever alpha the view's format or
  // colour table reports.
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      ASSERT_EQ(view.pixel(x, y) | 0xFF000000u, Shown(bitmap, x, y)) << x << "," << y;

  const TBitmap back = FromQImage(view);
  ASSERT_EQ(back.BitsPerPixel(), row.backBpp);
  // A byte-for-byte comparison only makes sense when the depth survives the round trip; for
  // Nibbles (4 bits to 8) only the colours below are compared.
  if (row.backBpp == row.bpp) {
    // Bytes and all: the fourth byte of 32 bits and unused palette bits too.
    EXPECT_EQ(back.Pixels().size(), bitmap.Pixels().size());
    EXPECT_TRUE(std::equal(back.Pixels().begin(), back.Pixels().end(), bitmap.Pixels().begin()));
  }
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) ASSERT_EQ(back.PixelColor(x, y), bitmap.PixelColor(x, y)) << x << "," << y;

  // Even for depths whose view shares memory, ToQImage must return separate pixels that still
  // compare equal to the view.
  const QImage owned = ToQImage(bitmap);
  EXPECT_NE(owned.constBits(), bitmap.ScanLine(0));
  EXPECT_EQ(owned, view);
}

INSTANTIATE_TEST_SUITE_P(EveryDepth, QtImageDepths,
                         ::testing::Values(DepthRow{"Mono", 1, QImage::Format_Mono, 1, true},
                                           DepthRow{"Nibbles", 4, QImage::Format_Indexed8, 8, false},
                                           DepthRow{"Indexed", 8, QImage::Format_Indexed8, 8, true},
                                           DepthRow{"Rgb555", 15, QImage::Format_RGB555, 15, true},
                                           DepthRow{"Rgb565", 16, QImage::Format_RGB16, 16, true},
                                           DepthRow{"Bgr", 24, QImage::Format_BGR888, 24, true},
                                           DepthRow{"Bgrx", 32, QImage::Format_RGB32, 32, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The single palette entry {0, 0, 255, 0} is red in blue-green-red order. Pixel 0 keeps index 0
// and shows red; pixel 1 holds index 200, far past the palette's end, and must show black.
TEST(QtImage, ShortPaletteShowsBlackPastItsEnd) {
  TBitmap b;
  b.SetSize(3, 1, 8);
  b.SetPalette({{0, 0, 255, 0}});
  b.ScanLine(0)[1] = 200;
  const QImage view = BitmapView(b);
  EXPECT_EQ(view.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(view.pixel(1, 0), qRgb(0, 0, 0));
}

TEST(QtImage, EmptyBitmapAndNullImage) {
  EXPECT_TRUE(BitmapView(TBitmap()).isNull());
  EXPECT_TRUE(FromQImage(QImage()).Empty());
}

// A 24-bit view shares the bitmap's bytes (see the Bgr row), so a write through the view must not
// reach the bitmap.
TEST(QtImage, ViewIsReadOnly) {
  TBitmap b = Sample(24);
  const std::vector<std::uint8_t> before(b.Pixels().begin(), b.Pixels().end());
  QImage view = BitmapView(b);
  view.fill(Qt::red);  // detaches: Qt copies first
  EXPECT_TRUE(std::equal(before.begin(), before.end(), b.Pixels().begin()));
}

struct FormatRow {
  const char* name;
  QImage::Format format;
  int bpp;
};

class FromQtFormats : public ::testing::TestWithParam<FormatRow> {};

TEST_P(FromQtFormats, KeepsTheColours) {
  const FormatRow& row = GetParam();
  // Channel values run red 0 to 216 along x, green 0 to 240 down y, and blue 255 down to 75 along
  // x; every pixel is fully opaque.
  QImage source(7, 3, QImage::Format_ARGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) source.setPixel(x, y, qRgba(x * 36, y * 120, 255 - x * 30, 255));
  // Formats such as RGB444, Indexed8 and MonoLSB lose precision, so the expected colours are read
  // back from the converted image, not from the source.
  const QImage image = source.convertToFormat(row.format);
  const TBitmap b = FromQImage(image);
  ASSERT_EQ(b.BitsPerPixel(), row.bpp);
  ASSERT_EQ(b.Width(), 7);
  ASSERT_EQ(b.Height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) {
      const QRgb expected = image.pixel(x, y);
      ASSERT_EQ(b.PixelColor(x, y), RGBColor(qRed(expected), qGreen(expected), qBlue(expected))) << x << "," << y;
    }
}

// Alpha-carrying formats map to 32 bits, Indexed8 to 8 and MonoLSB to 1; everything else,
// including 16-bit-per-channel RGBX64, Grayscale8 and RGB444, maps to 24 bits.
INSTANTIATE_TEST_SUITE_P(QtFormats, FromQtFormats,
                         ::testing::Values(FormatRow{"Argb32", QImage::Format_ARGB32, 32},
                                           FormatRow{"Premultiplied", QImage::Format_ARGB32_Premultiplied, 32},
                                           FormatRow{"Rgba8888", QImage::Format_RGBA8888, 32},
                                           FormatRow{"Rgb888", QImage::Format_RGB888, 24},
                                           FormatRow{"Rgbx64", QImage::Format_RGBX64, 24},
                                           FormatRow{"Grayscale", QImage::Format_Grayscale8, 24},
                                           FormatRow{"Indexed", QImage::Format_Indexed8, 8},
                                           FormatRow{"MonoLsb", QImage::Format_MonoLSB, 1},
                                           FormatRow{"Rgb444", QImage::Format_RGB444, 24}),
                         [](const auto& info) { return std::string(info.param.name); });

// Alpha is stored straight, not premultiplied: the pixel with alpha 0 keeps its 10, 20, 30.
TEST(FromQt, AlphaGoesIntoTheFourthByte) {
  QImage image(2, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(10, 20, 30, 0));
  image.setPixel(1, 0, qRgba(40, 50, 60, 128));
  const TBitmap b = FromQImage(image);
  ASSERT_EQ(b.BitsPerPixel(), 32);
  const std::uint8_t* p = b.ScanLine(0);
  // Bytes run blue, green, red, alpha for each pixel: (10, 20, 30, 0) becomes 30, 20, 10, 0.
  EXPECT_EQ(std::vector<int>(p, p + 8), (std::vector<int>{30, 20, 10, 0, 60, 50, 40, 128}));
}

// Qt's colour table is rewritten as {blue, green, red, 0} per entry, in the same index order;
// fill(2) sets every pixel to index 2.
TEST(FromQt, IndexedKeepsItsPalette) {
  QImage image(3, 2, QImage::Format_Indexed8);
  image.setColorTable({qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9)});
  image.fill(2);
  const TBitmap b = FromQImage(image);
  ASSERT_EQ(b.BitsPerPixel(), 8);
  EXPECT_EQ(b.Palette(), (std::vector<TRGBQuad>{{3, 2, 1, 0}, {6, 5, 4, 0}, {9, 8, 7, 0}}));
  EXPECT_EQ(b.PixelIndex(2, 1), 2);
}

}  // namespace
}  // namespace koyomaru
