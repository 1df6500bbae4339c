#pragma once
// Setting a picture as the wallpaper of the running desktop, through each
// desktop's own interface.  One function per way; the desktop is chosen by
// XDG_CURRENT_DESKTOP (and SWAYSOCK for sway and other wlroots desktops).

#include <filesystem>
#include <string>
#include <vector>

namespace koyomaru {

// What one way of setting the wallpaper did.
struct TWallpaperOutcome {
  enum class Result {
    Set,       // the desktop took the picture
    NotFound,  // its schema, service, program or socket is not there
    Failed,    // it is there but refused or failed
  };
  Result result = Result::NotFound;
  std::string tried;   // what was tried, for the message: "GSettings org.gnome.desktop.background"
  std::string detail;  // why it failed or was not found; empty when set
};

// GNOME, Unity, Budgie, Pantheon: org.gnome.desktop.background picture-uri,
// picture-uri-dark (the file URI) and picture-options "zoom".
TWallpaperOutcome SetGnomeWallpaper(const std::filesystem::path& picture);
// Cinnamon: org.cinnamon.desktop.background picture-uri.
TWallpaperOutcome SetCinnamonWallpaper(const std::filesystem::path& picture);
// MATE: org.mate.background picture-filename.
TWallpaperOutcome SetMateWallpaper(const std::filesystem::path& picture);
// KDE Plasma: org.kde.plasmashell /PlasmaShell evaluateScript, org.kde.image
// on every desktop.
TWallpaperOutcome SetPlasmaWallpaper(const std::filesystem::path& picture);
// XFCE: xfconf channel xfce4-desktop, every existing
// /backdrop/screen*/monitor*/workspace*/last-image.
TWallpaperOutcome SetXfceWallpaper(const std::filesystem::path& picture);
// LXQt: pcmanfm-qt --set-wallpaper FILE --wallpaper-mode zoom.
TWallpaperOutcome SetLxqtWallpaper(const std::filesystem::path& picture);
// sway and other wlroots desktops: IPC on $SWAYSOCK, "output * bg FILE fill".
TWallpaperOutcome SetSwayWallpaper(const std::filesystem::path& picture);

// The ways for the running desktop, in the order they are tried: by the
// entries of XDG_CURRENT_DESKTOP (case ignored), then sway when SWAYSOCK is
// set.  Empty when nothing is known.
using TWallpaperSetter = TWallpaperOutcome (*)(const std::filesystem::path&);
std::vector<TWallpaperSetter> WallpaperSettersFor(const std::string& currentDesktop, bool haveSwaySocket);

}  // namespace koyomaru
