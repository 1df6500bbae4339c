// A JPEG is turned as its Exif orientation says: every pixel lands where
// the orientation puts it, whatever the picture's size and colour model.
#include <gtest/gtest.h>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pictures/Jpeg.h"
#include "tests/support/HostileFiles.h"

namespace koyomaru {
namespace {

using testing::Bytes;
using testing::NoiseJpeg;
using testing::WithExifOrientation;

TBitmap Load(const Bytes& file) {
  TJPEGImage jpeg;
  jpeg.LoadFromBytes(file);
  TBitmap bitmap;
  jpeg.AssignTo(bitmap);
  return bitmap;
}

// Where pixel (x, y) of the turned picture comes from in the stored one.
void SourceOf(int orientation, int x, int y, int w, int h, int& sx, int& sy) {
  sx = x;
  sy = y;
  switch (orientation) {
    case 2: sx = w - 1 - x; break;
    case 3:
      sx = w - 1 - x;
      sy = h - 1 - y;
      break;
    case 4: sy = h - 1 - y; break;
    case 5:
      sx = y;
      sy = x;
      break;
    case 6:
      sx = y;
      sy = h - 1 - x;
      break;
    case 7:
      sx = w - 1 - y;
      sy = h - 1 - x;
      break;
    case 8:
      sx = w - 1 - y;
      sy = x;
      break;
    default: break;
  }
}

struct PictureCase {
  const char* name;
  int width, height;
  J_COLOR_SPACE space;
  int components;
};

class JpegOrientation : public ::testing::TestWithParam<PictureCase> {};

TEST_P(JpegOrientation, EveryPixelLandsWhereTheOrientationPutsIt) {
  const PictureCase& c = GetParam();
  const Bytes stored = NoiseJpeg(c.width, c.height, c.space, c.components);
  const TBitmap upright = Load(stored);
  ASSERT_EQ(upright, Load(WithExifOrientation(stored, 1)));
  for (int orientation = 2; orientation <= 8; ++orientation) {
    const TBitmap turned = Load(WithExifOrientation(stored, orientation));
    const bool swaps = orientation >= 5;
    ASSERT_EQ(turned.Width(), swaps ? c.height : c.width) << orientation;
    ASSERT_EQ(turned.Height(), swaps ? c.width : c.height) << orientation;
    ASSERT_EQ(turned.BitsPerPixel(), 24);
    int wrong = 0;
    for (int y = 0; y < turned.Height(); ++y)
      for (int x = 0; x < turned.Width(); ++x) {
        int sx = 0, sy = 0;
        SourceOf(orientation, x, y, c.width, c.height, sx, sy);
        if (turned.PixelColor(x, y) != upright.PixelColor(sx, sy) && ++wrong <= 3)
          ADD_FAILURE() << "orientation " << orientation << " at " << x << "," << y;
      }
    EXPECT_EQ(wrong, 0) << "orientation " << orientation;
  }
}

// Sizes that are no multiple of the decoder's row groups, one row or column
// alone, and the grey and CMYK paths.
INSTANTIATE_TEST_SUITE_P(Jpeg, JpegOrientation,
                         ::testing::Values(PictureCase{"colour_37x23", 37, 23, JCS_RGB, 3},
                                           PictureCase{"colour_one_row", 29, 1, JCS_RGB, 3},
                                           PictureCase{"colour_one_column", 1, 41, JCS_RGB, 3},
                                           PictureCase{"grey_50x35", 50, 35, JCS_GRAYSCALE, 1},
                                           PictureCase{"cmyk_19x33", 19, 33, JCS_CMYK, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace koyomaru
