#pragma once
// Where the running program is and where a user's configuration goes.

#include <filesystem>
#include <optional>
#include <string_view>

namespace koyomaru {

// The full path of the running executable; empty when it cannot be found.
// For koyomaru-qt started by the koyomaru command, the command's path,
// which it passes in kExecutableVariable: settings, history and plug-ins
// are found from there.
std::filesystem::path ExecutablePath();
inline constexpr const char* kExecutableVariable = "KOYOMARU_EXECUTABLE";

// The user's configuration root: $XDG_CONFIG_HOME when absolute (the XDG
// rules ignore a relative one), else HOME/.config.  Nothing when neither
// gives an absolute folder: a relative one would follow the current folder.
std::optional<std::filesystem::path> UserConfigHome(std::string_view xdgConfigHome, std::string_view home);
// The home folder: $HOME, or the password database's entry when unset.
std::string HomeFolder();

}  // namespace koyomaru
