/*
 * Tests reading raw 24-bit Q0 and RGB pictures whose size comes from a side text file, .fal for
 * .q0 and .ipr for .rgb. The side text is parsed into a TQ0Size, and Q0Layout combines it with the
 * file's byte count to fill in any missing width or height and the row stride, padded to 4 bytes.
 * TQ0Bitmap::LoadFromParts takes the bytes, the side kind and the text, and AssignTo yields a
 * 24-bit TBitmap with rows counted back from the end of the data. The file tests go through
 * TEffectBitmap::LoadFromFile, which finds the side file itself, and through the batch convert
 * command. On failure they check that the previous picture stays and that no change is signalled.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/Batch.h"
#include "engine/FileIO.h"
#include "pictures/EffectBmp.h"
#include "pictures/Q0Bmp.h"
#include "pictures/SizeLimits.h"

namespace koyomaru {
namespace {

namespace fs = std::filesystem;

// -- size texts -----------------------------------------------------------

struct SizeTextCase {
  const char* name;
  const char* text;
  TQ0Size size;
};

class Q0SizeText : public ::testing::TestWithParam<SizeTextCase> {};

TEST_P(Q0SizeText, Parses) { EXPECT_EQ(ParseQ0SizeText(GetParam().text), GetParam().size); }

// A number counts only when a space follows it: a height at the end of the text or before CR LF
// reads as 0, and a tab right after the width spoils the width and everything after it. A field
// that is not a non-negative int becomes 0 while later fields are still read. Leading blanks, and
// blanks after the first separating space, are skipped.
INSTANTIATE_TEST_SUITE_P(Q0, Q0SizeText,
                         ::testing::Values(SizeTextCase{"four_numbers", "640 400 0 0", {640, 400}},
                                           SizeTextCase{"height_ends_the_text", "640 400", {640, 0}},
                                           SizeTextCase{"height_before_a_line_break", "640 400\r\n", {640, 0}},
                                           SizeTextCase{"width_alone", "640", {0, 0}},
                                           SizeTextCase{"leading_blanks", " \t\r\n320 200 ", {320, 200}},
                                           SizeTextCase{"blanks_after_width", "320 \t 200 7", {320, 200}},
                                           SizeTextCase{"tab_is_no_separator", "320\t200 0 0", {0, 0}},
                                           SizeTextCase{"width_not_a_number", "wide 200 0", {0, 200}},
                                           SizeTextCase{"negative_width", "-320 200 0", {0, 200}},
                                           SizeTextCase{"beyond_int", "4294967616 200 0", {0, 200}},
                                           SizeTextCase{"empty", "", {0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SideTextCase {
  const char* name;
  TQ0SideKind kind;
  const char* text;
  TQ0Size size;
};

class Q0SideText : public ::testing::TestWithParam<SideTextCase> {};

TEST_P(Q0SideText, GivesTheSize) { EXPECT_EQ(Q0SizeFromSideText(GetParam().kind, GetParam().text), GetParam().size); }

// For .fal, the first line must begin with F_ALL and the size is read from the second line only; a
// lone CR also ends a line. For .ipr, the size is read from the start, across line breaks, with
// the same rule that a space must follow each number.
INSTANTIATE_TEST_SUITE_P(
    Q0, Q0SideText,
    ::testing::Values(SideTextCase{"fal_second_line", TQ0SideKind::Fal, "F_ALL\r\n320 200 0 0\r\n", {320, 200}},
                      SideTextCase{
                          "fal_first_line_only_begins_so", TQ0SideKind::Fal, "F_ALL v1\n320 200 0 0", {320, 200}},
                      SideTextCase{"fal_lone_cr_breaks", TQ0SideKind::Fal, "F_ALL\r320 200 0 0\r", {320, 200}},
                      SideTextCase{"fal_without_size_line", TQ0SideKind::Fal, "F_ALL\r\n", {0, 0}},
                      SideTextCase{"fal_third_line_ignored", TQ0SideKind::Fal, "F_ALL\n\n320 200 0 0\n", {0, 0}},
                      SideTextCase{"ipr_height_then_space", TQ0SideKind::Ipr, "640 480 \r\n", {640, 480}},
                      SideTextCase{"ipr_height_then_line_break", TQ0SideKind::Ipr, "640 480\r\n", {640, 0}},
                      SideTextCase{"ipr_numbers_on_two_lines", TQ0SideKind::Ipr, "640 \n480 \n", {640, 480}},
                      SideTextCase{"ipr_last_line_without_break", TQ0SideKind::Ipr, "640 480", {640, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Q0SideText, FalWithoutFAllIsInvalid) {
  // The F_ALL check is case sensitive, allows no leading blank and fails on empty text, and every
  // failure gives the same message.
  for (const char* text : {"F_AL\r\n320 200 0 0\r\n", "f_all\n320 200 0 0\n", "", " F_ALL\n320 200 0 0\n"}) {
    try {
      Q0SizeFromSideText(TQ0SideKind::Fal, text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const EQ0Error& e) {
      EXPECT_STREQ(e.what(), "FAL ファイルが不正です");
    }
  }
}

// -- layouts --------------------------------------------------------------

struct LayoutCase {
  const char* name;
  TQ0Size size;
  std::size_t fileSize;
  int width, height;
  // The stride in bytes: 3 bytes a pixel rounded up to a multiple of 4. For example, width 3 gives
  // 9 bytes, padded to 12.
  std::size_t rowBytes;
};

class Q0LayoutRule : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Q0LayoutRule, FillsMissingDimensions) {
  const LayoutCase& c = GetParam();
  const TQ0Layout layout = Q0Layout(c.size, c.fileSize);
  EXPECT_EQ(layout.Width, c.width);
  EXPECT_EQ(layout.Height, c.height);
  EXPECT_EQ(layout.RowBytes, c.rowBytes);
}

// With no size the width falls back to 640 (1920 bytes a row) and the height is the whole rows
// that fit: 768000 / 1920 = 400, and a 1000-byte partial row is dropped. A given height yields the
// widest padded row that fits, e.g. 22 / 2 = 11 bytes gives width 2 (8 bytes), since width 3 needs
// 12. With both sides given, the file size is ignored.
INSTANTIATE_TEST_SUITE_P(Q0, Q0LayoutRule,
                         ::testing::Values(LayoutCase{"none_768000_bytes", {0, 0}, 768000, 640, 400, 1920},
                                           LayoutCase{"none_1228800_bytes", {0, 0}, 1228800, 640, 640, 1920},
                                           LayoutCase{
                                               "none_partial_row_dropped", {0, 0}, 1920 * 2 + 1000, 640, 2, 1920},
                                           LayoutCase{"both_given", {320, 200}, 192000, 320, 200, 960},
                                           LayoutCase{"both_given_padded_rows", {3, 2}, 5, 3, 2, 12},
                                           LayoutCase{"width_only", {320, 0}, 192000, 320, 200, 960},
                                           LayoutCase{"width_only_padded_rows", {3, 0}, 30, 3, 2, 12},
                                           LayoutCase{"height_only", {0, 200}, 192000, 320, 200, 960},
                                           LayoutCase{"height_only_widest_rows_that_fit", {0, 2}, 22, 2, 2, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Q0LayoutRule, RefusesEmptyPictures) {
  struct Row {
    TQ0Size size;
    std::size_t fileSize;
  };
  // Each row leaves no whole row or pixel. 1919 bytes is short of one 1920-byte row, and width 8
  // needs 24 bytes a row but gets 23. Height 5 over 14 bytes gives 2 bytes a row, which is less
  // than the 4 that width 1 needs.
  for (const Row& r : {Row{{0, 0}, 1919}, Row{{0, 0}, 0}, Row{{8, 0}, 23}, Row{{0, 5}, 14}}) {
    try {
      Q0Layout(r.size, r.fileSize);
      ADD_FAILURE() << r.size.Width << " x " << r.size.Height << ", " << r.fileSize << " bytes";
    } catch (const EQ0Error& e) {
      EXPECT_EQ(e.Fault(), TQ0Fault::NoRows)
          << r.size.Width << " x " << r.size.Height << ", " << r.fileSize << " bytes";
    }
  }
}

// Oversized pictures get the message every reader gives, naming the size.
TEST(Q0LayoutRule, RefusesOversizedPicturesNamingTheSize) {
  struct Row {
    TQ0Size size;
    std::size_t fileSize;
    const char* named;
  };
  // The height derived from the file size shows in the message: 70000 * 3 * 4 bytes at 210000
  // bytes a row gives 4. A 16384 x 16384 size with only 10 bytes is accepted, so a given size is
  // checked without needing the bytes to cover it.
  for (const Row& r : {Row{{100000, 100000}, 10, "100000 × 100000"}, Row{{2000000, 0}, 10, "2000000 × 1"},
                       Row{{70000, 0}, 70000 * 3 * 4, "70000 × 4"}, Row{{20000, 20000}, 10, "20000 × 20000"}}) {
    try {
      Q0Layout(r.size, r.fileSize);
      ADD_FAILURE() << r.named;
    } catch (const EPictureTooLarge& e) {
      EXPECT_NE(std::string(e.what()).find(r.named), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(Q0Layout({16384, 16384}, 10).Width, 16384);  // the limit itself is allowed
}

// -- pixels ---------------------------------------------------------------

std::vector<std::uint8_t> Counting(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  // Byte i holds i modulo 256, so each pixel's colour shows which file offset it came from.
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  return bytes;
}

TEST(Q0Pixels, AreRedGreenBlueWithTheFirstRowOnTop) {
  TQ0Bitmap q0;
  // 2 x 2, rows padded to 8 bytes; the pad bytes 6, 7 are skipped.
  q0.LoadFromParts(Counting(16), TQ0SideKind::Ipr, "2 2 \r\n");
  TBitmap b;
  q0.AssignTo(b);
  ASSERT_EQ(b.BitsPerPixel(), 24);
  EXPECT_EQ(b.PixelColor(0, 0), RGBColor(0, 1, 2));
  EXPECT_EQ(b.PixelColor(1, 0), RGBColor(3, 4, 5));
  EXPECT_EQ(b.PixelColor(0, 1), RGBColor(8, 9, 10));
  EXPECT_EQ(b.PixelColor(1, 1), RGBColor(11, 12, 13));

  // One pixel is 3 bytes, R then G then B, padded to a 4-byte row, and here the size comes from
  // .fal text.
  q0.LoadFromParts(std::vector<std::uint8_t>{255, 0, 0, 0}, TQ0SideKind::Fal, "F_ALL\n1 1 \n");
  q0.AssignTo(b);
  EXPECT_EQ(b.PixelColor(0, 0), RGBColor(255, 0, 0));
}

// Rows count back from the end: leftover bytes at the start are skipped,
// and a file too short for its size leaves its first pixels black.
TEST(Q0Pixels, RowsCountBackFromTheEndOfTheFile) {
  struct Row {
    const char* name;
    std::size_t fileSize;
    std::vector<TColor> firstRow;
  };
  // The full picture needs 4 rows of 8 bytes, 32 in all. With 34 bytes the rows start at offset 2,
  // so the first pixel is (2, 3, 4). With 29 they would start at -3, so pixel 0 is black and pixel
  // 1 reads bytes 0 to 2. With 16, rows 0 and 1 fall entirely before the data.
  for (const Row& r : {Row{"two_extra_bytes", 34, {RGBColor(2, 3, 4), RGBColor(5, 6, 7)}},
                       Row{"short_by_one_pixel", 29, {0, RGBColor(0, 1, 2)}}, Row{"short_by_two_rows", 16, {0, 0}}}) {
    TQ0Bitmap q0;
    q0.LoadFromParts(Counting(r.fileSize), TQ0SideKind::Fal, "F_ALL\n2 4 0 0\n");  // rows padded to 8 bytes
    TBitmap b;
    q0.AssignTo(b);
    ASSERT_EQ(b.Width(), 2) << r.name;
    ASSERT_EQ(b.Height(), 4) << r.name;
    for (int x = 0; x < 2; ++x) EXPECT_EQ(b.PixelColor(x, 0), r.firstRow[static_cast<std::size_t>(x)]) << r.name;
    // The last row always ends 2 pad bytes before the end.
    const std::size_t last = r.fileSize - 8;
    EXPECT_EQ(b.PixelColor(1, 3), RGBColor(static_cast<std::uint8_t>(last + 3), static_cast<std::uint8_t>(last + 4),
                                           static_cast<std::uint8_t>(last + 5)))
        << r.name;
  }
}

// -- files ----------------------------------------------------------------

class Q0Files : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at once out of each other's directories.
    dir_ = fs::temp_directory_path() / ("q0_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // Counts every change the image signals, so the tests can see whether a load counted.
    image_.OnChange = [this](void*) { ++changes_; };
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, std::string_view text) {
    WriteFileAtomically(dir_ / name, text);
    return dir_ / name;
  }
  // Row r filled with the byte r, so the rows' order shows in the picture.
  fs::path WriteRows(const std::string& name, std::size_t rowBytes, std::size_t rows) {
    std::string bytes;
    for (std::size_t r = 0; r < rows; ++r) bytes.append(rowBytes, static_cast<char>(r));
    return Write(name, bytes);
  }

  fs::path dir_;
  // No host of its own: the batch commands below start theirs.
  TEffectBitmap image_{kWithoutPluginHost};
  int changes_ = 0;
};

TEST_F(Q0Files, SizesFromSideFilesOrTheFallback) {
  struct Row {
    const char* picture;
    std::size_t bytes;
    const char* sideName;
    const char* sideText;
    int width, height;
  };
  // With no side file the width falls back to 640. Side-file lookup ignores the case of either
  // extension. A .ipr beside a .q0, or a .fal without a size line, is ignored, giving the fallback
  // 192000 / 1920 = 100 rows. "320 200\r\n" reads as height 0, so the height is recovered from the
  // file: 192000 / 960 = 200.
  for (const Row& r :
       {Row{"plain.q0", 768000, nullptr, nullptr, 640, 400}, Row{"plain.rgb", 1228800, nullptr, nullptr, 640, 640},
        Row{"sized.q0", 192000, "sized.fal", "F_ALL\r\n320 200 0 0\r\n", 320, 200},
        Row{"UPPER.Q0", 192000, "UPPER.fal", "F_ALL\r\n320 200 0 0\r\n", 320, 200},
        Row{"side_upper.q0", 192000, "side_upper.FAL", "F_ALL\r\n320 200 0 0\r\n", 320, 200},
        Row{"sized.rgb", 192000, "sized.ipr", "320 200 0 0\r\n", 320, 200},
        Row{"height_lost.rgb", 192000, "height_lost.ipr", "320 200\r\n", 320, 200},
        Row{"wrong_pair.q0", 192000, "wrong_pair.ipr", "320 200 0 0\r\n", 640, 100},
        Row{"fal_one_line.q0", 192000, "fal_one_line.fal", "F_ALL\r\n", 640, 100}}) {
    if (r.sideName) Write(r.sideName, r.sideText);
    const std::size_t rowBytes = static_cast<std::size_t>(r.width) * 3;
    // The row bytes are 3 * width unpadded, which is already a multiple of 4 for widths 640 and
    // 320.
    image_.LoadFromFile(WriteRows(r.picture, rowBytes, r.bytes / rowBytes));
    EXPECT_EQ(image_.Width(), r.width) << r.picture;
    EXPECT_EQ(image_.Height(), r.height) << r.picture;
    EXPECT_EQ(image_.Bitmap().BitsPerPixel(), 24) << r.picture;
    // Row 0 is filled with byte 0 and row 1 with byte 1, so black on top and (1, 1, 1) below show
    // the first row in the file is the top row.
    EXPECT_EQ(image_.Bitmap().PixelColor(0, 0), 0) << r.picture << ": first row on top";
    EXPECT_EQ(image_.Bitmap().PixelColor(0, 1), RGBColor(1, 1, 1)) << r.picture;
  }
}

// A bad .fal used to leave the working image empty and count as a load.
TEST_F(Q0Files, InvalidFalFailsAndKeepsThePreviousPicture) {
  // A valid 4 x 2 picture, 12 bytes a row, loads first so the failing load below has a picture to
  // keep.
  Write("a.fal", "F_ALL\n4 2 0 0\n");
  image_.LoadFromFile(WriteRows("a.q0", 12, 2));
  ASSERT_EQ(image_.Width(), 4);
  ASSERT_EQ(changes_, 1);

  Write("b.fal", "F_AL\r\n320 200 0 0\r\n");
  try {
    image_.LoadFromFile(WriteRows("b.q0", 960, 200));
    FAIL() << "loaded";
  } catch (const EQ0Error& e) {
    EXPECT_STREQ(e.what(), "FAL ファイルが不正です");
  }
  EXPECT_EQ(image_.Width(), 4);
  EXPECT_EQ(image_.Height(), 2);
  // The count is still 1, so the failed load signalled no change.
  EXPECT_EQ(changes_, 1);
}

TEST_F(Q0Files, TooShortForOneRowFails) {
  // 100 bytes is short of one 1920-byte row at the fallback width of 640.
  EXPECT_THROW(image_.LoadFromFile(WriteRows("tiny.q0", 100, 1)), EQ0Error);
  EXPECT_TRUE(image_.Empty());
  EXPECT_EQ(changes_, 0);
}

TEST_F(Q0Files, BatchConvertReportsAnInvalidFal) {
  Write("c.fal", "F_AL\n4 2 0 0\n");
  const fs::path in = WriteRows("c.q0", 12, 2);
  std::ostringstream out, err;
  // The convert ends with kBatchPictureError, the .fal message goes to the error stream, and no
  // output file is left behind.
  EXPECT_EQ(RunBatch({"--convert", in.string(), (dir_ / "c.bmp").string()}, out, err), kBatchPictureError);
  EXPECT_NE(err.str().find("FAL ファイルが不正です"), std::string::npos) << err.str();
  EXPECT_FALSE(fs::exists(dir_ / "c.bmp"));
}

}  // namespace
}  // namespace koyomaru
