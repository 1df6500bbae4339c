/*
 * Checks that the pipelined renderer gives, byte for byte, the same file or the same error text
 * that rendering in turn gives. This holds across calendar and memo placements at the picture's
 * edges, every input and output kind, and broken inputs or outputs. The fixture makes a scratch
 * folder per process under the build folder and writes a generated JPEG and a settings file into
 * it. Both() then runs the two paths against the same output, putting it back before each run. A
 * failure must leave the folder's listing and the old output untouched, and the batch tests check
 * --months against single-month runs, its file naming and its messages.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Batch.h"
#include "app/BatchCommands.h"
#include "app/RenderPipeline.h"
#include "engine/FileIO.h"
#include "pictures/Jpeg.h"
#include "tests/support/HostileFiles.h"

namespace koyomaru {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A portrait 320 by 480 picture; the placements below refer to these sizes, for example rows
// kHeight - 1 and kHeight.
constexpr int kWidth = 320, kHeight = 480;

// Smooth shades with a fine pattern, so that text over it blends with
// something different at every pixel.
Bytes PhotoJpeg(bool progressive) {
  TBitmap b;
  b.SetSize(kWidth, kHeight, 24);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t* p = b.ScanLine(y) + x * 3;
      // Red runs from 0 to 254 across the width (319 * 255 / 320 = 254), and green does the same
      // down the height.
      p[0] = static_cast<std::uint8_t>(x * 255 / kWidth);
      p[1] = static_cast<std::uint8_t>(y * 255 / kHeight);
      // Blue steps by 7 per column and 13 per row and wraps at 256, which gives the fine pattern.
      p[2] = static_cast<std::uint8_t>((x * 7 + y * 13) % 256);
    }
  // Quality 90; the same bitmap gives either the baseline file or the progressive one.
  return EncodeJpeg(b, 90, progressive);
}

// A calendar with its shadow, and a memo, where the case puts them.
struct Placement {
  // Serves only as the context printed with a failed expectation.
  const char* name;
  // Shadow offsets may be negative, which puts the shadow above or to the left of the text.
  int left, top, offsetLeft, offsetTop;
  // The trailing fields have defaults, so most rows give only a name, a position and offsets.
  bool shadow = true;
  int fontSize = 12;
  bool backdrop = false;
};

// Writes the same position, shadow, font size and backdrop for the calendar and for the memo, with
// CRLF line ends; the colours and the other keys are the same for every case.
std::string SettingsFor(const Placement& p) {
  std::ostringstream ini;
  ini << "[Calendar]\r\nLeft=" << p.left << "\r\nTop=" << p.top << "\r\nShadow=" << (p.shadow ? 1 : 0)
      << "\r\nOffsetLeft=" << p.offsetLeft << "\r\nOffsetTop=" << p.offsetTop
      << "\r\nShadowColor=1122867\r\nFont.Name=IPAPGothic\r\nFont.Size=" << p.fontSize
      << "\r\nFont.Color=16777215\r\nRokuyo=1\r\nH_Space=4\r\nV_Space=3\r\n"
      << "Backdrop=" << (p.backdrop ? 1 : 0) << "\r\nBackdropColor=4210816\r\nBackdropAlpha=160\r\n"
      << "[Memo]\r\nLeft=" << p.left << "\r\nTop=" << p.top << "\r\nShadow=" << (p.shadow ? 1 : 0)
      << "\r\nOffsetLeft=" << p.offsetLeft << "\r\nOffsetTop=" << p.offsetTop
      << "\r\nShadowColor=1122867\r\nFont.Size=" << p.fontSize << "\r\nBackdrop=" << (p.backdrop ? 1 : 0)
      << "\r\nBackdropColor=8404992\r\nBackdropAlpha=100\r\n";
  return ini.str();
}

struct Outcome {
  // Empty when the render succeeded; otherwise the exception's message.
  std::string error;
  std::optional<std::string> file;  // none when there is no file
};

class RenderPipelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent runs apart, and anything left by an earlier run with the
    // same id is removed first.
    dir_ = fs::path(KOYOMARU_BINARY_DIR) / "test-scratch" / ("render_pipeline_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    baseline_ = PhotoJpeg(false);
    Write("photo.jpg", baseline_);
    // The default placement, a calendar in the middle, so that every test starts with a settings
    // file.
    Place({"", 20, 200, 3, 3});
  }
  void TearDown() override {
    // Gives the owner full rights on the folder again, so that permissions changed by a test
    // cannot stop its removal.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Write(const std::string& name, const Bytes& bytes) { WriteFileAtomically(dir_ / name, bytes); }
  void Write(const std::string& name, std::string_view text) { WriteFileAtomically(dir_ / name, text); }
  void Place(const Placement& p) { Write("k.ini", SettingsFor(p)); }
  // A sorted listing, compared before and after a failed render to catch any file it left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  Options RenderOptions(const std::string& in, const std::string& out) const {
    Options o;
    o.command = Command::Render;
    o.in = Path(in);
    o.out = Path(out);
    o.settings = Path("k.ini");
    // A fixed month, so that every render draws the same calendar.
    o.month = std::chrono::year{2026} / std::chrono::December;
    return o;
  }

  // Runs one of the two paths on freshly read inputs; any exception becomes the error, and the
  // output is read afterwards whether or not the run failed.
  Outcome Render(bool pipelined, const Options& o) {
    Outcome outcome;
    std::ostringstream err;
    try {
      DrawingInputs inputs = ReadDrawingInputs(o);
      const TFont font = RenderFont(o, inputs);
      int outside = 0;
      if (pipelined)
        RenderPipelined(o, font, RenderDrawing(o, inputs, outside), err);
      else
        RenderInTurn(o, font, RenderDrawing(o, inputs, outside), err);
    } catch (const std::exception& e) {
      outcome.error = e.what();
    }
    std::error_code ec;
    // The error_code form, so that a missing path reads as no file instead of throwing.
    if (fs::is_regular_file(o.out, ec)) {
      const Bytes bytes = ReadFileBytes(o.out);
      outcome.file.emplace(bytes.begin(), bytes.end());
    }
    return outcome;
  }

  // Renders in turn and through the pipeline into the same file, which
  // holds `old` before each (none: no file, or what is not one stays), and
  // expects the same outcome.
  Outcome Both(const Options& o, const std::string& context, const std::optional<std::string>& old = {}) {
    // Restores the starting state: it removes a file when none should exist and rewrites old when
    // the file is missing or differs; a folder in the output's place is left alone because it is
    // not a regular file.
    auto reset = [&] {
      std::error_code ec;
      const bool isFile = fs::is_regular_file(o.out, ec);
      if (!old && isFile) fs::remove(o.out);
      if (old && (!isFile || ReadFileBytes(o.out) != Bytes(old->begin(), old->end())))
        Write(fs::path(o.out).filename(), *old);
    };
    reset();
    // Taken after the reset, so the listing includes the old output when there is one.
    const std::vector<std::string> before = Names();
    const Outcome inTurn = Render(false, o);
    reset();
    const Outcome pipelined = Render(true, o);
    // The two error texts must match exactly, not merely both be non-empty.
    EXPECT_EQ(pipelined.error, inTurn.error) << context;
    EXPECT_TRUE(pipelined.file == inTurn.file) << context << ": the files differ";
    // Checked only on failure, since a success may add the output file to the listing.
    if (!inTurn.error.empty()) {
      EXPECT_EQ(Names(), before) << context << ": a failure leaves nothing behind";
      EXPECT_TRUE(pipelined.file == old) << context << ": the old output is kept";
    }
    return pipelined;
  }

  // The batch command as koyomaru-qt runs it; the status, then what it said.
  std::pair<int, std::string> Batch(std::vector<std::string> args) const {
    std::ostringstream out, err;
    const int status = RunBatch(args, out, err);
    return {status, err.str()};
  }
  std::string Contents(const std::string& name) const {
    const Bytes bytes = ReadFileBytes(dir_ / name);
    return std::string(bytes.begin(), bytes.end());
  }

  fs::path dir_;
  Bytes baseline_;
};

TEST_F(RenderPipelineTest, CalendarAnywhereGivesTheFileDrawnInTurn) {
  const Placement placements[] = {
      {"top rows, shadow above the picture", 0, 0, -3, -5},
      {"middle", 20, 200, 3, 3},
      {"partly below the bottom", 20, 400, 2, 2},
      {"on the last row", 20, kHeight - 1, 2, 2},
      {"below the picture, shadow on its last rows", 20, kHeight, -3, -100},
      {"partly past the right edge", 300, 100, 4, 4},
      {"no shadow", 40, 50, 0, 0, false},
      {"font taller than the picture", 0, 0, 5, 5, true, 400},
      // The band spans many rows and is drawn before the texts on them.
      {"backdrop in the middle", 20, 200, 3, 3, true, 12, true},
      {"backdrop above the top and past the right edge", 250, 0, 2, 2, true, 12, true},
      {"backdrop below the bottom", 20, 420, 2, 2, true, 12, true},
  };
  for (const Placement& p : placements) {
    Place(p);
    // Each placement must render without error and give the same file by both paths.
    const Outcome out = Both(RenderOptions("photo.jpg", "out.jpg"), p.name);
    EXPECT_EQ(out.error, "") << p.name;
  }
  // The placements must draw something: the calendar in the middle changes
  // the picture a plain conversion gives.
  Place(placements[1]);
  // BMP output, so the comparison is with a lossless copy of the plain decode rather than with a
  // file encoded again.
  const Outcome drawn = Both(RenderOptions("photo.jpg", "out.bmp"), "drawn");
  TJPEGImage plain;
  plain.LoadFromBytes(baseline_);
  TBitmap undrawn;
  // Decodes the baseline JPEG into a bitmap with nothing drawn on it.
  plain.AssignTo(undrawn);
  const Bytes undrawnBmp = undrawn.SaveToBytes();
  EXPECT_FALSE(drawn.file == std::string(undrawnBmp.begin(), undrawnBmp.end()));
}

TEST_F(RenderPipelineTest, MemoAnywhereGivesTheFileDrawnInTurn) {
  const Placement placements[] = {
      {"memo at the top, shadow above", 5, 0, 3, -4},
      {"memo on the last rows", 5, kHeight - 8, 3, 3},
      {"memo taller than the picture", 0, 10, 3, 3, true, 500},
      {"memo's backdrop", 5, 100, 3, 3, true, 20, true},
      {"memo's backdrop over the bottom", 5, kHeight - 10, 3, 3, true, 20, true},
  };
  for (const Placement& p : placements) {
    Place(p);
    Options o = RenderOptions("photo.jpg", "memo.jpg");
    // A memo that mixes Japanese and Latin text.
    o.memo = "メモ Memo";
    EXPECT_EQ(Both(o, p.name).error, "") << p.name;
  }
}

TEST_F(RenderPipelineTest, EveryInputAndOutputKindGivesTheFileDrawnInTurn) {
  Write("progressive.jpg", PhotoJpeg(true));
  // A copy of the baseline that carries an EXIF orientation of 3.
  Write("turned.jpg", testing::WithExifOrientation(baseline_, 3));
  struct Output {
    const char* name;
    bool progressive;
  };
  // Three inputs times four outputs give twelve renders, each compared by both paths.
  for (const char* in : {"photo.jpg", "progressive.jpg", "turned.jpg"})
    for (const Output out :
         {Output{"out.jpg", false}, Output{"out.jpg", true}, Output{"out.bmp", false}, Output{"out.png", false}}) {
      Options o = RenderOptions(in, out.name);
      o.progressive = out.progressive;
      o.quality = 75;
      const std::string context = std::string(in) + " to " + out.name + (out.progressive ? " progressive" : "");
      EXPECT_EQ(Both(o, context).error, "") << context;
    }
  // The picture is read whole before its file is replaced.
  const Outcome over = Both(RenderOptions("photo.jpg", "photo.jpg"), "over its own picture",
                            std::string(baseline_.begin(), baseline_.end()));
  EXPECT_EQ(over.error, "");
  // The file now holds the rendered picture, not the baseline it was read from.
  EXPECT_FALSE(over.file == std::string(baseline_.begin(), baseline_.end()));
}

TEST_F(RenderPipelineTest, FailuresAreThoseOfRenderingInTurnAndKeepTheOldFile) {
  Bytes cut = baseline_;
  // Keeps three fifths of the file, which cuts the coded data short with no end marker.
  cut.resize(cut.size() * 3 / 5);
  Bytes noEnd = baseline_;
  // Drops the last two bytes, the FF D9 end-of-image marker.
  noEnd.resize(noEnd.size() - 2);
  // The decoder stops at a frame header amid the coded data, and fails
  // only once every row is out.
  Bytes marker = baseline_;
  // Halfway between the start of the coded data and the end of the file.
  const std::size_t mid =
      testing::ScanDataStart(baseline_) + (baseline_.size() - testing::ScanDataStart(baseline_)) / 2;
  marker[mid] = 0xFF;
  marker[mid + 1] = 0xC0;
  // Cut, then closed by an end marker, in either coding.
  Bytes closed = cut;
  // The same cut data, now followed by FF D9.
  closed.insert(closed.end(), {0xFF, 0xD9});
  Bytes arithmetic = testing::ArithmeticJpeg(kWidth, kHeight, false);
  // Half of an arithmetic-coded picture of the same size, closed in the same way.
  arithmetic.resize(arithmetic.size() / 2);
  arithmetic.insert(arithmetic.end(), {0xFF, 0xD9});
  Write("cut.jpg", cut);
  Write("closed.jpg", closed);
  Write("arithmetic.jpg", arithmetic);
  Write("noend.jpg", noEnd);
  Write("marker.jpg", marker);
  // Begins like a BMP but carries a .jpg name.
  Write("bmp.jpg", std::string_view("BM not a JPEG"));
  Write("empty.jpg", Bytes{});
  // A folder where an output file is named.
  fs::create_directories(dir_ / "folder.jpg");
  Write("readonly.jpg", std::string_view("old"));
  // The owner may only read it, so writing over it must fail.
  fs::permissions(dir_ / "readonly.jpg", fs::perms::owner_read);

  struct Case {
    const char* name;
    const char* in;
    const char* out;
    // The output's content before each run; none means there is no file there.
    std::optional<std::string> old;
  };
  const Case cases[] = {
      {"cut short, to JPEG", "cut.jpg", "old.jpg", "old"},
      {"cut short, to BMP", "cut.jpg", "old.bmp", "old"},
      {"cut short, to a new PNG", "cut.jpg", "new.png", std::nullopt},
      {"cut short, then closed", "closed.jpg", "old.jpg", "old"},
      {"arithmetic, cut short, then closed", "arithmetic.jpg", "old.jpg", "old"},
      {"no end marker", "noend.jpg", "old.jpg", "old"},
      {"marker mid-way", "marker.jpg", "old.jpg", "old"},
      {"marker mid-way, to a new JPEG", "marker.jpg", "new.jpg", std::nullopt},
      {"not a JPEG", "bmp.jpg", "old.jpg", "old"},
      {"empty", "empty.jpg", "old.jpg", "old"},
      {"missing", "absent.jpg", "old.jpg", "old"},
      {"a folder as the output", "photo.jpg", "folder.jpg", std::nullopt},
      {"a read-only output", "photo.jpg", "readonly.jpg", "old"},
      {"the picture's error before the output's", "cut.jpg", "folder.jpg", std::nullopt},
  };
  for (const Case& c : cases) {
    const Outcome out = Both(RenderOptions(c.in, c.out), c.name, c.old);
    EXPECT_NE(out.error, "") << c.name;
    // Every message names its file: the picture, or the output.
    EXPECT_TRUE(out.error.starts_with(Path(c.in) + ": ") || out.error.starts_with(Path(c.out) + ": "))
        << c.name << ": " << out.error;
  }
  // The three short inputs, closed or not, give the decoder's premature-end message after the
  // input's path.
  for (const char* in : {"cut.jpg", "closed.jpg", "arithmetic.jpg"})
    EXPECT_EQ(Render(true, RenderOptions(in, "x.jpg")).error, Path(in) + ": JPEG error: Premature end of JPEG file");
  // With both a broken picture and a folder as the output, it is the picture's JPEG error that is
  // reported.
  EXPECT_NE(Render(true, RenderOptions("cut.jpg", "folder.jpg")).error.find("JPEG"), std::string::npos);
}

// --months draws the months side by side in one process; each file must
// still be the one a run of its own gives, the calendar's shadow and rokuyo
// included.
TEST_F(RenderPipelineTest, MonthsGiveTheFilesOfEachMonthRenderedAlone) {
  // Runs once for JPEG output and once for PNG output.
  for (const std::string ext : {"jpg", "png"}) {
    // The %Y-%m pattern gives one file per month, cal-2027-01 through cal-2027-12.
    const auto [status, err] = Batch({"--render", Path("photo.jpg"), "-o", Path("cal-%Y-%m." + ext), "--settings",
                                      Path("k.ini"), "--months", "2027-01..2027-12"});
    ASSERT_EQ(status, 0) << ext << ": " << err;
    for (int m = 1; m <= 12; ++m) {
      // Pads the month with a zero: 3 gives 2027-03 and 11 gives 2027-11.
      const std::string month = (m < 10 ? "2027-0" : "2027-") + std::to_string(m);
      // Each single-month run writes over alone.ext, and that file is compared before the next
      // month runs.
      ASSERT_EQ(Batch({"--render", Path("photo.jpg"), "-o", Path("alone." + ext), "--settings", Path("k.ini"),
                       "--month", month})
                    .first,
                0);
      EXPECT_TRUE(Contents("cal-" + month + "." + ext) == Contents("alone." + ext)) << month << "." << ext;
    }
    // Guards against every month coming out the same.
    EXPECT_FALSE(Contents("cal-2027-01." + ext) == Contents("cal-2027-02." + ext)) << "each month drawn";
  }
}

TEST_F(RenderPipelineTest, MonthsNameEachFileByItsYearAndMonth) {
  fs::create_directories(dir_ / "years");
  // The range crosses a year end and a year below 1000: the year is written with four digits, and
  // %m may appear twice.
  const auto [status, err] = Batch({"--render", Path("photo.jpg"), "-o", Path("years/%m-%Y-%m.bmp"), "--settings",
                                    Path("k.ini"), "--months", "0999-11..1000-02"});
  ASSERT_EQ(status, 0) << err;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_ / "years")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  // Sorted as strings, the month prefix leads, so 01 and 02 of 1000 come before 11 and 12 of 0999.
  EXPECT_EQ(names, (std::vector<std::string>{"01-1000-01.bmp", "02-1000-02.bmp", "11-0999-11.bmp", "12-0999-12.bmp"}));
}

TEST_F(RenderPipelineTest, MonthsFailuresNameTheFile) {
  Write("bad.jpg", std::string_view("BM not a JPEG"));
  // A folder that takes the March file's name.
  fs::create_directories(dir_ / "cal-2027-03.png");
  struct Case {
    const char* name;
    const char* in;
    const char* out;
    const char* named;  // the file the message begins with
  };
  const Case cases[] = {
      {"the picture unreadable", "bad.jpg", "cal-%Y-%m.png", "bad.jpg"},
      {"no such folder for the files", "photo.jpg", "absent/%Y-%m.png", "absent/2027-01.png"},
      {"a month's file a folder", "photo.jpg", "cal-%Y-%m.png", "cal-2027-03.png"},
  };
  for (const Case& c : cases) {
    const auto [status, err] =
        Batch({"--render", Path(c.in), "-o", Path(c.out), "--settings", Path("k.ini"), "--months", "2027-01..2027-12"});
    EXPECT_EQ(status, 1) << c.name;
    // Exit status 1 and a message that starts with the program's name and then the path; for the
    // missing folder that path is the first month's expanded file name.
    EXPECT_TRUE(err.starts_with("koyomaru: " + Path(c.named) + ": ")) << c.name << ": " << err;
  }
  // The folder that stood in the way is not removed.
  EXPECT_TRUE(fs::is_directory(dir_ / "cal-2027-03.png"));
}

}  // namespace
}  // namespace koyomaru
