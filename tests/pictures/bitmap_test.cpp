/*
 * Checks TBitmap and the picture readers: files written by SaveToBytes read back unchanged at
 * every depth, reference images decode to their colours, and truncated or inconsistent headers
 * throw EPictureError and leave the bitmap empty. Hand-built headers cover RLE8, RLE4, the OS/2
 * core header, top-down rows and bit-field masks, and loading from a file must match loading the
 * same bytes. A replaced global array new lets one test make a chosen allocation fail. The last
 * tests check that moving a bitmap, or handing a reader's picture on, empties the source.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <random>

#include "pictures/Bitmap.h"
#include "pictures/Mag.h"
#include "pictures/PictureError.h"
#include "pictures/Q0Bmp.h"
#include "pictures/spi/SPIBmp.h"
#include "tests/support/Fixtures.h"
#include "tests/support/MagEncoder.h"

// Pixel blocks below the mapped size come from new[]; a test makes those
// of a chosen size fail, as a machine out of memory would.
namespace {
// SIZE_MAX means no array allocation fails; a test lowers it around one assignment and then
// restores it.
std::size_t failArraysFrom = SIZE_MAX;
}  // namespace

// Replaces array new for the whole test program: any request of at least failArraysFrom bytes
// throws bad_alloc.
void* operator new[](std::size_t size) {
  if (size >= failArraysFrom) throw std::bad_alloc();
  return ::operator new(size);
}
// Array deletes release through the plain global delete, pairing with the plain new used above.
void operator delete[](void* p) noexcept { ::operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { ::operator delete(p); }

namespace koyomaru {
namespace {

// Random pixels and, at 8 bits or fewer, a random palette of 1 << bpp entries, all from one seed
// so each case repeats exactly.
TBitmap Noise(int width, int height, int bpp, unsigned seed) {
  TBitmap b;
  b.SetSize(width, height, bpp);
  std::mt19937 rng(seed);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = b.ScanLine(y);
    // Only the pixel bytes: padding stays zero as a reader would leave it.
    std::size_t used = (static_cast<std::size_t>(width) * (bpp == 15 ? 16 : bpp) + 7) / 8;
    for (std::size_t i = 0; i < used; ++i) row[i] = static_cast<std::uint8_t>(rng());
    if (bpp == 15)
      for (int x = 0; x < width; ++x) row[2 * x + 1] &= 0x7F;
    int unusedBits = static_cast<int>(used * 8 - static_cast<std::size_t>(width) * bpp);
    // Width 3 at 1 bit leaves 8 - 3 = 5 unused bits, cleared by 0xFF << 5 = 0xE0.
    if (bpp < 8 && unusedBits > 0) row[used - 1] &= static_cast<std::uint8_t>(0xFF << unusedBits);
  }
  if (bpp <= 8) {
    std::vector<TRGBQuad> palette(std::size_t{1} << bpp);
    for (auto& q : palette)
      q = {static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()), 0};
    b.SetPalette(palette);
  }
  return b;
}

class BmpRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(BmpRoundTrip, KeepsPixelsAndPalette) {
  for (int width : {1, 3, 17, 64}) {
    TBitmap original = Noise(width, 5, GetParam(), static_cast<unsigned>(width));
    TBitmap copy;
    copy.LoadFromBytes(original.SaveToBytes());
    EXPECT_EQ(copy.BitsPerPixel(), GetParam());
    EXPECT_EQ(copy.Width(), width);
    EXPECT_EQ(copy.Height(), 5);
    EXPECT_EQ(copy.Palette(), original.Palette());
    EXPECT_TRUE(
        std::equal(copy.Pixels().begin(), copy.Pixels().end(), original.Pixels().begin(), original.Pixels().end()))
        << "width " << width;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryDepth, BmpRoundTrip, ::testing::Values(1, 4, 8, 15, 16, 24, 32));

class PngSuiteBmp : public ::testing::TestWithParam<std::string> {};

TEST_P(PngSuiteBmp, EqualsReferencePixels) {
  const std::string name = GetParam();
  TBitmap b;
  b.LoadFromFile(testing::PngSuite() / "bmp" / (name + ".bmp"));
  std::vector<std::uint8_t> reference = testing::ReadReferenceRGBA(name);
  // The reference holds R, G, B, A per pixel while the loaded 32-bit rows hold B, G, R, A, hence
  // the swapped indexes below.
  ASSERT_EQ(reference.size(), static_cast<std::size_t>(b.Width()) * b.Height() * 4);
  ASSERT_EQ(b.BitsPerPixel(), 32);
  for (int y = 0; y < b.Height(); ++y) {
    const std::uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < b.Width(); ++x) {
      const std::uint8_t* ref = &reference[(static_cast<std::size_t>(y) * b.Width() + x) * 4];
      const std::uint8_t* px = row + 4 * x;
      ASSERT_TRUE(px[2] == ref[0] && px[1] == ref[1] && px[0] == ref[2] && px[3] == ref[3])
          << name << " differs at " << x << "," << y;
    }
  }
}

std::vector<std::string> ComparableSuiteBmps() {
  std::vector<std::string> names;
  for (const auto& n : testing::SuiteNames("bmp", ".bmp"))
    if (!n.ends_with("16") && n != "tbbn0g04") names.push_back(n);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Suite, PngSuiteBmp, ::testing::ValuesIn(ComparableSuiteBmps()),
                         [](const auto& info) { return info.param; });

// Every prefix of a valid 8-bit file, from no bytes up to one short of the whole, must throw and
// leave the bitmap empty.
TEST(BmpRead, EveryTruncationFailsCleanly) {
  TBitmap original = Noise(7, 3, 8, 1);
  std::vector<std::uint8_t> bytes = original.SaveToBytes();
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    TBitmap b;
    std::span<const std::uint8_t> head(bytes.data(), n);
    EXPECT_THROW(b.LoadFromBytes(head), EPictureError) << "cut at " << n;
    EXPECT_TRUE(b.Empty());
  }
}

// Hand-made headers that must be refused with a message, not a crash.
struct BadHeader {
  const char* name;
  std::int32_t width, height;
  std::uint16_t bits;
  std::uint32_t compression;
};

class BmpBadHeader : public ::testing::TestWithParam<BadHeader> {};

// A 14-byte file header and a 40-byte info header, then payload zero bytes; pixels start at offset
// 54, one plane is set, and colours used and the remaining fields stay zero.
std::vector<std::uint8_t> InfoHeaderFile(std::int32_t w, std::int32_t h, std::uint16_t bits, std::uint32_t comp,
                                         std::size_t payload) {
  std::vector<std::uint8_t> f(54 + payload, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, static_cast<std::uint32_t>(f.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  f[26] = 1;
  f[28] = static_cast<std::uint8_t>(bits);
  f[29] = static_cast<std::uint8_t>(bits >> 8);
  put32(30, comp);
  return f;
}

TEST_P(BmpBadHeader, IsRefused) {
  const BadHeader& c = GetParam();
  TBitmap b;
  // Each case gets 64 payload bytes, far fewer than pixels_missing needs: 64 rows of 64 × 3 bytes
  // is 12288.
  EXPECT_THROW(b.LoadFromBytes(InfoHeaderFile(c.width, c.height, c.bits, c.compression, 64)), EPictureError);
  EXPECT_TRUE(b.Empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BmpBadHeader,
                         ::testing::Values(BadHeader{"zero_width", 0, 4, 24, 0}, BadHeader{"zero_height", 4, 0, 24, 0},
                                           BadHeader{"negative_width", -4, 4, 24, 0},
                                           BadHeader{"huge", 1 << 20, 1 << 20, 24, 0},
                                           BadHeader{"two_bits", 4, 4, 2, 0}, BadHeader{"rle8_with_4_bits", 4, 4, 4, 1},
                                           BadHeader{"jpeg_inside", 4, 4, 24, 4},
                                           BadHeader{"pixels_missing", 64, 64, 24, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BmpRead, Rle8AndRle4) {
  // 4 x 2 pictures, bottom line first: a run, then a literal, then the end.
  std::vector<std::uint8_t> rle8 = {3, 7, 0, 0, 0, 4, 1, 2, 3, 4, 0, 1};
  // Compression 1 is RLE8: the pair 3,7 fills three pixels with index 7, 0,0 ends the line, 0,4
  // starts a literal of four indexes and 0,1 ends the picture.
  std::vector<std::uint8_t> file = InfoHeaderFile(4, 2, 8, 1, 0);
  // The two palette entries sit before the pixels, so the pixel offset moves 8 bytes on, and
  // offset 46 (colours used) says there are 2.
  file[10] = 54 + 8;
  file.insert(file.end(), {0, 0, 0, 0, 255, 255, 255, 0});  // two palette entries
  file[46] = 2;
  file.insert(file.end(), rle8.begin(), rle8.end());
  TBitmap b;
  b.LoadFromBytes(file);
  EXPECT_EQ(b.PixelIndex(0, 1), 7);
  EXPECT_EQ(b.PixelIndex(2, 1), 7);
  EXPECT_EQ(b.PixelIndex(3, 1), 0);
  EXPECT_EQ(b.PixelIndex(0, 0), 1);
  EXPECT_EQ(b.PixelIndex(3, 0), 4);
  EXPECT_EQ(b.PixelColor(3, 0), clBlack) << "index past the palette";

  // In RLE4 a run alternates the two nibbles of its byte, so 5,0x12 gives 1,2,1,2,1 and leaves the
  // sixth pixel 0; the literal 0,3 takes three nibbles A, B, C from two bytes.
  std::vector<std::uint8_t> rle4 = {5, 0x12, 0, 0, 0, 3, 0xAB, 0xC0, 0, 1};
  file = InfoHeaderFile(6, 2, 4, 2, 0);
  file.insert(file.end(), rle4.begin(), rle4.end());
  b.LoadFromBytes(file);
  const std::uint8_t expectedBottom[] = {1, 2, 1, 2, 1, 0};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(b.PixelIndex(x, 1), expectedBottom[x]) << x;
  EXPECT_EQ(b.PixelIndex(0, 0), 0xA);
  EXPECT_EQ(b.PixelIndex(2, 0), 0xC);
}

TEST(BmpRead, RunsPastTheEdgeAreClipped) {
  // A run of 255 on a row four pixels wide must stop at the edge, and the delta 0,2 then moves 200
  // right and 200 up, far outside the picture, before another run.
  std::vector<std::uint8_t> rle8 = {255, 9, 0, 2, 200, 200, 255, 9, 0, 1};
  std::vector<std::uint8_t> file = InfoHeaderFile(4, 2, 8, 1, 0);
  file.insert(file.end(), rle8.begin(), rle8.end());
  TBitmap b;
  b.LoadFromBytes(file);
  EXPECT_EQ(b.PixelIndex(3, 1), 9);
}

TEST(BmpRead, CoreHeaderTopDownAndBitFields) {
  // OS/2 core header, 2 x 1, 24 bits.
  std::vector<std::uint8_t> core = {'B', 'M', 0, 0, 0, 0, 0, 0,  0, 0, 26, 0, 0, 0, 12, 0, 0,
                                    0,   2,   0, 1, 0, 1, 0, 24, 0, 1, 2,  3, 4, 5, 6,  0, 0};
  TBitmap b;
  b.LoadFromBytes(core);
  // Core pixels are stored blue, green, red, so bytes 1, 2, 3 read as RGB 3, 2, 1; the 6-byte row
  // is padded with two zeros to 8.
  EXPECT_EQ(b.PixelColor(0, 0), RGBColor(3, 2, 1));
  EXPECT_EQ(b.PixelColor(1, 0), RGBColor(6, 5, 4));

  // Top-down 16-bit 5-6-5 with bit fields: two rows, first row is the top.
  std::vector<std::uint8_t> file = InfoHeaderFile(1, -2, 16, 3, 0);
  // The three 4-byte masks follow the header, so the pixels start 12 bytes later.
  file[10] = 54 + 12;
  for (std::uint32_t m : {0xF800u, 0x07E0u, 0x001Fu})
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(m >> (8 * i)));
  // Each row is one 2-byte pixel padded to 4: 0xF800 sets every red bit and 0x001F every blue bit,
  // giving full red above full blue.
  file.insert(file.end(), {0x00, 0xF8, 0, 0, 0x1F, 0x00, 0, 0});
  b.LoadFromBytes(file);
  EXPECT_EQ(b.BitsPerPixel(), 16);
  EXPECT_EQ(b.PixelColor(0, 0), RGBColor(255, 0, 0));
  EXPECT_EQ(b.PixelColor(0, 1), RGBColor(0, 0, 255));
}

// Reading a file takes its rows straight into the picture; whatever the
// layout, the result is the one the same bytes give in memory.
TEST(BmpRead, AFileLoadsAsItsBytesDo) {
  auto put32 = [](std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  auto topDown = [&](std::vector<std::uint8_t> f) {
    // Rebuilds the height from its two low bytes and stores it negated, turning the rows top-down;
    // this needs a height that fits in 16 bits.
    put32(f, 22, static_cast<std::uint32_t>(-static_cast<std::int32_t>(f[22] | (f[23] << 8))));
    return f;
  };
  // Pixels that start after a gap, as some writers leave one.
  auto gap = [&](std::vector<std::uint8_t> f) {
    const std::uint32_t offset = f[10] | (f[11] << 8);
    // Ten filler bytes go in where the pixels began and the offset moves past them, so the reader
    // has to seek by the offset.
    f.insert(f.begin() + offset, 10, std::uint8_t{0xEE});
    put32(f, 10, offset + 10);
    return f;
  };
  // Three 10-bit masks in a 32-bit picture of 3 × 2 pixels, whose 24 pixel bytes follow the masks.
  std::vector<std::uint8_t> oddMasks = InfoHeaderFile(3, 2, 32, 3, 0);
  put32(oddMasks, 10, 54 + 12);
  for (std::uint32_t m : {0x3FF00000u, 0x000FFC00u, 0x000003FFu})
    for (int i = 0; i < 4; ++i) oddMasks.push_back(static_cast<std::uint8_t>(m >> (8 * i)));
  for (int i = 0; i < 24; ++i) oddMasks.push_back(static_cast<std::uint8_t>(37 * i));
  std::vector<std::uint8_t> rle8 = InfoHeaderFile(4, 2, 8, 1, 0);
  rle8.insert(rle8.end(), {3, 7, 0, 0, 0, 4, 1, 2, 3, 4, 0, 1});
  // A 9-pixel row at 24 bits is 27 bytes padded to 28; dropping the last 5 bytes ends the file
  // inside the last stored row, and keeping 30 ends it inside the info header.
  const std::vector<std::uint8_t> cut = Noise(9, 4, 24, 3).SaveToBytes();

  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
  };
  const Case cases[] = {
      {"bottom_up_24", Noise(13, 7, 24, 1).SaveToBytes()},
      {"top_down_24", topDown(Noise(13, 7, 24, 2).SaveToBytes())},
      {"bottom_up_1_with_gap", gap(Noise(21, 5, 1, 4).SaveToBytes())},
      {"bit_fields_565", Noise(5, 3, 16, 5).SaveToBytes()},
      {"bit_fields_widened", oddMasks},
      {"rle8", rle8},
      {"cut_in_the_rows", {cut.begin(), cut.end() - 5}},
      {"cut_in_the_header", {cut.begin(), cut.begin() + 30}},
  };
  // The process id keeps parallel runs of this test from sharing one file.
  const auto path = std::filesystem::temp_directory_path() / ("bmp_file_test_" + std::to_string(::getpid()) + ".bmp");
  for (const Case& c : cases) {
    {
      // The stream closes at the end of this block, so the bytes are written before the file is
      // read.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(c.file.data()), static_cast<std::streamsize>(c.file.size()));
    }
    TBitmap fromBytes, fromFile;
    std::string bytesError, fileError;
    try {
      fromBytes.LoadFromBytes(c.file);
    } catch (const EPictureError& e) {
      bytesError = e.what();
    }
    try {
      fromFile.LoadFromFile(path);
    } catch (const EPictureError& e) {
      fileError = e.what();
    }
    // An empty message means that load succeeded, so success and failure must agree too.
    EXPECT_EQ(fileError, bytesError) << c.name;
    EXPECT_EQ(fromFile, fromBytes) << c.name;
    if (std::string_view(c.name).starts_with("cut"))
      EXPECT_FALSE(fileError.empty()) << c.name;
    else
      EXPECT_FALSE(fromFile.Empty()) << c.name;
  }
  std::filesystem::remove(path);
}

// Small pictures and those large enough to be mapped for huge pages behave
// alike: blank at first and after every new size, copied whole, equal by
// their bytes.
TEST(Bitmap, PixelsAreBlankCopiedWholeAndComparedAtEverySize) {
  // Rows of 3000 bytes give heights whose pixel blocks lie just below, near and just above
  // kMappedFrom bytes, plus one three times as large.
  const std::size_t mappedRows = TPixelMemory::kMappedFrom / 3000;
  for (std::size_t height : {std::size_t{2}, mappedRows - 1, mappedRows, mappedRows + 1, 3 * mappedRows}) {
    const int h = static_cast<int>(height);
    TBitmap b;
    // 1000 pixels × 3 bytes is 3000, already a multiple of 4, so rows carry no padding.
    b.SetSize(1000, h, 24);  // 3000 bytes a row
    auto blank = [](const TBitmap& p) {
      return std::all_of(p.Pixels().begin(), p.Pixels().end(), [](std::uint8_t v) { return v == 0; });
    };
    ASSERT_TRUE(blank(b)) << height;
    b.ScanLine(0)[0] = 1;
    b.ScanLine(h - 1)[2999] = 2;
    TBitmap copy = b;
    EXPECT_EQ(copy, b) << height;
    EXPECT_EQ(copy.ScanLine(h - 1)[2999], 2) << height;
    // A byte changed in the copy must make the two unequal, so the copy has pixels of its own.
    copy.ScanLine(h / 2)[1500] = 3;
    EXPECT_NE(copy, b) << height;
    b = copy;
    EXPECT_EQ(b.ScanLine(h / 2)[1500], 3) << height;
    b.SetSize(1000, h, 24);
    EXPECT_TRUE(blank(b)) << "a new size starts blank again, " << height;
    TBitmap moved = std::move(copy);
    EXPECT_TRUE(copy.Pixels().empty());
    EXPECT_EQ(moved.ScanLine(0)[0], 1) << height;
  }
}

TEST(Bitmap, RefusesOversizedAndBadDepth) {
  TBitmap b;
  // 32768 × 16384 pixels at 3 bytes each is 1610612736 bytes, and a 12-bit depth is not accepted;
  // both throw and leave the bitmap empty.
  EXPECT_THROW(b.SetSize(1 << 15, 1 << 14, 24), EPictureError);
  EXPECT_THROW(b.SetSize(10, 10, 12), EPictureError);
  EXPECT_TRUE(b.Empty());
  b.SetSize(3, 2, 24);
  // Three 24-bit pixels take 9 bytes, rounded up to a 4-byte row of 12.
  EXPECT_EQ(b.RowBytes(), 12u);
}

// A copy whose pixels cannot be had leaves the target whole: its size
// still matches its rows, so writing every row stays inside.
TEST(Bitmap, FailedCopyLeavesTheTargetAsItWas) {
  TBitmap target = Noise(8, 4, 8, 1);
  const TBitmap before = target;
  // 300 × 3 is 900 bytes a row, a multiple of 4, so the source holds 180000 bytes; the assertion
  // keeps that below kMappedFrom so it comes from new[].
  const TBitmap source = Noise(300, 200, 24, 2);
  ASSERT_LT(source.Pixels().size(), TPixelMemory::kMappedFrom);
  // Any array of the source's size or more now throws, so the assignment fails while getting room
  // for the copy.
  failArraysFrom = source.Pixels().size();
  EXPECT_THROW(target = source, std::bad_alloc);
  failArraysFrom = SIZE_MAX;
  EXPECT_EQ(target, before);
  // Writing RowBytes bytes into each of Height rows touches exactly the memory the target reports.
  for (int y = 0; y < target.Height(); ++y) std::fill_n(target.ScanLine(y), target.RowBytes(), 0);
}

}  // namespace
}  // namespace koyomaru

// ---- handing a picture on

namespace koyomaru {
namespace {

TEST(BitmapMove, LeavesTheEmptyBitmapBehind) {
  TBitmap source = Noise(5, 3, 8, 1);
  source.Transparent = true;
  source.TransparentColor = 7;
  const TBitmap copy = source;
  TBitmap moved = std::move(source);
  EXPECT_EQ(moved, copy);
  EXPECT_EQ(source, TBitmap()) << "size, depth, palette and transparency all go";
  EXPECT_TRUE(source.Empty());

  TBitmap target = Noise(2, 2, 24, 2);
  // Move assignment onto a bitmap that already holds pixels replaces them and empties the source
  // the same way.
  target = std::move(moved);
  EXPECT_EQ(target, copy);
  EXPECT_EQ(moved, TBitmap());
  source.SetSize(4, 4, 24);  // a moved-from bitmap is usable again
  EXPECT_EQ(source.Width(), 4);
}

struct ReaderRow {
  const char* name;
  std::function<std::unique_ptr<TGraphic>()> load;
};

class ReaderMoveTo : public ::testing::TestWithParam<ReaderRow> {};

TEST_P(ReaderMoveTo, ReaderIsEmptyAfterHandingItsPictureOn) {
  std::unique_ptr<TGraphic> reader = GetParam().load();
  const int width = reader->Width(), height = reader->Height();
  ASSERT_GT(width, 0);
  TBitmap target;
  reader->MoveTo(target);
  EXPECT_EQ(target.Width(), width);
  EXPECT_EQ(target.Height(), height);
  EXPECT_EQ(reader->Width(), 0);
  EXPECT_EQ(reader->Height(), 0);
  EXPECT_TRUE(reader->Empty());
}

// Makes a reader of the given type, loads the bytes into it and returns it as a TGraphic.
template <typename Reader>
std::unique_ptr<TGraphic> Loaded(const std::vector<std::uint8_t>& bytes) {
  auto reader = std::make_unique<Reader>();
  reader->LoadFromBytes(bytes);
  return reader;
}

INSTANTIATE_TEST_SUITE_P(
    Readers, ReaderMoveTo,
    ::testing::Values(ReaderRow{"Mag",
                                [] {
                                  testing::MagGeometry g;
                                  g.rightX = 7;
                                  g.bottomY = 2;
                                  return Loaded<TMAGImage>(
                                      testing::EncodeMag(
                                          std::vector<std::uint8_t>(static_cast<std::size_t>(g.RowBytes() * 3), 1), g)
                                          .bytes);
                                }},
                      ReaderRow{"Q0", [] { return Loaded<TQ0Bitmap>(std::vector<std::uint8_t>(3 * 640 * 2, 9)); }},
                      ReaderRow{"Plugin", [] { return Loaded<TSPIBitmap>(Noise(6, 2, 24, 3).SaveToBytes()); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace koyomaru
