#pragma once
// Where the settings file and the two day lists live: beside the executable
// when a settings file already lies there (a portable copy, carried over
// with its settings), otherwise in the user's configuration folder, so that
// an installed program never writes into its own folder.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "pictures/EffectBmp.h"

namespace koyomaru {

struct TSettingsLocation {
  std::filesystem::path IniFile;     // the INI file, named after the executable
  std::filesystem::path ListFolder;  // holds "holiday.txt" and "schedule.txt"

  std::filesystem::path HolidayFile() const { return ListFolder / "holiday.txt"; }
  std::filesystem::path ScheduleFile() const { return ListFolder / "schedule.txt"; }
};

// What the choice depends on, so that it can be made for any executable.
struct TSettingsEnvironment {
  std::filesystem::path Executable;  // full path of the program
  std::string XdgConfigHome;         // $XDG_CONFIG_HOME, empty when unset
  std::string Home;                  // $HOME, or the password entry's folder
  std::function<bool(const std::filesystem::path&)> IsRegularFile;
};

TSettingsEnvironment CurrentSettingsEnvironment();

// The folder used unless the executable's own one holds the settings:
// $XDG_CONFIG_HOME/koyomaru, or ~/.config/koyomaru.  A relative
// $XDG_CONFIG_HOME is ignored, as the XDG rules require.  Nothing without
// an absolute home: the settings then stay beside the program.
std::optional<std::filesystem::path> UserConfigFolder(const TSettingsEnvironment& env);

TSettingsLocation DefaultSettingsLocation(const TSettingsEnvironment& env);
TSettingsLocation DefaultSettingsLocation();

// Settings named on the command line: the lists come from the INI file's folder.
TSettingsLocation SettingsLocationOf(const std::filesystem::path& iniFile);

// The per-user file that stands in for the Windows registry, in the same
// configuration folder as the settings, and the value naming the user's
// picture plug-in folder.
inline constexpr const char* kRegistryFileName = "registry.ini";
inline constexpr const char* kSusiePluginSection = "Software\\Quilmora\\Susie\\Plug-in";
inline constexpr const char* kSusiePluginValue = "Path";
std::optional<std::filesystem::path> RegistryFilePath(const TSettingsEnvironment& env);
// The user's plug-in folder from the registry file; empty when the file,
// the section or the value is missing.
std::filesystem::path SusiePluginFolder(const TSettingsEnvironment& env);
std::filesystem::path SusiePluginFolder();

// The plug-ins installed with `executable`; empty when it is unknown.
std::filesystem::path InstalledPluginFolder(const std::filesystem::path& executable);

// A working image with the plug-in host, the user's plug-in folder and the
// installed plug-ins.
TWorkingImageOptions UserWorkingImageOptions();

}  // namespace koyomaru
