#pragma once
// Setting the calendar as the desktop's wallpaper, shared by the window's
// command and `koyomaru --wallpaper`: the picture is written into
// Koyomaru's wallpaper folder under the month's name (desktops cache a
// picture by its name), set on the running desktop, and the earlier
// months' files are removed once the desktop has the new one.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/DesktopWallpaper.h"

namespace koyomaru {

// $XDG_DATA_HOME/koyomaru/wallpaper when absolute (a relative one is
// ignored, as the XDG rules require), else HOME/.local/share/...
std::filesystem::path WallpaperFolder(std::string_view xdgDataHome, std::string_view home);
// The same from this process's environment.
std::filesystem::path WallpaperFolder();
// "koyomaru-2027-01.jpg".
std::string WallpaperFileName(std::chrono::year_month month);

// The wallpaper's JPEG quality unless told otherwise.
inline constexpr int kWallpaperQuality = 92;

struct TWallpaperReport {
  bool set = false;
  std::filesystem::path file;  // written, and kept whether set or not
  std::string message;         // when not set: the file and what was tried
};

// Writes the picture of `month` into `folder` (made when missing) through
// `write`, which writes the path it is given atomically; then tries the
// `setters` in order until one sets it.  An error of `write` propagates.
TWallpaperReport PutWallpaper(std::chrono::year_month month,
                              const std::function<void(const std::filesystem::path&)>& write,
                              const std::filesystem::path& folder, const std::vector<TWallpaperSetter>& setters);
// The same into WallpaperFolder(), with the ways of the running desktop.
TWallpaperReport PutWallpaper(std::chrono::year_month month,
                              const std::function<void(const std::filesystem::path&)>& write);

}  // namespace koyomaru
