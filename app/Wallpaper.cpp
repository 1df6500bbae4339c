/*
 * Writes one month's picture into the wallpaper folder, then asks each desktop setter in turn to
 * show it. On the first success it deletes this program's older pictures. When every setter fails,
 * it builds a message naming each setter tried and how it failed. The overloads without arguments
 * read XDG_DATA_HOME, the home folder, XDG_CURRENT_DESKTOP and SWAYSOCK, and pass them on to the
 * ones that take everything as arguments. The order is fixed: make the folder, write the file, try
 * the setters, and only then clean up.
 */
#include "app/Wallpaper.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "engine/FileIO.h"
#include "engine/Paths.h"

namespace koyomaru {

namespace fs = std::filesystem;

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool IsKoyomaruWallpaper(const fs::path& file) {
  const std::string name = file.filename().string();
  // Only names of this program's own pattern match, so other files in the folder are never
  // deleted.
  return name.starts_with("koyomaru-") && name.ends_with(".jpg");
}

// Only once the desktop shows the new file: until then it may still show
// an old one.  A file that cannot be removed is left for the next month.
void RemoveEarlierWallpapers(const fs::path& folder, const fs::path& current) {
  std::error_code ec;
  // An unreadable folder sets ec and yields no entries instead of throwing.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    // The picture just set is recognised by its file name and kept.
    if (entry.path().filename() == current.filename() || !IsKoyomaruWallpaper(entry.path())) continue;
    std::error_code ignored;
    // Only regular files are removed, and a failed removal is ignored silently.
    if (entry.is_regular_file(ignored)) fs::remove(entry.path(), ignored);
  }
}

std::string NotSetMessage(const fs::path& file, const std::vector<TWallpaperOutcome>& outcomes) {
  std::string message = "wrote " + file.string() + " but could not set it as the wallpaper: ";
  // No outcomes means no setter was offered for this desktop.
  if (outcomes.empty())
    return message + "no known desktop in XDG_CURRENT_DESKTOP=\"" + Environment("XDG_CURRENT_DESKTOP") +
           "\" and no SWAYSOCK (tried nothing)";
  message += "tried ";
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    if (i) message += "; ";
    message += outcomes[i].tried;
    // Each setter becomes an entry such as "A (not found); B (failed: detail)".
    message += outcomes[i].result == TWallpaperOutcome::Result::NotFound ? " (not found" : " (failed";
    if (!outcomes[i].detail.empty()) message += ": " + outcomes[i].detail;
    message += ")";
  }
  return message;
}

}  // namespace

fs::path WallpaperFolder(std::string_view xdgDataHome, std::string_view home) {
  const fs::path data(xdgDataHome);
  // A relative or empty XDG_DATA_HOME falls back to home. For example, ("", "/home/u") gives
  // /home/u/.local/share/koyomaru/wallpaper.
  const fs::path root = data.is_absolute() ? data : fs::path(home) / ".local" / "share";
  return root / "koyomaru" / "wallpaper";
}

fs::path WallpaperFolder() { return WallpaperFolder(Environment("XDG_DATA_HOME"), HomeFolder()); }

std::string WallpaperFileName(std::chrono::year_month month) {
  char name[32];
  // January 2027 gives "koyomaru-2027-01.jpg", well inside the 32-byte buffer.
  std::snprintf(name, sizeof name, "koyomaru-%04d-%02u.jpg", static_cast<int>(month.year()),
                static_cast<unsigned>(month.month()));
  return name;
}

TWallpaperReport PutWallpaper(std::chrono::year_month month, const std::function<void(const fs::path&)>& write,
                              const fs::path& folder, const std::vector<TWallpaperSetter>& setters) {
  TWallpaperReport report;
  report.file = folder / WallpaperFileName(month);
  std::error_code ec;
  // Failing here throws before anything is written.
  fs::create_directories(folder, ec);
  if (ec) throw EFileError(folder.string() + ": " + ec.message());
  // An exception from write propagates, and then no setter is tried.
  write(report.file);
  std::vector<TWallpaperOutcome> outcomes;
  for (TWallpaperSetter setter : setters) {
    outcomes.push_back(setter(report.file));
    // The loop stops at the first setter that reports Set, so later setters never run. With no
    // success, the older files stay.
    if (outcomes.back().result == TWallpaperOutcome::Result::Set) {
      report.set = true;
      RemoveEarlierWallpapers(folder, report.file);
      return report;
    }
  }
  report.message = NotSetMessage(report.file, outcomes);
  return report;
}

TWallpaperReport PutWallpaper(std::chrono::year_month month, const std::function<void(const fs::path&)>& write) {
  return PutWallpaper(month, write, WallpaperFolder(),
                      WallpaperSettersFor(Environment("XDG_CURRENT_DESKTOP"), !Environment("SWAYSOCK").empty()));
}

}  // namespace koyomaru
