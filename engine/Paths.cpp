/*
 * Locates the running executable and the user's configuration and home folders from environment
 * variables, with system fallbacks.
 */
#include "engine/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace koyomaru {

namespace fs = std::filesystem;

fs::path ExecutablePath() {
  // Only an absolute path in the variable is taken; otherwise the /proc/self/exe link is read.
  if (const char* command = std::getenv(kExecutableVariable); command && command[0] == '/') return command;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe;
}

std::optional<fs::path> UserConfigHome(std::string_view xdgConfigHome, std::string_view home) {
  const fs::path xdg(xdgConfigHome);
  if (xdg.is_absolute()) return xdg;
  const fs::path homeFolder(home);
  if (homeFolder.is_absolute()) return homeFolder / ".config";
  return std::nullopt;
}

std::string HomeFolder() {
  // An empty HOME counts as unset; with no password entry the result is empty.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // Services and some sandboxes start without HOME.
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return {};
}

}  // namespace koyomaru
