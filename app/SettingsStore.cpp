#include "app/SettingsStore.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "components/IniGT.h"
#include "engine/FileIO.h"

namespace koyomaru {

namespace fs = std::filesystem;

namespace {

std::string RecentFileKey(std::size_t index) { return "H" + std::to_string(index); }

// The store's paths are whole, or relative to the working folder: never
// resolved against the program's folder.
TIniGT IniFile(const fs::path& path) {
  TIniGT ini;
  ini.SetDefaultDir(TIniGTDefaultDir::ddNone);
  ini.SetFileName(path.string());
  return ini;
}

void MakeFolderOf(const fs::path& file) {
  if (file.has_parent_path()) fs::create_directories(file.parent_path());
}

}  // namespace

TSettingsStore::TSettingsStore(TSettingsLocation location) : location_(std::move(location)) {}

TLanguage TSettingsStore::ReadLanguage() const {
  std::string stored;
  try {
    std::error_code missing;
    if (fs::exists(location_.IniFile, missing)) {
      RequireReadableFile(location_.IniFile);
      stored = LoadSettings(IniFile(location_.IniFile)).Language;
    }
  } catch (const std::exception&) {
    // Unreadable: the locale decides; ReadSettings reports the file.
  }
  return ChooseLanguage(stored);
}

TSettings TSettingsStore::ReadSettings(std::chrono::year_month_day today) {
  // The INI store reads an unreadable file as an empty one; that is told
  // apart here, before it could be replaced by the defaults.
  std::error_code missing;
  if (fs::exists(location_.IniFile, missing) || missing) {
    try {
      RequireReadableFile(location_.IniFile);
    } catch (const EFileError&) {
      writesSettings_ = false;
      throw;
    }
  }
  TIniGT ini = IniFile(location_.IniFile);
  return LoadSettings(ini, today);
}

std::vector<std::string> TSettingsStore::ReadRecentFiles() const {
  std::vector<std::string> files;
  TIniGT ini = IniFile(location_.IniFile);
  ini.Snapshot([&](const TIniGT& store) {
    // A damaged count must not make us read thousands of millions of keys.
    const int count = std::clamp(store.ReadInteger(kRecentFilesSection, "Count", 0), 0, kIniMaxListItems);
    for (int i = 0; i < count; ++i) files.push_back(store.ReadString(kRecentFilesSection, RecentFileKey(i), "BUG"));
  });
  return files;
}

void TSettingsStore::WriteSettings(const TSettings& settings, const std::vector<std::string>& recentFiles) {
  if (!writesSettings_) return;
  MakeFolderOf(location_.IniFile);
  TIniGT ini = IniFile(location_.IniFile);
  ini.Update([&](TIniGT& out) {
    SaveSettings(out, settings);
    out.WriteInteger(kRecentFilesSection, "Count", static_cast<std::int32_t>(recentFiles.size()));
    for (std::size_t i = 0; i < recentFiles.size(); ++i)
      out.WriteString(kRecentFilesSection, RecentFileKey(i), recentFiles[i]);
  });
}

fs::path TSettingsStore::DayListFile(TDayListKind kind) const {
  return kind == TDayListKind::Holiday ? location_.HolidayFile() : location_.ScheduleFile();
}

DayList TSettingsStore::ReadDayList(TDayListKind kind) const { return DayList::LoadFromFile(DayListFile(kind)); }

DayList TSettingsStore::ReadDayListEntries(TDayListKind kind) const {
  return DayList::LoadEntriesFromFile(DayListFile(kind));
}

void TSettingsStore::WriteDayList(TDayListKind kind, const DayList& list) const {
  const fs::path file = DayListFile(kind);
  MakeFolderOf(file);
  list.SaveToFile(file);
}

}  // namespace koyomaru
