// The PngSuite: every valid file decodes to the suite's reference colours,
// with alpha and transparency in the mask and the transparent colour; every
// broken file ends as the table below says.
#include <gtest/gtest.h>

#include <optional>

#include "pictures/png/PngGraphic.h"
#include "tests/support/Fixtures.h"

namespace koyomaru {
namespace {

using testing::PngSuite;
using testing::ReadReferenceImage;
using testing::SuiteNames;

// What the suite's naming scheme says: "basi0g08" is interlaced (i), colour
// type 0, 8 bits a sample.
struct NameFacts {
  bool interlaced;
  int colorType;
  int depth;
};
NameFacts FactsOf(const std::string& name) { return {name[3] == 'i', name[4] - '0', std::stoi(name.substr(6, 2))}; }

class ValidFile : public ::testing::TestWithParam<std::string> {};

TEST_P(ValidFile, ColoursMatchReferenceAndAlphaGoesToMask) {
  const std::string name = GetParam();
  const NameFacts facts = FactsOf(name);
  TPngGraphic png;
  ASSERT_NO_THROW(png.LoadFromFile(PngSuite() / "png" / (name + ".png")));
  const TBitmap& b = png.PictureBitmap();
  const std::vector<std::uint16_t> ref = ReadReferenceImage(name).samples;
  ASSERT_EQ(ref.size(), static_cast<std::size_t>(b.Width()) * b.Height() * 4);
  const int shift = facts.depth == 16 ? 8 : 0;
  const bool alphaChannel = (facts.colorType & 4) != 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const std::uint16_t* p = &ref[(static_cast<std::size_t>(y) * b.Width() + x) * 4];
      const TColor c = b.PixelColor(x, y);
      ASSERT_EQ(c, RGBColor(p[0] >> shift, p[1] >> shift, p[2] >> shift)) << "pixel " << x << "," << y;
      const int alpha = p[3] >> shift;
      if (png.HasAlpha) {
        ASSERT_EQ(png.MaskBitmap().ScanLine(y)[x], 255 - alpha) << "mask " << x << "," << y;
      } else if (alpha == 0) {
        ASSERT_TRUE(b.Transparent);
        ASSERT_EQ(c, b.TransparentColor) << "pixel " << x << "," << y;
      } else {
        ASSERT_EQ(alpha, 255);
        // 16-bit samples that differ only in their low byte look alike.
        if (b.Transparent && shift == 0) {
          ASSERT_NE(c, b.TransparentColor) << "pixel " << x << "," << y;
        }
      }
    }
  if (alphaChannel) {
    EXPECT_TRUE(png.HasAlpha);
  }
  EXPECT_EQ(png.Interlaced, facts.interlaced);
  EXPECT_EQ(png.Grayscale, facts.colorType == 0 || facts.colorType == 4);
  const bool rgb = facts.colorType == 2 || facts.colorType == 6;
  EXPECT_EQ(png.SourceBitDepth, rgb ? 3 * facts.depth : facts.depth);
  const int bpp = rgb ? 24 : facts.depth >= 8 || alphaChannel ? 8 : facts.depth == 1 ? 1 : 4;
  EXPECT_EQ(b.BitsPerPixel(), bpp);
}

std::vector<std::string> ValidNames() {
  std::vector<std::string> names;
  for (const std::string& n : SuiteNames("png", ".png"))
    if (n[0] != 'x') names.push_back(n);
  return names;
}

INSTANTIATE_TEST_SUITE_P(PngSuite, ValidFile, ::testing::ValuesIn(ValidNames()),
                         [](const auto& info) { return info.param; });

struct BrokenCase {
  const char* name;
  std::optional<PngError> error;  // none: loads, since chunk CRCs are not checked
};

class BrokenFile : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenFile, EndsAsExpected) {
  const BrokenCase& c = GetParam();
  TPngGraphic png;
  const auto path = PngSuite() / "png" / (std::string(c.name) + ".png");
  if (!c.error) {
    EXPECT_NO_THROW(png.LoadFromFile(path));
    EXPECT_FALSE(png.Empty());
    return;
  }
  try {
    png.LoadFromFile(path);
    FAIL() << "loaded";
  } catch (const EPngError& e) {
    EXPECT_EQ(e.Error(), *c.error);
    EXPECT_STREQ(e.what(), toText(*c.error));
  }
  EXPECT_TRUE(png.Empty());
}

const BrokenCase kBroken[] = {
    {"xc1n0g08", PngError::ColorType},  // colour type 1
    {"xc9n2c08", PngError::ColorType},  // colour type 9 is 1 modulo 8
    {"xcrn0g04", PngError::NotPng},     // signature with CR LF turned into LF
    {"xcsn0g01", std::nullopt},         // IDAT with a bad CRC
    {"xd0n2c08", PngError::BitDepth},   // bit depth 0
    {"xd3n2c08", PngError::BitDepth},   // bit depth 3
    {"xd9n2c08", PngError::BitDepth},   // bit depth 99
    {"xdtn0g01", PngError::ReadError},  // no image data at all
    {"xhdn0g08", std::nullopt},         // IHDR with a bad CRC
    {"xlfn0g04", PngError::NotPng},     // signature with LF turned into CR LF
    {"xs1n0g01", PngError::NotPng},     // signature byte 1 changed
    {"xs2n0g01", PngError::NotPng},    {"xs4n0g01", PngError::NotPng}, {"xs7n0g01", PngError::NotPng},
};

INSTANTIATE_TEST_SUITE_P(PngSuite, BrokenFile, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PngSuiteTable, NamesEveryBrokenFile) {
  std::vector<std::string> listed;
  for (const BrokenCase& c : kBroken) listed.emplace_back(c.name);
  std::vector<std::string> present;
  for (const std::string& n : SuiteNames("png", ".png"))
    if (n[0] == 'x') present.push_back(n);
  EXPECT_EQ(listed, present);
}

}  // namespace
}  // namespace koyomaru
