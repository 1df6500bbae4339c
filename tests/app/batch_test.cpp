/*
 * Drives the batch front end in-process through RunBatch, with standard output and error captured
 * in string streams, and checks exit statuses and the exact texts and files each run leaves.
 * BatchTest gives each test process a temporary folder of its own, removed afterwards; RenderTest
 * adds a CP932 settings file and holiday and schedule lists there; CalendarNotesLayoutTest writes
 * its own lists in a subfolder. Many render tests read the --layout listing, which is lines of
 * tab-separated fields with "#" header lines carrying name=value measures. The language tests set
 * the locale per case and put it back, and a few run the built programs through a shell.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>

#include "app/Batch.h"
#include "app/BuildInfo.h"
#include "app/SettingsLocation.h"
#include "engine/Cp932.h"
#include "engine/FileIO.h"
#include "engine/Messages.h"
#include "pictures/Bitmap.h"
#include "pictures/EffectBmp.h"
#include "pictures/Jpeg.h"
#include "pictures/png/PngGraphic.h"
#include "tests/support/LocaleEnvironment.h"
#include "tests/support/ShellCommand.h"

namespace koyomaru {
namespace {

namespace fs = std::filesystem;

// One run's exit status, with the whole of standard output and standard error as strings, so tests
// can match messages exactly.
struct BatchRun {
  int status;
  std::string out, err;
};

// Runs the batch mode in this process: nothing reaches the terminal. Across these tests, status 0
// is success, 1 a failure on a file or picture, and 2 a usage error.
BatchRun Batch(std::vector<std::string> args) {
  std::ostringstream out, err;
  int status = RunBatch(args, out, err);
  return {status, out.str(), err.str()};
}

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders.
    dir_ = fs::temp_directory_path() / ("batch_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Writes a 30 x 20 picture whose bytes follow i * 7, cut to eight bits, so neighbouring bytes
  // differ: byte 40 holds 280 - 256 = 24. For 8 bits or fewer the palette has 2^bpp entries, all
  // the same colour.
  std::string WriteBmp(const std::string& name, int bpp) {
    TBitmap b;
    b.SetSize(30, 20, bpp);
    for (std::size_t i = 0; i < b.Pixels().size(); ++i) b.Pixels()[i] = static_cast<std::uint8_t>(i * 7);
    if (bpp <= 8) b.SetPalette(std::vector<TRGBQuad>(std::size_t{1} << bpp, TRGBQuad{10, 200, 30, 0}));
    b.SaveToFile(Path(name));
    return Path(name);
  }
  // A known content lets a test see whether a failed run touched the file at all.
  void WriteSentinel(const std::string& path) { WriteFileAtomically(path, std::string_view("keep me")); }
  std::string Contents(const std::string& path) {
    auto bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
  }

  fs::path dir_;
};

// Pixels are compared by colour, not by bytes, so the round trip holds whatever depth the PNG
// stores the picture at.
TEST_F(BatchTest, ConvertsToPngAndBackWithoutLoss) {
  for (int bpp : {1, 4, 8, 24, 32}) {
    std::string in = WriteBmp("in.bmp", bpp);
    BatchRun r = Batch({"--convert", in, Path("out.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    r = Batch({"--convert", Path("out.png"), Path("back.bmp")});
    ASSERT_EQ(r.status, 0) << r.err;
    TBitmap original, back;
    original.LoadFromFile(in);
    back.LoadFromFile(Path("back.bmp"));
    ASSERT_EQ(back.Width(), original.Width());
    for (int y = 0; y < back.Height(); ++y)
      for (int x = 0; x < back.Width(); ++x)
        ASSERT_EQ(back.PixelColor(x, y), original.PixelColor(x, y)) << bpp << " bits at " << x << "," << y;
  }
}

// JPEG loses detail, so only the size and the 24-bit depth of the result are checked; the
// upper-case ".BMP" must still be taken as a BMP output.
TEST_F(BatchTest, ConvertsBetweenBmpAndJpeg) {
  std::string in = WriteBmp("in.bmp", 8);
  BatchRun r = Batch({"--convert", in, Path("out.jpg"), "--quality", "75", "--progressive"});
  ASSERT_EQ(r.status, 0) << r.err;
  r = Batch({"--convert", Path("out.jpg"), Path("back.BMP")});
  ASSERT_EQ(r.status, 0) << r.err;
  TBitmap back;
  back.LoadFromFile(Path("back.BMP"));
  EXPECT_EQ(back.Width(), 30);
  EXPECT_EQ(back.BitsPerPixel(), 24);
}

TEST_F(BatchTest, FailuresLeaveOutAsItWas) {
  std::string good = WriteBmp("good.bmp", 24);
  TBitmap picture;
  picture.LoadFromFile(good);
  // Two thirds of a valid JPEG: it starts like one, so it fails in decoding, not in recognition.
  std::vector<std::uint8_t> cut = EncodeJpeg(picture, 90, false);
  cut.resize(cut.size() * 2 / 3);
  WriteFileAtomically(Path("cut.jpg"), cut);
  WriteSentinel(Path("out.bmp"));

  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  // Each case must exit with 1, print a message and leave out.bmp holding the sentinel, whether
  // the input or the output was at fault.
  const Case cases[] = {
      {"missing input", {"--convert", Path("nothing.bmp"), Path("out.bmp")}},
      {"truncated jpeg", {"--convert", Path("cut.jpg"), Path("out.bmp")}},
      {"unwritable output", {"--convert", good, Path("no/such/folder/out.bmp")}},
  };
  for (const Case& c : cases) {
    BatchRun r = Batch(c.args);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_FALSE(r.err.empty()) << c.name;
    EXPECT_EQ(Contents(Path("out.bmp")), "keep me") << c.name;
  }
  EXPECT_NE(Batch({"--convert", Path("nothing.bmp"), Path("out.bmp")}).err.find("no such file"), std::string::npos);
}

TEST_F(BatchTest, InputsAndOutputsThatAreNoFilesSayWhatTheyAre) {
  std::string good = WriteBmp("good.bmp", 24);
  // A folder and a FIFO with picture extensions, so only the kind of file, not the name, can make
  // them fail.
  fs::create_directories(Path("folder.bmp"));
  ASSERT_EQ(::mkfifo(Path("fifo.bmp").c_str(), 0644), 0);  // nobody writes: reading would wait forever
  WriteSentinel(Path("readonly.bmp"));
  // No write bit for anyone: the output must be refused as read-only and its content kept.
  fs::permissions(Path("readonly.bmp"), fs::perms::owner_read | fs::perms::group_read);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* reason;
  };
  const Case cases[] = {
      {"missing input", {"--convert", Path("nothing.bmp"), Path("out.bmp")}, "no such file"},
      {"folder as input", {"--convert", Path("folder.bmp"), Path("out.bmp")}, "is a folder"},
      {"FIFO as input", {"--convert", Path("fifo.bmp"), Path("out.bmp")}, "not a regular file"},
      {"folder as output", {"--convert", good, Path("folder.bmp")}, "not a regular file"},
      {"FIFO as output", {"--convert", good, Path("fifo.bmp")}, "not a regular file"},
      {"read-only output", {"--convert", good, Path("readonly.bmp")}, "read-only"},
  };
  for (const Case& c : cases) {
    BatchRun r = Batch(c.args);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.name << ": " << r.err;
  }
  EXPECT_EQ(Contents(Path("readonly.bmp")), "keep me");
  // None of the failures may have created out.bmp on the way.
  EXPECT_FALSE(fs::exists(Path("out.bmp")));
}

TEST_F(BatchTest, DoubleDashEndsTheOptions) {
  // The input's name starts with a dash, so without "--" it would be read as an option.
  WriteBmp("-dash.bmp", 24);
  const fs::path before = fs::current_path();
  // Relative names are resolved in the test folder; the old working folder is put back before any
  // check, so TearDown never removes the folder the process is in.
  fs::current_path(dir_);
  BatchRun r = Batch({"--convert", "--", "-dash.bmp", "--out.png"});
  fs::current_path(before);
  EXPECT_EQ(r.status, 0) << r.err;
  TPngGraphic back;
  back.LoadFromFile(Path("--out.png"));
  EXPECT_EQ(back.Width(), 30);
}

TEST_F(BatchTest, UsageErrors) {
  // Each argument list must give status 2 and the usage text: unknown options, missing or
  // out-of-range values, an unwritable output type, --layout with -o, and --months ranges that are
  // reversed, malformed or not allowed, or lack %Y and %m in the output name.
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"--convert", "a.bmp"},
      {"--convert", "a.bmp", "b.gif"},
      {"--convert", "a.bmp", "b.bmp", "--quality", "101"},
      {"--convert", "a.bmp", "b.bmp", "--quality", "x"},
      {"--render", "a.bmp"},
      {"--render", "a.bmp", "-o"},
      {"--render", "a.bmp", "-o", "b.bmp", "--month", "2024-13"},
      {"--render", "a.bmp", "-o", "b.bmp", "--month", "0-01"},
      {"--render", "--layout", "-o", "b.bmp"},
      {"--render", "--layout", "--months", "2027-01..2027-12"},
      {"--render", "a.bmp", "-o", "b-%Y.bmp", "--months", "2027-01..2027-12"},
      {"--render", "a.bmp", "-o", "b-%m.bmp", "--months", "2027-01..2027-12"},
      {"--render", "a.bmp", "-o", "b-%Y-%m.bmp", "--months", "2027-01..2027-12", "--month", "2027-01"},
      {"--render", "a.bmp", "-o", "b-%Y-%m.bmp", "--months", "2027-02..2027-01"},
      {"--render", "a.bmp", "-o", "b-%Y-%m.bmp", "--months", "2000-01..2100-01"},
      {"--render", "a.bmp", "-o", "b-%Y-%m.bmp", "--months", "2027-01"},
      {"--render", "a.bmp", "-o", "b-%Y-%m.bmp", "--months", "2027-01..2027-13"},
      {"--render", "a.bmp", "-o", "b-%Y-%m.gif", "--months", "2027-01..2027-12"},
      {"--formats", "x"},
      {"--version", "x"},
  };
  for (const auto& args : cases) {
    BatchRun r = Batch(args);
    EXPECT_EQ(r.status, 2) << args[0] << " " << args.size();
    EXPECT_NE(r.err.find("usage:"), std::string::npos);
  }
}

TEST_F(BatchTest, HelpAndNoArgumentsPrintUsage) {
  // With no arguments or --help the usage goes to standard output and the run succeeds.
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"--help"}}) {
    BatchRun r = Batch(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--render"), std::string::npos);
  }
}

TEST_F(BatchTest, VersionNamesTheProgramAndItsVersion) {
  BatchRun r = Batch({"--version"});
  EXPECT_EQ(r.status, 0);
  // Exactly one line, the program name, a space and the version, with nothing on standard error.
  EXPECT_EQ(r.out, std::string("koyomaru ") + kVersion + "\n");
  EXPECT_TRUE(r.err.empty());
}

// The koyomaru command keeps these to itself; a wrong "false" would send a
// drawing to the half without the font engine.
TEST_F(BatchTest, OnlyTextAndIconsNeedQt) {
  struct Case {
    std::vector<std::string> args;
    bool needsQt;
  };
  // The extension decides: "in.ICO" in upper case still needs Qt, while JPEG and GIF conversion
  // and the text-only commands do not.
  const Case cases[] = {
      {{"--render", "in.jpg", "-o", "out.jpg"}, true},
      {{"--render", "in.bmp", "-o", "out.png", "--memo", "x"}, true},
      {{"--render", "--layout"}, true},
      {{"--convert", "in.ICO", "out.png"}, true},
      {{"--convert", "in.jpg", "out.png"}, false},
      {{"--convert", "in.gif", "out.bmp"}, false},
      {{"--formats"}, false},
      {{"--almanac", "2026"}, false},
      {{"--version"}, false},
      {{"--help"}, false},
      {{"--render", "in.jpg"}, false},  // a usage error, reported without Qt
      {{"--bogus"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(BatchNeedsQt(c.args), c.needsQt) << c.args[0] << " " << c.args.size();
}

// A settings file in CP932 with a calendar at a known place, and lists
// beside it.
class RenderTest : public BatchTest {
 protected:
  void SetUp() override {
    // The base SetUp first, so the folder exists before the files are written.
    BatchTest::SetUp();
    // Left 10, Top 12, H_Space 4, V_Space 3 and shadow offsets 2 and 3 are the numbers the layout
    // checks below compute with.
    WriteFileAtomically(Path("k.ini"), Utf8ToCp932("[Calendar]\r\nLeft=10\r\nTop=12\r\nH_Space=4\r\nV_Space=3\r\n"
                                                   "OffsetLeft=2\r\nOffsetTop=3\r\nShadowColor=1122867\r\n"
                                                   "WeekColor=16777215\r\nFont.Name=ＭＳ ゴシック\r\nFont.Size=12\r\n"
                                                   "[Memo]\r\nLeft=5\r\nTop=6\r\nFont.Size=14\r\n"));
    // List lines are a four-digit month and day followed by the text: the 23rd and the 5th of
    // December.
    WriteFileAtomically(Path("holiday.txt"), Utf8ToCp932("1223祝日テスト\r\n"));
    WriteFileAtomically(Path("schedule.txt"), Utf8ToCp932("1205予定テスト\r\n"));
  }
  // Extra arguments are appended, so a picture or a second --settings given there comes after the
  // defaults; LayoutPositionsFollowThePicture relies on that later --settings taking effect.
  std::vector<std::string> LayoutLines(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--render", "--layout", "--settings", Path("k.ini"), "--month", "2026-12"};
    args.insert(args.end(), extra.begin(), extra.end());
    BatchRun r = Batch(args);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // getline drops an empty last field, so a line ending in a tab gives one field fewer.
  static std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, '\t');) fields.push_back(f);
    return fields;
  }
  // Reads the integer after " name=": for a header holding "gridTop=40 top=7", Measure(header,
  // "top") skips the space, the name and "=" and returns 7. The leading space keeps "top" from
  // matching inside "gridTop".
  static int Measure(const std::string& header, const std::string& name) {
    auto at = header.find(" " + name + "=");
    EXPECT_NE(at, std::string::npos) << name;
    return std::stoi(header.substr(at + name.size() + 2));
  }
};

TEST_F(RenderTest, LayoutListsBothPassesInDrawingOrder) {
  std::vector<std::string> lines = LayoutLines();
  // The listing opens with a "# " header, and the next "#" line begins the second pass.
  ASSERT_GT(lines.size(), 10u);
  ASSERT_EQ(lines[0].rfind("# ", 0), 0u);
  auto second = std::find_if(lines.begin() + 1, lines.end(), [](const std::string& l) { return l[0] == '#'; });
  ASSERT_NE(second, lines.end());
  const std::size_t passLength = static_cast<std::size_t>(second - lines.begin());
  // Each pass has a header and the same texts, so the second header sits exactly halfway.
  EXPECT_EQ(lines.size(), 2 * passLength) << "both passes draw the same texts";

  // Shadow pass: moved by the offsets, every text in the shadow colour.
  for (std::size_t i = 1; i < passLength; ++i) EXPECT_EQ(Fields(lines[i])[3], "1122867") << lines[i];
  // The shadow's month heading lies at Left + OffsetLeft = 12 and Top + OffsetTop = 15, the text's
  // at 10 and 12.
  std::vector<std::string> shadowMonth = Fields(lines[1]), month = Fields(lines[passLength + 1]);
  EXPECT_EQ(shadowMonth[0], "12");
  EXPECT_EQ(shadowMonth[1], "15");
  EXPECT_EQ(month[0], "10");
  EXPECT_EQ(month[1], "12");
  EXPECT_EQ(month[2], "18") << "heading size is the font size plus 6";
  EXPECT_EQ(month[3], "16777215");
  EXPECT_EQ(month[6], "12");

  // December 2026 begins on a Tuesday: day 1 is centred in column 2.
  const std::string& header = lines[passLength];
  const int cell = Measure(header, "cellWidth"), gridTop = Measure(header, "gridTop");
  // The grid starts below the heading, the vertical gap and the weekday row: 12 + headingHeight +
  // 3 + weekdayHeight.
  EXPECT_EQ(gridTop, 12 + Measure(header, "headingHeight") + 3 + Measure(header, "weekdayHeight"));
  auto day1 = std::find_if(second, lines.end(), [](const std::string& l) { return l.ends_with("\t1"); });
  ASSERT_NE(day1, lines.end());
  std::vector<std::string> f = Fields(*day1);
  // Column 2 lies two pitches of cell plus H_Space right of Left, and the number is centred in its
  // cell: with a cell of 30 and a text 8 wide, 10 + 2 * 34 + 11 = 89.
  EXPECT_EQ(std::stoi(f[0]), 10 + 2 * (cell + 4) + (cell - std::stoi(f[4])) / 2);
  EXPECT_EQ(std::stoi(f[1]), gridTop);

  // The lists come from the settings file's folder.
  EXPECT_TRUE(std::any_of(second, lines.end(), [](const std::string& l) { return l.ends_with("\t祝日テスト"); }));
  EXPECT_TRUE(std::any_of(second, lines.end(), [](const std::string& l) { return l.ends_with("\t予定テスト"); }));
}

TEST_F(RenderTest, LayoutPositionsFollowThePicture) {
  // Positions beyond a 30 x 20 picture are limited to its edges.
  WriteFileAtomically(Path("far.ini"), std::string_view("[Calendar]\r\nLeft=500\r\nTop=400\r\nFont.Size=12\r\n"));
  WriteBmp("small.bmp", 24);
  auto monthHeading = [&](std::vector<std::string> extra) {
    std::vector<std::string> lines = LayoutLines(std::move(extra));
    // The second pass draws the texts themselves, after the shadows.
    auto second = std::find_if(lines.begin() + 1, lines.end(), [](const std::string& l) { return l[0] == '#'; });
    EXPECT_NE(second, lines.end());
    // Two empty fields instead of an iterator past the end, so a missing pass fails the
    // expectations below rather than crashing.
    if (second == lines.end() || second + 1 == lines.end()) return std::vector<std::string>(2);
    return Fields(*(second + 1));
  };
  std::vector<std::string> month = monthHeading({Path("small.bmp"), "--settings", Path("far.ini")});
  // 500 and 400 are cut to the picture's width and height, 30 and 20.
  EXPECT_EQ(month[0], "30");
  EXPECT_EQ(month[1], "20");
  month = monthHeading({"--settings", Path("far.ini")});
  EXPECT_EQ(month[0], "500") << "without a picture nothing limits them";
  EXPECT_EQ(month[1], "400");
}

TEST_F(RenderTest, RendersEveryKindOfPicture) {
  std::vector<std::string> inputs;
  // Every BMP depth, including the 15- and 16-bit ones, then a blank JPEG and a transparent icon
  // that only Qt's writer produces.
  for (int bpp : {1, 4, 8, 15, 16, 24, 32}) inputs.push_back(WriteBmp("in" + std::to_string(bpp) + ".bmp", bpp));
  TBitmap photo;
  photo.SetSize(300, 200, 24);
  WriteFileAtomically(Path("in.jpg"), EncodeJpeg(photo, 90, false));
  inputs.push_back(Path("in.jpg"));
  QImage icon(48, 48, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  QByteArray ico;
  QBuffer buffer(&ico);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(QImageWriter(&buffer, "ico").write(icon));
  WriteFileAtomically(Path("in.ico"), std::string_view(ico.data(), static_cast<std::size_t>(ico.size())));
  inputs.push_back(Path("in.ico"));

  // Each input goes to all three outputs; out.bmp, written last, is the one compared with the
  // input.
  for (const std::string& in : inputs) {
    for (const char* out : {"out.png", "out.jpg", "out.bmp"}) {
      BatchRun r = Batch({"--render", in, "-o", Path(out), "--settings", Path("k.ini"), "--month", "2026-12"});
      ASSERT_EQ(r.status, 0) << in << " " << r.err;
    }
    // The input is read as the program reads it, without the plug-in host, so both sides come from
    // the same decoder.
    TEffectBitmap input(kWithoutPluginHost);
    input.LoadFromFile(in);
    const TBitmap& before = input.Bitmap();
    TBitmap after;
    after.LoadFromFile(Path("out.bmp"));
    ASSERT_EQ(after.Width(), before.Width()) << in;
    ASSERT_EQ(after.Height(), before.Height()) << in;
    EXPECT_EQ(after.BitsPerPixel(), before.BitsPerPixel()) << in << ": the picture's own depth";
    // Above the calendar's top (12) the picture is as read; below, text.
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < after.Width(); ++x) ASSERT_EQ(after.PixelColor(x, y), before.PixelColor(x, y)) << in;
    EXPECT_NE(after, before) << in << ": nothing drawn";

    // PNG is lossless, so its pixels must equal the BMP's; of the JPEG only the size is checked.
    TPngGraphic png;
    png.LoadFromFile(Path("out.png"));
    TBitmap fromPng;
    png.AssignTo(fromPng);
    ASSERT_EQ(fromPng.Width(), after.Width()) << in;
    for (int y = 0; y < after.Height(); ++y)
      for (int x = 0; x < after.Width(); ++x) ASSERT_EQ(fromPng.PixelColor(x, y), after.PixelColor(x, y)) << in;
    TJPEGImage jpeg;
    jpeg.LoadFromFile(Path("out.jpg"));
    EXPECT_EQ(jpeg.Width(), after.Width()) << in;
    EXPECT_EQ(jpeg.Height(), after.Height()) << in;
  }
}

TEST_F(RenderTest, MemoDrawsTheTextInsteadOfTheCalendar) {
  WriteBmp("in.bmp", 24);
  // The memo's settings put its top at 6, so the rows above must be untouched.
  BatchRun r =
      Batch({"--render", Path("in.bmp"), "-o", Path("memo.bmp"), "--settings", Path("k.ini"), "--memo", "メモ"});
  ASSERT_EQ(r.status, 0) << r.err;
  TBitmap before, after;
  before.LoadFromFile(Path("in.bmp"));
  after.LoadFromFile(Path("memo.bmp"));
  // Everything above the memo's top (6) stays as it was.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < after.Width(); ++x) ASSERT_EQ(after.PixelColor(x, y), before.PixelColor(x, y));
  EXPECT_NE(after, before);

  // An empty memo is a usage error, with a Japanese message in the test's default language.
  r = Batch({"--render", Path("in.bmp"), "-o", Path("memo.bmp"), "--settings", Path("k.ini"), "--memo", ""});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("メモがありません"), std::string::npos);
}

TEST_F(RenderTest, UnreadableSettingsAndListsAreErrorsNamingTheFile) {
  WriteBmp("in.bmp", 24);
  struct Case {
    const char* name;
    const char* file;
    bool fifo;  // else a folder
  };
  for (const Case& c : {Case{"settings as a folder", "k.ini", false}, Case{"FIFO as holiday list", "holiday.txt", true},
                        Case{"folder as schedule list", "schedule.txt", false}}) {
    // SetUp again restores the settings and both lists, since each case replaces one of them and
    // removes it afterwards.
    SetUp();
    fs::remove(Path(c.file));
    if (c.fifo)
      ASSERT_EQ(::mkfifo(Path(c.file).c_str(), 0644), 0);
    else
      fs::create_directories(Path(c.file));
    // The broken file must be named in the message, with status 1 and no output file written.
    BatchRun r = Batch({"--render", Path("in.bmp"), "-o", Path("o.bmp"), "--settings", Path("k.ini")});
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.err.find(Path(c.file)), std::string::npos) << c.name << ": " << r.err;
    EXPECT_FALSE(fs::exists(Path("o.bmp"))) << c.name;
    fs::remove_all(Path(c.file));
  }
}

// Every message about a damaged picture begins with the file's name, in
// --convert and --render alike, whichever reader (or plug-in, or Qt) met
// the damage.
TEST_F(RenderTest, PictureErrorsNameTheFile) {
  // A PNG signature and an IHDR chunk whose 13 declared bytes are cut short after the first.
  const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0,
                                         0,    0,   13,  'I', 'H',  'D',  'R',  0};
  // A JPEG start-of-image marker, one more marker with a two-byte length, then the end-of-image
  // marker: no picture data.
  const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0x11, 0x00, 0x02, 0xFF, 0xD9};
  // One junk body serves several extensions, so the reader the extension chooses must report it.
  const std::vector<std::uint8_t> junk = {'j', 'u', 'n', 'k', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } damaged[] = {
      {"bad.bmp", {'B', 'M', 1, 2, 3}},
      {"bad.jpg", jpeg},
      {"bad.png", png},
      {"bad.mag", junk},
      {"bad.q0", junk},
      {"bad.ico", junk},
      {"bad.gif", junk},
  };
  // Every damaged file goes through --convert, --render and --render --layout, and each message
  // must begin with the program and the file's path.
  for (const auto& d : damaged) {
    WriteFileAtomically(Path(d.name), d.bytes);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--convert", Path(d.name), Path("o.bmp")},
          std::vector<std::string>{"--render", Path(d.name), "-o", Path("o.jpg"), "--settings", Path("k.ini")},
          std::vector<std::string>{"--render", "--layout", Path(d.name), "--settings", Path("k.ini")}}) {
      const BatchRun r = Batch(args);
      EXPECT_EQ(r.status, 1) << d.name << " " << args[1];
      EXPECT_TRUE(r.err.starts_with("koyomaru: " + Path(d.name) + ": ")) << args[0] << " " << args[1] << ": " << r.err;
    }
  }
}

TEST_F(RenderTest, MissingSettingsFileIsAnError) {
  WriteBmp("in.bmp", 24);
  // A --settings file that does not exist is a usage error, and nothing is written.
  BatchRun r = Batch({"--render", Path("in.bmp"), "-o", Path("o.bmp"), "--settings", Path("none.ini")});
  EXPECT_EQ(r.status, 2);
  EXPECT_FALSE(fs::exists(Path("o.bmp")));
}

// ---- Backdrop, texts outside, widened columns ------------------------------

// A 24-bit picture of one colour.
void WritePlainBmp(const std::string& path, int width, int height, TColor color) {
  // Pixels are written blue, green, red into each scan line, so the file holds exactly `color`.
  TBitmap b;
  b.SetSize(width, height, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = b.ScanLine(y) + 3 * x;
      p[0] = BlueOf(color);
      p[1] = GreenOf(color);
      p[2] = RedOf(color);
    }
  b.SaveToFile(path);
}

// Blends `over` onto `under` with alpha out of 255, rounded to the nearest: for a red of 150 under
// 255 at alpha 128, (255 * 128 + 150 * 127 + 127) / 255 = 203.
std::uint8_t Blended(std::uint8_t under, std::uint8_t over, int alpha) {
  return static_cast<std::uint8_t>((over * alpha + under * (255 - alpha) + 127) / 255);
}

TEST_F(RenderTest, BackdropBlendsItsColourOverThePicture) {
  constexpr TColor kPhoto = 0x326496, kBand = 0x0000FF;  // red band over a blue-grey picture
  WritePlainBmp(Path("plain.bmp"), 500, 400, kPhoto);
  for (int alpha : {0, 128, 255}) {
    std::ostringstream ini;
    // Shadow=0 leaves a single pass, so the listing is the backdrop line, one header and the
    // texts.
    ini << "[Calendar]\r\nLeft=30\r\nTop=30\r\nShadow=0\r\nFont.Size=9\r\nBackdrop=1\r\nBackdropColor=" << kBand
        << "\r\nBackdropAlpha=" << alpha << "\r\n";
    WriteFileAtomically(Path("band.ini"), ini.str());
    const std::vector<std::string> lines = LayoutLines({Path("plain.bmp"), "--settings", Path("band.ini")});
    // The band comes first, around the texts' box, half a row's height wider.
    ASSERT_GE(lines.size(), 3u);
    ASSERT_TRUE(lines[0].starts_with("# backdrop ")) << lines[0];
    // The margin is half the row height, cut down: a row of 15 gives 7.
    const int margin = Measure(lines[1], "rowHeight") / 2;
    int textLeft = INT_MAX, textTop = INT_MAX, textRight = INT_MIN, textBottom = INT_MIN;
    // Every line after the second is read as a text, so a second "#" header here would break the
    // parsing.
    for (std::size_t i = 2; i < lines.size(); ++i) {
      const std::vector<std::string> f = Fields(lines[i]);
      const int x = std::stoi(f[0]), y = std::stoi(f[1]);
      textLeft = std::min(textLeft, x);
      textTop = std::min(textTop, y);
      textRight = std::max(textRight, x + std::stoi(f[4]));
      textBottom = std::max(textBottom, y + std::stoi(f[5]));
    }
    const int left = Measure(lines[0], "left"), top = Measure(lines[0], "top");
    const int right = Measure(lines[0], "right"), bottom = Measure(lines[0], "bottom");
    EXPECT_EQ(left, textLeft - margin);
    EXPECT_EQ(top, textTop - margin);
    EXPECT_EQ(right, textRight + margin);
    EXPECT_EQ(bottom, textBottom + margin);
    EXPECT_EQ(Measure(lines[0], "radius"), margin);
    EXPECT_EQ(Measure(lines[0], "color"), kBand);
    EXPECT_EQ(Measure(lines[0], "alpha"), alpha);
    // The band must lie inside the 500-pixel picture so the pixels sampled beside it exist.
    ASSERT_LT(right, 500);

    BatchRun r = Batch(
        {"--render", Path("plain.bmp"), "-o", Path("band.bmp"), "--settings", Path("band.ini"), "--month", "2026-12"});
    ASSERT_EQ(r.status, 0) << r.err;
    TBitmap out;
    out.LoadFromFile(Path("band.bmp"));
    // Beside the texts, in the band's margin: the blend of the two.
    const TColor inBand = out.PixelColor(left + 1, (top + bottom) / 2);
    EXPECT_EQ(RedOf(inBand), Blended(RedOf(kPhoto), RedOf(kBand), alpha)) << alpha;
    EXPECT_EQ(GreenOf(inBand), Blended(GreenOf(kPhoto), GreenOf(kBand), alpha)) << alpha;
    EXPECT_EQ(BlueOf(inBand), Blended(BlueOf(kPhoto), BlueOf(kBand), alpha)) << alpha;
    // Outside the band, and in its rounded-off corner, the picture as it was.
    EXPECT_EQ(out.PixelColor(left - 1, (top + bottom) / 2), kPhoto);
    EXPECT_EQ(out.PixelColor(right, (top + bottom) / 2), kPhoto);
    // The band's corners are rounded with the margin as radius, so its own corner pixels stay as
    // the picture was.
    EXPECT_EQ(out.PixelColor(left, top), kPhoto);
    EXPECT_EQ(out.PixelColor(right - 1, bottom - 1), kPhoto);
  }
}

TEST_F(RenderTest, MemoBackdropSurroundsTheLine) {
  // Alpha 255 makes the band opaque; 65280 is 0xFF00, the green byte alone.
  WriteFileAtomically(Path("memo.ini"), std::string_view("[Memo]\r\nLeft=40\r\nTop=50\r\nShadow=0\r\nFont.Size=12\r\n"
                                                         "Backdrop=1\r\nBackdropColor=65280\r\nBackdropAlpha=255\r\n"));
  WritePlainBmp(Path("plain.bmp"), 200, 120, 0);
  BatchRun r =
      Batch({"--render", Path("plain.bmp"), "-o", Path("memo.bmp"), "--settings", Path("memo.ini"), "--memo", "メモ"});
  ASSERT_EQ(r.status, 0) << r.err;
  TBitmap out;
  out.LoadFromFile(Path("memo.bmp"));
  // Opaque green just left of and above the text, nothing far from it.
  EXPECT_EQ(out.PixelColor(38, 58), 0x00FF00);
  EXPECT_EQ(out.PixelColor(45, 49), 0x00FF00);
  EXPECT_EQ(out.PixelColor(5, 5), 0);
  EXPECT_EQ(out.PixelColor(195, 115), 0);
}

// A cut-off calendar is still written, with a warning that counts the
// texts reaching outside.
TEST_F(RenderTest, TextsOutsideThePictureAreWrittenWithAWarning) {
  WritePlainBmp(Path("photo.bmp"), 6000, 4000, 0x808080);  // 72 MB, once
  WritePlainBmp(Path("small.bmp"), 400, 300, 0x808080);
  // 5900,3990 is 100 and 10 pixels from the right and bottom edges of the large picture, too
  // little for the texts.
  WriteFileAtomically(Path("corner.ini"),
                      std::string_view("[Calendar]\r\nLeft=5900\r\nTop=3990\r\nShadow=0\r\nFont.Size=12\r\n"
                                       "[Memo]\r\nLeft=5900\r\nTop=3990\r\nShadow=0\r\nFont.Size=12\r\n"));
  WriteFileAtomically(Path("inside.ini"), std::string_view("[Calendar]\r\nLeft=10\r\nTop=10\r\nFont.Size=9\r\n"
                                                           "[Memo]\r\nLeft=10\r\nTop=10\r\nFont.Size=9\r\n"));
  struct Case {
    const char* name;
    const char* picture;
    const char* settings;
    std::optional<std::string> memo;
    bool warned;
  };
  const Case cases[] = {
      {"calendar at 5900,3990 on 6000 x 4000", "photo.bmp", "corner.ini", std::nullopt, true},
      {"memo at 5900,3990 on 6000 x 4000", "photo.bmp", "corner.ini", std::string("長いメモの文字列です"), true},
      {"calendar inside", "small.bmp", "inside.ini", std::nullopt, false},
      {"memo inside", "small.bmp", "inside.ini", std::string("メモ"), false},
  };
  for (const Case& c : cases) {
    fs::remove(Path("out.bmp"));
    std::vector<std::string> args = {"--render",   Path(c.picture),  "-o",      Path("out.bmp"),
                                     "--settings", Path(c.settings), "--month", "2026-12"};
    // The memo is drawn instead of the calendar, at the same corner.
    if (c.memo) args.insert(args.end(), {"--memo", *c.memo});
    const BatchRun r = Batch(args);
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_TRUE(fs::exists(Path("out.bmp"))) << c.name;
    // The warning counts the texts reaching outside in a " 個の文字)" clause; inside pictures must get
    // no warning at all.
    const auto warning = r.err.find("警告: カレンダーの一部が画像の外にあります");
    EXPECT_EQ(warning != std::string::npos, c.warned) << c.name << ": " << r.err;
    if (c.warned) {
      EXPECT_NE(r.err.find(" 個の文字)"), std::string::npos) << r.err;
    }
  }
}

// The weekday names and day numerals of the drawing proper never reach into
// the next column's, whatever the size: English weekday names and
// full-width Roman numerals are the widest.
TEST_F(RenderTest, GridTextsNeverOverlapFromEightToTwoHundredPoints) {
  // Each size from 8 to 200 points gets its own listing, so every size is checked.
  for (int size = 8; size <= 200; ++size) {
    std::ostringstream ini;
    ini << "[Calendar]\r\nShadow=0\r\nRokuyo=0\r\nShowName=0\r\nH_Space=4\r\nWeekType=0\r\nDayType=6\r\n"
        << "YearType=3\r\nMonthType=7\r\nFont.Name=IPAPGothic\r\nFont.Size=" << size << "\r\n";
    WriteFileAtomically(Path("size.ini"), ini.str());
    const std::vector<std::string> lines = LayoutLines({"--settings", Path("size.ini")});
    ASSERT_GT(lines.size(), 30u) << size;
    // Texts by their line: the weekday row and each week.
    std::map<int, std::vector<std::pair<int, int>>> rows;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const std::vector<std::string> f = Fields(lines[i]);
      const int x = std::stoi(f[0]), width = std::stoi(f[4]);
      rows[std::stoi(f[1])].push_back({x, x + width});
    }
    for (auto& [y, spans] : rows) {
      std::sort(spans.begin(), spans.end());
      for (std::size_t i = 1; i < spans.size(); ++i)
        ASSERT_LE(spans[i - 1].second, spans[i].first) << size << " pt, the line at " << y;
    }
  }
}

// Layouts where no text ran into another are listed as they were before the
// columns could widen: FNV-1a hashes of the whole --layout listing, taken
// from the program before that change.
struct UnchangedLayout {
  const char* name;
  int weekType, dayType, size, hSpace;
  bool rokuyo;
  std::uint64_t hash;
};

// 64-bit FNV-1a with its standard offset basis and prime: each byte is xored in, then the hash is
// multiplied, wrapping modulo 2^64.
std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (unsigned char byte : bytes) hash = (hash ^ byte) * 0x100000001B3u;
  return hash;
}

TEST_F(RenderTest, LayoutsWithoutOverlapAreListedAsBefore) {
  // The listings must hash exactly to these values, so any change in positions, sizes or text
  // order shows.
  const UnchangedLayout layouts[] = {
      {"DefaultsAt9pt", 0, 0, 9, 24, true, 0x5801500C2F5EA78Eu},
      {"ShortNamesAt24pt", 1, 0, 24, 24, true, 0x74D97E06C0F2AAB2u},
      {"KanjiWeekdaysAt48pt", 4, 0, 48, 24, false, 0xD5AF82725AC66C1Du},
      {"EnglishAt12ptWideGaps", 0, 0, 12, 100, true, 0x29C1B54D7191E801u},
      // "XXVIII" is wider than the pitch, but never meets a neighbour as wide.
      {"RomanNumeralsClearOfNeighbours", 0, 4, 12, 24, false, 0x28FC28ACAB07346Cu},
      {"FullWidthDigitsAt100pt", 1, 1, 100, 100, true, 0x6C252B080B7798F2u},
      {"InitialsAt200pt", 2, 0, 200, 24, false, 0x0AC350D8D160FCA6u},
      {"LatinNamesAt8pt", 6, 5, 8, 24, true, 0xB48DD60B7E635B49u},
  };
  for (const UnchangedLayout& l : layouts) {
    std::ostringstream ini;
    ini << "[Calendar]\r\nWeekType=" << l.weekType << "\r\nDayType=" << l.dayType << "\r\nFont.Size=" << l.size
        << "\r\nH_Space=" << l.hSpace << "\r\nRokuyo=" << (l.rokuyo ? 1 : 0) << "\r\nFont.Name=IPAPGothic\r\n";
    // A folder of its own: no holiday or schedule lists beside it.
    fs::create_directories(Path("alone"));
    WriteFileAtomically(Path("alone/same.ini"), ini.str());
    const BatchRun r = Batch({"--render", "--layout", "--settings", Path("alone/same.ini"), "--month", "2026-12"});
    ASSERT_EQ(r.status, 0) << l.name << ": " << r.err;
    // On a mismatch the start of the listing is printed to show what changed.
    EXPECT_EQ(Fnv1a(r.out), l.hash) << l.name << "\n" << r.out.substr(0, 400);
  }
}

// The notes of 2024-02 beside a holiday on the 4th (立春) and a schedule on
// the 3rd (節分, and the last quarter that morning).
struct NotesCase {
  const char* name;
  const char* chosen;              // lines of [Calendar]
  std::vector<std::string> names;  // the name lines that carry a name or a note
};

class CalendarNotesLayoutTest : public RenderTest {
 protected:
  // The texts the normal pass draws in the small size, in drawing order.
  std::vector<std::string> SmallTexts(const std::string& chosen, const std::string& month) {
    // Rokuyo and national holidays are off, so the small texts are only the lists' names and the
    // chosen notes.
    fs::create_directories(Path("notes"));
    WriteFileAtomically(Path("notes/k.ini"),
                        "[Calendar]\r\nShadow=0\r\nRokuyo=0\r\nNationalHolidays=0\r\nFont.Size=12\r\n" + chosen);
    WriteFileAtomically(Path("notes/holiday.txt"), Utf8ToCp932("0204休日\r\n"));
    WriteFileAtomically(Path("notes/schedule.txt"), Utf8ToCp932("0203会議\r\n0315集会\r\n"));
    const BatchRun r = Batch({"--render", "--layout", "--settings", Path("notes/k.ini"), "--month", month});
    EXPECT_EQ(r.status, 0) << r.err;
    // The whole listing is kept in `layout` for tests that compare listings rather than texts.
    layout = r.out;
    std::vector<std::string> texts;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      const std::vector<std::string> f = Fields(line);
      // Only text lines with all seven fields and a size of 4 are kept, in drawing order.
      if (f.size() == 7 && f[2] == "4") texts.push_back(f[6]);
    }
    return texts;
  }
  std::string layout;
};

TEST_F(CalendarNotesLayoutTest, ChosenNotesFollowTheNames) {
  // A note follows the day's name after a space, or stands alone on a day with no name; several
  // notes keep this order.
  const NotesCase cases[] = {
      {"NoneByDefault", "", {"会議", "休日"}},
      {"AllOffAsBefore", "ShowSekki=0\r\nShowZassetsu=0\r\nShowMoon=0\r\nShowSenjitsu=0\r\n", {"会議", "休日"}},
      {"SolarTerms", "ShowSekki=1\r\n", {"会議", "休日 立春", "雨水"}},
      {"SeasonalDays", "ShowZassetsu=1\r\n", {"会議 節分", "休日"}},
      {"SeasonalDayBeforeMoonPhase",
       "ShowZassetsu=1\r\nShowMoon=1\r\n",
       {"会議 節分 下弦", "休日", "新月", "上弦", "満月"}},
  };
  // Every case uses February 2024, so the 3rd and the 4th carry the schedule and the holiday.
  for (const NotesCase& c : cases) EXPECT_EQ(SmallTexts(c.chosen, "2024-02"), c.names) << c.name;
}

// 2024-03-15 is both 天赦日 and 一粒万倍日.
TEST_F(CalendarNotesLayoutTest, LuckyDaysJoinedAfterTheSchedule) {
  const std::vector<std::string> texts = SmallTexts("ShowSenjitsu=1\r\n", "2024-03");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "集会 天赦日・一粒万倍日"), texts.end());
}

TEST_F(CalendarNotesLayoutTest, OffOrOutsideTheYearsTheLayoutIsUnchanged) {
  const std::string all = "ShowSekki=1\r\nShowZassetsu=1\r\nShowMoon=1\r\nShowSenjitsu=1\r\n";
  // In years the notes are not computed for, turning all of them on must not change a single byte
  // of the listing.
  for (const char* month : {"1899-02", "2101-02"}) {
    SmallTexts("", month);
    const std::string off = layout;
    SmallTexts(all, month);
    EXPECT_EQ(layout, off) << month;
  }
  SmallTexts("", "2024-02");
  const std::string off = layout;
  // Writing ShowSekki=0 must give the same listing as leaving it out.
  SmallTexts("ShowSekki=0\r\n", "2024-02");
  EXPECT_EQ(layout, off);
}

// ---- The messages' language ---------------------------------------------

// The locale's variables for one test, put back afterwards; the language
// the batch mode set goes back to the Japanese of the other suites.
class LocaleGuard {
 public:
  explicit LocaleGuard(const char* lang) : environment_(lang) {}
  // The body runs before the member's destructor, so the language is reset while the test's locale
  // is still set, and the variables go back afterwards.
  ~LocaleGuard() { SetInterfaceLanguage(TLanguage::Japanese); }

 private:
  testing::LocaleEnvironment environment_;
};

// Kana, kanji, CJK punctuation or full-width forms anywhere in UTF-8 text.
bool HasJapanese(const std::string& text) {
  // The lead byte gives the sequence length; only three-byte sequences are decoded, so the
  // two-byte "×" of the English messages counts as no Japanese. "あ", E3 81 82, decodes to 0x3042.
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length == 3 && i + 2 < text.size()) {
      const char32_t c = (char32_t{lead} & 0x0F) << 12 |
                         (char32_t(static_cast<unsigned char>(text[i + 1])) & 0x3F) << 6 |
                         (char32_t(static_cast<unsigned char>(text[i + 2])) & 0x3F);
      // CJK symbols, kana and kanji lie in 0x3000 to 0x9FFF, full-width forms in 0xFF00 to 0xFFEF.
      if ((c >= 0x3000 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF)) return true;
    }
    i += length;
  }
  return false;
}

// A BMP file header and info header declaring a 24-bit picture of this
// size, followed by `pixelBytes` bytes of zeros.
std::vector<std::uint8_t> BmpDeclaring(std::int32_t width, std::int32_t height, std::size_t pixelBytes) {
  // Little-endian fields of the BMP headers: file size at 2, pixel offset 54 at 10, info header
  // size 40 at 14, width, height, one plane and 24 bits; the zeros leave compression off.
  std::vector<std::uint8_t> b(54 + pixelBytes, 0);
  auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, static_cast<std::uint32_t>(b.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(width), 4);
  put(22, static_cast<std::uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  return b;
}

struct PictureFault {
  const char* name;
  const char* file;
  std::vector<std::uint8_t> bytes;
  const char* japanese;  // today's message after "koyomaru: FILE: "
  const char* english;
};

// 70000 exceeds the 65500 limit on a side; 100 x 100 at 24 bits needs 30000 bytes of rows, and
// only 300 are given.
std::vector<PictureFault> PictureFaults() {
  return {
      {"unreadable format",
       "junk.gif",
       {'j', 'u', 'n', 'k', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
       "認識できない画像形式です",
       "Unrecognized picture format"},
      {"too large", "wide.bmp", BmpDeclaring(70000, 2, 0),
       "画像が大きすぎます: 70000 × 2 ピクセル (一辺 65500、合計 268435456 ピクセルまで)",
       "Picture too large: 70000 × 2 pixels (at most 65500 on a side and 268435456 in all)"},
      {"truncated", "short.bmp", BmpDeclaring(100, 100, 300),
       "画像データが足りません: 100 × 100 ピクセルの画像に対してファイルが小さすぎます",
       "Not enough picture data: the file is too small for a picture of 100 × 100 pixels"},
  };
}

// The locale picks the language when no setting does; under English no
// Japanese reaches the terminal (the file names here are ASCII).
TEST_F(BatchTest, PictureErrorsFollowTheLocale) {
  // Each fault is checked in both languages with the whole of standard error, so nothing else may
  // be printed.
  for (const PictureFault& f : PictureFaults()) {
    WriteFileAtomically(Path(f.file), f.bytes);
    for (const bool english : {false, true}) {
      // A fresh guard for each run restores the locale before the next case.
      LocaleGuard locale(english ? "en_US.UTF-8" : "ja_JP.UTF-8");
      const BatchRun r = Batch({"--convert", Path(f.file), Path("o.bmp")});
      EXPECT_EQ(r.status, 1) << f.name;
      EXPECT_EQ(r.err, "koyomaru: " + Path(f.file) + ": " + (english ? f.english : f.japanese) + "\n") << f.name;
      EXPECT_EQ(HasJapanese(r.err), !english) << f.name << ": " << r.err;
    }
  }
}

// The settings file's Preferences/Language wins over the locale, the
// named file's when there is one, else the default location's.
TEST_F(RenderTest, TheSettingsLanguageWinsOverTheLocale) {
  const PictureFault fault = PictureFaults()[0];
  WriteFileAtomically(Path(fault.file), fault.bytes);
  const struct {
    const char* name;
    const char* lang;
    const char* stored;  // Preferences/Language, or none
    bool named;          // in a file named by --settings, else the default one
    bool english;
  } cases[] = {
      {"en over a Japanese locale", "ja_JP.UTF-8", "en", true, true},
      {"ja over an English locale", "en_US.UTF-8", "ja", true, false},
      {"empty: the locale's Japanese", "ja_JP.UTF-8", "", true, false},
      {"empty: the locale's English", "en_US.UTF-8", "", true, true},
      {"default file's en", "ja_JP.UTF-8", "en", false, true},
      {"default file's ja", "en_US.UTF-8", "ja", false, false},
  };
  // The default settings file is created here and removed after each case, so no case leaks its
  // language into another.
  const fs::path defaultFile = DefaultSettingsLocation().IniFile;
  fs::create_directories(defaultFile.parent_path());
  for (const auto& c : cases) {
    const std::string ini = std::string("[Preferences]\r\nLanguage=") + c.stored + "\r\n";
    WriteFileAtomically(c.named ? fs::path(Path("k.ini")) : defaultFile, std::string_view(ini));
    LocaleGuard locale(c.lang);
    // A named file is read by --render through --settings; the default one by --convert, which
    // names no settings.
    const std::vector<std::string> args =
        c.named
            ? std::vector<std::string>{"--render", Path(fault.file), "-o", Path("o.jpg"), "--settings", Path("k.ini")}
            : std::vector<std::string>{"--convert", Path(fault.file), Path("o.bmp")};
    const BatchRun r = Batch(args);
    EXPECT_EQ(r.err, "koyomaru: " + Path(fault.file) + ": " + (c.english ? fault.english : fault.japanese) + "\n")
        << c.name;
    fs::remove(defaultFile);
  }
}

TEST_F(BatchTest, FormatsAreNamedInTheLanguage) {
  LocaleGuard locale("en_US.UTF-8");
  const BatchRun english = Batch({"--formats"});
  EXPECT_NE(english.out.find("bmp\tBitmap\n"), std::string::npos) << english.out;
  EXPECT_NE(english.out.find("q0\tRaw full-color image\n"), std::string::npos) << english.out;
  EXPECT_FALSE(HasJapanese(english.out)) << english.out;
  ::setenv("LANG", "ja_JP.UTF-8", 1);
  const BatchRun japanese = Batch({"--formats"});
  EXPECT_NE(japanese.out.find("bmp\tビットマップ\n"), std::string::npos) << japanese.out;
  EXPECT_NE(japanese.out.find("jpg\tJPEG イメージファイル\n"), std::string::npos) << japanese.out;
}

// Both programs set the language themselves: koyomaru, without Qt, and
// koyomaru-qt, which koyomaru hands icons and drawings to.
TEST_F(BatchTest, BothProgramsSpeakTheLocalesLanguage) {
  const PictureFault fault = PictureFaults()[1];
  WriteFileAtomically(Path(fault.file), fault.bytes);
  // The built programs run through a shell with LC_ALL and LC_MESSAGES empty, so LANG alone
  // decides; 2>&1 puts the messages into the captured output.
  for (const char* program : {"koyomaru", "koyomaru-qt"}) {
    for (const bool english : {false, true}) {
      const testing::TShellRun run = testing::RunShell(
          std::string("env LC_ALL= LC_MESSAGES= LANG=") + (english ? "en_US.UTF-8" : "ja_JP.UTF-8") + " " +
          KOYOMARU_BINARY_DIR + "/bin/" + program + " --convert " + Path(fault.file) + " " + Path("o.bmp") + " 2>&1");
      EXPECT_EQ(run.status, 1) << program;
      EXPECT_EQ(run.output, "koyomaru: " + Path(fault.file) + ": " + (english ? fault.english : fault.japanese) + "\n")
          << program;
    }
  }
}

// A face chosen where fontconfig names it in Japanese is stored by that
// name; a run in another locale (a timer's, a script's) must draw it with
// the same face, by whichever of its names it is stored.
TEST_F(BatchTest, AFontStoredByAnyOfItsNamesDrawsTheSameInEveryLocale) {
  // FC_LANG sets fontconfig's language while LANG stays neutral; each face and language pair gets
  // its own settings file.
  const auto layout = [&](const std::string& face, const char* fontLanguage) {
    const std::string ini = Path(face + fontLanguage + ".ini");
    WriteFileAtomically(ini, "[Calendar]\r\nFont.Name=" + Utf8ToCp932(face) + "\r\nFont.Size=12\r\n");
    const testing::TShellRun run =
        testing::RunShell(std::string("env LC_ALL= LANG=C.UTF-8 FC_LANG=") + fontLanguage + " " + KOYOMARU_BINARY_DIR +
                          "/bin/koyomaru --render --layout --month 2026-12 --settings " + ini + " 2>&1");
    EXPECT_EQ(run.status, 0) << run.output;
    return run.output;
  };
  // The measures line tells the faces apart; the whole listing must match.
  const auto measures = [](const std::string& listing) { return listing.substr(0, listing.find('\n')); };
  const std::string mincho = layout("IPAMincho", "en");
  // If both faces measured alike, the checks below could not tell a wrong face from the right one.
  ASSERT_NE(measures(mincho), measures(layout("IPAPGothic", "en"))) << "the faces must measure apart for this test";
  for (const char* fontLanguage : {"en", "ja"}) {
    for (const char* face : {"IPAMincho", "IPA明朝"}) {
      // Stored by its Latin or its Japanese name, with fontconfig in either language, the face
      // must give a listing identical to IPAMincho's.
      const std::string drawn = layout(face, fontLanguage);
      EXPECT_TRUE(drawn == mincho) << face << " with fontconfig in " << fontLanguage << ": " << measures(drawn)
                                   << " instead of " << measures(mincho);
    }
  }
}

}  // namespace
}  // namespace koyomaru
