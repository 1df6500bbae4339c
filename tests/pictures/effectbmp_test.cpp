#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <filesystem>
#include <fstream>

#include "engine/FileIO.h"
#include "pictures/EffectBmp.h"
#include "pictures/Jpeg.h"

namespace koyomaru {
namespace {

namespace fs = std::filesystem;

class WorkingImage : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("effectbmp_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    image_.OnChange = [this](void* sender) {
      EXPECT_EQ(sender, &image_);
      ++changes_;
    };
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, std::span<const std::uint8_t> bytes) {
    WriteFileAtomically(dir_ / name, bytes);
    return dir_ / name;
  }
  static TBitmap Gradient(int w, int h, int bpp = 24) {
    TBitmap b;
    b.SetSize(w, h, bpp);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::uint8_t* p = b.ScanLine(y) + x * (bpp / 8);
        p[0] = static_cast<std::uint8_t>(x * 4);
        p[1] = static_cast<std::uint8_t>(y * 4);
        p[2] = 200;
      }
    return b;
  }

  fs::path dir_;
  TEffectBitmap image_;
  int changes_ = 0;
};

TEST_F(WorkingImage, StartsEmpty) {
  EXPECT_TRUE(image_.Empty());
  EXPECT_EQ(image_.Width(), 0);
  EXPECT_EQ(image_.Height(), 0);
}

TEST_F(WorkingImage, ReaderChosenByExtensionIgnoringCase) {
  std::vector<std::uint8_t> jpeg = EncodeJpeg(Gradient(40, 30), 90, false);
  std::vector<std::uint8_t> bmp = Gradient(8, 6).SaveToBytes();
  struct Row {
    const char* name;
    const std::vector<std::uint8_t>* bytes;
    int width;
  };
  for (const Row& row : {Row{"a.JPG", &jpeg, 40}, Row{"b.Jpeg", &jpeg, 40}, Row{"c.BMP", &bmp, 8},
                         Row{"d.dat", &bmp, 8}, Row{"noextension", &bmp, 8}}) {
    image_.LoadFromFile(Write(row.name, *row.bytes));
    EXPECT_EQ(image_.Width(), row.width) << row.name;
  }
  EXPECT_EQ(changes_, 5);
}

TEST_F(WorkingImage, UnknownDataFailsAndKeepsThePicture) {
  image_.LoadFromFile(Write("a.bmp", Gradient(8, 6).SaveToBytes()));
  ASSERT_EQ(changes_, 1);
  std::vector<std::uint8_t> jpeg = EncodeJpeg(Gradient(4, 4), 90, false);
  const std::vector<std::uint8_t> junk = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
  for (const char* name : {"x.gif", "x.jpe", "x.wmf", "x.tif"}) {
    try {
      image_.LoadFromFile(Write(name, junk));
      ADD_FAILURE() << name << " loaded";
    } catch (const EPictureError& e) {
      EXPECT_STREQ(e.what(), "認識できない画像形式です") << name;
    }
  }
  // A JPEG cut short is an error, not a picture with a grey bottom.
  jpeg.resize(jpeg.size() / 2);
  EXPECT_THROW(image_.LoadFromFile(Write("cut.jpg", jpeg)), EPictureError);
  EXPECT_THROW(image_.LoadFromFile(Write("bad.bmp", junk)), EPictureError);
  EXPECT_EQ(image_.Width(), 8);
  EXPECT_EQ(changes_, 1);
}

TEST_F(WorkingImage, MissingFileIsIgnored) {
  image_.LoadFromFile(dir_ / "nothing.jpg");
  EXPECT_TRUE(image_.Empty());
  EXPECT_EQ(changes_, 0);
}

TEST_F(WorkingImage, JpegSaveHoldsTheDecodedFileAndNotifies) {
  image_.Bitmap() = Gradient(33, 17, 32);
  image_.SaveToJpegFile(dir_ / "out.jpg", 0, true);
  EXPECT_EQ(changes_, 1);
  EXPECT_EQ(image_.Bitmap().BitsPerPixel(), 24);
  TEffectBitmap reread(kWithoutPluginHost);
  reread.LoadFromFile(dir_ / "out.jpg");
  EXPECT_EQ(reread.Bitmap(), image_.Bitmap());

  image_.SaveToFile(dir_ / "out.bmp");
  EXPECT_EQ(changes_, 1) << "a BMP save sends no notification";
}

TEST_F(WorkingImage, JpegProgressRunsFromStartToEnd) {
  image_.Bitmap() = Gradient(300, 200);
  image_.SaveToJpegFile(dir_ / "p.jpg", 80, true);
  std::vector<std::pair<TProgressStage, int>> seen;
  image_.OnProgress = [&](void*, TProgressStage stage, std::uint8_t percent, bool, const TRect&,
                          const std::string&) { seen.emplace_back(stage, percent); };
  image_.LoadFromFile(dir_ / "p.jpg");
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front().first, TProgressStage::psStarting);
  EXPECT_EQ(seen.back(), std::make_pair(TProgressStage::psEnding, 100));
  for (std::size_t i = 1; i + 1 < seen.size(); ++i) EXPECT_EQ(seen[i].first, TProgressStage::psRunning);
}

// Encodes one row of two pixels in the given colour space.
std::vector<std::uint8_t> TwoPixelJpeg(J_COLOR_SPACE space, int components, const JSAMPLE* samples) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = 2;
  cinfo.image_height = 1;
  cinfo.input_components = components;
  cinfo.in_color_space = space;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  JSAMPROW rows[1] = {const_cast<JSAMPLE*>(samples)};
  jpeg_write_scanlines(&cinfo, rows, 1);
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<std::uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

TEST_F(WorkingImage, GreyAndCmykBecomeRgb) {
  const JSAMPLE greys[2] = {0, 255};
  image_.LoadFromFile(Write("grey.jpg", TwoPixelJpeg(JCS_GRAYSCALE, 1, greys)));
  EXPECT_EQ(image_.Bitmap().BitsPerPixel(), 24);
  EXPECT_LT(GreenOf(image_.Bitmap().PixelColor(0, 0)), 10);
  EXPECT_EQ(RedOf(image_.Bitmap().PixelColor(1, 0)), GreenOf(image_.Bitmap().PixelColor(1, 0)));

  // Adobe programs store CMYK inverted: 255 means no ink.  White, then cyan.
  const JSAMPLE cmyk[8] = {255, 255, 255, 255, 0, 255, 255, 255};
  image_.LoadFromFile(Write("cmyk.jpg", TwoPixelJpeg(JCS_CMYK, 4, cmyk)));
  EXPECT_EQ(image_.Bitmap().BitsPerPixel(), 24);
  TColor white = image_.Bitmap().PixelColor(0, 0), cyan = image_.Bitmap().PixelColor(1, 0);
  EXPECT_GT(RedOf(white), 240);
  EXPECT_LT(RedOf(cyan), 40);
  EXPECT_GT(GreenOf(cyan), 200);
}

TEST_F(WorkingImage, IconTransparencyShowsWhite) {
  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  icon.setPixel(3, 4, qRgba(255, 0, 0, 255));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(QImageWriter(&buffer, "ico").write(icon));
  image_.LoadFromFile(Write("i.ICO", std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                 static_cast<std::size_t>(bytes.size()))));
  EXPECT_EQ(image_.Width(), 16);
  EXPECT_EQ(image_.Bitmap().PixelColor(0, 0), clWhite);
  EXPECT_EQ(image_.Bitmap().PixelColor(3, 4), RGBColor(255, 0, 0));
}

struct FakeClipboard : TClipboardSource {
  bool bitmap = false, other = false;
  bool HasBitmap() const override { return bitmap; }
  bool HasOtherPicture() const override { return other; }
  std::optional<TBitmap> GetBitmap() const override {
    if (!bitmap) return std::nullopt;
    TBitmap b;
    b.SetSize(5, 5, 8);
    return b;
  }
};

TEST_F(WorkingImage, Paste) {
  FakeClipboard clipboard;
  EXPECT_FALSE(image_.PasteFromClipboard(clipboard));
  clipboard.other = true;
  EXPECT_THROW(image_.PasteFromClipboard(clipboard), EPictureError) << "a metafile only";
  EXPECT_EQ(changes_, 0);
  clipboard.bitmap = true;
  EXPECT_TRUE(image_.PasteFromClipboard(clipboard));
  EXPECT_EQ(image_.Width(), 5);
  EXPECT_EQ(changes_, 1);
}

struct RecordingClipboard : TClipboardTarget {
  std::optional<TBitmap> offered;
  void SetBitmap(const TBitmap& bitmap) override { offered = bitmap; }
};

TEST_F(WorkingImage, CopyOffersThePictureButNotAnEmptyOne) {
  RecordingClipboard clipboard;
  EXPECT_FALSE(image_.CopyToClipboard(clipboard));
  EXPECT_FALSE(clipboard.offered);
  image_.Bitmap() = Gradient(6, 4, 32);
  EXPECT_TRUE(image_.CopyToClipboard(clipboard));
  ASSERT_TRUE(clipboard.offered);
  EXPECT_EQ(*clipboard.offered, image_.Bitmap());
}

TEST(PictureRegistry, BuiltInFormatsInOrder) {
  TEffectBitmap image;
  std::vector<std::string> extensions;
  for (const auto& f : image.Formats()) extensions.push_back(f.Extension);
  // The plug-ins beside the program add their formats after these.
  ASSERT_GE(extensions.size(), 10u);
  extensions.resize(10);
  EXPECT_EQ(extensions, (std::vector<std::string>{"wmf", "emf", "ico", "bmp", "jpeg", "jpg", "q0", "rgb", "mag", "png"}));
}

}  // namespace
}  // namespace koyomaru
