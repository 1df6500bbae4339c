#include <gtest/gtest.h>
#include <unistd.h>

// jpeglib.h needs size_t and FILE declared first.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
// clang-format on

#include <filesystem>
#include <string>
#include <vector>

#include "engine/FileIO.h"
#include "pictures/Jpeg.h"
#include "tests/support/HostileFiles.h"

namespace koyomaru {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Smooth shades with a fine pattern, so every block and row differs.
TBitmap Photo(int width, int height) {
  TBitmap b;
  b.SetSize(width, height, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = b.ScanLine(y) + x * 3;
      p[0] = static_cast<std::uint8_t>(x * 255 / width);
      p[1] = static_cast<std::uint8_t>(y * 255 / height);
      p[2] = static_cast<std::uint8_t>((x * 7 + y * 13) % 256);
    }
  return b;
}

class JpegRows : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(KOYOMARU_BINARY_DIR) / "test-scratch" / ("jpeg_rows_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path Write(const std::string& name, const Bytes& bytes) {
    WriteFileAtomically(dir_ / name, bytes);
    return dir_ / name;
  }
  fs::path dir_;
};

// Whatever reads the file, the file reader gives the picture or the error
// that reading the bytes whole gives.
TEST_F(JpegRows, ReadingTheFileInPiecesGivesWhatTheBytesGive) {
  const Bytes baseline = EncodeJpeg(Photo(90, 70), 90, false);
  const Bytes progressive = EncodeJpeg(Photo(90, 70), 90, true);
  Bytes cut = baseline;
  cut.resize(cut.size() * 2 / 3);
  Bytes noEnd = baseline;
  noEnd.resize(noEnd.size() - 2);
  Bytes marker = baseline;  // a frame header in the middle of the coded data
  const std::size_t mid = testing::ScanDataStart(baseline) + (baseline.size() - testing::ScanDataStart(baseline)) / 2;
  marker[mid] = 0xFF;
  marker[mid + 1] = 0xC0;
  // Big enough that a table is read across two of the reader's pieces.
  const Bytes large = EncodeJpeg(Photo(600, 400), 100, true);
  struct Case {
    const char* name;
    Bytes file;
    bool fails;
  };
  const Case cases[] = {
      {"baseline", baseline, false},
      {"progressive", progressive, false},
      {"larger than a piece", large, false},
      {"turned", testing::WithExifOrientation(baseline, 6), false},
      {"grey", testing::NoiseJpeg(33, 21, JCS_GRAYSCALE, 1), false},
      {"CMYK", testing::NoiseJpeg(33, 21, JCS_CMYK, 4), false},
      {"cut short", cut, true},
      {"no end marker", noEnd, true},
      {"marker mid-way", marker, true},
      {"empty", {}, true},
      {"no JPEG", {'B', 'M', 0, 0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    const fs::path path = Write("in.jpg", c.file);
    std::string wholeError, piecesError;
    TJPEGImage whole;
    try {
      whole.LoadFromBytes(c.file);
    } catch (const std::exception& e) {
      wholeError = e.what();
    }
    TBitmap pieces;
    try {
      DecodeJpegFile(path, pieces, {});
    } catch (const std::exception& e) {
      piecesError = e.what();
    }
    EXPECT_EQ(piecesError, wholeError) << c.name;
    EXPECT_EQ(wholeError.empty(), !c.fails) << c.name << ": " << wholeError;
    if (c.fails) continue;
    TBitmap expected;
    whole.AssignTo(expected);
    EXPECT_EQ(pieces, expected) << c.name;
  }
  TBitmap none;
  EXPECT_THROW(DecodeJpegFile(dir_ / "absent.jpg", none, {}), EFileError);
}

// The middle of the coded data of the file's longest scan.
std::size_t MiddleOfLongestScan(const Bytes& jpeg) {
  std::size_t best = 0, bestLength = 0;
  for (std::size_t i = 0; i + 4 < jpeg.size(); ++i) {
    if (jpeg[i] != 0xFF || jpeg[i + 1] != 0xDA) continue;
    const std::size_t start = i + 2 + (std::size_t{jpeg[i + 2]} << 8 | jpeg[i + 3]);
    std::size_t end = start;
    while (end + 1 < jpeg.size() && !(jpeg[end] == 0xFF && jpeg[end + 1] != 0 && (jpeg[end + 1] & 0xF8) != 0xD0)) ++end;
    if (end - start > bestLength) {
      best = start + (end - start) / 2;
      bestLength = end - start;
    }
    i = end;
  }
  return best;
}

// Data that stop early fail as a file without its end marker does, though
// an end marker follows them, in every coding and through every reader: the
// library would fill the rest with grey.  An arithmetic coder leaves out its
// last zero bytes, so a complete file meets its end marker early too, within
// its last row of blocks.
TEST_F(JpegRows, DataCutShortBeforeAnEndMarkerAreAnError) {
  struct Coding {
    const char* name;
    Bytes file;
  };
  const Coding codings[] = {
      {"Huffman", testing::NoiseJpeg(64, 48, JCS_RGB, 3)},
      {"Huffman progressive", EncodeJpeg(Photo(64, 48), 90, true)},
      {"arithmetic", testing::ArithmeticJpeg(64, 48, false)},
      {"arithmetic progressive", testing::ArithmeticJpeg(64, 48, true)},
      // Restart markers end intervals as the end marker ends the data.
      {"arithmetic, a restart every row", testing::LibjpegEncode(
                                              64, 48, JCS_GRAYSCALE, 1,
                                              [](jpeg_compress_struct& cinfo) {
                                                cinfo.arith_code = TRUE;
                                                cinfo.restart_in_rows = 1;
                                              },
                                              [](int y, std::vector<JSAMPLE>& row) {
                                                for (std::size_t x = 0; x < row.size(); ++x)
                                                  row[x] = static_cast<JSAMPLE>(x % 16 < 8 ? 0 : x * 3 + y);
                                              })},
      // Its last row of blocks codes to no data at all.
      {"arithmetic, flat at the end",
       testing::LibjpegEncode(
           64, 48, JCS_GRAYSCALE, 1, [](jpeg_compress_struct& cinfo) { cinfo.arith_code = TRUE; },
           [](int y, std::vector<JSAMPLE>& row) {
             for (std::size_t x = 0; x < row.size(); ++x) row[x] = static_cast<JSAMPLE>(y < 40 ? x * 5 + y : 0);
           })},
  };
  auto errors = [&](const Bytes& file) {
    const fs::path path = Write("in.jpg", file);
    std::vector<std::string> found;
    for (int reader = 0; reader < 3; ++reader) {
      try {
        TBitmap pieces;
        if (reader == 0) TJPEGImage().LoadFromBytes(file);
        if (reader == 1) TJPEGImage().LoadFromFile(path);
        if (reader == 2) DecodeJpegFile(path, pieces, {});
        found.emplace_back();
      } catch (const std::exception& e) {
        found.emplace_back(e.what());
      }
    }
    return found;
  };
  const std::vector<std::string> none(3), eof(3, "JPEG error: Premature end of JPEG file");
  for (const Coding& c : codings) {
    EXPECT_EQ(errors(c.file), none) << c.name;
    Bytes noEnd = c.file;
    noEnd.resize(noEnd.size() - 2);
    EXPECT_EQ(errors(noEnd), eof) << c.name;
    Bytes closed(c.file.begin(), c.file.begin() + static_cast<std::ptrdiff_t>(MiddleOfLongestScan(c.file)));
    closed.insert(closed.end(), {0xFF, 0xD9});
    EXPECT_EQ(errors(closed), eof) << c.name;
  }
}

// A watcher hears of rows only when they are final where they lie; a
// turned picture moves every row at the end, so it hears nothing.
TEST_F(JpegRows, RowsAreReportedInOrderAndFinalAsReported) {
  const Bytes baseline = EncodeJpeg(Photo(50, 75), 85, false);
  struct Case {
    const char* name;
    Bytes file;
    bool reported;
  };
  const Case cases[] = {
      {"baseline", baseline, true},
      {"progressive", EncodeJpeg(Photo(50, 75), 85, true), true},
      {"upright by its Exif", testing::WithExifOrientation(baseline, 1), true},
      {"CMYK", testing::NoiseJpeg(50, 75, JCS_CMYK, 4), true},
      {"turned", testing::WithExifOrientation(baseline, 3), false},
  };
  for (const Case& c : cases) {
    const fs::path path = Write("in.jpg", c.file);
    int starts = 0, last = 0;
    TBitmap* started = nullptr;
    std::vector<Bytes> seen;  // each row as it was when reported
    const TJpegRowWatch watch{[&](TBitmap& picture) {
                                ++starts;
                                started = &picture;
                                EXPECT_EQ(last, 0) << c.name << ": sized before any row";
                              },
                              [&](int rows) {
                                EXPECT_EQ(rows, last + 1) << c.name;
                                last = rows;
                                const std::uint8_t* row = started->ScanLine(rows - 1);
                                seen.emplace_back(row, row + started->Width() * 3);
                              }};
    TBitmap picture;
    DecodeJpegFile(path, picture, watch);
    EXPECT_EQ(starts, c.reported ? 1 : 0) << c.name;
    if (!c.reported) {
      EXPECT_EQ(last, 0) << c.name;
      continue;
    }
    EXPECT_EQ(started, &picture) << c.name;
    ASSERT_EQ(last, picture.Height()) << c.name;
    for (int y = 0; y < picture.Height(); ++y)
      ASSERT_EQ(seen[static_cast<std::size_t>(y)],
                Bytes(picture.ScanLine(y), picture.ScanLine(y) + picture.Width() * 3))
          << c.name << " row " << y;
  }
}

}  // namespace
}  // namespace koyomaru
