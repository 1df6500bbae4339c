// The PNG reader on files made for one fault or rule each.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>

#include "engine/FileIO.h"
#include "pictures/EffectBmp.h"
#include "pictures/png/PngGraphic.h"
#include "pictures/png/PngStreams.h"
#include "tests/support/PngBuilder.h"

namespace koyomaru {
namespace {

using testing::Bytes;
using testing::PngBuilder;

// Unfiltered rows of `rowBytes` bytes each; byte i of row y is y * 16 + i.
Bytes PlainRows(int height, int rowBytes) {
  // Each row opens with filter byte 0 (no filter), so PlainRows(4, 4) is 20 bytes and row 1 reads
  // 0, 16, 17, 18, 19; for rows past 15 the cast wraps the values modulo 256.
  Bytes raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    for (int i = 0; i < rowBytes; ++i) raw.push_back(static_cast<std::uint8_t>(y * 16 + i));
  }
  return raw;
}

// A 4 x 4 grey picture of 8 bits, the base of most cases.
PngBuilder Grey4x4() {
  // Width 4, height 4, depth 8, colour type 0; no end chunk is added, so callers can append
  // chunks, call End, or test a file that has no end chunk.
  PngBuilder b;
  b.Header(4, 4, 8, 0).Image(PlainRows(4, 4));
  return b;
}

// Gives the code carried by the EPngError that LoadFromBytes throws, or nullopt when the load
// succeeds; any other exception escapes and fails the test.
std::optional<PngError> LoadError(const Bytes& bytes) {
  TPngGraphic png;
  try {
    png.LoadFromBytes(bytes);
  } catch (const EPngError& e) {
    return e.Error();
  }
  return std::nullopt;
}

// Each case is one header handed to the builder, with the error code the load must raise, or
// nullopt when the load must succeed.
struct HeaderCase {
  const char* name;
  std::uint32_t width, height;
  int depth, colorType, compression, filter, interlace;
  std::optional<PngError> error;
};

class HeaderCheck : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderCheck, RaisesItsMessage) {
  const HeaderCase& c = GetParam();
  PngBuilder b;
  // Header takes interlace before compression and filter, unlike the field order of HeaderCase.
  b.Header(c.width, c.height, c.depth, c.colorType, c.interlace, c.compression, c.filter);
  // Enough image data for any accepted header of this size.
  const bool small = c.width <= 64 && c.height <= 64;
  // A row gets a filter byte plus 8 bytes per pixel, the widest size a pixel can take, so 4 x 4
  // gives 4 * 33 = 132 zero bytes; accepted headers must therefore also tolerate more data than
  // they need.
  b.Image(Bytes(small ? static_cast<std::size_t>(c.height) * (1 + c.width * 8) : 16, 0)).End();
  EXPECT_EQ(LoadError(b.bytes()), c.error);
}

// The codes fix which check fires first: depth 12 is no grey depth and yields GreyBitDepth even
// for grey-alpha, while depth 4 is a grey depth that grey-alpha rejects with AlphaBitDepth. Colour
// type 10 and compression 1 are recorded as loading without error.
const HeaderCase kHeaders[] = {
    {"grey1", 4, 4, 1, 0, 0, 0, 0, std::nullopt},
    {"grey2", 4, 4, 2, 0, 0, 0, 0, std::nullopt},
    {"grey3", 4, 4, 3, 0, 0, 0, 0, PngError::GreyBitDepth},
    {"grey32", 4, 4, 32, 0, 0, 0, 0, PngError::GreyBitDepth},
    {"colour_type_1", 4, 4, 8, 1, 0, 0, 0, PngError::ColorType},
    {"colour_type_5", 4, 4, 8, 5, 0, 0, 0, PngError::ColorType},
    {"colour_type_7", 4, 4, 8, 7, 0, 0, 0, PngError::ColorType},
    {"colour_type_10_is_rgb", 4, 4, 8, 10, 0, 0, 0, std::nullopt},
    {"grey_alpha4", 4, 4, 4, 4, 0, 0, 0, PngError::AlphaBitDepth},
    {"grey_alpha12", 4, 4, 12, 4, 0, 0, 0, PngError::GreyBitDepth},
    {"rgb4", 4, 4, 4, 2, 0, 0, 0, PngError::BitDepth},
    {"rgba4", 4, 4, 4, 6, 0, 0, 0, PngError::BitDepth},
    {"palette16", 4, 4, 16, 3, 0, 0, 0, PngError::BitDepth},
    {"compression1_passes", 4, 4, 8, 0, 1, 0, 0, std::nullopt},
    {"compression2", 4, 4, 8, 0, 2, 0, 0, PngError::CompressionMethod},
    {"filter2", 4, 4, 8, 0, 0, 2, 0, PngError::FilterMethod},
    {"interlace2", 4, 4, 8, 0, 0, 0, 2, PngError::InterlaceMethod},
    {"zero_width", 0, 4, 8, 0, 0, 0, 0, PngError::ImageSize},
    {"zero_height", 4, 0, 8, 0, 0, 0, 0, PngError::ImageSize},
};

// The case name becomes the test name, so names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Png, HeaderCheck, ::testing::ValuesIn(kHeaders),
                         [](const auto& info) { return std::string(info.param.name); });

struct StructureCase {
  const char* name;
  Bytes bytes;
  std::optional<PngError> error;
};

class Structure : public ::testing::TestWithParam<StructureCase> {};

TEST_P(Structure, EndsAsExpected) { EXPECT_EQ(LoadError(GetParam().bytes), GetParam().error); }

// `drop` must not exceed the size, or the subtraction wraps round.
Bytes Truncated(Bytes b, std::size_t drop) {
  b.resize(b.size() - drop);
  return b;
}

// An IDAT chunk that claims four gigabytes and holds a few bytes.
Bytes HugeImageChunk() {
  // The length field claims 0xFFFFFFF0 bytes, yet only 6 bytes of compressed data and no CRC
  // follow before the file ends; the load must end in ReadError.
  Bytes b = PngBuilder().Header(4, 4, 8, 0).bytes();
  testing::PutU32(b, 0xFFFFFFF0u);
  for (char c : std::string("IDAT")) b.push_back(static_cast<std::uint8_t>(c));
  const Bytes data = PngBuilder::Compress(PlainRows(4, 4));
  b.insert(b.end(), data.begin(), data.begin() + 6);
  return b;
}

std::vector<StructureCase> StructureCases() {
  const Bytes compressed = PngBuilder::Compress(PlainRows(4, 4));
  Bytes badFilter = PlainRows(4, 4);
  // Bytes 0 to 4 are row 0, so index 5 is row 1's filter byte, set to 5, one past the highest
  // filter type 4.
  badFilter[5] = 5;
  Bytes corrupt = compressed;
  // Inverts the third byte of the compressed stream so that inflating it fails.
  corrupt[2] ^= 0xFF;
  // "signature_only" keeps just the first 8 bytes and expects ReadError, not NotPng, so the
  // signature alone is recognised; "image_data_cut_short" cuts 14 bytes off a file that ends with
  // its image data; "other_chunk_inside_image_data" expects image data chunks to follow one
  // another with nothing between them.
  return {
      {"complete", Grey4x4().End().bytes(), std::nullopt},
      {"no_iend_loads", Grey4x4().bytes(), std::nullopt},
      {"empty", {}, PngError::NotPng},
      {"signature_only", Truncated(Grey4x4().bytes(), Grey4x4().bytes().size() - 8), PngError::ReadError},
      {"header_without_image_data", PngBuilder().Header(4, 4, 8, 0).End().bytes(), PngError::ReadError},
      {"image_data_before_header", PngBuilder().Image(PlainRows(4, 4)).Header(4, 4, 8, 0).End().bytes(),
       PngError::ReadError},
      {"two_headers", PngBuilder().Header(4, 4, 8, 0).Header(4, 4, 8, 0).bytes(), PngError::TwoHeaders},
      {"short_header", PngBuilder().Chunk("IHDR", Bytes(12, 1)).bytes(), PngError::BadHeader},
      {"image_data_cut_short", Truncated(Grey4x4().bytes(), 14), PngError::ReadError},
      {"image_data_split_over_chunks", PngBuilder().Header(4, 4, 8, 0).Image(PlainRows(4, 4), 3).End().bytes(),
       std::nullopt},
      {"other_chunk_inside_image_data",
       PngBuilder()
           .Header(4, 4, 8, 0)
           .ImageData({compressed.begin(), compressed.begin() + 5})
           .Chunk("tEXt", {'a', 0, 'b'})
           .ImageData({compressed.begin() + 5, compressed.end()})
           .End()
           .bytes(),
       PngError::ReadError},
      {"too_little_image_data", PngBuilder().Header(4, 4, 8, 0).Image(PlainRows(3, 4)).End().bytes(),
       PngError::ReadError},
      {"unknown_row_filter", PngBuilder().Header(4, 4, 8, 0).Image(badFilter).End().bytes(), PngError::ReadError},
      {"corrupt_deflate_data", PngBuilder().Header(4, 4, 8, 0).ImageData(corrupt).End().bytes(), PngError::ReadError},
      {"huge_image_data_length", HugeImageChunk(), PngError::ReadError},
  };
}

INSTANTIATE_TEST_SUITE_P(Png, Structure, ::testing::ValuesIn(StructureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The row filters reversed byte by byte, as the format defines them.
Bytes ReferenceUnfilter(int type, Bytes row, const Bytes& prev, std::size_t bpp) {
  for (std::size_t i = 0; i < row.size(); ++i) {
    const int a = i >= bpp ? row[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
    int predicted = 0;
    switch (type) {
      case 1: predicted = a; break;
      case 2: predicted = b; break;
      case 3: predicted = (a + b) / 2; break;
      case 4: {
        const int estimate = a + b - c;
        const int pa = std::abs(estimate - a), pb = std::abs(estimate - b), pc = std::abs(estimate - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        break;
      }
      default: break;
    }
    row[i] = static_cast<std::uint8_t>(row[i] + predicted);
  }
  return row;
}

// Every filter and pixel size, on rows shorter than a pixel, whole pixels
// and ragged ends, with random bytes.
TEST(PngUnfilter, EveryFilterAndPixelSizeMatchesTheDefinition) {
  // A fixed seed makes the random rows the same on every run.
  std::mt19937 rng(11);
  for (std::size_t bpp = 1; bpp <= 8; ++bpp) {
    // For bpp 1 the length bpp - 1 is 0 and is skipped below; 37 * bpp + bpp / 2 leaves a partial
    // pixel at the end, e.g. 150 bytes for bpp 4.
    for (std::size_t length : {std::size_t{1}, bpp - 1, bpp, 5 * bpp, 37 * bpp + bpp / 2, std::size_t{4001}}) {
      if (length == 0) continue;
      for (int round = 0; round < 4; ++round) {
        Bytes row(length), prev(length);
        for (auto& v : row) v = static_cast<std::uint8_t>(rng());
        for (auto& v : prev) v = static_cast<std::uint8_t>(rng());
        for (int type = 0; type <= 4; ++type) {
          Bytes out = row;
          // Unfilter works in place on `out` and reports whether the filter type was known.
          ASSERT_TRUE(png::Unfilter(static_cast<std::uint8_t>(type), out, prev, bpp));
          ASSERT_EQ(out, ReferenceUnfilter(type, row, prev, bpp))
              << "filter " << type << ", " << bpp << " bytes a pixel, length " << length;
        }
        // Both Paeth routines are checked on their own against the reference, the SSE2 one only
        // where the compiler targets SSE2.
        Bytes portable = row;
        png::UnfilterPaethPortable(portable, prev, bpp);
        ASSERT_EQ(portable, ReferenceUnfilter(4, row, prev, bpp)) << bpp << " bytes a pixel, length " << length;
#if defined(__SSE2__)
        Bytes vector = row;
        png::UnfilterPaethSse2(vector, prev, bpp);
        ASSERT_EQ(vector, portable) << "SSE2, " << bpp << " bytes a pixel, length " << length;
#endif
      }
    }
  }
  Bytes row(4);
  // Type 5 is past the last filter type and must return false; one buffer serves as both row and
  // previous row.
  EXPECT_FALSE(png::Unfilter(5, row, row, 1));
}

TEST(PngRead, FailedLoadKeepsThePreviousPicture) {
  TPngGraphic png;
  png.LoadFromBytes(Grey4x4().End().bytes());
  const TBitmap before = png.PictureBitmap();
  // A 9 x 9 header with no image data fails, and the picture from the first load must remain
  // unchanged.
  EXPECT_THROW(png.LoadFromBytes(PngBuilder().Header(9, 9, 8, 0).End().bytes()), EPngError);
  EXPECT_EQ(png.PictureBitmap(), before);
}

TEST(PngRead, SkipsMacBinaryHeaderOnlyWhenAsked) {
  Bytes file(128, 0);
  const Bytes png = Grey4x4().End().bytes();
  file.insert(file.end(), png.begin(), png.end());
  TPngGraphic reader;
  // With MacBinaryCheck at its default, the 128 zero bytes before the signature are skipped; once
  // it is off, the same bytes make the load fail.
  EXPECT_NO_THROW(reader.LoadFromBytes(file));
  EXPECT_EQ(reader.Width(), 4);
  reader.MacBinaryCheck = false;
  EXPECT_THROW(reader.LoadFromBytes(file), EPngError);
}

TEST(PngRead, TwoTextChunksMakeOneComment) {
  TPngGraphic png;
  png.LoadFromBytes(PngBuilder()
                        .Chunk("tEXt", {'K', '1', 0, 'a'})
                        .Header(4, 4, 8, 0)
                        .Image(PlainRows(4, 4))
                        .Chunk("tEXt", {'K', '2', 0, 'b', 'c'})
                        .Chunk("tEXt", {})
                        .End()
                        .bytes());
  // Each chunk's keyword and text, split at the zero byte, become keyword CRLF text CRLF, with a
  // CRLF between chunks; the empty chunk adds nothing, and a chunk placed before the header still
  // counts.
  EXPECT_EQ(png.Comment, "K1\r\na\r\n\r\nK2\r\nbc\r\n");
}

TEST(PngRead, AncillaryChunksFillTheProperties) {
  Bytes phys, gama;
  testing::PutU32(phys, 3780);
  testing::PutU32(phys, 2835);
  phys.push_back(1);
  testing::PutU32(gama, 45455);
  TPngGraphic png;
  png.LoadFromBytes(PngBuilder()
                        .Header(2, 1, 8, 3)
                        .Chunk("gAMA", gama)
                        .Chunk("sBIT", {5, 6, 5})
                        .Chunk("PLTE", {10, 20, 30, 40, 50, 60})
                        .Chunk("bKGD", {1})
                        .Chunk("pHYs", phys)
                        .Image({0, 0, 1})
                        .End()
                        .bytes());
  // The gAMA value 45455 is read as 45455 / 100000; the three sBIT bytes fill the first three
  // slots and leave the fourth 0.
  EXPECT_DOUBLE_EQ(png.Gamma, 0.45455);
  EXPECT_EQ(png.SignificantBits, (std::array<std::uint8_t, 4>{5, 6, 5, 0}));
  // bKGD index 1 picks the second palette entry, (40, 50, 60); pixel 1 of the row {0, 0, 1} uses
  // that index too, so it shows the same colour.
  EXPECT_EQ(png.BackgroundColor, RGBColor(40, 50, 60));
  EXPECT_EQ(png.PixelsPerUnitX, 3780u);
  EXPECT_EQ(png.PixelsPerUnitY, 2835u);
  EXPECT_EQ(png.PhysicalUnit, 1);
  EXPECT_EQ(png.PictureBitmap().PixelColor(1, 0), RGBColor(40, 50, 60));
}

TEST(PngRead, ChunksAfterTheImageDataAreIgnored) {
  TPngGraphic png;
  // tRNS and gAMA come after the image data and must leave no trace: the picture is not
  // transparent and Gamma stays 0, although gAMA {0, 1, 0, 0} would otherwise give 0.65536.
  png.LoadFromBytes(Grey4x4().Chunk("tRNS", {0, 0}).Chunk("gAMA", {0, 1, 0, 0}).End().bytes());
  EXPECT_FALSE(png.PictureBitmap().Transparent);
  EXPECT_EQ(png.Gamma, 0);
}

struct PaletteAlphaCase {
  const char* name;
  // One alpha byte per palette entry; entries past its end count as opaque.
  Bytes trns;
  bool transparent;  // one entry fully transparent, the rest opaque
  bool mask;
};

class PaletteAlpha : public ::testing::TestWithParam<PaletteAlphaCase> {};

TEST_P(PaletteAlpha, MakesTransparentColourOrMask) {
  const PaletteAlphaCase& c = GetParam();
  TPngGraphic png;
  // Three grey palette entries, 1, 2 and 3, drawn as one row with indices 0, 1 and 2.
  png.LoadFromBytes(PngBuilder()
                        .Header(3, 1, 8, 3)
                        .Chunk("PLTE", {1, 1, 1, 2, 2, 2, 3, 3, 3})
                        .Chunk("tRNS", c.trns)
                        .Image({0, 0, 1, 2})
                        .End()
                        .bytes());
  EXPECT_EQ(png.PictureBitmap().Transparent, c.transparent);
  EXPECT_EQ(png.HasAlpha, c.mask);
  if (c.transparent) {
    EXPECT_EQ(png.TransparentColor, RGBColor(2, 2, 2));
    EXPECT_EQ(png.PictureBitmap().TransparentColor, RGBColor(2, 2, 2));
  }
  if (c.mask) {
    const std::uint8_t* m = png.MaskBitmap().ScanLine(0);
    // The mask holds 255 minus alpha, so opaque pixels are 0; for {255, 128} the mask row is 0,
    // 127, 0.
    for (int x = 0; x < 3; ++x) EXPECT_EQ(m[x], 255 - (x < static_cast<int>(c.trns.size()) ? c.trns[x] : 255));
  }
}

// Only a single alpha-0 entry with all others opaque becomes a transparent colour; two alpha-0
// entries or any partial alpha need a mask, and all-opaque needs neither.
const PaletteAlphaCase kPaletteAlpha[] = {
    {"single_transparent_entry", {255, 0}, true, false},
    {"partial_alpha", {255, 128}, false, true},
    {"two_transparent_entries", {0, 0}, false, true},
    {"all_opaque", {255, 255, 255}, false, false},
};

INSTANTIATE_TEST_SUITE_P(Png, PaletteAlpha, ::testing::ValuesIn(kPaletteAlpha),
                         [](const auto& info) { return std::string(info.param.name); });

// The transparent grey of a 4-bit picture is the colour its pixels show, not
// the raw sample value.
TEST(PngRead, LowDepthGreyTransparencyMatchesThePixels) {
  TPngGraphic png;
  // At depth 4 the byte 0x5A holds pixel 0 = 5 and pixel 1 = 10, and tRNS names grey 5, so pixel 0
  // must show exactly the transparent colour.
  png.LoadFromBytes(PngBuilder().Header(2, 1, 4, 0).Chunk("tRNS", {0, 5}).Image({0, 0x5A}).End().bytes());
  ASSERT_TRUE(png.PictureBitmap().Transparent);
  EXPECT_EQ(png.PictureBitmap().TransparentColor, png.PictureBitmap().PixelColor(0, 0));
  EXPECT_NE(png.PictureBitmap().TransparentColor, png.PictureBitmap().PixelColor(1, 0));
}

TEST(PngRead, InterlacedOnePixelWideSkipsEmptyPasses) {
  // Passes 1, 3, 5 and 7 hold column 0: rows 0 | 4 | 2, 6 | 1, 3, 5, 7.
  Bytes raw = {0, 10, 0, 14, 0, 12, 0, 16, 0, 11, 0, 13, 0, 15, 0, 17};
  TPngGraphic png;
  // The fifth Header argument sets interlace 1. Passes 2, 4 and 6 start at columns 4, 2 and 1, so
  // at width 1 they are empty and add no bytes to `raw`, not even filter bytes.
  png.LoadFromBytes(PngBuilder().Header(1, 8, 8, 0, 1).Image(raw).End().bytes());
  const std::uint8_t expected[8] = {10, 11, 12, 13, 14, 15, 16, 17};
  for (int y = 0; y < 8; ++y) EXPECT_EQ(png.PictureBitmap().ScanLine(y)[0], expected[y]) << y;
}

TEST(PngRead, FileAndMemoryGiveTheSamePicture) {
  // Bigger than the file buffer, in many IDAT chunks, behind a MacBinary header.
  const int w = 300, h = 300;
  Bytes raw;
  std::uint32_t seed = 1;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    // The samples come from a linear congruential sequence, taking the top 8 bits of each state.
    for (int i = 0; i < 3 * w; ++i) raw.push_back(static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 24));
  }
  Bytes file(128, 0);
  const Bytes png = PngBuilder().Header(w, h, 8, 2).Image(raw, 7000).End().bytes();
  file.insert(file.end(), png.begin(), png.end());
  // The process id keeps concurrent runs from sharing a file name.
  const auto path = std::filesystem::temp_directory_path() / ("png_read_test_" + std::to_string(::getpid()) + ".png");
  WriteFileAtomically(path, file);
  TPngGraphic fromFile, fromMemory;
  fromFile.LoadFromFile(path);
  fromMemory.LoadFromBytes(file);
  std::filesystem::remove(path);
  EXPECT_EQ(fromFile.PictureBitmap(), fromMemory.PictureBitmap());
  // 299 * 901 is the start of the last row, +1 skips its filter byte and +2 more reaches the third
  // sample of pixel 299, which must equal the first byte of that pixel in the scan line, so scan
  // lines store samples in reverse order.
  EXPECT_EQ(fromFile.PictureBitmap().ScanLine(299)[3 * 299], raw[299 * (1 + 3 * w) + 3 * 299 + 3]);
}

struct ProgressCall {
  void* sender;
  TProgressStage stage;
  int percent;
};

std::vector<ProgressCall> LoadWithProgress(TPngGraphic& png, const Bytes& bytes) {
  std::vector<ProgressCall> calls;
  // The handler requires every report to have no redraw, an empty rectangle and no message, and
  // records the rest.
  png.OnProgress = [&calls](void* sender, TProgressStage stage, std::uint8_t percent, bool redraw, const TRect& r,
                            const std::string& msg) {
    EXPECT_FALSE(redraw);
    EXPECT_EQ(r, TRect{});
    EXPECT_TRUE(msg.empty());
    calls.push_back({sender, stage, percent});
  };
  // A failed load is swallowed so the reports made before the failure are still returned.
  try {
    png.LoadFromBytes(bytes);
  } catch (const EPngError&) {
  }
  return calls;
}

TEST(PngRead, ProgressStartsGrowsAndEnds) {
  TPngGraphic png;
  const int h = 64;
  const auto calls = LoadWithProgress(png, PngBuilder().Header(4, h, 8, 0).Image(PlainRows(h, 4)).End().bytes());
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls.front().stage, TProgressStage::psStarting);
  EXPECT_EQ(calls.front().percent, 0);
  EXPECT_EQ(calls.back().stage, TProgressStage::psEnding);
  EXPECT_EQ(calls.back().percent, 100);
  int last = 0, running = 0;
  for (std::size_t i = 1; i + 1 < calls.size(); ++i) {
    EXPECT_EQ(calls[i].stage, TProgressStage::psRunning);
    EXPECT_GT(calls[i].percent, last);
    last = calls[i].percent;
    ++running;
  }
  // At most one report per four rows, plus the chunk reports around them.
  EXPECT_LE(running, h / 4 + 4);
  for (const ProgressCall& c : calls) EXPECT_EQ(c.sender, &png.PictureBitmap());
}

TEST(PngRead, ProgressEndsAfterAFailure) {
  TPngGraphic png;
  // A header without image data fails, and the last report must still be psEnding.
  const auto calls = LoadWithProgress(png, PngBuilder().Header(4, 4, 8, 0).End().bytes());
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().stage, TProgressStage::psEnding);
}

// Every single-byte change and every truncation of a small interlaced
// palette file either loads or fails with a PNG error; none misbehaves.
TEST(PngRead, SurvivesEveryByteFlipAndTruncation) {
  const Bytes good = PngBuilder()
                         .Header(5, 3, 2, 3, 1)
                         .Chunk("PLTE", {1, 2, 3, 4, 5, 6, 7, 8, 9})
                         .Chunk("tRNS", {0, 128})
                         .Image(Bytes{0, 0x1B, 0, 0x6C, 0, 0x90})
                         .End()
                         .bytes();
  for (std::size_t i = 0; i < good.size(); ++i) {
    Bytes flipped = good;
    // XOR with 0xFF changes every bit of byte i, so each byte takes a value it did not have; any
    // exception other than EPictureError escapes and fails the test.
    flipped[i] ^= 0xFF;
    TPngGraphic png;
    try {
      png.LoadFromBytes(flipped);
    } catch (const EPictureError&) {
    }
    try {
      // The file cut to its first i bytes, from empty up to one byte short.
      png.LoadFromBytes({good.data(), i});
    } catch (const EPictureError&) {
    }
  }
}

TEST(PngRead, WorkingImageReadsPngByExtensionInAnyCase) {
  const auto dir = std::filesystem::temp_directory_path() / ("png_working_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // "a.PNG" is a whole file; "b.png" has a header but no image data, so it must fail.
  WriteFileAtomically(dir / "a.PNG", Grey4x4().End().bytes());
  WriteFileAtomically(dir / "b.png", PngBuilder().Header(4, 4, 8, 0).End().bytes());
  TEffectBitmap image;
  int changes = 0, progress = 0;
  image.OnChange = [&changes](void*) { ++changes; };
  image.OnProgress = [&progress](void*, TProgressStage, std::uint8_t, bool, const TRect&, const std::string&) {
    ++progress;
  };
  image.LoadFromFile(dir / "a.PNG");
  EXPECT_EQ(image.Width(), 4);
  // Pixel (1, 2) is row 2, byte 1 of PlainRows: 2 * 16 + 1 = 33.
  EXPECT_EQ(image.Bitmap().PixelColor(1, 2), RGBColor(33, 33, 33));
  EXPECT_GT(progress, 0);
  EXPECT_THROW(image.LoadFromFile(dir / "b.png"), EPngError);
  // Only the successful load raises OnChange, and the failed one keeps the 4-pixel-wide picture.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(image.Width(), 4);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace koyomaru
