#include "engine/DayList.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/Cp932.h"
#include "engine/FileIO.h"
#include "engine/TextLines.h"

namespace koyomaru {
namespace {

constexpr std::size_t kKeyLength = 4;

bool BeginsWithKeyDigits(std::string_view line) {
  return line.size() >= kKeyLength &&
         std::all_of(line.begin(), line.begin() + kKeyLength, [](char c) { return c >= '0' && c <= '9'; });
}

// CP932 keeps CR and LF as single bytes and never uses them inside a
// double-byte character, so the text is converted once, as a whole, and
// split afterwards: one converter and one copy, however many lines.
template <typename Keep>
DayList ParseLines(std::string_view cp932, Keep keep) {
  DayList list;
  const std::string utf8 = Cp932ToUtf8(cp932);
  // Counted first, so the list is allocated once at its size.
  std::size_t count = 0;
  ForEachLine(utf8, [&](std::string_view line) { count += keep(line) ? 1 : 0; });
  list.Lines.reserve(count);
  ForEachLine(utf8, [&](std::string_view line) {
    if (keep(line)) list.Lines.emplace_back(line);
  });
  return list;
}

std::vector<std::uint8_t> ReadListFile(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error) && !error) return {};
  return ReadFileBytes(path);
}

std::string_view AsText(const std::vector<std::uint8_t>& bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

std::string DayKey(int month, int day) {
  char key[32];
  std::snprintf(key, sizeof key, "%.2d%.2d", month, day);
  return key;
}

DayList DayList::Parse(std::string_view cp932) {
  return ParseLines(cp932, [](std::string_view) { return true; });
}

DayList DayList::ParseEntries(std::string_view cp932) { return ParseLines(cp932, BeginsWithKeyDigits); }

std::string DayList::Serialize() const {
  std::string text;
  for (const std::string& line : Lines) {
    text += line;
    text += "\r\n";
  }
  return Utf8ToCp932(text);
}

DayList DayList::LoadFromFile(const std::filesystem::path& path) { return Parse(AsText(ReadListFile(path))); }

DayList DayList::LoadEntriesFromFile(const std::filesystem::path& path) {
  return ParseEntries(AsText(ReadListFile(path)));
}

void DayList::SaveToFile(const std::filesystem::path& path) const { WriteFileAtomically(path, Serialize()); }

THolidayMatch FindHoliday(const DayList& holidays, int month, int day) {
  const std::string key = DayKey(month, day);
  for (const std::string& line : holidays.Lines) {
    // Keys are ASCII, so comparing bytes compares characters; a line shorter
    // than a key cannot match.
    if (line.size() >= kKeyLength && line.compare(0, kKeyLength, key) == 0) return {true, line.substr(kKeyLength)};
  }
  return {};
}

std::string FindSchedule(const DayList& schedules, int month, int day) {
  return FindHoliday(schedules, month, day).Title;
}

}  // namespace koyomaru
