/*
 * Installs, removes and reports a systemd user timer that reruns the program with --wallpaper each
 * month. TurnWallpaperTimerOn writes a service unit, whose ExecStart is built word by word with
 * SystemdQuote, and a timer unit into the user unit folder. It then asks the user manager, through
 * the TUserManager callback, to reload and enable the timer. WallpaperTimerStatus reads the
 * service back and parses ExecStart with SystemdUnquote, so the two quoting functions must stay
 * inverses and the word order must stay fixed. NextWallpaperRun computes the next run locally
 * rather than asking systemd.
 */
#include "app/WallpaperTimer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "engine/FileIO.h"
#include "engine/Paths.h"

// The current environment is passed on unchanged to systemctl.
extern char** environ;

namespace koyomaru {

namespace fs = std::filesystem;

namespace {

fs::path RequireUnitFolder() {
  std::optional<fs::path> folder = SystemdUserUnitFolder();
  if (!folder) throw EFileError("no home folder for the systemd user units");
  return *folder;
}

std::string ReadText(const fs::path& file) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(file);
  return {bytes.begin(), bytes.end()};
}

// Returned, not thrown, when daemon-reload fails. The units stay written so that the user can
// enable them by hand.
std::string EnableHint(const fs::path& folder) {
  return "No systemd user manager answered; the timer's units are in " + folder.string() +
         ".\nTo enable it, run in your session:\n"
         "  systemctl --user daemon-reload\n"
         "  systemctl --user enable --now " +
         kWallpaperTimerName + "\n";
}

}  // namespace

std::optional<fs::path> SystemdUserUnitFolder(std::string_view xdgConfigHome, std::string_view home) {
  std::optional<fs::path> config = UserConfigHome(xdgConfigHome, home);
  if (!config) return std::nullopt;
  return *config / "systemd" / "user";
}

std::optional<fs::path> SystemdUserUnitFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // An unset XDG_CONFIG_HOME is passed on as "".
  return SystemdUserUnitFolder(xdg ? xdg : "", HomeFolder());
}

std::string SystemdQuote(std::string_view word) {
  std::string quoted = "\"";
  for (char c : word) {
    // For example, the word a"b%c becomes "a\"b%%c".
    if (c == '\\' || c == '"') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return quoted + '"';
}

std::optional<std::vector<std::string>> SystemdUnquote(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    // A bare word anywhere rejects the whole line.
    if (line[i] != '"') return std::nullopt;
    std::string word;
    for (++i;; ++i) {
      if (i >= line.size()) return std::nullopt;
      const char c = line[i];
      if (c == '"') break;
      if (c == '\\' || c == '%') {
        // A backslash escapes any next character, while a percent must be doubled. So "50%%" gives
        // 50%, and "50%x" or a trailing escape gives nothing.
        if (i + 1 >= line.size() || (c == '%' && line[i + 1] != '%')) return std::nullopt;
        ++i;
      }
      word += line[i];
    }
    words.push_back(word);
    ++i;
  }
  return words;
}

std::string WallpaperServiceUnit(const fs::path& command, const fs::path& picture, const fs::path& settings) {
  std::string exec;
  // Seven words: WallpaperTimerStatus reads the picture at index 2 and the settings at index 4.
  // "--month now" lets each run take the month at run time.
  for (const std::string& word :
       {command.string(), std::string("--wallpaper"), picture.string(), std::string("--settings"), settings.string(),
        std::string("--month"), std::string("now")}) {
    if (!exec.empty()) exec += ' ';
    exec += SystemdQuote(word);
  }
  return "[Unit]\n"
         "Description=Koyomaru: this month's calendar as the wallpaper\n"
         "\n"
         "[Service]\n"
         "Type=oneshot\n"
         "ExecStart=" +
         exec + "\n";
}

std::string WallpaperTimerUnit() {
  return std::string(
             "[Unit]\n"
             "Description=Koyomaru: a new calendar wallpaper every month\n"
             "\n"
             "[Timer]\n"
             "OnCalendar=") +
         kWallpaperCalendar +
         "\n"
         // A machine that was off at the turn of the month catches up at
         // the next login.
         "Persistent=true\n"
         "\n"
         "[Install]\n"
         "WantedBy=timers.target\n";
}

std::time_t NextWallpaperRun(std::time_t now) {
  std::tm local{};
  ::localtime_r(&now, &local);
  // ahead 0 keeps this month's 1st only if it is still ahead. For example, at 00:00:05 on the 1st
  // it gives 00:00:10 that day, and otherwise the next month. tm_mon 12 becomes January of the
  // next year.
  for (int ahead = 0;; ++ahead) {
    std::tm first{};
    first.tm_year = local.tm_year;
    first.tm_mon = local.tm_mon + ahead;  // mktime carries it into the year
    first.tm_mday = 1;
    first.tm_sec = 10;
    // -1 lets mktime decide whether daylight saving time applies on that date.
    first.tm_isdst = -1;
    const std::time_t when = std::mktime(&first);
    if (when > now) return when;
  }
}

std::string FormatRunTime(std::time_t when) {
  std::tm local{};
  ::localtime_r(&when, &local);
  char text[64];
  // strftime returns 0 when the text does not fit, which would give an empty string.
  const std::size_t n = std::strftime(text, sizeof text, "%a %Y-%m-%d %H:%M:%S %Z", &local);
  return {text, n};
}

bool RunSystemctlUser(const std::vector<std::string>& args) {
  std::vector<std::string> words{"systemctl", "--user", "--quiet"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // Its messages are not ours to show: the caller says what it means.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // All three standard streams go to /dev/null.
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
  pid_t pid = 0;
  // The PATH is searched. A spawn failure, such as no systemctl at all, reads as no answer.
  const int error = ::posix_spawnp(&pid, "systemctl", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return false;
  int status = 0;
  // Waiting is retried when a signal interrupts it. Any other error counts as failure.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  // A child killed by a signal counts as failure, as does a nonzero exit.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string TurnWallpaperTimerOn(const fs::path& picture, const fs::path& settings, TUserManager manager) {
  const fs::path folder = RequireUnitFolder();
  // Absolute paths make the service independent of the working folder it starts in.
  const fs::path absolutePicture = fs::absolute(picture).lexically_normal();
  const fs::path absoluteSettings = fs::absolute(settings).lexically_normal();
  // Both files are checked before any unit is written.
  RequireReadableFile(absolutePicture);
  RequireReadableFile(absoluteSettings);
  const fs::path command = ExecutablePath();
  if (command.empty()) throw EFileError("the koyomaru command's own path is unknown");
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) throw EFileError(folder.string() + ": " + ec.message());
  WriteFileAtomically(folder / kWallpaperServiceName, WallpaperServiceUnit(command, absolutePicture, absoluteSettings));
  WriteFileAtomically(folder / kWallpaperTimerName, WallpaperTimerUnit());
  if (!manager({"daemon-reload"})) return EnableHint(folder);
  // A manager that reloads but refuses to enable is an error, with the written units left in
  // place.
  if (!manager({"enable", "--now", kWallpaperTimerName}))
    throw EFileError(std::string("systemctl --user enable --now ") + kWallpaperTimerName +
                     " failed; the units are in " + folder.string());
  return std::string("The wallpaper is renewed on the 1st of every month; next: ") +
         FormatRunTime(NextWallpaperRun(std::time(nullptr))) + "\n";
}

std::string TurnWallpaperTimerOff(TUserManager manager) {
  const fs::path folder = RequireUnitFolder();
  // A manager that answers stops the timer before its file goes; one that
  // does not has nothing running to stop.
  const bool answered = manager({"daemon-reload"});
  // The result of disable is ignored, and the files are removed either way.
  if (answered) manager({"disable", "--now", kWallpaperTimerName});
  for (const char* name : {kWallpaperTimerName, kWallpaperServiceName}) {
    std::error_code ec;
    // Removing a file that is not there is no error, so turning the timer off twice succeeds.
    fs::remove(folder / name, ec);
    if (ec) throw EFileError((folder / name).string() + ": " + ec.message());
  }
  // The second reload makes the manager drop the units that are now gone.
  if (answered) manager({"daemon-reload"});
  return "The monthly wallpaper is off.\n";
}

TWallpaperTimerStatus WallpaperTimerStatus() {
  TWallpaperTimerStatus status;
  status.unitFolder = RequireUnitFolder();
  std::error_code ec;
  const fs::path service = status.unitFolder / kWallpaperServiceName;
  // The timer counts as on only when both unit files are regular files.
  status.on = fs::is_regular_file(service, ec) && fs::is_regular_file(status.unitFolder / kWallpaperTimerName, ec);
  if (!status.on) return status;
  std::istringstream lines(ReadText(service));
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("ExecStart=")) continue;
    // 10 is the length of "ExecStart=".
    const auto words = SystemdUnquote(std::string_view(line).substr(10));
    // A line that does not parse, or has another word count, leaves the paths empty. When several
    // lines parse, the last one wins.
    if (words && words->size() == 7) {
      status.picture = (*words)[2];
      status.settings = (*words)[4];
    }
  }
  status.nextRun = NextWallpaperRun(std::time(nullptr));
  return status;
}

std::string DescribeWallpaperTimer(const TWallpaperTimerStatus& status) {
  if (!status.on) return "off\n";
  return "on\n"
         "picture: " +
         status.picture.string() + "\nsettings: " + status.settings.string() +
         "\nnext run: " + FormatRunTime(status.nextRun) + "\nunits: " + status.unitFolder.string() + "\n";
}

}  // namespace koyomaru
