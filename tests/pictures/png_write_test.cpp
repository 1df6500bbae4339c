// The PNG writer: every pixel format and option reads back as written and
// makes a file that pngcheck accepts.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <random>

#include "engine/FileIO.h"
#include "pictures/png/PngGraphic.h"

namespace koyomaru {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Random pixels; padding bits stay zero as a reader leaves them.
TBitmap Noise(int width, int height, int bpp, unsigned seed) {
  // The 1- and 4-bit cases OR each pixel into its byte, so they depend on the rows starting at
  // zero. Pad bits past the last pixel are never touched.
  TBitmap b;
  b.SetSize(width, height, bpp);
  std::mt19937 rng(seed);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* row = b.ScanLine(y);
      switch (bpp) {
        // Pixel x sits in byte x >> 3, most significant bit first. For example, x = 0 is bit 7 of
        // byte 0 and x = 9 is bit 6 of byte 1.
        case 1: row[x >> 3] |= static_cast<std::uint8_t>((rng() & 1) << (7 - (x & 7))); break;
        // Even pixels take the high nibble and odd ones the low nibble. For example, x = 3 lands
        // in the low nibble of byte 1.
        case 4: row[x >> 1] |= static_cast<std::uint8_t>((rng() & 15) << ((x & 1) ? 0 : 4)); break;
        // Two bytes a pixel; the second is masked with 0x7F, so the top bit of each 15-bit pixel
        // stays zero.
        case 15:
          row[2 * x] = static_cast<std::uint8_t>(rng());
          row[2 * x + 1] = rng() & 0x7F;
          break;
        // 8, 16, 24 and 32 bpp: bpp / 8 random bytes at x times that count. For example, 24 bpp
        // puts 3 bytes at x * 3.
        default:
          for (int i = 0; i < (bpp == 16 ? 2 : bpp / 8); ++i)
            row[x * (bpp == 16 ? 2 : bpp / 8) + i] = static_cast<std::uint8_t>(rng());
      }
    }
  // Paletted depths get 2^bpp random entries with a zero fourth byte. The same generator keeps
  // running after the pixels, so the palette depends on the picture's size as well as the seed.
  if (bpp <= 8) {
    std::vector<TRGBQuad> palette(std::size_t{1} << bpp);
    for (auto& q : palette)
      q = {static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()), 0};
    b.SetPalette(palette);
  }
  return b;
}

std::vector<TRGBQuad> Ramp(int entries) {
  std::vector<TRGBQuad> r(static_cast<std::size_t>(entries));
  for (int i = 0; i < entries; ++i) {
    // Entries are spaced 255 / (entries - 1) apart. 2 entries give 0 and 255, 16 give steps of 17
    // up to 255, and 256 give steps of 1.
    const auto v = static_cast<std::uint8_t>(i * (255 / (entries - 1)));
    r[static_cast<std::size_t>(i)] = {v, v, v, 0};
  }
  return r;
}

// Exit status of pngcheck on the bytes; -1 when pngcheck is not installed.
int PngCheck(const Bytes& bytes) {
  // The -1 lets callers skip or relax their check instead of failing on machines without pngcheck.
  if (!fs::exists("/usr/bin/pngcheck")) return -1;
  // The process id in the name keeps test processes running at once from writing the same
  // temporary file.
  const fs::path path = fs::temp_directory_path() / ("png_write_test_" + std::to_string(::getpid()) + ".png");
  WriteFileAtomically(path, bytes);
  // The result is what std::system returns, so any nonzero value means pngcheck did not pass the
  // file.
  const int status = std::system(("/usr/bin/pngcheck -q " + path.string() + " >/dev/null").c_str());
  // Show pngcheck's complaint in the test log.
  if (status != 0) std::system(("/usr/bin/pngcheck -v " + path.string()).c_str());
  fs::remove(path);
  return status;
}

// Fields fill in declaration order, so a row such as {"bpp1_interlaced", 1, 13, 11, 1, 1, true}
// sets compression, filter and interlaced, and leaves grey and mask at their defaults.
struct WriteCase {
  const char* name;
  int bpp;
  int width, height;
  int compression = 1;
  int filter = 1;
  bool interlaced = false;
  bool grey = false;
  bool mask = false;
};

class RoundTrip : public ::testing::TestWithParam<WriteCase> {};

TEST_P(RoundTrip, ReadsBackAsWrittenAndPassesPngcheck) {
  const WriteCase& c = GetParam();
  // The picture and the mask use different seeds (7 and 9), so the mask's bytes never simply
  // repeat the picture's.
  TBitmap picture = Noise(c.width, c.height, c.bpp, 7);
  // Grey cases swap the random palette for a ramp sized to the depth: 2 entries for 1 bpp, 16 for
  // 4 bpp and 256 otherwise.
  if (c.grey) picture.SetPalette(Ramp(c.bpp == 1 ? 2 : c.bpp == 4 ? 16 : 256));
  TBitmap mask = Noise(c.width, c.height, 8, 9);
  mask.SetPalette(Ramp(256));
  TPngGraphic writer;
  writer.Assign(picture);
  writer.Compression = c.compression;
  writer.Filter = c.filter;
  writer.Interlaced = c.interlaced;
  writer.Grayscale = c.grey;
  writer.HasAlpha = c.mask;
  // The mask is a local, so the writer must finish with it inside this scope.
  writer.AlphaBitmap = &mask;
  const Bytes file = writer.SaveToBytes();

  TPngGraphic reader;
  reader.LoadFromBytes(file);
  const TBitmap& back = reader.PictureBitmap();
  EXPECT_EQ(reader.Interlaced, c.interlaced);
  EXPECT_EQ(reader.Grayscale, c.grey);
  EXPECT_EQ(reader.HasAlpha, c.mask);
  // These depths come back in the format they were written in and compare as whole bitmaps. The
  // 15, 16 and 32 bpp sources come back as 24 bpp, so they are compared colour by colour.
  if (c.bpp == 1 || c.bpp == 4 || c.bpp == 8 || c.bpp == 24) {
    EXPECT_EQ(back, picture);
  } else {
    ASSERT_EQ(back.BitsPerPixel(), 24);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) ASSERT_EQ(back.PixelColor(x, y), picture.PixelColor(x, y)) << x << "," << y;
  }
  if (c.mask) {
    EXPECT_EQ(reader.MaskBitmap(), mask);
  }
  const int status = PngCheck(file);
  // The skip comes last, so every read-back check has already run when pngcheck is missing.
  if (status < 0) GTEST_SKIP() << "pngcheck is not installed";
  EXPECT_EQ(status, 0);
}

// Interlaced cases use 13 x 11 so the Adam7 passes end in partial blocks. 1 x 1 leaves only the
// first pass with pixels, and 1 x 9 leaves passes 2, 4 and 6 empty, because they start at columns
// 4, 2 and 1.
const WriteCase kWrites[] = {
    {"bpp1", 1, 13, 7},
    {"bpp4", 4, 13, 7},
    {"bpp8", 8, 13, 7},
    {"bpp15", 15, 13, 7},
    {"bpp16", 16, 13, 7},
    {"bpp24", 24, 13, 7},
    {"bpp32", 32, 13, 7},
    {"bpp1_interlaced", 1, 13, 11, 1, 1, true},
    {"bpp4_interlaced", 4, 13, 11, 1, 1, true},
    {"bpp8_interlaced", 8, 13, 11, 1, 1, true},
    {"bpp24_interlaced", 24, 13, 11, 1, 1, true},
    {"bpp32_interlaced_mask", 32, 13, 11, 1, 1, true, false, true},
    {"one_pixel_interlaced", 24, 1, 1, 1, 1, true},
    {"one_column_interlaced", 8, 1, 9, 1, 1, true},
    {"grey1", 1, 13, 7, 1, 1, false, true},
    {"grey4", 4, 13, 7, 1, 1, false, true},
    {"grey8", 8, 13, 7, 1, 1, false, true},
    {"grey8_mask", 8, 13, 7, 1, 1, false, true, true},
    {"grey8_mask_interlaced", 8, 13, 11, 1, 1, true, true, true},
    {"bpp24_mask", 24, 13, 7, 1, 1, false, false, true},
    {"bpp32_mask", 32, 13, 7, 1, 1, false, false, true},
    {"filter_adaptive", 24, 40, 9, 1, 0},
    {"filter_adaptive_bpp1", 1, 40, 9, 1, 0},
    {"filter_adaptive_bpp8", 8, 40, 9, 1, 0},
    {"filter_sub", 24, 13, 7, 1, 2},
    {"filter_up", 24, 13, 7, 1, 3},
    {"filter_average", 24, 13, 7, 1, 4},
    {"filter_paeth", 24, 13, 7, 1, 5},
    {"filter_above_5_is_none", 24, 13, 7, 1, 9},
    {"filter_paeth_bpp4", 4, 13, 7, 1, 5},
    {"filter_average_mask", 32, 13, 7, 1, 4, false, false, true},
    {"compression_stored", 24, 13, 7, 0},
    {"compression_fastest", 24, 13, 7, 2},
    {"compression_best", 24, 13, 7, 3},
    {"compression_other_is_default", 24, 13, 7, 7},
};

INSTANTIATE_TEST_SUITE_P(Png, RoundTrip, ::testing::ValuesIn(kWrites),
                         [](const auto& info) { return std::string(info.param.name); });

// The chunks of a file as (type, length) pairs.
std::vector<std::pair<std::string, std::uint32_t>> Chunks(const Bytes& file) {
  std::vector<std::pair<std::string, std::uint32_t>> chunks;
  // The 8-byte signature is skipped. Each chunk is a big-endian length, a 4-byte type, its data
  // and a 4-byte CRC, so the next one starts 12 + length further on. For example, an IHDR of
  // length 13 at 8 puts the next chunk at 33. The loop stops once fewer than 8 bytes remain.
  for (std::size_t p = 8; p + 8 <= file.size();) {
    const std::uint32_t length =
        (std::uint32_t{file[p]} << 24) | (file[p + 1] << 16) | (file[p + 2] << 8) | file[p + 3];
    chunks.emplace_back(std::string(file.begin() + static_cast<std::ptrdiff_t>(p + 4),
                                    file.begin() + static_cast<std::ptrdiff_t>(p + 8)),
                        length);
    p += 12 + length;
  }
  return chunks;
}

TEST(PngWrite, ChunksComeInTheirOrderWithEveryOption) {
  TBitmap picture = Noise(8, 8, 8, 3);
  picture.Transparent = true;
  picture.TransparentColor = picture.PixelColor(0, 0);
  TPngGraphic png;
  png.Assign(picture);
  png.Comment = "hello";
  png.Gamma = 0.45455;
  png.SignificantBits = {5, 6, 5, 0};
  png.BackgroundColor = picture.PixelColor(1, 0);
  png.PixelsPerUnitX = png.PixelsPerUnitY = 96;
  // The read-back below finds unit 1 and 3779, so 96 per unit 2 is stored per metre: 96 / 0.0254 =
  // 3779.5, cut to 3779.
  png.PhysicalUnit = 2;
  const Bytes file = png.SaveToBytes();
  std::vector<std::string> types;
  for (const auto& [type, length] : Chunks(file)) types.push_back(type);
  const std::vector<std::string> expected = {"IHDR", "tEXt", "tpNg", "gAMA", "sBIT", "PLTE",
                                             "bKGD", "tRNS", "pHYs", "IDAT", "IEND"};
  EXPECT_EQ(types, expected);

  TPngGraphic back;
  back.LoadFromBytes(file);
  // The comment comes back with a "Comment" keyword line and CR LF line ends around the text.
  EXPECT_EQ(back.Comment, "Comment\r\nhello\r\n");
  EXPECT_DOUBLE_EQ(back.Gamma, 0.45455);
  EXPECT_EQ(back.SignificantBits, (std::array<std::uint8_t, 4>{5, 6, 5, 0}));
  EXPECT_EQ(back.BackgroundColor, picture.PixelColor(1, 0));
  EXPECT_TRUE(back.PictureBitmap().Transparent);
  EXPECT_EQ(back.TransparentColor, picture.PixelColor(0, 0));
  EXPECT_EQ(back.PhysicalUnit, 1);
  EXPECT_EQ(back.PixelsPerUnitX, 3779u);  // 96 dots per inch in pixels per metre
  // Written as "> 0 is false", so the check passes both when pngcheck accepts the file (0) and
  // when it is missing (-1).
  EXPECT_EQ(PngCheck(file) > 0, false);
}

struct ColourKeyCase {
  const char* name;
  int bpp;
  bool grey;
};

class ColourKey : public ::testing::TestWithParam<ColourKeyCase> {};

TEST_P(ColourKey, TransparentColourAndBackgroundRoundTrip) {
  const ColourKeyCase& c = GetParam();
  TBitmap picture = Noise(6, 5, c.bpp, 11);
  if (c.grey) picture.SetPalette(Ramp(256));
  TPngGraphic png;
  png.Assign(picture);
  png.Grayscale = c.grey;
  // The key and the background are taken from pixels of the picture, so both are colours the
  // picture really uses. The key is set on the graphic and comes back on the bitmap.
  png.TransparentColor = picture.PixelColor(2, 2);
  png.BackgroundColor = picture.PixelColor(3, 3);
  const Bytes file = png.SaveToBytes();
  TPngGraphic back;
  back.LoadFromBytes(file);
  EXPECT_TRUE(back.PictureBitmap().Transparent);
  EXPECT_EQ(back.PictureBitmap().TransparentColor, picture.PixelColor(2, 2));
  EXPECT_EQ(back.BackgroundColor, picture.PixelColor(3, 3));
  EXPECT_EQ(PngCheck(file) > 0, false);
}

const ColourKeyCase kColourKeys[] = {{"palette", 8, false}, {"grey", 8, true}, {"rgb", 24, false}};

INSTANTIATE_TEST_SUITE_P(Png, ColourKey, ::testing::ValuesIn(kColourKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// The filter type byte of every row after the first, from the file's image
// data (not interlaced).
std::vector<int> RowFilters(const Bytes& file, std::size_t rowBytes, int height) {
  // IDAT data is joined in file order, with p tracking each chunk's start the same way Chunks
  // does.
  Bytes compressed;
  std::size_t p = 8;
  for (const auto& [type, length] : Chunks(file)) {
    if (type == "IDAT")
      compressed.insert(compressed.end(), file.begin() + static_cast<std::ptrdiff_t>(p + 8),
                        file.begin() + static_cast<std::ptrdiff_t>(p + 8 + length));
    p += 12 + length;
  }
  // A non-interlaced image inflates to height rows of one filter byte plus rowBytes. If the stream
  // holds more than that, uncompress will not return Z_OK. Row 0 is left out of the result.
  Bytes raw(static_cast<std::size_t>(height) * (rowBytes + 1));
  uLongf size = static_cast<uLongf>(raw.size());
  EXPECT_EQ(uncompress(raw.data(), &size, compressed.data(), static_cast<uLong>(compressed.size())), Z_OK);
  std::vector<int> types;
  for (int y = 1; y < height; ++y) types.push_back(raw[static_cast<std::size_t>(y) * (rowBytes + 1)]);
  return types;
}

struct AdaptiveCase {
  const char* name;
  int bpp;
  std::uint8_t (*byte)(int x, int y, std::uint8_t noise);  // byte x of row y
  int expected;                                            // filter of rows 1 and on
};

class AdaptiveFilter : public ::testing::TestWithParam<AdaptiveCase> {};

TEST_P(AdaptiveFilter, PicksTheFilterThatLeavesFewValues) {
  const AdaptiveCase& c = GetParam();
  const int width = 40, height = 6;
  TBitmap picture;
  picture.SetSize(width, height, c.bpp);
  std::mt19937 rng(3);
  std::vector<std::uint8_t> noise(picture.RowBytes());
  for (auto& n : noise) n = static_cast<std::uint8_t>(rng());
  // Only the bytes of real pixels are set. For example, 40 * 24 / 8 = 120 and 40 * 4 / 8 = 20, and
  // any row padding past that stays untouched.
  const std::size_t used = static_cast<std::size_t>(width) * c.bpp / 8;
  for (int y = 0; y < height; ++y)
    for (std::size_t x = 0; x < used; ++x) picture.ScanLine(y)[x] = c.byte(static_cast<int>(x), y, noise[x]);
  // Paletted depths get an all-zero palette of 2^bpp entries, so the graphic has one to work with.
  if (c.bpp <= 8) picture.SetPalette(std::vector<TRGBQuad>(std::size_t{1} << c.bpp));
  TPngGraphic png;
  png.Assign(picture);
  png.Filter = 0;
  EXPECT_EQ(RowFilters(png.SaveToBytes(), used, height), std::vector<int>(height - 1, c.expected));
}

// Flat rows are 77 in every byte, and the ramp steps by 3 every three bytes (0, 0, 0, 3, 3, 3,
// ...). The last two cases make each row the row above plus 1. In the 4-bit case, Up would give
// all ones just as in the 24-bit case, yet no filter is expected.
const AdaptiveCase kAdaptive[] = {
    {"flat_rows_stay_unfiltered", 24, [](int, int, std::uint8_t) -> std::uint8_t { return 77; }, 0},
    {"horizontal_ramp_takes_sub", 24, [](int x, int, std::uint8_t) { return static_cast<std::uint8_t>(x / 3 * 3); }, 1},
    {"rows_one_apart_take_up", 24, [](int, int y, std::uint8_t n) { return static_cast<std::uint8_t>(n + y); }, 2},
    {"four_bit_noise_stays_unfiltered", 4, [](int, int y, std::uint8_t n) { return static_cast<std::uint8_t>(n + y); },
     0},
};

INSTANTIATE_TEST_SUITE_P(Png, AdaptiveFilter, ::testing::ValuesIn(kAdaptive),
                         [](const auto& info) { return std::string(info.param.name); });

// A 16 bpp source is saved without any options set, and an sBIT of 5, 6, 5 still comes back.
TEST(PngWrite, FifteenBitSourceRecordsItsSignificantBits) {
  TPngGraphic png;
  png.Assign(Noise(4, 4, 16, 1));
  TPngGraphic back;
  back.LoadFromBytes(png.SaveToBytes());
  EXPECT_EQ(back.SignificantBits, (std::array<std::uint8_t, 4>{5, 6, 5, 0}));
}

// Stored compression keeps the data near its raw size of 64 * (64 * 3 + 1) = 12352 bytes, so
// 256-byte chunks are bound to number more than two.
TEST(PngWrite, EveryImageChunkButTheLastHasIdatSize) {
  TPngGraphic png;
  png.Assign(Noise(64, 64, 24, 5));
  png.Compression = 0;
  png.IDATSize = 256;
  std::vector<std::uint32_t> sizes;
  for (const auto& [type, length] : Chunks(png.SaveToBytes()))
    if (type == "IDAT") sizes.push_back(length);
  ASSERT_GT(sizes.size(), 2u);
  for (std::size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i], 256u);
  EXPECT_LE(sizes.back(), 256u);
}

struct IdatSizeCase {
  const char* name;
  int size;
  bool accepted;
};

class IdatSizeLimits : public ::testing::TestWithParam<IdatSizeCase> {};

TEST_P(IdatSizeLimits, AreChecked) {
  TPngGraphic png;
  png.Assign(Noise(4, 4, 24, 1));
  png.IDATSize = GetParam().size;
  if (GetParam().accepted) {
    EXPECT_NO_THROW(png.SaveToBytes());
    return;
  }
  try {
    png.SaveToBytes();
    FAIL();
  } catch (const EPngError& e) {
    EXPECT_STREQ(e.what(), "Write PNG Param: Err IDAT Size(min:256  max:100000)");
  }
}

// Both limits are inclusive: 256 and 100000 save, and one past either side throws with the message
// naming the range.
const IdatSizeCase kIdatSizes[] = {
    {"below", 255, false}, {"lowest", 256, true}, {"highest", 100000, true}, {"above", 100001, false}};

INSTANTIATE_TEST_SUITE_P(Png, IdatSizeLimits, ::testing::ValuesIn(kIdatSizes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PngWrite, EmptyPictureIsAnError) {
  TPngGraphic png;
  EXPECT_THROW(png.SaveToBytes(), EPngError);
}

// A 5 x 4 mask on a 4 x 4 picture still saves without throwing, but no alpha is written.
TEST(PngWrite, MaskOfAnotherSizeIsLeftOut) {
  TPngGraphic png;
  png.Assign(Noise(4, 4, 24, 1));
  TBitmap mask = Noise(5, 4, 8, 1);
  png.AlphaBitmap = &mask;
  png.HasAlpha = true;
  TPngGraphic back;
  back.LoadFromBytes(png.SaveToBytes());
  EXPECT_FALSE(back.HasAlpha);
}

// The file gets what SaveToBytes gives, also for a picture handed over
// without Assign, with its mask and for the depths widened on the way.
TEST(PngWrite, SaveToFileWritesTheBytes) {
  // For each depth, SaveToFile must write exactly what SaveToBytes returns, with the same colour
  // key, mask and filter.
  const fs::path path = fs::temp_directory_path() / ("png_write_file_" + std::to_string(::getpid()) + ".png");
  for (int bpp : {24, 16, 15, 8}) {
    TBitmap picture = Noise(9, 5, bpp, 3);
    picture.Transparent = true;
    picture.TransparentColor = picture.PixelColor(1, 1);
    TBitmap mask = Noise(9, 5, 8, 4);
    TPngGraphic png;
    png.Assign(picture);
    png.AlphaBitmap = &mask;
    png.HasAlpha = true;
    png.Filter = 0;
    png.SaveToFile(path);
    const std::vector<std::uint8_t> expected = png.SaveToBytes();
    EXPECT_EQ(ReadFileBytes(path), expected) << bpp;

    // This graphic never receives the picture through Assign; it is handed over in the SaveToFile
    // call. It must still give the same bytes as the Assign path.
    TPngGraphic options;
    options.AlphaBitmap = &mask;
    options.HasAlpha = true;
    options.Filter = 0;
    options.SaveToFile(picture, path);
    EXPECT_EQ(ReadFileBytes(path), expected) << bpp << ", handed over";
  }
  TPngGraphic empty;
  // An empty bitmap handed to SaveToFile throws, as SaveToBytes does on an empty graphic.
  EXPECT_THROW(empty.SaveToFile(TBitmap(), path), EPngError);
  fs::remove(path);
}

}  // namespace
}  // namespace koyomaru
