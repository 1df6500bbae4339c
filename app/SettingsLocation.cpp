/*
 * Works out where the settings file, the day lists and the registry file live, and from the
 * registry file, where the picture plug-ins are. CurrentSettingsEnvironment gathers the
 * executable's path, XDG_CONFIG_HOME, the home folder and a file test. The other functions take
 * that bundle, so the choice can be worked out for any executable. DefaultSettingsLocation keeps
 * the executable's own folder only when an INI named after the executable already lies there.
 * SusiePluginFolder reads the registry file in the user configuration folder.
 */
#include "app/SettingsLocation.h"

#include <cstdlib>
#include <system_error>

#include "app/BuildInfo.h"
#include "components/IniGT.h"
#include "engine/Paths.h"

namespace koyomaru {

namespace fs = std::filesystem;

TSettingsEnvironment CurrentSettingsEnvironment() {
  // An unset variable and an empty one both come back as "", so callers cannot tell them apart.
  auto env = [](const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
  };
  // Errors go into the error_code, so a path that cannot be examined counts as no file, and the
  // settings move to the user folder.
  return {ExecutablePath(), env("XDG_CONFIG_HOME"), HomeFolder(), [](const fs::path& file) {
            std::error_code ec;
            return fs::is_regular_file(file, ec);
          }};
}

std::optional<fs::path> UserConfigFolder(const TSettingsEnvironment& env) {
  std::optional<fs::path> base = UserConfigHome(env.XdgConfigHome, env.Home);
  if (!base) return std::nullopt;
  return *base / "koyomaru";
}

TSettingsLocation DefaultSettingsLocation(const TSettingsEnvironment& env) {
  // An unknown executable becomes a bare name whose parent is empty, so portable is false.
  fs::path exe = env.Executable.empty() ? fs::path("koyomaru") : env.Executable;
  // For example, "/opt/k/koyomaru" gives "koyomaru.ini" and the folder "/opt/k".
  fs::path iniName = fs::path(exe.filename()).replace_extension(".ini");
  fs::path folder = exe.parent_path();
  // A writable program folder is not enough: root running /usr/bin/koyomaru
  // could write there, and every user would then share root's settings.
  const bool portable = !folder.empty() && env.IsRegularFile(folder / iniName);
  // Without a user folder, the executable's folder is kept. In the bare-name case that folder is
  // empty, so the INI is the relative "koyomaru.ini".
  if (!portable)
    if (std::optional<fs::path> user = UserConfigFolder(env)) folder = *user;
  return {folder / iniName, folder};
}

TSettingsLocation DefaultSettingsLocation() { return DefaultSettingsLocation(CurrentSettingsEnvironment()); }

TSettingsLocation SettingsLocationOf(const fs::path& iniFile) {
  fs::path folder = iniFile.parent_path();
  // A bare "my.ini" has an empty parent, which becomes ".", so the lists are read from
  // "./holiday.txt".
  return {iniFile, folder.empty() ? fs::path(".") : folder};
}

std::optional<fs::path> RegistryFilePath(const TSettingsEnvironment& env) {
  std::optional<fs::path> folder = UserConfigFolder(env);
  if (!folder) return std::nullopt;
  return *folder / kRegistryFileName;
}

fs::path SusiePluginFolder(const TSettingsEnvironment& env) {
  std::optional<fs::path> file = RegistryFilePath(env);
  std::error_code ec;
  // An empty result means no user plug-in folder. This covers a missing registry file and one that
  // cannot be checked.
  if (!file || !fs::is_regular_file(*file, ec)) return {};
  TIniGT registry;
  registry.SetFileName(file->string());
  // A missing section or value reads as the default "", which gives an empty path.
  fs::path folder(registry.ReadString(kSusiePluginSection, kSusiePluginValue, ""));
  // A relative folder is the registry file's neighbour, whatever folder the
  // program happens to be started from.
  if (folder.empty() || folder.is_absolute()) return folder;
  // A registry file at ~/.config/koyomaru/registry.ini with Path "plugins" gives
  // ~/.config/koyomaru/plugins.
  return file->parent_path() / folder;
}

fs::path SusiePluginFolder() { return SusiePluginFolder(CurrentSettingsEnvironment()); }

fs::path InstalledPluginFolder(const fs::path& executable) {
  if (executable.empty()) return {};
  // lexically_normal folds any "." or ".." parts without touching the disk.
  return (executable.parent_path() / kPluginFolderFromExecutable).lexically_normal();
}

TWorkingImageOptions UserWorkingImageOptions() {
  // Each call reads the registry file and the executable's path afresh.
  return {.StartPluginHost = true,
          .UserPluginFolder = SusiePluginFolder(),
          .SystemPluginFolder = InstalledPluginFolder(ExecutablePath())};
}

}  // namespace koyomaru
