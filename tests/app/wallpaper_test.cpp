/*
 * Tests the wallpaper code in layers. WallpaperSettersFor turns an XDG_CURRENT_DESKTOP value and a
 * sway flag into an ordered list of setter functions, while WallpaperFolder and WallpaperFileName
 * decide where the picture is written. PutWallpaper writes the month's file through a writer
 * callback, tries the setters in order and removes earlier months, and it is driven here with
 * recording fakes that share the global `asked`. The built koyomaru binary is then run through a
 * shell with a keyfile GSettings backend under a temporary root, and the keys it sets are read
 * back with gsettings. RunBatch's argument checks come last.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/Batch.h"
#include "app/DesktopWallpaper.h"
#include "app/Settings.h"
#include "app/Wallpaper.h"
#include "engine/FileIO.h"
#include "pictures/Bitmap.h"
#include "pictures/Jpeg.h"
#include "tests/support/ShellCommand.h"

namespace koyomaru {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The table pins down the mapping. A desktop value is split on ':' and only whole entries count,
// with case ignored ("gnome", "CINNAMON"). Setters follow the order of the entries ("MATE:GNOME"
// gives MATE first), and two names for the same way give it only once. The sway setter is appended
// last when the flag is set, even with an empty desktop. Empty, unknown or bare-separator values
// yield an empty list.
TEST(WallpaperSettersFor, PicksTheWaysOfEveryKnownEntryInOrder) {
  struct Case {
    const char* desktop;
    bool sway;
    std::vector<TWallpaperSetter> setters;
  };
  const Case cases[] = {
      {"GNOME", false, {SetGnomeWallpaper}},
      {"ubuntu:GNOME", false, {SetGnomeWallpaper}},
      {"Unity:GNOME", false, {SetGnomeWallpaper}},  // one way, named twice
      {"Budgie:GNOME", false, {SetGnomeWallpaper}},
      {"Pantheon", false, {SetGnomeWallpaper}},
      {"gnome", false, {SetGnomeWallpaper}},
      {"X-Cinnamon", false, {SetCinnamonWallpaper}},
      {"CINNAMON", false, {SetCinnamonWallpaper}},
      {"MATE", false, {SetMateWallpaper}},
      {"KDE", false, {SetPlasmaWallpaper}},
      {"XFCE", false, {SetXfceWallpaper}},
      {"LXQt", false, {SetLxqtWallpaper}},
      {"MATE:GNOME", false, {SetMateWallpaper, SetGnomeWallpaper}},
      {"sway", true, {SetSwayWallpaper}},
      {"", true, {SetSwayWallpaper}},
      {"GNOME", true, {SetGnomeWallpaper, SetSwayWallpaper}},
      {"", false, {}},
      {"Foo", false, {}},
      {"GNOMEX:XGNOME", false, {}},  // whole entries only
      {"::", false, {}},
  };
  // The failure message names both the desktop and the flag, so a failing row can be told apart
  // from the others.
  for (const Case& c : cases)
    EXPECT_EQ(WallpaperSettersFor(c.desktop, c.sway), c.setters) << c.desktop << " sway=" << c.sway;
}

// XDG_DATA_HOME counts only when it is absolute; an empty or relative value falls back to the home
// folder's .local/share. File names pad the year to four digits and the month to two, so 999y/12
// gives koyomaru-0999-12.jpg.
TEST(WallpaperFolder, FollowsXdgDataHomeOnlyWhenAbsolute) {
  EXPECT_EQ(WallpaperFolder("/d", "/home/u"), fs::path("/d/koyomaru/wallpaper"));
  EXPECT_EQ(WallpaperFolder("", "/home/u"), fs::path("/home/u/.local/share/koyomaru/wallpaper"));
  EXPECT_EQ(WallpaperFolder("rel", "/home/u"), fs::path("/home/u/.local/share/koyomaru/wallpaper"));
  EXPECT_EQ(WallpaperFileName(2027y / 3), "koyomaru-2027-03.jpg");
  EXPECT_EQ(WallpaperFileName(999y / 12), "koyomaru-0999-12.jpg");
}

// Ways that answer as told and record that they were asked.
std::vector<std::string> asked;
// Reports NotFound under the name "way A". The failure message below shows it as "way A (not
// found: schema not installed)".
TWallpaperOutcome Missing(const fs::path&) {
  asked.push_back("missing");
  return {TWallpaperOutcome::Result::NotFound, "way A", "schema not installed"};
}
TWallpaperOutcome Refusing(const fs::path&) {
  asked.push_back("refusing");
  return {TWallpaperOutcome::Result::Failed, "way B", "cannot write key"};
}
// Checking that the file exists at the moment of the call makes any PutWallpaper that asks a
// setter before writing the file fail this test.
TWallpaperOutcome Taking(const fs::path& picture) {
  asked.push_back("taking " + picture.filename().string());
  EXPECT_TRUE(fs::exists(picture)) << "set before it was written";
  return {TWallpaperOutcome::Result::Set, "way C", ""};
}

// Each test clears `asked` and starts from a folder that does not exist yet, so PutWallpaper has
// to create it.
class PutWallpaperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    asked.clear();
    // The folder sits two levels below a root named with the process id.
    // parent_path().parent_path() is that root, so a single remove_all clears the "a" level as
    // well, and parallel runs do not meet.
    folder_ = fs::temp_directory_path() / ("wallpaper_test_" + std::to_string(::getpid())) / "a" / "wallpaper";
    fs::remove_all(folder_.parent_path().parent_path());
  }
  void TearDown() override { fs::remove_all(folder_.parent_path().parent_path()); }
  void Touch(const std::string& name) {
    fs::create_directories(folder_);
    WriteFileAtomically(folder_ / name, std::string_view("old"));
  }
  // Always puts March 2027 with a writer that stores "new", so the file can be told apart from the
  // "old" ones written by Touch.
  TWallpaperReport Put(const std::vector<TWallpaperSetter>& setters) {
    return PutWallpaper(
        2027y / 3, [](const fs::path& file) { WriteFileAtomically(file, std::string_view("new")); }, folder_, setters);
  }
  // directory_iterator gives no fixed order, so the names are sorted before they are compared.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path folder_;
};

// Earlier months (2027-02 and 2026-12) are deleted, while files not named like a month's wallpaper
// are kept even when they start with "koyomaru-". The current month's file is overwritten with the
// new bytes. Setters are tried only until one answers Set, so the trailing Missing is never asked,
// and a success leaves the message empty.
TEST_F(PutWallpaperTest, FirstWayThatSetsWinsAndEarlierMonthsGo) {
  Touch("koyomaru-2027-02.jpg");
  Touch("koyomaru-2026-12.jpg");
  Touch("koyomaru-2027-03.jpg");  // replaced, not removed
  Touch("holiday.jpg");
  Touch("koyomaru-notes.txt");
  const TWallpaperReport r = Put({Missing, Refusing, Taking, Missing});
  EXPECT_TRUE(r.set);
  EXPECT_EQ(r.message, "");
  EXPECT_EQ(r.file, folder_ / "koyomaru-2027-03.jpg");
  EXPECT_EQ(asked, (std::vector<std::string>{"missing", "refusing", "taking koyomaru-2027-03.jpg"}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"holiday.jpg", "koyomaru-2027-03.jpg", "koyomaru-notes.txt"}));
  auto bytes = ReadFileBytes(r.file);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
}

// When no setter succeeds, every file is kept. The message names the written file and lists each
// way as "name (not found|failed: reason)", with the ways joined by "; ".
TEST_F(PutWallpaperTest, NotSetKeepsEveryFileAndSaysWhatWasTried) {
  Touch("koyomaru-2027-02.jpg");
  const TWallpaperReport r = Put({Missing, Refusing});
  EXPECT_FALSE(r.set);
  EXPECT_EQ(r.message, "wrote " + r.file.string() +
                           " but could not set it as the wallpaper: tried way A (not found: schema not installed); "
                           "way B (failed: cannot write key)");
  EXPECT_EQ(Names(), (std::vector<std::string>{"koyomaru-2027-02.jpg", "koyomaru-2027-03.jpg"}));
}

// An empty list of ways still creates the folder and writes the month's file, and the report says
// "tried nothing".
TEST_F(PutWallpaperTest, NoWayForTheDesktopStillWritesTheFile) {
  const TWallpaperReport r = Put({});
  EXPECT_FALSE(r.set);
  EXPECT_NE(r.message.find("wrote " + r.file.string()), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("tried nothing"), std::string::npos) << r.message;
  EXPECT_EQ(Names(), (std::vector<std::string>{"koyomaru-2027-03.jpg"}));
}

// The writer's EFileError passes straight through PutWallpaper, no setter is asked and the earlier
// month survives, so a failed write never removes an older wallpaper.
TEST_F(PutWallpaperTest, WriteFailureIsNeitherSetNorCleanedUp) {
  Touch("koyomaru-2027-02.jpg");
  EXPECT_THROW(PutWallpaper(2027y / 3, [](const fs::path& file) { throw EFileError(file.string() + ": disk full"); },
                            folder_, {Taking}),
               EFileError);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(Names(), (std::vector<std::string>{"koyomaru-2027-02.jpg"}));
}

// The real command in a session of its own: GSettings keeps its keys in a
// key file under a temporary XDG_CONFIG_HOME, read back by the gsettings
// tool, as a desktop would read them.
class WallpaperCommandTest : public ::testing::Test {
 protected:
  // Only the config folder is created, so the binary has to make the data path itself. The 64x48
  // 24-bit picture is filled with i*5 truncated to a byte, which gives a non-uniform image that a
  // later size check can be traced back to.
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("wallpaper_command_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "config");
    TBitmap b;
    b.SetSize(64, 48, 24);
    for (std::size_t i = 0; i < b.Pixels().size(); ++i) b.Pixels()[i] = static_cast<std::uint8_t>(i * 5);
    b.SaveToFile(root_ / "in.bmp");
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path Folder() const { return root_ / "data" / "koyomaru" / "wallpaper"; }

  using Run = testing::TShellRun;
  // `env` sets the session; SWAYSOCK and any schema folder of the caller's
  // are cleared.
  Run Shell(const std::string& env, const std::string& command) const {
    // `env -u` clears the caller's SWAYSOCK, schema folder and D-Bus address before the
    // assignments. Assignments passed in `env` come after the -u options, so a test can put
    // GSETTINGS_SCHEMA_DIR back. The offscreen platform lets the Qt-based --wallpaper mode run
    // without a display, and 2>&1 folds error messages into the output that is checked.
    const std::string line =
        "env -u SWAYSOCK -u GSETTINGS_SCHEMA_DIR -u DBUS_SESSION_BUS_ADDRESS GSETTINGS_BACKEND=keyfile "
        "XDG_CONFIG_HOME=" +
        (root_ / "config").string() + " XDG_DATA_HOME=" + (root_ / "data").string() + " QT_QPA_PLATFORM=offscreen " +
        env + " " + command + " 2>&1";
    return testing::RunShell(line);
  }
  // By default the month is pinned to 2027-03, so the written file name is known in advance.
  Run Wallpaper(const std::string& desktop, const std::string& extra = "--month 2027-03") const {
    return Shell("XDG_CURRENT_DESKTOP=" + desktop, std::string(KOYOMARU_BINARY_DIR) + "/bin/koyomaru --wallpaper " +
                                                       (root_ / "in.bmp").string() + " " + extra);
  }
  // Runs through the same environment, so gsettings reads the key file the binary wrote. The raw
  // output keeps its trailing newline, which is why the expected values end in "\n".
  std::string Get(const std::string& schema, const std::string& key) const {
    Run r = Shell("", "gsettings get " + schema + " " + key);
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output;
  }
  fs::path root_;
};

// The written JPEG keeps the 64x48 size of the input, and an unrelated "mine.jpg" in the same
// folder is left alone.
TEST_F(WallpaperCommandTest, GnomeGetsTheFileOfTheMonthAndOldMonthsGo) {
  fs::create_directories(Folder());
  WriteFileAtomically(Folder() / "koyomaru-2027-02.jpg", std::string_view("old"));
  WriteFileAtomically(Folder() / "mine.jpg", std::string_view("mine"));
  const Run r = Wallpaper("ubuntu:GNOME");
  ASSERT_EQ(r.status, 0) << r.output;
  const fs::path file = Folder() / "koyomaru-2027-03.jpg";
  const std::string uri = "'file://" + file.string() + "'\n";
  EXPECT_EQ(Get("org.gnome.desktop.background", "picture-uri"), uri);
  EXPECT_EQ(Get("org.gnome.desktop.background", "picture-uri-dark"), uri);
  EXPECT_EQ(Get("org.gnome.desktop.background", "picture-options"), "'zoom'\n");
  EXPECT_FALSE(fs::exists(Folder() / "koyomaru-2027-02.jpg"));
  EXPECT_TRUE(fs::exists(Folder() / "mine.jpg"));
  TJPEGImage written;
  written.LoadFromFile(file);
  EXPECT_EQ(written.Width(), 64);
  EXPECT_EQ(written.Height(), 48);
}

// Leaving --quality out gives the same bytes as an explicit 92, and quality 20 gives a strictly
// smaller file for the same picture.
TEST_F(WallpaperCommandTest, QualityIs92UnlessTold) {
  ASSERT_EQ(Wallpaper("GNOME").status, 0);
  const auto told92 = ReadFileBytes(Folder() / "koyomaru-2027-03.jpg");
  ASSERT_EQ(Wallpaper("GNOME", "--month 2027-03 --quality 92").status, 0);
  EXPECT_EQ(ReadFileBytes(Folder() / "koyomaru-2027-03.jpg"), told92);
  ASSERT_EQ(Wallpaper("GNOME", "--month 2027-03 --quality 20").status, 0);
  EXPECT_LT(ReadFileBytes(Folder() / "koyomaru-2027-03.jpg").size(), told92.size());
}

TEST_F(WallpaperCommandTest, NowIsThisMonth) {
  ASSERT_EQ(Wallpaper("GNOME", "--month now").status, 0);
  const std::chrono::year_month_day today = LocalToday();
  EXPECT_TRUE(fs::exists(Folder() / WallpaperFileName(today.year() / today.month())));
}

// Cinnamon and MATE have no schema on a system without them; Plasma and
// XFCE no service on a session without a bus; LXQt no pcmanfm-qt on the
// path; an unknown desktop has no way at all.  Each writes the file, keeps
// it, names it and what was tried, and fails.
TEST_F(WallpaperCommandTest, DesktopNotFoundKeepsTheFileAndSaysSo) {
  struct Case {
    const char* desktop;
    const char* tried;
  };
  const Case cases[] = {
      {"X-Cinnamon", "GSettings org.cinnamon.desktop.background (not found: schema not installed)"},
      {"MATE", "GSettings org.mate.background (not found: schema not installed)"},
      {"KDE", "D-Bus org.kde.plasmashell /PlasmaShell org.kde.PlasmaShell.evaluateScript (not found"},
      {"XFCE", "xfconf org.xfce.Xfconf channel xfce4-desktop (not found"},
      {"LXQt", "pcmanfm-qt --set-wallpaper (not found: pcmanfm-qt is not on PATH)"},
      {"Foo", "tried nothing"},
  };
  // All cases share one root_, so the earlier month is written again each time. Exit status 1
  // means the file was written but not set. The KDE and XFCE texts stop at "(not found" so that
  // the reason given may vary.
  for (const Case& c : cases) {
    fs::create_directories(Folder());
    WriteFileAtomically(Folder() / "koyomaru-2027-02.jpg", std::string_view("old"));
    const Run r = Wallpaper(c.desktop);
    EXPECT_EQ(r.status, 1) << c.desktop << r.output;
    const fs::path file = Folder() / "koyomaru-2027-03.jpg";
    EXPECT_NE(r.output.find("wrote " + file.string()), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.tried), std::string::npos) << r.output;
    EXPECT_TRUE(fs::exists(file)) << c.desktop;
    EXPECT_TRUE(fs::exists(Folder() / "koyomaru-2027-02.jpg")) << c.desktop;
  }
}

// The same ways set a desktop whose schema is there: a stand-in for each,
// compiled into a schema folder of the test's own.
TEST_F(WallpaperCommandTest, CinnamonAndMateSetTheirKeysWhenInstalled) {
  const fs::path schemas = root_ / "schemas";
  fs::create_directories(schemas);
  WriteFileAtomically(schemas / "stand-in.gschema.xml", std::string_view(R"(<schemalist>
  <schema id="org.cinnamon.desktop.background" path="/org/cinnamon/desktop/background/">
    <key name="picture-uri" type="s"><default>''</default></key>
  </schema>
  <schema id="org.mate.background" path="/org/mate/desktop/background/">
    <key name="picture-filename" type="s"><default>''</default></key>
  </schema>
</schemalist>
)"));
  // The compiled schemas sit in a folder of the test's own and are reached only through
  // GSETTINGS_SCHEMA_DIR. Both the binary and the gsettings reads get that variable, so the keys
  // they see live in the same schema.
  ASSERT_EQ(Shell("", "glib-compile-schemas " + schemas.string()).status, 0);
  const std::string dir = "GSETTINGS_SCHEMA_DIR=" + schemas.string();
  const fs::path file = Folder() / "koyomaru-2027-03.jpg";
  const std::string bin = std::string(KOYOMARU_BINARY_DIR) + "/bin/koyomaru --wallpaper " +
                          (root_ / "in.bmp").string() + " --month 2027-03";
  Run r = Shell(dir + " XDG_CURRENT_DESKTOP=X-Cinnamon", bin);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(Shell(dir, "gsettings get org.cinnamon.desktop.background picture-uri").output,
            "'file://" + file.string() + "'\n");
  r = Shell(dir + " XDG_CURRENT_DESKTOP=MATE", bin);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(Shell(dir, "gsettings get org.mate.background picture-filename").output, "'" + file.string() + "'\n");
}

TEST(WallpaperUsage, ArgumentsAreChecked) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--wallpaper"}, "--wallpaper needs one picture"},
      {{"--wallpaper", "a.jpg", "b.jpg"}, "--wallpaper needs one picture"},
      {{"--wallpaper", "a.jpg", "--month", "later"}, "--month takes YYYY-MM"},
      {{"--wallpaper", "a.jpg", "-o", "x.jpg"}, "unknown option: -o"},
      {{"--wallpaper", "a.jpg", "--progressive"}, "unknown option: --progressive"},
      {{"--wallpaper", "a.jpg", "--quality", "101"}, "--quality takes a number"},
  };
  // Every case must return kBatchUsageError and name its problem on the error stream. The failure
  // message shows the last argument to tell the cases apart.
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(RunBatch(c.args, out, err), kBatchUsageError) << c.args.back();
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
  }
  // The --wallpaper mode needs Qt even though it is run from the command line.
  EXPECT_TRUE(BatchNeedsQt({"--wallpaper", "a.jpg"}));
}

}  // namespace
}  // namespace koyomaru
