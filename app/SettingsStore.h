#pragma once
// The one owner of every file the program writes: the settings file, with
// the recent files in its section History, and the two day lists.  It is
// the only place that knows where they live; it makes their folder before a
// write and replaces each file only once the new one is complete.  Windows
// and components hand their data to it and never write a file themselves.

#include <chrono>
#include <string>
#include <vector>

#include "app/Settings.h"
#include "app/SettingsLocation.h"
#include "engine/DayList.h"
#include "engine/Messages.h"

namespace koyomaru {

enum class TDayListKind { Holiday, Schedule };

class TSettingsStore {
 public:
  explicit TSettingsStore(TSettingsLocation location);

  const TSettingsLocation& Location() const { return location_; }

  // The settings, or a first start's when there is no file.  A file there
  // but unreadable raises EFileError, and the store then never replaces it:
  // writing the defaults back would lose what the user had.
  TSettings ReadSettings(std::chrono::year_month_day today);
  // The recent files as stored, most recent first; none when the file is
  // missing or unreadable.
  std::vector<std::string> ReadRecentFiles() const;
  // The interface's language: the stored choice, else the locale's (also
  // when the file is missing or unreadable).
  TLanguage ReadLanguage() const;
  // Writes the settings and the recent files in one replacement of the
  // file.  A month that forms no date raises ESettingsError and a refused
  // write EIniError or std::filesystem::filesystem_error; the file then
  // stays as it was.  Does nothing for a file that could not be read.
  void WriteSettings(const TSettings& settings, const std::vector<std::string>& recentFiles);
  // False after a failed ReadSettings: the file is kept as it is.
  bool WritesSettings() const { return writesSettings_; }

  // A missing list is an empty one; an unreadable one raises EFileError.
  DayList ReadDayList(TDayListKind kind) const;
  // Only the entry lines, for drawing: such a list is never written back.
  DayList ReadDayListEntries(TDayListKind kind) const;
  // Raises EFileError (or filesystem_error for the folder) and leaves the
  // old file whole when the new one cannot be written.
  void WriteDayList(TDayListKind kind, const DayList& list) const;

 private:
  std::filesystem::path DayListFile(TDayListKind kind) const;

  TSettingsLocation location_;
  bool writesSettings_ = true;
};

// The recent files' section and its most entries.
inline constexpr const char* kRecentFilesSection = "History";

}  // namespace koyomaru
