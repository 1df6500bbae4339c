#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>

#include "app/Batch.h"
#include "app/SettingsLocation.h"
#include "pictures/EffectBmp.h"
#include "tests/support/SpiFixtures.h"
#include "tests/support/SpiTestSupport.h"
#include "tests/support/WebpAnimation.h"

namespace koyomaru {
namespace {

namespace fs = std::filesystem;
using testing::EncodeGif;
using testing::EncodeTiff;
using testing::EncodeWebp;
using testing::GifFrame;
using testing::Gradient;
using testing::RgbPicture;

std::vector<GifColorType> FourColours() { return {{250, 0, 0}, {0, 200, 0}, {0, 0, 150}, {255, 255, 255}}; }

GifFrame Frame(int left, int top, int w, int h, int transparent, bool interlaced, int shift = 0) {
  GifFrame f{left, top, w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h), transparent, interlaced};
  for (int i = 0; i < w * h; ++i) f.indices[i] = static_cast<std::uint8_t>((i + shift) % 4);
  return f;
}

void ExpectSameRgb(const TBitmap& b, RgbPicture p) {
  ASSERT_EQ(b.Width(), p.width);
  ASSERT_EQ(b.Height(), p.height);
  ASSERT_EQ(b.BitsPerPixel(), 24);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const std::uint8_t* px = p.Pixel(x, y);
      ASSERT_EQ(b.PixelColor(x, y), static_cast<TColor>(px[0] | px[1] << 8 | px[2] << 16)) << x << "," << y;
    }
}

// Within one step of each channel: blending rounds.
void ExpectNearRgb(const TBitmap& b, RgbPicture p) {
  ASSERT_EQ(b.Width(), p.width);
  ASSERT_EQ(b.Height(), p.height);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      for (int c = 0; c < 3; ++c)
        ASSERT_NEAR(b.PixelColor(x, y) >> (8 * c) & 0xFF, p.Pixel(x, y)[c], 1) << x << "," << y << " channel " << c;
}

// The working image with the plug-ins beside the program.
// Created after the scratch folder, so no registry file of the user's
// takes part.
class ShippedPlugins : public testing::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    working_.emplace();
  }
  void TearDown() override {
    working_.reset();
    ScratchFolder::TearDown();
  }
  std::optional<TEffectBitmap> working_;
};

// Loading the plug-ins is most of a short run's start: a picture the
// program reads itself loads none, the first plug-in format loads them all.
TEST_F(ShippedPlugins, PluginsAreLoadedOnlyWhenAFileNeedsThem) {
  TBitmap small;
  small.SetSize(2, 2, 24);
  small.SaveToFile(Folder("pictures") / "small.bmp");
  working_->LoadFromFile(Folder("pictures") / "small.bmp");
  ASSERT_NE(TSPIs::Instance(), nullptr);
  EXPECT_EQ(TSPIs::Instance()->Count(), 0);
  const std::vector<std::uint8_t> gif = EncodeGif(8, 12, FourColours(), {Frame(0, 0, 8, 12, -1, false, 1)});
  working_->LoadFromFile(Write("still.gif", gif));
  EXPECT_EQ(working_->Width(), 8);
  EXPECT_EQ(TSPIs::Instance()->Count(), 3);
}

TEST_F(ShippedPlugins, GifGivesItsFirstImageWithThePalette) {
  // The first image is transparent, interlaced and smaller than the screen;
  // a second image must not show.
  const GifFrame first = Frame(1, 2, 5, 9, 3, true);
  const std::vector<std::uint8_t> gif = EncodeGif(8, 12, FourColours(), {first, Frame(0, 0, 8, 12, -1, false, 1)});
  working_->LoadFromFile(Write("anim.gif", gif));
  const TBitmap& b = working_->Bitmap();
  ASSERT_EQ(b.Width(), 8);
  ASSERT_EQ(b.Height(), 12);
  ASSERT_EQ(b.BitsPerPixel(), 8);
  ASSERT_EQ(b.Palette().size(), 4u);
  EXPECT_EQ(b.Palette()[0], (TRGBQuad{0, 0, 250, 0}));
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 1 && x < 6 && y >= 2 && y < 11;
      const int expected = inside ? first.indices[static_cast<std::size_t>(y - 2) * 5 + (x - 1)] : 0;
      ASSERT_EQ(b.PixelIndex(x, y), expected) << x << "," << y;
    }
}

TEST_F(ShippedPlugins, TiffGivesItsFirstPage) {
  struct Row {
    const char* name;
    std::uint16_t compression;
    std::uint32_t rowsPerStrip;
  } rows[] = {
      {"plain", COMPRESSION_NONE, 4}, {"lzw_one_strip", COMPRESSION_LZW, 1000}, {"packbits", COMPRESSION_PACKBITS, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const RgbPicture first = Gradient(37, 150, 10), second = Gradient(9, 4, 200);
    working_->LoadFromFile(Write(std::string(row.name) + ".tif",
                                 EncodeTiff(dir_ / "w.tif", {first, second}, row.compression, row.rowsPerStrip)));
    ExpectSameRgb(working_->Bitmap(), first);
  }
}

TEST_F(ShippedPlugins, TiffStoredBottomUpStaysUpright) {
  RgbPicture picture = Gradient(6, 70);
  // Stored bottom row first, flagged so: the reader must turn it back.
  RgbPicture stored = picture;
  for (int y = 0; y < picture.height; ++y)
    std::copy_n(picture.Pixel(0, picture.height - 1 - y), 3 * picture.width, stored.Pixel(0, y));
  working_->LoadFromFile(
      Write("up.tiff", EncodeTiff(dir_ / "w.tif", {stored}, COMPRESSION_NONE, 8, ORIENTATION_BOTLEFT)));
  ExpectSameRgb(working_->Bitmap(), picture);
}

TEST_F(ShippedPlugins, WebpGivesItsPixels) {
  const RgbPicture picture = Gradient(23, 11);
  working_->LoadFromFile(Write("lossless.webp", EncodeWebp(picture, true)));
  ExpectSameRgb(working_->Bitmap(), picture);
  working_->LoadFromFile(Write("lossy.webp", EncodeWebp(Gradient(40, 30), false)));
  EXPECT_EQ(working_->Width(), 40);
  EXPECT_EQ(working_->Height(), 30);
  // Top-left stays top-left: red grows to the right, green downwards.
  EXPECT_LT(working_->Bitmap().PixelColor(0, 0) & 0xFF, 40u);
  EXPECT_GT(working_->Bitmap().PixelColor(39, 29) & 0xFF00, 0xC000u);
}

// As of an animated GIF, the first frame; its transparent pixel shows white.
TEST_F(ShippedPlugins, AnimatedWebpGivesItsFirstFrame) {
  const RgbPicture first = Gradient(12, 9), second = Gradient(12, 9, 250);
  auto rgba = [](const RgbPicture& p) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < p.rgb.size(); i += 3)
      out.insert(out.end(), {p.rgb[i], p.rgb[i + 1], p.rgb[i + 2], 255});
    return out;
  };
  std::vector<std::uint8_t> firstRgba = rgba(first);
  firstRgba[3] = 0;  // the top-left pixel transparent
  working_->LoadFromFile(Write("animated.webp", testing::EncodeAnimatedWebp(12, 9, {firstRgba, rgba(second)})));
  RgbPicture expected = first;
  std::fill_n(expected.Pixel(0, 0), 3, 255);
  ExpectSameRgb(working_->Bitmap(), expected);
}

// Transparent pixels show white, in a still picture as in an animation's
// first frame; so does the canvas around a frame smaller than it.
TEST_F(ShippedPlugins, TransparentPixelsShowWhite) {
  const RgbPicture colours = Gradient(7, 5);
  std::vector<std::uint8_t> rgba;
  RgbPicture overWhite = colours;
  for (std::size_t i = 0; i < colours.rgb.size() / 3; ++i) {
    const int alpha = std::array{0, 255, 128, 37}[i % 4];
    for (std::size_t c = 0; c < 3; ++c) {
      rgba.push_back(colours.rgb[3 * i + c]);
      overWhite.rgb[3 * i + c] =
          static_cast<std::uint8_t>(std::lround((colours.rgb[3 * i + c] * alpha + 255.0 * (255 - alpha)) / 255));
    }
    rgba.push_back(static_cast<std::uint8_t>(alpha));
  }
  RgbPicture framed{12, 9, std::vector<std::uint8_t>(12 * 9 * 3, 255)};
  for (int y = 0; y < 5; ++y) std::copy_n(overWhite.Pixel(0, y), 3 * 7, framed.Pixel(4, y + 2));
  const std::vector<std::uint8_t> still = testing::EncodeWebpRgba(7, 5, rgba);
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const RgbPicture& expected;
  } rows[] = {
      {"still.webp", still, overWhite},
      {"framed.webp", testing::WebpFrameOnCanvas(still, 12, 9, 4, 2), framed},
      {"alpha.tif", testing::EncodeTiffRgba(dir_ / "w.tif", 7, 5, rgba), overWhite},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    working_->LoadFromFile(Write(row.name, row.bytes));
    ExpectNearRgb(working_->Bitmap(), row.expected);
  }
}

// Damaged files are refused with the reader's message, never half-read.
TEST_F(ShippedPlugins, DamagedFilesAreRefused) {
  std::vector<std::uint8_t> gif = EncodeGif(8, 8, FourColours(), {Frame(0, 0, 8, 8, -1, false)});
  std::vector<std::uint8_t> tiff = EncodeTiff(dir_ / "w.tif", {Gradient(20, 20)}, COMPRESSION_LZW, 20);
  std::vector<std::uint8_t> webp = EncodeWebp(Gradient(30, 30), false);
  std::vector<std::uint8_t> gifNoImage(gif.begin(), gif.begin() + 13 + 12);
  gifNoImage.push_back(0x3B);  // trailer straight after the colour table
  std::vector<std::uint8_t> hugeGif = gif;
  hugeGif[6] = hugeGif[7] = hugeGif[8] = hugeGif[9] = 0xFF;  // 65535 x 65535 screen
  struct Row {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string message = "認識できない画像形式です";
  } rows[] = {
      {"cut.gif", {gif.begin(), gif.end() - 8}},
      {"no_image.gif", gifNoImage},
      // Refused by its size, and the message says so.
      {"huge_screen.gif", hugeGif,
       "画像が大きすぎます: 65535 × 65535 ピクセル (一辺 65500、合計 268435456 ピクセルまで)"},
      {"cut.tif", {tiff.begin(), tiff.begin() + static_cast<std::ptrdiff_t>(tiff.size() / 3)}},
      {"signature_only.tif", {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F}},
      {"cut.webp", {webp.begin(), webp.begin() + static_cast<std::ptrdiff_t>(webp.size() / 2)}},
      {"header_only.webp", {webp.begin(), webp.begin() + 30}},
  };
  for (const Row& row : rows) {
    try {
      working_->LoadFromFile(Write(row.name, row.bytes));
      ADD_FAILURE() << row.name << " loaded";
    } catch (const EPictureError& e) {
      EXPECT_EQ(e.what(), row.message) << row.name;
    }
  }
  EXPECT_TRUE(working_->Empty());
}

TEST_F(ShippedPlugins, FormatsListThePluginExtensionsAfterTheBuiltIns) {
  fs::path susie = Folder("susie");
  Install("d_multi", susie);
  Install("e_archive", susie);
  SetSusieFolder(susie);
  // The host searches, when first needed, in the folder the registry file
  // names.
  working_.reset();
  working_.emplace(UserWorkingImageOptions());
  std::vector<std::string> lines;
  for (const TPictureFormat& f : working_->Formats()) lines.push_back(f.Extension + "\t" + f.Description);
  ASSERT_GT(lines.size(), 8u);
  // The Susie folder's multi-format plug-in first: jpeg, jpg, pg and ag are
  // formats of the program's own or pieces of them; png is not.  The archive
  // plug-in is not accepted at all.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 8, lines.end()),
            (std::vector<std::string>{"png\tPNG test", "tif\tTwo test", "gif\tTwo test", "gif\tGIF", "tiff\tTIFF",
                                      "tif\tTIFF", "webp\tWebP"}));
  ASSERT_NE(working_->PluginHost(), nullptr);
  EXPECT_EQ(working_->PluginHost()->Count(), 4);
}

// An installed program finds its plug-ins in the installation's folder,
// after those beside it.
TEST_F(ShippedPlugins, InstalledFolderIsSearchedAfterTheProgramFolder) {
  fs::path installed = Folder("installed");
  Install("b_xyz", installed);
  working_.reset();
  working_.emplace(
      TWorkingImageOptions{.StartPluginHost = true, .UserPluginFolder = {}, .SystemPluginFolder = installed});
  ASSERT_NE(working_->PluginHost(), nullptr);
  EXPECT_EQ(working_->PluginHost()->Count(), 4);
  EXPECT_EQ(working_->Formats().back().Extension, "xyz");
}

class Convert : public testing::ScratchFolder, public ::testing::WithParamInterface<const char*> {};

TEST_P(Convert, BatchConvertsThroughThePlugins) {
  const std::string name = std::string("in.") + GetParam();
  const RgbPicture picture = Gradient(12, 7);
  std::vector<std::uint8_t> bytes;
  if (name.ends_with(".gif"))
    bytes = EncodeGif(12, 7, FourColours(), {Frame(0, 0, 12, 7, 1, false)});
  else if (name.ends_with(".webp"))
    bytes = EncodeWebp(picture, true);
  else
    bytes = EncodeTiff(dir_ / "w.tif", {picture, Gradient(3, 3)});
  const fs::path in = Write(name, bytes), out = dir_ / "out.bmp";
  std::ostringstream stdOut, stdErr;
  ASSERT_EQ(RunBatch({"--convert", in.string(), out.string()}, stdOut, stdErr), kBatchOk) << stdErr.str();
  TBitmap result;
  result.LoadFromFile(out);
  EXPECT_EQ(result.Width(), 12);
  EXPECT_EQ(result.Height(), 7);
}

INSTANTIATE_TEST_SUITE_P(Extensions, Convert, ::testing::Values("gif", "tif", "tiff", "webp", "GIF"));

TEST_F(ShippedPlugins, BatchListsFormats) {
  // The batch command's working image starts its own host.
  working_.reset();
  std::ostringstream out, err;
  ASSERT_EQ(RunBatch({"--formats"}, out, err), kBatchOk);
  const std::string text = out.str();
  EXPECT_TRUE(text.starts_with("ico\tアイコン\nbmp\tビットマップ\n")) << text;
  EXPECT_EQ(text.find("wmf"), std::string::npos) << "no reader takes metafiles";
  EXPECT_TRUE(text.ends_with("png\tPNG Format\ngif\tGIF\ntiff\tTIFF\ntif\tTIFF\nwebp\tWebP\n")) << text;
}

}  // namespace
}  // namespace koyomaru
