// Files made as an attacker would make them: a few bytes that declare a
// picture of gigabytes, scans without end, sizes beyond what any writer
// takes.  Each is refused at its header with a message that says why.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "pictures/Bitmap.h"
#include "pictures/BitmapCanvas.h"
#include "pictures/Jpeg.h"
#include "pictures/Mag.h"
#include "pictures/Q0Bmp.h"
#include "pictures/SizeLimits.h"
#include "pictures/png/PngGraphic.h"
#include "tests/support/HostileFiles.h"

namespace koyomaru {
namespace {

using testing::Bytes;

enum class Outcome { Loads, TooLarge, DataShort };

Outcome LoadOutcome(const std::function<void()>& load, std::string* message = nullptr) {
  try {
    load();
  } catch (const EPictureTooLarge& e) {
    if (message) *message = e.what();
    return Outcome::TooLarge;
  } catch (const EPictureDataShort& e) {
    if (message) *message = e.what();
    return Outcome::DataShort;
  }
  return Outcome::Loads;
}

struct BombCase {
  const char* name;
  std::function<Bytes()> file;
  Outcome outcome;
};

class BmpBomb : public ::testing::TestWithParam<BombCase> {};

// The same bytes as a file, which is read in pieces.
// The frame header patched to declare another size.
Bytes WithDeclaredSize(Bytes jpeg, std::uint16_t width, std::uint16_t height) {
  for (std::size_t i = 0; i + 9 < jpeg.size(); ++i) {
    // Huffman or arithmetic coding, in one scan or progressive.
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2 || jpeg[i + 1] == 0xC9 || jpeg[i + 1] == 0xCA)) {
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<std::uint8_t>(height);
      jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<std::uint8_t>(width);
      break;
    }
  }
  return jpeg;
}

// A MAG file that ends right after a header declaring the given corner.
Bytes MagHeaderOnly(std::uint16_t rightX, std::uint16_t bottomY) {
  Bytes file(32, ' ');
  const char signature[] = "MAKI02  ";
  std::copy(signature, signature + 8, file.begin());
  file.push_back(0x1A);
  Bytes header(32, 0);
  header[8] = static_cast<std::uint8_t>(rightX);
  header[9] = static_cast<std::uint8_t>(rightX >> 8);
  header[10] = static_cast<std::uint8_t>(bottomY);
  header[11] = static_cast<std::uint8_t>(bottomY >> 8);
  file.insert(file.end(), header.begin(), header.end());
  return file;
}

std::filesystem::path WriteScratch(const std::string& name, const Bytes& bytes) {
  // The process number goes before the extension, which readers look at.
  const std::filesystem::path plain(name);
  const auto path = std::filesystem::temp_directory_path() /
                    (plain.stem().string() + "_" + std::to_string(::getpid()) + plain.extension().string());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

TEST_P(BmpBomb, IsRefusedBeforeAllocating) {
  TBitmap bitmap;
  const Bytes file = GetParam().file();
  EXPECT_EQ(LoadOutcome([&] { bitmap.LoadFromBytes(file); }), GetParam().outcome);
  const auto path = WriteScratch(GetParam().name, file);
  TBitmap fromFile;
  EXPECT_EQ(LoadOutcome([&] { fromFile.LoadFromFile(path); }), GetParam().outcome);
  std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, BmpBomb,
    ::testing::Values(BombCase{"square_16384_32_bits_no_data", [] { return testing::BmpHeaderOnly(16384, 16384, 32); },
                               Outcome::DataShort},
                      BombCase{"rle8_16384_square_end_of_picture_only",
                               [] {
                                 return testing::BmpHeaderOnly(16384, 16384, 8, 1, {0, 1});
                               },
                               Outcome::DataShort},
                      BombCase{"rle4_16384_square_one_run",
                               [] {
                                 return testing::BmpHeaderOnly(16384, 16384, 4, 2, {255, 0x12, 0, 1});
                               },
                               Outcome::DataShort},
                      BombCase{"wider_than_jpeg_can_save",
                               [] { return testing::BmpHeaderOnly(65501, 1, 24, 0, Bytes(196504)); },
                               Outcome::TooLarge},
                      BombCase{"small_picture_with_its_data",
                               [] { return testing::BmpHeaderOnly(2, 2, 24, 0, Bytes(16)); }, Outcome::Loads},
                      // Small pictures may leave most pixels to run-length escapes.
                      BombCase{"small_rle8_end_of_picture_only",
                               [] {
                                 return testing::BmpHeaderOnly(64, 64, 8, 1, {0, 1});
                               },
                               Outcome::Loads}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostileSize, OneMessageNamesTheSize) {
  std::string message;
  TBitmap bitmap;
  ASSERT_EQ(LoadOutcome([&] { bitmap.LoadFromBytes(testing::BmpHeaderOnly(70000, 2, 24)); }, &message),
            Outcome::TooLarge);
  EXPECT_NE(message.find("70000 × 2"), std::string::npos) << message;

  TPngGraphic png;
  const Bytes wide = testing::PngEmptyImageData(70000, 3);
  std::string pngMessage;
  ASSERT_EQ(LoadOutcome([&] { png.LoadFromBytes(wide); }, &pngMessage), Outcome::TooLarge);
  EXPECT_NE(pngMessage.find("70000 × 3"), std::string::npos) << pngMessage;
  EXPECT_EQ(LoadOutcome([&] { png.LoadFromBytes(testing::PngEmptyImageData(0xFFFFFFFFu, 1)); }), Outcome::TooLarge);
  EXPECT_EQ(LoadOutcome([&] { png.LoadFromBytes(testing::PngEmptyImageData(1u << 15, 1u << 15)); }), Outcome::TooLarge);
  // The same limit is the one every bitmap is made under.
  TBitmap direct;
  EXPECT_THROW(direct.SetSize(65501, 1, 24), EPictureTooLarge);
}

// A file of a terabyte, nearly all of it a hole, after a header that
// declares too large a picture: refused at the header, never read whole
// (which would not even fit in memory).
TEST(HostileSize, AHugeFileIsRefusedAtItsHeader) {
  struct Row {
    const char* name;
    Bytes header;
    std::function<void(const std::filesystem::path&)> load;
  };
  const Row rows[] = {
      {"huge.bmp", testing::BmpHeaderOnly(70000, 2, 24), [](const auto& p) { TBitmap().LoadFromFile(p); }},
      {"huge.png", testing::PngBuilder().Header(70000, 3, 8, 2).bytes(),
       [](const auto& p) { TPngGraphic().LoadFromFile(p); }},
      {"huge.jpg", WithDeclaredSize(testing::ProgressiveJpeg(32, 16, testing::ThreeScans()), 65535, 65535),
       [](const auto& p) { TJPEGImage().LoadFromFile(p); }},
      {"huge.mag", MagHeaderOnly(65535, 65535), [](const auto& p) { TMAGImage().LoadFromFile(p); }},
      {"huge.q0", Bytes{1, 2, 3},
       [](const auto& p) {
         const auto fal = std::filesystem::path(p).replace_extension(".fal");
         std::ofstream(fal) << "F_ALL\n70000 70000 0 0\n";
         const std::unique_ptr<const std::filesystem::path, void (*)(const std::filesystem::path*)> removal(
             &fal, [](const std::filesystem::path* f) { std::filesystem::remove(*f); });
         TQ0Bitmap().LoadFromFile(p);
       }},
  };
  for (const Row& row : rows) {
    const auto path = WriteScratch(row.name, row.header);
    std::filesystem::resize_file(path, std::uintmax_t{1} << 40);
    EXPECT_EQ(LoadOutcome([&] { row.load(path); }), Outcome::TooLarge) << row.name;
    std::filesystem::remove(path);
  }
}

// Q0 rows count back from the end of the file, so a picture at the end of
// a terabyte of nothing loads from its last bytes alone.
TEST(HostileSize, Q0ReadsOnlyTheRowsAtTheEndOfAHugeFile) {
  const auto path = WriteScratch("tail.q0", {});
  std::ofstream(std::filesystem::path(path).replace_extension(".fal")) << "F_ALL\n2 2 0 0\n";
  std::filesystem::resize_file(path, std::uintmax_t{1} << 40);
  {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp((std::streamoff{1} << 40) - 16);
    // Two rows of two pixels, each row padded to 8 bytes: red green, blue white.
    const char rows[] = "\xff\0\0\0\xff\0\0\0\0\0\xff\xff\xff\xff\0\0";
    file.write(rows, 16);
  }
  TQ0Bitmap q0;
  q0.LoadFromFile(path);
  TBitmap b;
  q0.AssignTo(b);
  ASSERT_EQ(b.Width(), 2);
  ASSERT_EQ(b.Height(), 2);
  EXPECT_EQ(b.PixelColor(0, 0), RGBColor(255, 0, 0));
  EXPECT_EQ(b.PixelColor(1, 0), RGBColor(0, 255, 0));
  EXPECT_EQ(b.PixelColor(0, 1), RGBColor(0, 0, 255));
  EXPECT_EQ(b.PixelColor(1, 1), RGBColor(255, 255, 255));
  std::filesystem::remove(path);
  std::filesystem::remove(std::filesystem::path(path).replace_extension(".fal"));
}

TEST(HostileSize, PngWithEmptyImageDataIsRefusedBeforeAllocating) {
  TPngGraphic png;
  const Bytes file = testing::PngEmptyImageData(16384, 16384);
  ASSERT_LT(file.size(), 64u);
  EXPECT_EQ(LoadOutcome([&] { png.LoadFromBytes(file); }), Outcome::DataShort);
  // A small picture with empty data is still only a broken file.
  EXPECT_THROW(png.LoadFromBytes(testing::PngEmptyImageData(4, 4)), EPngError);
}

TEST(HostileSize, Q0WithAHugeSideFileIsRefused) {
  struct Row {
    const char* name;
    std::size_t bytes;
    const char* side;
    Outcome outcome;
  };
  for (const Row& r :
       {Row{"three_bytes_16000_square", 3, "F_ALL\n16000 16000 0 0\n", Outcome::DataShort},
        Row{"half_the_rows_missing", 1000 * 3 * 1000 / 2 - 1, "F_ALL\n1000 1000 0 0\n", Outcome::DataShort},
        Row{"a_little_short", 1000 * 3 * 1000 - 10, "F_ALL\n1000 1000 0 0\n", Outcome::Loads}}) {
    TQ0Bitmap q0;
    const Bytes data(r.bytes, 7);
    EXPECT_EQ(LoadOutcome([&] { q0.LoadFromParts(data, TQ0SideKind::Fal, r.side); }), r.outcome) << r.name;
  }
}

std::string JpegError(const Bytes& file) {
  TJPEGImage jpeg;
  try {
    jpeg.LoadFromBytes(file);
  } catch (const EPictureError& e) {
    return e.what();
  }
  return "";
}

TEST(HostileJpeg, ScansAreLimitedAndABogusProgressionIsAnError) {
  EXPECT_EQ(JpegError(testing::ProgressiveJpeg(32, 16, testing::ThreeScans())), "") << "an ordinary progressive file";
  EXPECT_NE(JpegError(testing::ProgressiveJpeg(32, 16, testing::ManyValidScans())).find("too many"), std::string::npos);
  const Bytes repeated = testing::RepeatLastScan(testing::ProgressiveJpeg(32, 16, testing::ThreeScans()), 3);
  EXPECT_NE(JpegError(repeated).find("JPEG error"), std::string::npos) << "a refinement scan sent twice";
}

TEST(HostileJpeg, ASmallFileCannotDeclareAHugePicture) {
  const Bytes small = testing::ProgressiveJpeg(16, 16, testing::ThreeScans());
  EXPECT_NE(JpegError(WithDeclaredSize(small, 16000, 16000)).find("far too small"), std::string::npos);
  // Arithmetic coding is held to the same bound: a few hundred bytes would
  // otherwise become a picture of 800 MB.
  for (const bool progressive : {false, true}) {
    const Bytes arithmetic = testing::ArithmeticJpeg(16, 16, progressive);
    EXPECT_EQ(JpegError(arithmetic), "") << progressive;
    EXPECT_NE(JpegError(WithDeclaredSize(arithmetic, 16384, 16384)).find("far too small"), std::string::npos)
        << progressive;
  }
  // A progressive colour picture keeps 384 bytes of coefficients for every
  // pixel besides its bitmap: 16384 x 16384 would take 2.3 GiB, whatever
  // the data, and is refused by its size.
  const Bytes colour = testing::ProgressiveJpeg(16, 16, {});
  EXPECT_EQ(JpegError(colour), "");
  std::string message;
  TJPEGImage jpeg;
  EXPECT_EQ(LoadOutcome([&] { jpeg.LoadFromBytes(WithDeclaredSize(colour, 16384, 16384)); }, &message),
            Outcome::TooLarge);
  EXPECT_NE(message.find("16384 × 16384"), std::string::npos) << message;
}

TEST(HostilePngWrite, DensityBeyondTheFormatIsClamped) {
  TBitmap picture;
  picture.SetSize(2, 2, 24);
  TPngGraphic png;
  png.Assign(picture);
  png.PhysicalUnit = 2;  // inches, converted to metres on writing
  png.PixelsPerUnitX = 0xFFFFFFFFu;
  png.PixelsPerUnitY = 60000000u;
  TPngGraphic back;
  back.LoadFromBytes(png.SaveToBytes());
  EXPECT_EQ(back.PixelsPerUnitX, 2147483647u);
  EXPECT_EQ(back.PixelsPerUnitY, 2147483647u);
}

// A memo of a size no picture holds is measured and drawn as it should be,
// clipped to the picture: beyond the sizes the font machinery handles, and
// beyond a mask as large as the whole text.
TEST(HostileText, HugeTextIsDrawnClippedToThePicture) {
  for (int points : {300, 3000, 14000, 200000}) {
    TBitmap picture;
    picture.SetSize(120, 80, 24);
    for (int y = 0; y < 80; ++y) std::fill_n(picture.ScanLine(y), picture.RowBytes(), std::uint8_t{255});
    TBitmapCanvas canvas(picture);
    TFont font = canvas.Font();
    font.Size = points;
    font.Color = 0;
    canvas.SetFont(font);
    canvas.SetBrushStyle(TBrushStyle::bsClear);
    const int width = canvas.TextWidth("■■"), height = canvas.TextHeight("■■");
    const int pixels = PointsToPixels(points);
    EXPECT_NEAR(width, 2 * pixels, pixels / 50 + 1) << points;
    EXPECT_GT(height, pixels) << points;
    // The middle of the first square over the picture's corner.
    canvas.TextOut(-width / 4 + 10, -height / 2 + 10, "■■");
    int inked = 0;
    for (int y = 10; y < 20; ++y)
      for (int x = 10; x < 20; ++x) inked += picture.PixelColor(x, y) == RGBColor(0, 0, 0);
    EXPECT_EQ(inked, 100) << points;
  }
}

}  // namespace
}  // namespace koyomaru
