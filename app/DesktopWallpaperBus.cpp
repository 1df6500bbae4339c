#include "app/DesktopWallpaper.h"

// Placeholders until the D-Bus, LXQt and sway ways are written: each says
// what it would have tried.

namespace koyomaru {

namespace fs = std::filesystem;

namespace {
TWallpaperOutcome NotYet(const char* tried) {
  return TWallpaperOutcome{TWallpaperOutcome::Result::NotFound, tried, "not supported yet"};
}
}  // namespace

TWallpaperOutcome SetPlasmaWallpaper(const fs::path&) { return NotYet("D-Bus org.kde.plasmashell"); }
TWallpaperOutcome SetXfceWallpaper(const fs::path&) { return NotYet("D-Bus org.xfce.Xfconf"); }
TWallpaperOutcome SetLxqtWallpaper(const fs::path&) { return NotYet("pcmanfm-qt --set-wallpaper"); }
TWallpaperOutcome SetSwayWallpaper(const fs::path&) { return NotYet("sway IPC"); }

}  // namespace koyomaru
