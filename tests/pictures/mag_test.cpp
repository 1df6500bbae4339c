/*
 * Checks a MAG reader against files made by a test encoder. Pixel rows are built from a geometry,
 * encoded into a MagFile that records where its header and pixel data start, decoded, and compared
 * with the input through PixelRows. Whole pictures in both colour modes are covered, along with
 * each copy code, how flag lines repeat and combine by XOR, header fields, palette order and
 * comments. Malformed and oversized files must fail with their own fault or the shared size
 * message and leave the picture loaded before them unchanged. The last tests cover loading through
 * the working image, batch conversion, progress reports and data shared between readers.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/Batch.h"
#include "engine/FileIO.h"
#include "pictures/EffectBmp.h"
#include "pictures/Mag.h"
#include "pictures/SizeLimits.h"
#include "tests/support/MagEncoder.h"

namespace koyomaru {
namespace {

using testing::AssembleMag;
using testing::ChooseMagCodes;
using testing::EncodeMag;
using testing::EncodeMagCodes;
using testing::EncodeMagPicture;
using testing::MagFile;
using testing::MagGeometry;
using testing::MagStreams;
using testing::MagTestPalette;
using testing::MagTexts;
using testing::MagUnit;

// Turns a pixel size into the inclusive corner the header stores, so a 64 x 40 picture gets rightX
// 63 and bottomY 39.
MagGeometry Geometry(bool colors256, int width, int height) {
  MagGeometry g;
  g.colors256 = colors256;
  g.rightX = static_cast<std::uint16_t>(width - 1);
  g.bottomY = static_cast<std::uint16_t>(height - 1);
  return g;
}

// Blocks of flat colour, stripes that repeat a few lines down and some
// noise: every copy vector finds work, and code 0 too.
std::vector<std::uint8_t> MixedPicture(const MagGeometry& g, unsigned seed) {
  // Seeded, so the same geometry and seed always give the same bytes. Tests rely on this when they
  // rebuild the expected picture instead of keeping it.
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(g.RowBytes()) * g.Height());
  for (int y = 0; y < g.Height(); ++y)
    for (int i = 0; i < g.RowBytes(); ++i) {
      std::uint8_t& b = rows[static_cast<std::size_t>(y) * g.RowBytes() + i];
      // The kind of byte changes every 8 bytes across and every 5 lines down, cycling through four
      // kinds: flat bytes that change every third line, a stripe that repeats every four lines, a
      // two-value pattern, and random bytes.
      switch ((i / 8 + y / 5) % 4) {
        case 0: b = static_cast<std::uint8_t>(y / 3); break;
        case 1: b = static_cast<std::uint8_t>(i % 6 + (y % 4) * 16); break;
        case 2: b = static_cast<std::uint8_t>(i % 8 < 4 ? 0x11 : 0x22); break;
        default: b = static_cast<std::uint8_t>(rng()); break;
      }
    }
  return rows;
}

// Errors from LoadFromBytes pass straight through, so the malformed-file tests call this inside
// try blocks or EXPECT_THROW.
TMAGImage Decode(const std::vector<std::uint8_t>& bytes) {
  TMAGImage image;
  image.LoadFromBytes(bytes);
  return image;
}

std::vector<std::uint8_t> PixelRows(const TBitmap& b) {
  std::vector<std::uint8_t> rows;
  // Keeps only the bytes that carry pixels and leaves out row padding: 24 pixels at 4 bits give 12
  // bytes a row, and 8 pixels at 8 bits give 8. This matches the packed rows the encoder takes.
  const std::size_t used = static_cast<std::size_t>(b.Width()) * b.BitsPerPixel() / 8;
  for (int y = 0; y < b.Height(); ++y) rows.insert(rows.end(), b.ScanLine(y), b.ScanLine(y) + used);
  return rows;
}

// -- whole pictures -------------------------------------------------------

struct PictureCase {
  const char* name;
  bool colors256;
  int width, height;
};

class MagPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(MagPicture, DecodesToTheEncodedPixelsAndPalette) {
  const PictureCase& c = GetParam();
  const MagGeometry g = Geometry(c.colors256, c.width, c.height);
  const std::vector<std::uint8_t> rows = MixedPicture(g, 7);
  const TMAGImage image = Decode(EncodeMag(rows, g).bytes);

  const TBitmap& b = image.Bitmap();
  ASSERT_EQ(b.Width(), c.width);
  ASSERT_EQ(b.Height(), c.height);
  // 16-colour files decode to 4 bits a pixel and 256-colour files to 8, which is what lets
  // PixelRows compare byte for byte with the encoder's input.
  EXPECT_EQ(b.BitsPerPixel(), c.colors256 ? 8 : 4);
  EXPECT_EQ(PixelRows(b), rows);
  const std::vector<std::uint8_t> file = MagTestPalette(c.colors256 ? 256 : 16);
  ASSERT_EQ(b.Palette().size(), file.size() / 3);
  for (std::size_t i = 0; i < b.Palette().size(); ++i)
    EXPECT_EQ(b.Palette()[i], (TRGBQuad{file[3 * i + 2], file[3 * i], file[3 * i + 1], 0})) << i;
  EXPECT_EQ(image.Data()->ColorMode(), c.colors256 ? 256 : 16);
}

// Three flag bytes a line keep flag A's bit position off byte boundaries
// from line to line.
INSTANTIATE_TEST_SUITE_P(Mag, MagPicture,
                         ::testing::Values(PictureCase{"colors16", false, 64, 40},
                                           PictureCase{"colors256", true, 64, 40},
                                           PictureCase{"colors16_flag_bits_span_lines", false, 24, 21},
                                           PictureCase{"colors256_flag_bits_span_lines", true, 12, 21},
                                           PictureCase{"colors16_one_line", false, 8, 1},
                                           PictureCase{"colors256_one_unit_pair", true, 4, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// -- copy codes -----------------------------------------------------------

struct CopyCase {
  int code;
  int line;  // of the copying unit
  bool colors256;
};

// Names come out as code3_line16_256, one for each code, line and colour mode.
std::string CopyCaseName(const ::testing::TestParamInfo<CopyCase>& info) {
  return "code" + std::to_string(info.param.code) + "_line" + std::to_string(info.param.line) +
         (info.param.colors256 ? "_256" : "_16");
}

std::vector<CopyCase> CopyCases() {
  std::vector<CopyCase> cases;
  for (bool colors256 : {false, true}) {
    for (int code = 0; code < 16; ++code) cases.push_back({code, 16, colors256});
    // On the first line only the leftward copies have a source.
    for (int code = 1; code <= 3; ++code) cases.push_back({code, 0, colors256});
  }
  // This gives 19 cases for each colour mode, 38 in all.
  return cases;
}

class MagCopyCode : public ::testing::TestWithParam<CopyCase> {};

// Every unit distinct, then one unit made equal to its source: a decoder
// with a wrong vector copies some other unit and the pictures differ.
TEST_P(MagCopyCode, CopiesFromItsVector) {
  const CopyCase& c = GetParam();
  // 16 pixels at 256 colours and 32 pixels at 16 colours both make 16-byte rows, so both modes lay
  // their units out the same way.
  const MagGeometry g = Geometry(c.colors256, c.colors256 ? 16 : 32, 17);
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(g.RowBytes()) * g.Height());
  for (int y = 0; y < g.Height(); ++y)
    for (int u = 0; u < g.UnitsPerLine(); ++u) {
      const std::size_t at = static_cast<std::size_t>(y) * g.RowBytes() + 2 * static_cast<std::size_t>(u);
      // The first byte holds the line and the second holds the unit index with its top bit set, so
      // no two units in the picture are equal.
      rows[at] = static_cast<std::uint8_t>(y);
      rows[at + 1] = static_cast<std::uint8_t>(0x80 | u);
    }
  // Odd codes on an odd unit, even ones on an even unit: both nibbles of a
  // flag byte get used.
  const int unit = 4 + c.code % 2;
  // The vector places the source dx units to the left of the copying unit and dy lines above it.
  const testing::MagVector v = testing::kMagVectors[static_cast<std::size_t>(c.code)];
  const std::size_t to = static_cast<std::size_t>(c.line) * g.RowBytes() + 2 * static_cast<std::size_t>(unit);
  const std::size_t from =
      static_cast<std::size_t>(c.line - v.dy) * g.RowBytes() + 2 * static_cast<std::size_t>(unit - v.dx);
  // Making the copying unit equal to its source means the expected rows are exactly what a correct
  // copy produces.
  rows[to] = rows[from];
  rows[to + 1] = rows[from + 1];
  // Every other unit gets code 0, which writes new pixels, so only this one unit depends on a
  // vector.
  std::vector<std::uint8_t> codes(static_cast<std::size_t>(g.UnitsPerLine()) * g.Height(), 0);
  codes[static_cast<std::size_t>(c.line) * g.UnitsPerLine() + unit] = static_cast<std::uint8_t>(c.code);

  const MagStreams s = EncodeMagPicture(rows, g, codes);
  const TMAGImage image = Decode(AssembleMag(g, MagTestPalette(c.colors256 ? 256 : 16), s).bytes);
  EXPECT_EQ(PixelRows(image.Bitmap()), rows);
}

INSTANTIATE_TEST_SUITE_P(Mag, MagCopyCode, ::testing::ValuesIn(CopyCases()), CopyCaseName);

// -- the flag line --------------------------------------------------------

// Line 0 sets the codes (new, copy left); lines 1 and 2 have flag A bits of
// 0 and must reuse them.  A decoder that cleared the flag line would read
// two new units a line and run out of pixel data.
TEST(MagFlagLine, ZeroFlagBitsRepeatThePreviousLinesCodes) {
  // At 256 colours and 4 pixels wide there are two units a line, so one line's codes fill a single
  // flag byte.
  const MagGeometry g = Geometry(true, 4, 3);
  const std::vector<std::uint8_t> rows = {1, 2, 1, 2, 3, 4, 3, 4, 5, 6, 5, 6};
  const std::vector<std::uint8_t> codes = {0, 1, 0, 1, 0, 1};
  const MagStreams s = EncodeMagPicture(rows, g, codes);
  ASSERT_EQ(s.flagA, std::vector<std::uint8_t>{0x80}) << "only the first line's bit is set";
  ASSERT_EQ(s.flagB, std::vector<std::uint8_t>{0x01});
  const TMAGImage image = Decode(AssembleMag(g, MagTestPalette(256), s).bytes);
  EXPECT_EQ(PixelRows(image.Bitmap()), rows);
}

// A flag B byte is XORed into the flag byte above, not stored in its place.
TEST(MagFlagLine, FlagBChangesTheCodesByXor) {
  const MagGeometry g = Geometry(true, 4, 2);
  // Line 0 codes (0, 1) = 0x01; line 1 codes (4, 5) = 0x45, sent as 0x44.
  const std::vector<std::uint8_t> rows = {1, 2, 1, 2, 1, 2, 1, 2};
  // Every unit is 1, 2, so whatever unit codes 4 and 5 copy from holds the same pair. Only the
  // flag handling decides whether the picture comes out right.
  const MagStreams s = EncodeMagPicture(rows, g, {0, 1, 4, 5});
  ASSERT_EQ(s.flagB, (std::vector<std::uint8_t>{0x01, 0x44}));
  EXPECT_EQ(PixelRows(Decode(AssembleMag(g, MagTestPalette(256), s).bytes).Bitmap()), rows);
}

// -- header fields --------------------------------------------------------

struct GeometryCase {
  const char* name;
  bool colors256;
  std::uint16_t leftX, topY, rightX, bottomY;
  bool line200;
  int width, height, recordedLeftX;
};

class MagGeometryFields : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(MagGeometryFields, WidthKeepsTheAlignedSpan) {
  const GeometryCase& c = GetParam();
  MagGeometry g;
  g.colors256 = c.colors256;
  g.leftX = c.leftX;
  g.topY = c.topY;
  g.rightX = c.rightX;
  g.bottomY = c.bottomY;
  g.line200 = c.line200;
  // From the cases, 16 colours round the left edge down and the right edge up to multiples of 8
  // pixels, and 256 colours to multiples of 4. So 3..636 becomes 0..639, which is 640 wide, and
  // 7..9 at 256 colours becomes 4..11, which is 8 wide.
  ASSERT_EQ(g.Width(), c.width) << "the encoder's own geometry";
  const TMAGImage image = Decode(EncodeMag(MixedPicture(g, 3), g).bytes);
  EXPECT_EQ(image.Width(), c.width);
  EXPECT_EQ(image.Height(), c.height);
  // The recorded left is the rounded-down value: 9 at 16 colours gives 8.
  EXPECT_EQ(image.Data()->LeftX(), c.recordedLeftX);
  EXPECT_EQ(image.Data()->TopY(), c.topY);
  EXPECT_EQ(image.Data()->Is200Line(), c.line200);
}

INSTANTIATE_TEST_SUITE_P(
    Mag, MagGeometryFields,
    ::testing::Values(GeometryCase{"colors16_left3_right636", false, 3, 0, 636, 1, false, 640, 2, 0},
                      GeometryCase{"colors256_left0_right318", true, 0, 0, 318, 0, false, 320, 1, 0},
                      GeometryCase{"colors16_inside_one_span", false, 9, 0, 15, 0, false, 8, 1, 8},
                      GeometryCase{"colors256_left_rounded_down", true, 7, 0, 9, 0, false, 8, 1, 4},
                      GeometryCase{"colors16_right_on_boundary", false, 0, 0, 8, 0, false, 16, 1, 0},
                      GeometryCase{"top_y_kept_and_200_lines", true, 0, 100, 3, 103, true, 4, 4, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MagPalette, FileBytesAreGreenRedBlue) {
  const MagGeometry g = Geometry(false, 8, 1);
  std::vector<std::uint8_t> palette = MagTestPalette(16);
  // Giving the first entry's three bytes different values shows which file byte lands in which
  // channel.
  palette[0] = 10;
  palette[1] = 20;
  palette[2] = 30;
  const std::vector<std::uint8_t> rows(4, 0);
  // Four zero bytes are eight 16-colour pixels of index 0, so pixel (0, 0) shows palette entry 0.
  const TMAGImage image = Decode(AssembleMag(g, palette, EncodeMagPicture(rows, g, ChooseMagCodes(rows, g))).bytes);
  const TRGBQuad first = image.Bitmap().Palette().at(0);
  EXPECT_EQ(first.Red, 20);
  EXPECT_EQ(first.Green, 10);
  EXPECT_EQ(first.Blue, 30);
  EXPECT_EQ(image.Bitmap().PixelColor(0, 0), RGBColor(20, 10, 30));
}

struct CommentCase {
  const char* name;
  std::string comment;
};

class MagComment : public ::testing::TestWithParam<CommentCase> {};

TEST_P(MagComment, IsKeptAsStoredAndTheHeaderFollowsIt) {
  const MagGeometry g = Geometry(true, 8, 2);
  MagTexts texts;
  texts.comment = GetParam().comment;
  // The name is shorter than its field, and the reader returns it padded with spaces to 18 bytes.
  texts.userName = "\x8e\x52\x93\x63 user";  // CP932 "山田"
  const MagFile f = EncodeMag(MixedPicture(g, 1), g, texts);
  // The header follows the 32-byte signature block, the comment and one end byte: 33 plus the
  // comment's length, which is 33 when the comment is empty.
  ASSERT_EQ(f.header, 33 + texts.comment.size());
  const TMAGImage image = Decode(f.bytes);
  EXPECT_EQ(image.Data()->Comment(), texts.comment);
  EXPECT_EQ(image.Data()->UserName(), texts.userName + std::string(18 - texts.userName.size(), ' '));
  EXPECT_EQ(PixelRows(image.Bitmap()), MixedPicture(g, 1));
}

INSTANTIATE_TEST_SUITE_P(Mag, MagComment,
                         ::testing::Values(CommentCase{"empty", ""}, CommentCase{"ascii", "made by hand"},
                                           // CP932 "日本語", with trail bytes below 0x80
                                           CommentCase{"bytes_above_0x7f", "\x93\xfa\x96\x7b\x8c\xea"}),
                         [](const auto& info) { return std::string(info.param.name); });

// -- malformed files ------------------------------------------------------

// 256 colours, 8 x 4, with copies, so every stream has bytes.
MagFile GoodFile() {
  // The file is small enough that the truncation test can try every length.
  const MagGeometry g = Geometry(true, 8, 4);
  return EncodeMag(MixedPicture(g, 5), g);
}

void SetField(MagFile& f, std::size_t field, std::uint32_t value, int bytes) {
  // Offsets count from the start of the header. From the cases below: 4 and 6 are left and top, 8
  // and 10 right and bottom, 12 the flag A offset, 16 and 20 the flag B offset and size, and 24
  // and 28 the pixel offset and size. The palette starts at 32.
  testing::PutLE(f.bytes, f.header + field, value, bytes);
}

// A file whose only unit is written with `code` (256 colours, 4 wide).
MagFile SingleCodeFile(int lines, std::uint8_t lastLineCode) {
  const MagGeometry g = Geometry(true, 4, lines);
  std::vector<std::uint8_t> codes(static_cast<std::size_t>(2 * lines), 0);
  codes[codes.size() - 2] = lastLineCode;
  const std::vector<MagUnit> units(codes.size(), MagUnit{7, 7});
  return AssembleMag(g, MagTestPalette(256), EncodeMagCodes(g, codes, units));
}

struct MalformedCase {
  const char* name;
  std::function<MagFile()> make;
  TMagFault fault;
};

MagFile Changed(const std::function<void(MagFile&)>& change) {
  // Each case starts from a fresh valid file, so it breaks only the one thing it changes.
  MagFile f = GoodFile();
  change(f);
  return f;
}

std::vector<MalformedCase> MalformedCases() {
  return {
      {"wrong_signature", [] { return Changed([](MagFile& f) { f.bytes[5] = '1'; }); }, TMagFault::NotMag},
      {"shorter_than_signature", [] { return Changed([](MagFile& f) { f.bytes.resize(6); }); }, TMagFault::NotMag},
      {"signature_block_only", [] { return Changed([](MagFile& f) { f.bytes.resize(32); }); }, TMagFault::NoCommentEnd},
      {"no_comment_end", [] { return Changed([](MagFile& f) { f.bytes.resize(f.header - 1); }); },
       TMagFault::NoCommentEnd},
      {"header_cut", [] { return Changed([](MagFile& f) { f.bytes.resize(f.header + 31); }); }, TMagFault::HeaderCut},
      {"no_zero_byte",
       [] {
         return Changed([](MagFile& f) {
           // Every zero byte becomes 1, so no zero byte is left anywhere; the reader must fail
           // with NoHeaderStart.
           for (auto& b : f.bytes) b = b == 0 ? 1 : b;
         });
       },
       TMagFault::NoHeaderStart},
      {"right_x_below_left_x",
       [] {
         return Changed([](MagFile& f) {
           // Sets left to 9 and right to 8.
           SetField(f, 4, 9, 2);
           SetField(f, 8, 8, 2);
         });
       },
       TMagFault::BadWidth},
      {"bottom_y_above_top_y",
       [] {
         return Changed([](MagFile& f) {
           // Sets top to 5 and bottom to 4.
           SetField(f, 6, 5, 2);
           SetField(f, 10, 4, 2);
         });
       },
       TMagFault::BadHeight},
      {"palette_cut", [] { return Changed([](MagFile& f) { f.bytes.resize(f.header + 32 + 767); }); },
       TMagFault::PaletteCut},
      {"flag_a_offset_past_data", [] { return Changed([](MagFile& f) { SetField(f, 12, 0xFFFFFFF0u, 4); }); },
       TMagFault::OffsetPastData},
      {"flag_b_offset_past_data",
       [] { return Changed([](MagFile& f) { SetField(f, 16, static_cast<std::uint32_t>(f.bytes.size()), 4); }); },
       TMagFault::OffsetPastData},
      {"pixel_offset_past_data", [] { return Changed([](MagFile& f) { SetField(f, 24, 0xFFFFFFFFu, 4); }); },
       TMagFault::OffsetPastData},
      {"flag_b_size_past_data", [] { return Changed([](MagFile& f) { SetField(f, 20, 0xFFFFFFFFu, 4); }); },
       TMagFault::SizePastData},
      {"pixel_size_past_data",
       [] { return Changed([](MagFile& f) { SetField(f, 28, static_cast<std::uint32_t>(f.bytes.size()), 4); }); },
       TMagFault::SizePastData},
      {"flag_a_runs_out",
       [] {
         // Points flag A at the very end of the file, so none of its bytes are left to read.
         return Changed([](MagFile& f) { SetField(f, 12, static_cast<std::uint32_t>(f.bytes.size() - f.header), 4); });
       },
       TMagFault::FlagARunsOut},
      {"flag_b_runs_out",
       [] {
         return Changed([](MagFile& f) {
           SetField(f, 16, static_cast<std::uint32_t>(f.bytes.size() - f.header), 4);
           // A size of zero keeps the flag B size inside the file, so the failure comes from
           // reading the flags.
           SetField(f, 20, 0, 4);
         });
       },
       TMagFault::FlagBRunsOut},
      {"pixels_run_out",
       [] {
         return Changed([](MagFile& f) {
           // The file is one byte shorter and the declared size shrinks to match, so every offset
           // and size fits, yet the pixel stream ends before the picture is filled.
           f.bytes.resize(f.bytes.size() - 1);
           SetField(f, 28, static_cast<std::uint32_t>(f.bytes.size() - f.pixels), 4);
         });
       },
       TMagFault::PixelsRunOut},
      {"copy_up_on_first_line", [] { return SingleCodeFile(1, 4); }, TMagFault::CopyAboveTop},
      {"copy_16_up_on_line_15", [] { return SingleCodeFile(16, 15); }, TMagFault::CopyAboveTop},
      {"copy_left_of_line_start", [] { return SingleCodeFile(1, 1); }, TMagFault::CopyLeftOfLine},
      {"copy_up_left_of_line_start", [] { return SingleCodeFile(3, 5); }, TMagFault::CopyLeftOfLine},
  };
}

class MagMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MagMalformed, FailsWithItsMessageAndKeepsThePicture) {
  TMAGImage image;
  image.LoadFromBytes(GoodFile().bytes);
  // Copied before the bad load, so the test can check that a failed load leaves the picture
  // untouched.
  const TBitmap before = image.Bitmap();
  try {
    image.LoadFromBytes(GetParam().make().bytes);
    ADD_FAILURE() << "loaded";
  } catch (const EMagError& e) {
    EXPECT_EQ(e.Fault(), GetParam().fault);
    // The message is the fixed prefix followed directly by the fault's text, with no space
    // between.
    EXPECT_EQ(std::string(e.what()), std::string("MAG image error:") + toText(GetParam().fault));
  }
  EXPECT_EQ(image.Bitmap(), before);
}

INSTANTIATE_TEST_SUITE_P(Mag, MagMalformed, ::testing::ValuesIn(MalformedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct SizeCase {
  const char* name;
  std::uint16_t rightX, bottomY;
  const char* refusedSize;  // empty when the header is within the limits
};

// Sizes beyond the limits are refused at the header with the message every
// reader shares; at the limit the header passes and the tiny file fails on
// its missing data instead.
TEST(MagMalformed, SizeBeyondTheLimitsIsRefusedWithTheSharedMessage) {
  // The expected messages show left and top at 0, so each size is the corner plus one. 16383,
  // 16384 gives 16384 × 16385, one line past the pixel limit. 16384 × 16384 passes the header and
  // then fails as an EMagError, because the file has no data for it.
  for (const SizeCase& c : {SizeCase{"both_sides_at_most", 65535, 65535, "65536 × 65536"},
                            SizeCase{"wider_than_any_side", 65535, 0, "65536 × 1"},
                            SizeCase{"one_line_past_the_pixel_limit", 16383, 16384, "16384 × 16385"},
                            SizeCase{"at_the_pixel_limit", 16383, 16383, ""}}) {
    TMAGImage image;
    image.LoadFromBytes(GoodFile().bytes);
    const TBitmap before = image.Bitmap();
    const MagFile f = Changed([&](MagFile& g) {
      SetField(g, 8, c.rightX, 2);
      SetField(g, 10, c.bottomY, 2);
    });
    try {
      image.LoadFromBytes(f.bytes);
      ADD_FAILURE() << c.name << ": loaded";
    } catch (const EPictureTooLarge& e) {
      EXPECT_NE(std::string(e.what()).find(c.refusedSize), std::string::npos) << c.name << ": " << e.what();
      // Only a case meant to be refused may throw EPictureTooLarge.
      EXPECT_STRNE(c.refusedSize, "") << c.name;
    } catch (const EMagError& e) {
      // Only the case at the limit may get past the header.
      EXPECT_STREQ(c.refusedSize, "") << c.name << ": " << e.what();
    }
    EXPECT_EQ(image.Bitmap(), before) << c.name;
  }
}

TEST(MagMalformed, NotMagMessageIsExact) {
  try {
    Decode({'M', 'A', 'K', 'I', '0', '1', ' ', ' '});
    FAIL() << "loaded";
  } catch (const EMagError& e) {
    EXPECT_STREQ(e.what(), "MAG image error:is not MAG.");
  }
}

// The pixel data comes last, so every shorter file misses something the
// header promises; none may load or read past its end (run under ASan).
TEST(MagMalformed, EveryTruncationFails) {
  const std::vector<std::uint8_t> bytes = GoodFile().bytes;
  // Tries every prefix, from zero bytes up to one byte short of the whole file.
  for (std::size_t n = 0; n < bytes.size(); ++n)
    EXPECT_THROW(Decode({bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)}), EMagError) << n;
}

TEST(MagMalformed, FlippedBytesLoadOrFailCleanly) {
  const MagGeometry g = Geometry(false, 16, 6);
  const std::vector<std::uint8_t> bytes = EncodeMag(MixedPicture(g, 9), g).bytes;
  // Each byte is flipped in its lowest bit, its highest bit and all its bits. A load may succeed
  // or throw EMagError; any other exception fails the test.
  for (std::size_t i = 0; i < bytes.size(); ++i)
    for (std::uint8_t mask : {0x01, 0x80, 0xFF}) {
      std::vector<std::uint8_t> flipped = bytes;
      flipped[i] ^= mask;
      try {
        Decode(flipped);
      } catch (const EMagError&) {
      }
    }
}

// -- through the working image --------------------------------------------

class MagWorkingImage : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test runs that happen at the same time out of each other's folders.
    dir_ = std::filesystem::temp_directory_path() / ("mag_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    WriteFileAtomically(dir_ / name, bytes);
    return dir_ / name;
  }
  std::filesystem::path dir_;
};

TEST_F(MagWorkingImage, LoadsByExtensionInAnyCaseAndKeepsThePictureOnError) {
  const MagGeometry g = Geometry(false, 24, 5);
  TEffectBitmap image;
  int changes = 0;
  // Counts change reports, so the test can show that a failed load sends none.
  image.OnChange = [&](void*) { ++changes; };
  // The upper-case extension must still select the MAG reader.
  image.LoadFromFile(Write("a.MAG", EncodeMag(MixedPicture(g, 2), g).bytes));
  ASSERT_EQ(image.Width(), 24);
  EXPECT_EQ(image.Bitmap().BitsPerPixel(), 4);
  EXPECT_EQ(PixelRows(image.Bitmap()), MixedPicture(g, 2));

  MagFile bad = GoodFile();
  // Three bytes short, this file fails with EMagError, and afterwards the width is still 24 and
  // the change count still 1.
  bad.bytes.resize(bad.bytes.size() - 3);
  EXPECT_THROW(image.LoadFromFile(Write("b.mag", bad.bytes)), EMagError);
  EXPECT_EQ(image.Width(), 24);
  EXPECT_EQ(changes, 1);
}

TEST_F(MagWorkingImage, BatchConvertWritesThePicture) {
  const MagGeometry g = Geometry(true, 20, 7);
  const std::filesystem::path in = Write("old.mag", EncodeMag(MixedPicture(g, 8), g).bytes);
  for (const char* name : {"new.bmp", "new.png"}) {
    std::ostringstream out, err;
    // The two output names differ only in extension. Each file is read back and compared with a
    // direct decode of the same MAG file.
    ASSERT_EQ(RunBatch({"--convert", in.string(), (dir_ / name).string()}, out, err), kBatchOk) << err.str();
    TEffectBitmap converted;
    converted.LoadFromFile(dir_ / name);
    EXPECT_EQ(converted.Bitmap(), Decode(EncodeMag(MixedPicture(g, 8), g).bytes).Bitmap()) << name;
  }
}

TEST(MagProgress, RunsFromStartToEndOnSuccessAndFailure) {
  const MagGeometry g = Geometry(true, 16, 50);
  std::vector<std::uint8_t> good = EncodeMag(MixedPicture(g, 4), g).bytes;
  std::vector<std::uint8_t> cut = good;
  cut.resize(cut.size() - 1);
  // With the default empty comment the header starts at 33, and its pixel size field sits 28 bytes
  // into it. Setting that size to zero keeps it within the shortened file, and the load still ends
  // in EMagError.
  testing::PutLE(cut, 33 + MagTexts{}.comment.size() + 28, 0, 4);
  for (const auto* bytes : {&good, &cut}) {
    std::vector<std::pair<TProgressStage, int>> seen;
    TMAGImage image;
    image.OnProgress = [&](void* sender, TProgressStage stage, std::uint8_t percent, bool, const TRect&,
                           const std::string&) {
      EXPECT_EQ(sender, &image);
      seen.emplace_back(stage, percent);
    };
    try {
      image.LoadFromBytes(*bytes);
    } catch (const EMagError&) {
    }
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), std::make_pair(TProgressStage::psStarting, 0));
    EXPECT_EQ(seen.back(), std::make_pair(TProgressStage::psEnding, 100));
    // Every report between the first and the last must be psRunning, with a percent higher than
    // the one before it.
    for (std::size_t i = 1; i + 1 < seen.size(); ++i) {
      EXPECT_EQ(seen[i].first, TProgressStage::psRunning);
      EXPECT_LT(seen[i - 1].second, seen[i].second);
    }
  }
}

TEST(MagData, IsSharedBetweenReaders) {
  const MagGeometry g = Geometry(true, 8, 3);
  TMAGImage first = Decode(EncodeMag(MixedPicture(g, 6), g).bytes);
  TMAGImage second;
  // Passes the first reader's data to the second. The pointers must match, so the same object is
  // shared rather than copied.
  second.LoadFromData(first.Data());
  EXPECT_EQ(second.Data().get(), first.Data().get());
  EXPECT_EQ(second.Bitmap(), first.Bitmap());
}

}  // namespace
}  // namespace koyomaru
