#pragma once
// The holiday and schedule lists: recurring days, one line each, "MMDD"
// followed directly by the title.  Every line is kept as it was read, entry
// or not, and written back in order; only what merely draws the lists reads
// their entries alone.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace koyomaru {

// The four-digit key of a day: 0105 for 5 January.
std::string DayKey(int month, int day);

struct DayList {
  std::vector<std::string> Lines;  // UTF-8, without line ends

  // CP932 text; CR LF, CR alone and LF alone each end a line.
  static DayList Parse(std::string_view cp932);
  // CP932 text, every line ended by CR LF.
  std::string Serialize() const;

  // A missing file is an empty list; any other failure raises EFileError.
  static DayList LoadFromFile(const std::filesystem::path& path);

  // Only the lines that begin with four digits, the only ones a day can
  // match: every lookup finds what it finds in the whole list, and empty or
  // junk lines cost nothing.  For drawing; such a list is never written.
  static DayList ParseEntries(std::string_view cp932);
  static DayList LoadEntriesFromFile(const std::filesystem::path& path);
  // Replaces the file only once the new one is complete (EFileError).
  void SaveToFile(const std::filesystem::path& path) const;

  bool operator==(const DayList&) const = default;
};

struct THolidayMatch {
  bool Found = false;
  std::string Title;
  bool operator==(const THolidayMatch&) const = default;
};

// The first line whose first four characters are the day's key decides;
// its title is the rest of the line.  Only month and day count.
THolidayMatch FindHoliday(const DayList& holidays, int month, int day);
// The title alone: a matching line with an empty title is no schedule.
std::string FindSchedule(const DayList& schedules, int month, int day);

}  // namespace koyomaru
