/*
 * Tests for loading, saving and clipboard use of TEffectBitmap, and for the table of picture
 * readers. A fixture gives each test an empty directory named after the process and an image whose
 * OnChange handler counts notifications, so tests can check that failed or skipped loads notify
 * nothing. Test files are written there atomically and loaded back through LoadFromFile. Helpers
 * build JPEGs with libjpeg (two-pixel colour-space samples, Exif orientation), icon files byte by
 * byte in BMP form or with PNG entries from Qt, and fake clipboards. The last two tests check the
 * reader table's order, lookup by extension in any case, and its per-format flags.
 */
#include <gtest/gtest.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "engine/FileIO.h"
#include "pictures/EffectBmp.h"
#include "pictures/Jpeg.h"
#include "pictures/PictureFormats.h"

namespace koyomaru {
namespace {

namespace fs = std::filesystem;

class WorkingImage : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps two runs of the suite in separate processes from sharing or deleting
    // each other's files.
    dir_ = fs::temp_directory_path() / ("effectbmp_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // The handler also checks that the image passes itself as sender; changes_ is what the tests
    // compare against the number of loads and JPEG saves that should notify.
    image_.OnChange = [this](void* sender) {
      EXPECT_EQ(sender, &image_);
      ++changes_;
    };
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Returns the written path so it can go straight into LoadFromFile.
  fs::path Write(const std::string& name, std::span<const std::uint8_t> bytes) {
    WriteFileAtomically(dir_ / name, bytes);
    return dir_ / name;
  }
  // The first byte of each pixel rises by 4 per column and the second by 4 per row, wrapping as
  // uint8_t (x = 64 gives 256, stored as 0); the third byte is 200. At 32 bpp the fourth byte
  // keeps whatever SetSize left there.
  static TBitmap Gradient(int w, int h, int bpp = 24) {
    TBitmap b;
    b.SetSize(w, h, bpp);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // bpp / 8 is 3 bytes per pixel at 24 bpp and 4 at 32, the only depths this helper is
        // given.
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

// Upper- and mixed-case JPEG extensions still pick the JPEG reader. A name with an unknown
// extension or none still loads BMP bytes. Five good loads give five notifications.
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

// After one good 8-pixel-wide BMP load, each failing load below must throw EPictureError, keep the
// width at 8 and add no notification.
TEST_F(WorkingImage, UnknownDataFailsAndKeepsThePicture) {
  image_.LoadFromFile(Write("a.bmp", Gradient(8, 6).SaveToBytes()));
  ASSERT_EQ(changes_, 1);
  std::vector<std::uint8_t> jpeg = EncodeJpeg(Gradient(4, 4), 90, false);
  const std::vector<std::uint8_t> junk = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
  // The bytes begin like a GIF, yet every one of these extensions fails with the same message.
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
  // Junk under a .bmp name throws as well.
  EXPECT_THROW(image_.LoadFromFile(Write("bad.bmp", junk)), EPictureError);
  EXPECT_EQ(image_.Width(), 8);
  EXPECT_EQ(changes_, 1);
}

// A file that does not exist neither throws nor notifies, and the image stays empty.
TEST_F(WorkingImage, MissingFileIsIgnored) {
  image_.LoadFromFile(dir_ / "nothing.jpg");
  EXPECT_TRUE(image_.Empty());
  EXPECT_EQ(changes_, 0);
}

// Saving a 32-bit picture as JPEG leaves the image holding 24-bit pixels equal to a fresh read of
// the file, and that save notifies once.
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

// The handler is installed after the save, so only the load's reports are recorded: psStarting
// first, psEnding at 100 last, psRunning between, at least three in all.
TEST_F(WorkingImage, JpegProgressRunsFromStartToEnd) {
  image_.Bitmap() = Gradient(300, 200);
  image_.SaveToJpegFile(dir_ / "p.jpg", 80, true);
  std::vector<std::pair<TProgressStage, int>> seen;
  image_.OnProgress = [&](void*, TProgressStage stage, std::uint8_t percent, bool, const TRect&, const std::string&) {
    seen.emplace_back(stage, percent);
  };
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
  // jpeg_mem_dest lets libjpeg allocate and grow the buffer. It is copied out and then released
  // with std::free below.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = 2;
  cinfo.image_height = 1;
  cinfo.input_components = components;
  cinfo.in_color_space = space;
  // jpeg_set_defaults reads in_color_space, so the colour space must be set before it.
  jpeg_set_defaults(&cinfo);
  // Quality 100 keeps the decoded samples close to what was written, so the checks can use tight
  // bounds.
  jpeg_set_quality(&cinfo, 100, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // libjpeg's row type is non-const; the samples are only read.
  JSAMPROW rows[1] = {const_cast<JSAMPLE*>(samples)};
  jpeg_write_scanlines(&cinfo, rows, 1);
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<std::uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// A grey JPEG comes back as 24 bpp: the black sample stays near zero and the white one has equal
// red and green.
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
  // The first pixel stays near white; cyan has little red and much green.
  EXPECT_GT(RedOf(white), 240);
  EXPECT_LT(RedOf(cyan), 40);
  EXPECT_GT(GreenOf(cyan), 200);
}

// Qt's ico writer makes the file: transparent pixels load as white, and the one opaque red pixel
// keeps its colour.
TEST_F(WorkingImage, IconTransparencyShowsWhite) {
  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  icon.setPixel(3, 4, qRgba(255, 0, 0, 255));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(QImageWriter(&buffer, "ico").write(icon));
  image_.LoadFromFile(Write(
      "i.ICO", std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::size_t>(bytes.size()))));
  EXPECT_EQ(image_.Width(), 16);
  EXPECT_EQ(image_.Bitmap().PixelColor(0, 0), clWhite);
  EXPECT_EQ(image_.Bitmap().PixelColor(3, 4), RGBColor(255, 0, 0));
}

// The two flags decide what the clipboard claims to hold. GetBitmap returns a 5 x 5, 8-bit picture
// only when bitmap is set.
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

// One icon entry in BMP form: colours bottom row first, then the AND mask.
std::vector<std::uint8_t> DibEntry(int size, int bitCount, const std::vector<std::uint8_t>& colours,
                                   const std::vector<std::uint8_t>& mask) {
  // A 40-byte BMP info header: header size at 0, width at 4, height at 8, one plane at 12, bit
  // count at 14; the other fields stay zero.
  std::vector<std::uint8_t> e(40, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) e[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, static_cast<std::uint32_t>(size));
  put32(8, static_cast<std::uint32_t>(size * 2));  // colours and mask together
  e[12] = 1;
  e[14] = static_cast<std::uint8_t>(bitCount);
  e.insert(e.end(), colours.begin(), colours.end());
  e.insert(e.end(), mask.begin(), mask.end());
  return e;
}

// The 6-byte icon header is reserved 0, type 1 and a one-byte entry count. Data starts after all
// 16-byte directory entries: three entries put the first at 6 + 48 = 54.
std::vector<std::uint8_t> IconFile(const std::vector<std::pair<int, std::vector<std::uint8_t>>>& entries) {
  std::vector<std::uint8_t> file = {0, 0, 1, 0, static_cast<std::uint8_t>(entries.size()), 0};
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
  for (const auto& [size, bytes] : entries) {
    // Width, height, no palette, planes 1, bit count 24, then size and offset as little-endian
    // 32-bit values with only their low 16 bits filled, enough for these small files.
    const std::uint8_t directory[16] = {static_cast<std::uint8_t>(size),
                                        static_cast<std::uint8_t>(size),
                                        0,
                                        0,
                                        1,
                                        0,
                                        24,
                                        0,
                                        static_cast<std::uint8_t>(bytes.size()),
                                        static_cast<std::uint8_t>(bytes.size() >> 8),
                                        0,
                                        0,
                                        static_cast<std::uint8_t>(offset),
                                        static_cast<std::uint8_t>(offset >> 8),
                                        0,
                                        0};
    file.insert(file.end(), directory, directory + 16);
    offset += static_cast<std::uint32_t>(bytes.size());
  }
  for (const auto& entry : entries) file.insert(file.end(), entry.second.begin(), entry.second.end());
  return file;
}

// A 16 x 16 entry whose left half is transparent, black beneath (by the
// mask, or by alpha in a 32-bit entry), and red on the right.
std::vector<std::uint8_t> HalfTransparentEntry(int bitCount) {
  // Left pixels are all zero; right pixels are 0, 0, 200 with alpha 255. A 24-bit entry takes the
  // first three bytes of each, a 32-bit entry all four.
  std::vector<std::uint8_t> colours, mask;
  for (int row = 0; row < 16; ++row) {
    for (int x = 0; x < 16; ++x) {
      const bool left = x < 8;
      const std::uint8_t bgra[4] = {0, 0, static_cast<std::uint8_t>(left ? 0 : 200),
                                    static_cast<std::uint8_t>(left ? 0 : 255)};
      colours.insert(colours.end(), bgra, bgra + bitCount / 8);
    }
    // A mask row of 16 pixels fills 2 bytes, padded to 4. At 24 bits its first byte 0xFF marks the
    // left eight pixels transparent; at 32 bits the mask is all zero and the zero alpha does the
    // job.
    const std::uint8_t maskRow[4] = {static_cast<std::uint8_t>(bitCount == 24 ? 0xFF : 0), 0, 0, 0};
    mask.insert(mask.end(), maskRow, maskRow + 4);
  }
  return DibEntry(16, bitCount, colours, mask);
}

// The same in the PNG form newer icons use.
std::vector<std::uint8_t> HalfTransparentPngEntry() {
  // Left eight columns fully transparent, the rest opaque (200, 0, 0).
  QImage half(16, 16, QImage::Format_ARGB32);
  half.fill(qRgba(200, 0, 0, 255));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) half.setPixel(x, y, qRgba(0, 0, 0, 0));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  half.save(&buffer, "png");
  return {bytes.begin(), bytes.end()};
}

// Each file must load as 16 x 16, white where transparent and red on the right. In the last one
// the 16-pixel entry sits between two opaque grey 8 x 8 ones, so its position does not decide the
// choice.
TEST_F(WorkingImage, IconTakesTheLargestEntryOverWhiteWithItsMask) {
  const std::vector<std::uint8_t> small8 =
      DibEntry(8, 24, std::vector<std::uint8_t>(8 * 8 * 3, 0x40), std::vector<std::uint8_t>(8 * 4, 0));
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
  };
  for (const Case& c :
       {Case{"masked24.ico", IconFile({{16, HalfTransparentEntry(24)}})},
        Case{"alpha32.ico", IconFile({{16, HalfTransparentEntry(32)}})},
        Case{"png_entry.ico", IconFile({{16, HalfTransparentPngEntry()}})},
        Case{"small_first.ico", IconFile({{8, small8}, {16, HalfTransparentEntry(24)}, {8, small8}})}}) {
    image_.LoadFromFile(Write(c.name, c.file));
    ASSERT_EQ(image_.Width(), 16) << c.name;
    ASSERT_EQ(image_.Height(), 16) << c.name;
    EXPECT_EQ(image_.Bitmap().PixelColor(2, 5), clWhite) << c.name;
    EXPECT_EQ(image_.Bitmap().PixelColor(12, 5), RGBColor(200, 0, 0)) << c.name;
  }
}

// Four quadrants of a 64 x 32 picture, red, green / blue, white, aligned
// with the encoder's blocks so that each stays one colour.
std::vector<std::uint8_t> OrientedJpeg(int orientation) {
  constexpr int kWidth = 64, kHeight = 32;
  std::vector<std::uint8_t> rgb(kWidth * kHeight * 3);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool right = x >= kWidth / 2, bottom = y >= kHeight / 2;
      const bool white = right && bottom;
      std::uint8_t* p = rgb.data() + (y * kWidth + x) * 3;
      p[0] = (!right && !bottom) || white ? 255 : 0;
      p[1] = (right && !bottom) || white ? 255 : 0;
      p[2] = (!right && bottom) || white ? 255 : 0;
    }
  // Exif: a TIFF header and one IFD holding only the orientation, in
  // either byte order.
  const bool big = orientation % 2 == 0;
  const auto o = static_cast<std::uint8_t>(orientation);
  std::vector<std::uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0};
  // Header with IFD offset 8, one entry: tag 0x0112 (orientation), type 3 (short), count 1, its
  // value in the first two bytes of the field, then a zero next-IFD offset.
  const std::vector<std::uint8_t> tiff =
      big ? std::vector<std::uint8_t>{'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0,
                                      3,   0,   0, 0,  1, 0, o, 0, 0, 0, 0,    0,    0}
          : std::vector<std::uint8_t>{'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3,
                                      0,   1,   0,  0, 0, o, 0, 0, 0, 0, 0,    0,    0};
  exif.insert(exif.end(), tiff.begin(), tiff.end());
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = kWidth;
  cinfo.image_height = kHeight;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // libjpeg takes markers only after jpeg_start_compress and before the first scanline; APP1 is
  // where Exif lives.
  jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
  for (int y = 0; y < kHeight; ++y) {
    JSAMPROW row = rgb.data() + y * kWidth * 3;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

// The quadrant's colour as one letter: R, G, B or W.
char ColourLetter(TColor c) {
  // Red is the low byte of a TColor, green the next and blue the third. The 200 threshold allows
  // for JPEG noise. White is tested first because it also passes the red test.
  const int r = static_cast<int>(c & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
            b = static_cast<int>((c >> 16) & 0xFF);
  if (r > 200 && g > 200 && b > 200) return 'W';
  if (r > 200) return 'R';
  if (g > 200) return 'G';
  if (b > 200) return 'B';
  return '?';
}

// Orientation 6 turns the picture a quarter turn clockwise into 32 x 64: the blue bottom-left
// quadrant becomes top left, red top right, white bottom left, green bottom right, so "BRWG".
TEST_F(WorkingImage, JpegIsTurnedAsItsExifOrientationSays) {
  struct Case {
    int orientation;
    int width, height;
    const char* quadrants;  // top left, top right, bottom left, bottom right
  };
  for (const Case& c :
       {Case{1, 64, 32, "RGBW"}, Case{2, 64, 32, "GRWB"}, Case{3, 64, 32, "WBGR"}, Case{4, 64, 32, "BWRG"},
        Case{5, 32, 64, "RBGW"}, Case{6, 32, 64, "BRWG"}, Case{7, 32, 64, "WGBR"}, Case{8, 32, 64, "GWRB"}}) {
    image_.LoadFromFile(Write("photo.jpg", OrientedJpeg(c.orientation)));
    ASSERT_EQ(image_.Width(), c.width) << c.orientation;
    ASSERT_EQ(image_.Height(), c.height) << c.orientation;
    // Sampling at quarter points takes each quadrant's centre, away from edges where colours may
    // bleed.
    const int qx = c.width / 4, qy = c.height / 4;
    const std::string seen = {
        ColourLetter(image_.Bitmap().PixelColor(qx, qy)), ColourLetter(image_.Bitmap().PixelColor(3 * qx, qy)),
        ColourLetter(image_.Bitmap().PixelColor(qx, 3 * qy)), ColourLetter(image_.Bitmap().PixelColor(3 * qx, 3 * qy))};
    EXPECT_EQ(seen, c.quadrants) << "orientation " << c.orientation;
  }
}

// With nothing on the clipboard, paste returns false. With only another picture kind it throws and
// does not notify. With a bitmap it takes the 5-pixel-wide picture and notifies once.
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

// Keeps a copy of whatever bitmap is offered.
struct RecordingClipboard : TClipboardTarget {
  std::optional<TBitmap> offered;
  void SetBitmap(const TBitmap& bitmap) override { offered = bitmap; }
};

// An empty image is not offered, and CopyToClipboard returns false.
TEST_F(WorkingImage, CopyOffersThePictureButNotAnEmptyOne) {
  RecordingClipboard clipboard;
  EXPECT_FALSE(image_.CopyToClipboard(clipboard));
  EXPECT_FALSE(clipboard.offered);
  image_.Bitmap() = Gradient(6, 4, 32);
  EXPECT_TRUE(image_.CopyToClipboard(clipboard));
  ASSERT_TRUE(clipboard.offered);
  EXPECT_EQ(*clipboard.offered, image_.Bitmap());
}

// Only formats that read are offered: no metafiles, which no reader takes.
TEST(PictureRegistry, BuiltInFormatsInOrder) {
  TEffectBitmap image;
  std::vector<std::string> extensions;
  for (const auto& f : image.Formats()) extensions.push_back(f.Extension);
  // The plug-ins beside the program add their formats after these.
  ASSERT_GE(extensions.size(), 8u);
  // Only the built-in prefix is compared.
  extensions.resize(8);
  EXPECT_EQ(extensions, (std::vector<std::string>{"ico", "bmp", "jpeg", "jpg", "q0", "rgb", "mag", "png"}));
}

// Every format of the table has a reader in a program that registered the
// readers through Qt, as this suite's main does, and is found by its
// extension in any case.
TEST(PictureRegistry, EveryOwnFormatHasAReader) {
  // The lookup must return the table entry itself, compared by address, for both lower- and
  // upper-case names.
  for (const TReaderFormat& f : ReaderFormats()) {
    const std::string name = "x." + std::string(f.Extension);
    EXPECT_NE(MakeReader(f), nullptr) << name;
    EXPECT_EQ(ReaderFormatOf(name), &f) << name;
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(ReaderFormatOf(upper), &f) << upper;
  }
  // Metafiles and GIF have no reader. Neither has a name without an extension, one that is only
  // ".bmp", or one ending in a bare dot.
  for (const char* other : {"x.wmf", "x.emf", "x.gif", "x", ".bmp", "x."})
    EXPECT_EQ(ReaderFormatOf(other), nullptr) << other;
  // The pipeline decodes JPEG files a row at a time; koyomaru hands icons on.
  EXPECT_TRUE(ReaderFormatOf("a.JPG")->CanStream);
  EXPECT_FALSE(ReaderFormatOf("a.png")->CanStream);
  EXPECT_TRUE(ReaderFormatOf("a.ico")->NeedsQt);
  EXPECT_FALSE(ReaderFormatOf("a.bmp")->NeedsQt);
}

}  // namespace
}  // namespace koyomaru
