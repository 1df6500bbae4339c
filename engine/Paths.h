#pragma once
// Where the running program is and where a user's configuration goes.

#include <filesystem>
#include <optional>
#include <string_view>

namespace koyomaru {

// The full path of the running executable; empty when it cannot be found.
std::filesystem::path ExecutablePath();

// The user's configuration root: $XDG_CONFIG_HOME when absolute (the XDG
// rules ignore a relative one), else HOME/.config.  Nothing when neither
// gives an absolute folder: a relative one would follow the current folder.
std::optional<std::filesystem::path> UserConfigHome(std::string_view xdgConfigHome, std::string_view home);
// The home folder: $HOME, or the password database's entry when unset.
std::string HomeFolder();

}  // namespace koyomaru
