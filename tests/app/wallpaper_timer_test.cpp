/*
 * Tests the monthly wallpaper timer. SystemdQuote and SystemdUnquote have to carry any path into a
 * unit file and back, and NextWallpaperRun has to give the next local 1st of a month at 00:00:10,
 * checked against fixed instants and against systemd-analyze. The --wallpaper-timer batch command
 * writes, reports and removes a user service and timer pair. The fixture points XDG_CONFIG_HOME
 * and XDG_RUNTIME_DIR into a per-process temporary folder and drops the D-Bus address, so units
 * land in units_ and no user manager answers. The last test passes a recording function instead of
 * calling systemctl.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "app/Batch.h"
#include "app/WallpaperTimer.h"
#include "engine/FileIO.h"
#include "tests/support/ShellCommand.h"

namespace koyomaru {
namespace {

namespace fs = std::filesystem;

struct BatchRun {
  int status;
  std::string out, err;
};

// Runs the batch entry point in this process and captures its status and both streams.
BatchRun Batch(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = RunBatch(args, out, err);
  return {status, out.str(), err.str()};
}

// Runs a shell command; its exit status and what it printed.
testing::TShellRun Shell(const std::string& command) { return testing::RunShell(command + " 2>&1"); }

// Wraps the path in single quotes for the shell and writes each quote inside it as '\'' (close,
// escaped quote, reopen). For example, a'b becomes 'a'\''b'.
std::string ShellWord(const fs::path& path) {
  std::string quoted = "'";
  for (char c : path.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// timegm reads the fields as UTC whatever TZ says, so each expected instant stays fixed while the
// tests change the time zone.
std::time_t Utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return ::timegm(&t);
}

// A configuration folder of its own, with no user manager to reach: a test
// never enables a timer in the session of whoever runs it.
class WallpaperTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("wallpaper_timer_test_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "runtime");
    ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (dir_ / "runtime").c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    units_ = dir_ / "config" / "systemd" / "user";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Creates any missing parent folders, so a name may contain subfolders; the content defaults to
  // "x".
  fs::path Write(const std::string& name, std::string_view text = "x") {
    const fs::path path = dir_ / name;
    fs::create_directories(path.parent_path());
    WriteFileAtomically(path, text);
    return path;
  }
  std::string Contents(const fs::path& path) {
    const auto bytes = ReadFileBytes(path);
    return {bytes.begin(), bytes.end()};
  }
  // True if either unit file is still there, so an error that leaves only one of the two behind is
  // caught as well.
  bool UnitsThere() const {
    return fs::exists(units_ / kWallpaperServiceName) || fs::exists(units_ / kWallpaperTimerName);
  }

  fs::path dir_, units_;
};

// Each word is put in double quotes, '%' is doubled so systemd does not read it as a specifier,
// and '"' and '\' get a backslash, so "%h%%" becomes "%%h%%%%". Unquoting two copies joined by a
// space has to give back two equal words. An unquoted word, an open quote, a lone '%' before
// another character and a trailing backslash are all rejected.
TEST(SystemdQuoteTest, QuotesWhatSystemdWouldReadOtherwiseAndReadsItBack) {
  struct Case {
    const char* word;
    const char* quoted;
  };
  const Case cases[] = {
      {"/usr/bin/koyomaru", R"("/usr/bin/koyomaru")"},
      {"/home/a b/photo.jpg", R"("/home/a b/photo.jpg")"},
      {"100%.jpg", R"("100%%.jpg")"},
      {"%h%%", R"("%%h%%%%")"},
      {R"(say "hi".jpg)", R"("say \"hi\".jpg")"},
      {R"(back\slash)", R"("back\\slash")"},
      {"", R"("")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SystemdQuote(c.word), c.quoted) << c.word;
    const auto words = SystemdUnquote(std::string(c.quoted) + " " + c.quoted);
    ASSERT_TRUE(words) << c.quoted;
    EXPECT_EQ(*words, (std::vector<std::string>{c.word, c.word})) << c.quoted;
  }
  for (const char* malformed : {R"(bare)", R"("open)", R"("50%x")", R"("tail\)"})
    EXPECT_FALSE(SystemdUnquote(malformed)) << malformed;
}

TEST(NextWallpaperRunTest, IsTheNextFirstOfAMonthTenSecondsPastMidnight) {
  // TZ is saved now and restored after the loop, so later tests see the caller's zone.
  const char* const oldTz = std::getenv("TZ");
  const std::string savedTz = oldTz ? oldTz : "";
  struct Case {
    const char* name;
    const char* tz;
    std::time_t now, next;
  };
  // A time exactly at the run moves on to the next month. In Berlin, 1 April 00:00:10 falls under
  // summer time (UTC+2), which is 31 March 22:00:10 UTC.
  const Case cases[] = {
      {"mid month", "UTC", Utc(2026, 12, 13, 12, 0, 0), Utc(2027, 1, 1, 0, 0, 10)},
      {"just before the run", "UTC", Utc(2027, 3, 1, 0, 0, 9), Utc(2027, 3, 1, 0, 0, 10)},
      {"at the run", "UTC", Utc(2027, 3, 1, 0, 0, 10), Utc(2027, 4, 1, 0, 0, 10)},
      {"end of February in a leap year", "UTC", Utc(2028, 2, 29, 23, 59, 59), Utc(2028, 3, 1, 0, 0, 10)},
      // Local midnight, not UTC's: 2027-01-01 00:00:10 in Tokyo is 15:00:10 UTC the day before.
      {"east of UTC", "Asia/Tokyo", Utc(2026, 12, 31, 14, 0, 0), Utc(2026, 12, 31, 15, 0, 10)},
      // Summer time: 1 April is UTC+2 in Berlin.
      {"across a change of summer time", "Europe/Berlin", Utc(2027, 3, 15, 0, 0, 0), Utc(2027, 3, 31, 22, 0, 10)},
  };
  for (const Case& c : cases) {
    ::setenv("TZ", c.tz, 1);
    ::tzset();
    EXPECT_EQ(NextWallpaperRun(c.now), c.next) << c.name;
  }
  if (oldTz)
    ::setenv("TZ", savedTz.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

TEST(NextWallpaperRunTest, AgreesWithSystemdOnTheTimersCalendar) {
  // systemd-analyze reads the same calendar string that goes into the timer unit, so our computed
  // time is checked against systemd's own reading of it.
  auto [status, output] = Shell(std::string("systemd-analyze calendar '") + kWallpaperCalendar + "'");
  ASSERT_EQ(status, 0) << output;
  // The two clocks are read a moment apart: only the tenth second of the
  // 1st of a month can fall between them.
  const std::string ours = FormatRunTime(NextWallpaperRun(std::time(nullptr)));
  EXPECT_NE(output.find("Next elapse: " + ours), std::string::npos) << output << "ours: " << ours;
  // This check stays valid whatever time format the Next elapse line uses.
  EXPECT_NE(output.find("-01 00:00:10"), std::string::npos) << output;
}

TEST_F(WallpaperTimerTest, UnitsPassSystemdsCheckWithSpacesPercentsAndQuotesInTheirPaths) {
  // The picture's path holds a space, '%', double quotes and a backslash, and the settings path
  // holds "%h", which systemd would otherwise expand to the home folder.
  const fs::path picture = Write("my 100% \"best\" pictures/a\\b c.jpg");
  const fs::path settings = Write("settings %h/koyomaru.ini");
  ASSERT_EQ(Batch({"--wallpaper-timer", "on", picture.string(), "--settings", settings.string()}).status, 0);

  const std::string service = Contents(units_ / kWallpaperServiceName);
  const std::string timer = Contents(units_ / kWallpaperTimerName);
  EXPECT_NE(service.find("Type=oneshot\n"), std::string::npos) << service;
  EXPECT_NE(timer.find("OnCalendar=*-*-01 00:00:10\n"), std::string::npos) << timer;
  EXPECT_NE(timer.find("Persistent=true\n"), std::string::npos) << timer;
  EXPECT_NE(timer.find("[Install]\nWantedBy=timers.target\n"), std::string::npos) << timer;
  // The command is this test program, which exists, as systemd's check
  // requires of ExecStart.
  EXPECT_NE(service.find("ExecStart="), std::string::npos);
  // Each argument is quoted on its own, '%' doubled and quote and backslash escaped. "--month now"
  // is appended so that each run draws the month in which it fires.
  const std::string expected = R"("--wallpaper" ")" + dir_.string() + R"(/my 100%% \"best\" pictures/a\\b c.jpg" )" +
                               R"("--settings" ")" + dir_.string() + R"(/settings %%h/koyomaru.ini" "--month" "now")";
  EXPECT_NE(service.find(expected + "\n"), std::string::npos) << service;

  auto [status, output] = Shell("systemd-analyze verify " + ShellWord(units_ / kWallpaperServiceName) + " " +
                                ShellWord(units_ / kWallpaperTimerName));
  // systemd-analyze verify has to exit 0 with no output at all, so warnings count as failures too.
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(output, "");
}

TEST_F(WallpaperTimerTest, OnStatusOffRoundTripWithoutAUserManager) {
  const fs::path picture = Write("pictures/photo.jpg");
  const fs::path settings = Write("koyomaru.ini");
  EXPECT_EQ(Batch({"--wallpaper-timer", "status"}).out, "off\n");

  // A relative picture is made absolute: the timer runs in another folder.
  const fs::path oldFolder = fs::current_path();
  // The working folder is put back before any assertion, since an ASSERT returns early and would
  // otherwise leave the process in dir_.
  fs::current_path(dir_);
  const BatchRun on = Batch({"--wallpaper-timer", "on", "--settings", settings.string(), "pictures/photo.jpg"});
  fs::current_path(oldFolder);
  ASSERT_EQ(on.status, 0) << on.err;
  // With no manager answering, "on" still succeeds. It writes the units and prints the systemctl
  // command the user has to run.
  EXPECT_NE(on.out.find("No systemd user manager answered"), std::string::npos) << on.out;
  EXPECT_NE(on.out.find("systemctl --user enable --now koyomaru-wallpaper.timer"), std::string::npos) << on.out;

  const BatchRun status = Batch({"--wallpaper-timer", "status"});
  EXPECT_EQ(status.status, 0);
  EXPECT_TRUE(status.out.starts_with("on\n")) << status.out;
  EXPECT_NE(status.out.find("picture: " + picture.string() + "\n"), std::string::npos) << status.out;
  EXPECT_NE(status.out.find("settings: " + settings.string() + "\n"), std::string::npos) << status.out;
  EXPECT_NE(status.out.find("next run: " + FormatRunTime(NextWallpaperRun(std::time(nullptr)))), std::string::npos)
      << status.out;

  // Turned on again, for another picture: the units are replaced.
  const fs::path other = Write("other.jpg");
  // Turning the timer on while it is already on rewrites the units, and the status then names the
  // new picture.
  ASSERT_EQ(Batch({"--wallpaper-timer", "on", other.string(), "--settings", settings.string()}).status, 0);
  EXPECT_NE(Batch({"--wallpaper-timer", "status"}).out.find("picture: " + other.string() + "\n"), std::string::npos);

  const BatchRun off = Batch({"--wallpaper-timer", "off"});
  EXPECT_EQ(off.status, 0) << off.err;
  EXPECT_FALSE(UnitsThere());
  EXPECT_EQ(Batch({"--wallpaper-timer", "status"}).out, "off\n");
  // Off when already off is no error.
  EXPECT_EQ(Batch({"--wallpaper-timer", "off"}).status, 0);
}

TEST_F(WallpaperTimerTest, MistakesWriteNoUnits) {
  const std::string picture = Write("photo.jpg").string();
  const std::string settings = Write("koyomaru.ini").string();
  fs::create_directories(dir_ / "folder.jpg");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  // Status 2 marks a usage error and status 1 a problem found on disk. A folder whose name looks
  // like a picture is rejected as well, and every case must leave no unit file behind.
  const Case cases[] = {
      {"no action", {"--wallpaper-timer"}, 2, "--wallpaper-timer takes"},
      {"unknown action", {"--wallpaper-timer", "maybe"}, 2, "--wallpaper-timer takes"},
      {"on without a picture", {"--wallpaper-timer", "on"}, 2, "--wallpaper-timer takes"},
      {"on with two pictures", {"--wallpaper-timer", "on", picture, picture}, 2, "--wallpaper-timer takes"},
      {"settings without a file", {"--wallpaper-timer", "on", picture, "--settings"}, 2, "--wallpaper-timer takes"},
      {"status with a picture", {"--wallpaper-timer", "status", picture}, 2, "--wallpaper-timer takes"},
      {"missing picture", {"--wallpaper-timer", "on", picture + ".gone", "--settings", settings}, 1, "no such file"},
      {"picture is a folder",
       {"--wallpaper-timer", "on", (dir_ / "folder.jpg").string(), "--settings", settings},
       1,
       "folder"},
      {"missing settings",
       {"--wallpaper-timer", "on", picture, "--settings", settings + ".gone"},
       2,
       "no such settings file"},
      // The test's configuration folder holds no settings.
      {"no settings saved", {"--wallpaper-timer", "on", picture}, 1, "no settings saved yet"},
  };
  for (const Case& c : cases) {
    const BatchRun r = Batch(c.args);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    EXPECT_FALSE(UnitsThere()) << c.name;
  }
}

// A user manager that answers, standing in for systemctl --user.
std::vector<std::vector<std::string>> managerCalls;
// Records each set of systemctl arguments and reports success, as if a manager had answered.
bool AnsweringManager(const std::vector<std::string>& args) {
  managerCalls.push_back(args);
  return true;
}

TEST_F(WallpaperTimerTest, AnAnsweringManagerIsReloadedAndTheTimerEnabledAndDisabled) {
  const fs::path picture = Write("photo.jpg");
  const fs::path settings = Write("koyomaru.ini");
  managerCalls.clear();
  // When the manager answers, the reply gives the next run time instead of a command to run by
  // hand.
  const std::string said = TurnWallpaperTimerOn(picture, settings, AnsweringManager);
  EXPECT_NE(said.find("next: "), std::string::npos) << said;
  using Calls = std::vector<std::vector<std::string>>;
  EXPECT_EQ(managerCalls, (Calls{{"daemon-reload"}, {"enable", "--now", "koyomaru-wallpaper.timer"}}));

  managerCalls.clear();
  TurnWallpaperTimerOff(AnsweringManager);
  // Turning off reloads, disables and stops the timer, then reloads again after the unit files
  // have been removed.
  EXPECT_EQ(managerCalls,
            (Calls{{"daemon-reload"}, {"disable", "--now", "koyomaru-wallpaper.timer"}, {"daemon-reload"}}));
  EXPECT_FALSE(UnitsThere());
}

}  // namespace
}  // namespace koyomaru
