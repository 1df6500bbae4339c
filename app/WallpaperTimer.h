#pragma once
// The monthly wallpaper: a systemd user timer that runs
// `koyomaru --wallpaper` on the first of every month.  Shared by the batch
// command `--wallpaper-timer` and the window's check box; no widgets.

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace koyomaru {

inline constexpr const char* kWallpaperServiceName = "koyomaru-wallpaper.service";
inline constexpr const char* kWallpaperTimerName = "koyomaru-wallpaper.timer";
// Ten seconds past midnight, so that the date has surely turned.
inline constexpr const char* kWallpaperCalendar = "*-*-01 00:00:10";

// $XDG_CONFIG_HOME/systemd/user, or ~/.config/systemd/user.
std::optional<std::filesystem::path> SystemdUserUnitFolder(std::string_view xdgConfigHome, std::string_view home);
std::optional<std::filesystem::path> SystemdUserUnitFolder();

// One word of a unit's command line: in double quotes with \ and "
// escaped, and % doubled, which systemd would otherwise expand.
std::string SystemdQuote(std::string_view word);
// The words of a command line written by SystemdQuote; nothing when it is
// not in that form.
std::optional<std::vector<std::string>> SystemdUnquote(std::string_view line);

std::string WallpaperServiceUnit(const std::filesystem::path& command, const std::filesystem::path& picture,
                                 const std::filesystem::path& settings);
std::string WallpaperTimerUnit();

// The first 1st-of-month 00:00:10 local time after `now`.
std::time_t NextWallpaperRun(std::time_t now);
// As systemd-analyze shows a time: "Fri 2027-01-01 00:00:10 JST".
std::string FormatRunTime(std::time_t when);

struct TWallpaperTimerStatus {
  bool on = false;  // both unit files are there
  std::filesystem::path unitFolder;
  std::filesystem::path picture, settings;  // from the service's command line
  std::time_t nextRun = 0;
};

// Runs `systemctl --user ARGS`; true when it succeeded.
using TUserManager = bool (*)(const std::vector<std::string>& args);
bool RunSystemctlUser(const std::vector<std::string>& args);

// Writes both units for `picture` (made absolute; it must be readable) and
// the settings file `settings` (must exist), then enables the timer when a
// user manager answers.  Returns what to tell the user: that it is
// enabled, or the commands that enable it.  Throws EFileError.
std::string TurnWallpaperTimerOn(const std::filesystem::path& picture, const std::filesystem::path& settings,
                                 TUserManager manager = RunSystemctlUser);
// Disables the timer when a user manager answers and removes both units.
std::string TurnWallpaperTimerOff(TUserManager manager = RunSystemctlUser);
TWallpaperTimerStatus WallpaperTimerStatus();
std::string DescribeWallpaperTimer(const TWallpaperTimerStatus& status);

}  // namespace koyomaru
