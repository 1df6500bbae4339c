#include "app/SettingsLocation.h"

#include <unistd.h>

#include <cstdlib>

#include "components/IniGT.h"

namespace koyomaru {

namespace fs = std::filesystem;

TSettingsEnvironment CurrentSettingsEnvironment() {
  auto env = [](const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
  };
  return {ExecutablePath(), env("XDG_CONFIG_HOME"), env("HOME"),
          [](const fs::path& folder) { return ::access(folder.c_str(), W_OK) == 0; }};
}

fs::path UserConfigFolder(const TSettingsEnvironment& env) {
  fs::path base = env.XdgConfigHome;
  if (base.empty() || base.is_relative()) base = fs::path(env.Home) / ".config";
  return base / "koyomaru";
}

TSettingsLocation DefaultSettingsLocation(const TSettingsEnvironment& env) {
  fs::path exe = env.Executable.empty() ? fs::path("koyomaru") : env.Executable;
  fs::path iniName = fs::path(exe.filename()).replace_extension(".ini");
  fs::path folder = exe.parent_path();
  if (folder.empty() || !env.IsWritableFolder(folder)) folder = UserConfigFolder(env);
  return {folder / iniName, folder};
}

TSettingsLocation DefaultSettingsLocation() { return DefaultSettingsLocation(CurrentSettingsEnvironment()); }

TSettingsLocation SettingsLocationOf(const fs::path& iniFile) {
  fs::path folder = iniFile.parent_path();
  return {iniFile, folder.empty() ? fs::path(".") : folder};
}

void PrepareForWriting(const TSettingsLocation& location) {
  fs::create_directories(location.ListFolder);
  if (location.IniFile.has_parent_path()) fs::create_directories(location.IniFile.parent_path());
}

}  // namespace koyomaru
