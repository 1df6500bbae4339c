/*
 * Keeps every setting of the main window in one table of rows, and drives defaults, loading and
 * saving from it. Each row names a section, a key, a storage type and a member pointer into
 * TSettings, and SetDefault, ReadRow and WriteRow switch on that type to act on the member.
 * Loading first builds the defaults and then reads each row over them inside one Snapshot call, so
 * a missing key keeps its default. Saving writes each row in table order inside one Update call.
 * Dates are stored as day numbers counted from 1899-12-30, converted both ways here and bounded to
 * the years 1..9999.
 */
#include "app/Settings.h"

#include <algorithm>
#include <ctime>

#include "components/IniGT.h"
#include "engine/Messages.h"

namespace koyomaru {
namespace {

using namespace std::chrono;

// Day zero of the stored day numbers: DayNumberOf counts days from it, so the day after is 1 and
// days before it are negative.
constexpr sys_days kDayZero = sys_days{year{1899} / December / 30};
// The years a date may fall in; DateOfDayNumber and ChosenMonth both reject anything outside them.
constexpr year kFirstYear{1};
constexpr year kLastYear{9999};

// Section names shared by the rows; the Kyureki row uses its own section, with one key per day.
constexpr const char* kForm = "Form";
constexpr const char* kCalendar = "Calendar";
constexpr const char* kKyureki = "Kyureki";
constexpr const char* kMemo = "Memo";
constexpr const char* kPreview = "Preview";
constexpr const char* kJpegSave = "JpegSave";
constexpr const char* kPreferences = "Preferences";

using Type = TSettingType;

// The rows in the order a new file is written: HolidayColor before
// SaturdayColor, the Kyureki table between RokuyoType and AutoRokuyo.
const std::vector<TSettingRow>& Rows() {
  using S = TSettings;
  // Built once on the first call, as a function-local static, and handed out by reference, so the
  // span from SettingsTable stays valid. Reordering rows changes the order the keys are written. A
  // Choice row's Max is the item count that ListIndex checks against.
  static const std::vector<TSettingRow> rows = {
      {kForm, "Left", Type::Integer, &S::FormLeft, 64},
      {kForm, "Top", Type::Integer, &S::FormTop, 48},
      {kCalendar, "UseToday", Type::Bool, &S::UseToday, true, 0, 0, "otherMonth"},
      {kCalendar, "Date", Type::MonthDate, &S::Year},
      {kCalendar, "Rokuyo", Type::Bool, &S::Rokuyo, true, 0, 0, "rokuyo"},
      {kCalendar, "RokuyoType", Type::Choice, &S::RokuyoType, 0, 0, kRokuyoTypeCount, "rokuyoStyle"},
      {kKyureki, "", Type::DayTable, &S::Kyureki},
      {kCalendar, "AutoRokuyo", Type::Bool, &S::AutoRokuyo, true, 0, 0, "rokuyoFromCalendar"},
      {kCalendar, "Left", Type::Position, &S::Left, 16, 0, kPositionMax, "calendarLeft"},
      {kCalendar, "Top", Type::Position, &S::Top, 8, 0, kPositionMax, "calendarTop"},
      {kCalendar, "H_Space", Type::Position, &S::H_Space, 24, 0, kSpaceMax, "columnGap"},
      {kCalendar, "V_Space", Type::Position, &S::V_Space, 8, 0, kSpaceMax, "rowGap"},
      {kCalendar, "WeekColor", Type::Color, &S::WeekColor, 0xFFFFFF, 0, 0, "weekdayColor"},           // white
      {kCalendar, "HolidayColor", Type::Color, &S::HolidayColor, 0x0000FF, 0, 0, "holidayColor"},     // red
      {kCalendar, "SaturdayColor", Type::Color, &S::SaturdayColor, 0x800000, 0, 0, "saturdayColor"},  // navy
      {kCalendar, "Shadow", Type::Bool, &S::Shadow, true, 0, 0, "calendarShadow"},
      {kCalendar, "OffsetLeft", Type::Position, &S::OffsetLeft, 1, -kOffsetMax, kOffsetMax, "calendarShadowX"},
      {kCalendar, "OffsetTop", Type::Position, &S::OffsetTop, 1, -kOffsetMax, kOffsetMax, "calendarShadowY"},
      {kCalendar, "Italic", Type::Bool, &S::Italic, true, 0, 0, "calendarShadowItalic"},
      {kCalendar, "ShadowColor", Type::Color, &S::ShadowColor, 0, 0, 0, "calendarShadowColor"},
      {kCalendar, "YearType", Type::Choice, &S::YearType, 0, 0, kYearTypeCount, "yearStyle"},
      {kCalendar, "YearNum", Type::Choice, &S::YearNum, 0, 0, kNumeralStyleCount, "yearNumerals"},
      {kCalendar, "Nen", Type::Bool, &S::Nen, true, 0, 0, "yearSuffix"},
      {kCalendar, "MonthType", Type::Choice, &S::MonthType, 0, 0, kMonthTypeCount, "monthStyle"},
      {kCalendar, "MonthNum", Type::Choice, &S::MonthNum, 0, 0, kNumeralStyleCount, "monthNumerals"},
      {kCalendar, "WeekType", Type::Choice, &S::WeekType, 0, 0, kWeekTypeCount, "weekdayStyle"},
      {kCalendar, "DayType", Type::Choice, &S::DayType, 0, 0, kNumeralStyleCount, "dayNumerals"},
      {kCalendar, "Font", Type::Font, &S::CalendarFont},
      {kCalendar, "ShowHoliday", Type::Bool, &S::ShowHoliday, true, 0, 0, "showHolidays"},
      {kCalendar, "ShowHolidayName", Type::Bool, &S::ShowHolidayName, true, 0, 0, "showHolidayNames"},
      {kCalendar, "ShowName", Type::Bool, &S::ShowName, true, 0, 0, "showSchedules"},
      {kCalendar, "NationalHolidays", Type::Bool, &S::NationalHolidays, true, 0, 0, "nationalHolidays"},
      {kMemo, "Memo", Type::List, &S::MemoHistory, 0, 0, 0, "memoText"},
      {kMemo, "Left", Type::Position, &S::MemoLeft, 32, 0, kPositionMax, "memoLeft"},
      {kMemo, "Top", Type::Position, &S::MemoTop, 32, 0, kPositionMax, "memoTop"},
      {kMemo, "Font", Type::Font, &S::MemoFont},
      {kMemo, "Shadow", Type::Bool, &S::MemoShadow, true, 0, 0, "memoShadow"},
      {kMemo, "OffsetLeft", Type::Position, &S::MemoOffsetLeft, 1, -kOffsetMax, kOffsetMax, "memoShadowX"},
      {kMemo, "OffsetTop", Type::Position, &S::MemoOffsetTop, 1, -kOffsetMax, kOffsetMax, "memoShadowY"},
      {kMemo, "Italic", Type::Bool, &S::MemoItalic, true, 0, 0, "memoShadowItalic"},
      {kMemo, "ShadowColor", Type::Color, &S::MemoShadowColor, 0, 0, 0, "memoShadowColor"},
      {kPreview, "AutoDraw", Type::Bool, &S::AutoDraw, true, 0, 0, "autoDraw"},
      // Added later: kept last so that the keys before them are written as before.
      {kCalendar, "Backdrop", Type::Bool, &S::Backdrop, false, 0, 0, "calendarBackdrop"},
      {kCalendar, "BackdropColor", Type::Color, &S::BackdropColor, 0, 0, 0, "calendarBackdropColor"},
      {kCalendar, "BackdropAlpha", Type::Position, &S::BackdropAlpha, 128, 0, kAlphaMax, "calendarBackdropAlpha"},
      {kMemo, "Backdrop", Type::Bool, &S::MemoBackdrop, false, 0, 0, "memoBackdrop"},
      {kMemo, "BackdropColor", Type::Color, &S::MemoBackdropColor, 0, 0, 0, "memoBackdropColor"},
      {kMemo, "BackdropAlpha", Type::Position, &S::MemoBackdropAlpha, 128, 0, kAlphaMax, "memoBackdropAlpha"},
      // 9 is quality 90, the batch mode's.
      {kJpegSave, "Quality", Type::Position, &S::JpegQuality, 9, 0, kJpegQualityMax},
      // Off, so that a file without them draws as it did before they came.
      {kCalendar, "ShowSekki", Type::Bool, &S::ShowSekki, false, 0, 0, "showSekki"},
      {kCalendar, "ShowZassetsu", Type::Bool, &S::ShowZassetsu, false, 0, 0, "showZassetsu"},
      {kCalendar, "ShowMoon", Type::Bool, &S::ShowMoon, false, 0, 0, "showMoon"},
      {kCalendar, "ShowSenjitsu", Type::Bool, &S::ShowSenjitsu, false, 0, 0, "showSenjitsu"},
      {kPreferences, "Language", Type::Text, &S::Language},
  };
  return rows;
}

// A drop-down list shows nothing for an index outside its items.
int ListIndex(std::int32_t stored, int count) { return stored >= 0 && stored < count ? stored : -1; }

// Up-down positions are 16-bit; a larger value is limited, never wrapped.
std::int32_t AsPosition(int value) { return std::clamp(value, -32768, 32767); }

// Keeps only the year and month of `date` and drops the day, since the MonthDate row stores the
// month's first day.
void SetMonth(TSettings& s, year_month_day date) {
  s.Year = static_cast<int>(date.year());
  s.Month = static_cast<int>(static_cast<unsigned>(date.month()));
}

// Puts a row's first-start value in its field. Position and Choice defaults are taken as written
// in the table, not clamped or checked against Min and Max.
void SetDefault(const TSettingRow& row, year_month_day today, TSettings& s) {
  switch (row.Type) {
    case Type::Bool: FieldOf<bool>(s, row) = row.Default != 0; break;
    case Type::Integer:
    case Type::Position:
    case Type::Color:
    case Type::Choice: FieldOf<std::int32_t>(s, row) = row.Default; break;
    case Type::Font: FieldOf<TFont>(s, row) = TFont{}; break;
    case Type::List: FieldOf<std::vector<std::string>>(s, row).clear(); break;
    // Year and Month both come from today, through the one row that points at Year.
    case Type::MonthDate: SetMonth(s, today); break;
    case Type::DayTable: FieldOf<TKyureki>(s, row).fill(0); break;
    case Type::Text: FieldOf<std::string>(s, row).clear(); break;
  }
}

// Reads into a settings value that holds the defaults; a missing or
// malformed value keeps it.
void ReadRow(const TIniGT& ini, const TSettingRow& row, year_month_day today, TSettings& s) {
  switch (row.Type) {
    case Type::Bool: FieldOf<bool>(s, row) = ini.ReadBool(row.Section, row.Key, row.Default != 0); break;
    case Type::Integer:
    case Type::Color: FieldOf<std::int32_t>(s, row) = ini.ReadInteger(row.Section, row.Key, row.Default); break;
    case Type::Position:
      // Position is clamped to the row's own range, so with Max 255 a stored 300 reads as 255;
      // Integer and Color rows are taken as stored.
      FieldOf<std::int32_t>(s, row) = std::clamp(ini.ReadInteger(row.Section, row.Key, row.Default), row.Min, row.Max);
      break;
    case Type::Choice:
      // The stored index is checked against the row's Max as the item count: with a count of 6, a
      // stored 6 or -2 reads as -1.
      FieldOf<std::int32_t>(s, row) = ListIndex(ini.ReadInteger(row.Section, row.Key, row.Default), row.Max);
      break;
    // Font and List read into the field in place, so the default set before stays when their keys
    // are missing.
    case Type::Font: ini.ReadFont(row.Section, row.Key, FieldOf<TFont>(s, row)); break;
    case Type::List: ini.ReadStrings(row.Section, row.Key, FieldOf<std::vector<std::string>>(s, row)); break;
    case Type::MonthDate: {
      // A missing key defaults to today's own day number, and a number outside the years 1..9999
      // gives nullopt. Both cases end up as today's month.
      auto stored = DateOfDayNumber(ini.ReadInteger(row.Section, row.Key, DayNumberOf(today)));
      SetMonth(s, stored.value_or(today));
      break;
    }
    case Type::Text: FieldOf<std::string>(s, row) = ini.ReadString(row.Section, row.Key, ""); break;
    case Type::DayTable: {
      TKyureki& table = FieldOf<TKyureki>(s, row);
      for (std::size_t day = 1; day <= table.size(); ++day) {
        // Only the low byte counts, and anything above 5 reads as 0. A stored 258 gives 2; a
        // stored -1 gives 255 and so 0. Missing days read 0.
        auto value = static_cast<std::uint8_t>(ini.ReadInteger(row.Section, std::to_string(day), 0) & 0xFF);
        table[day - 1] = value > 5 ? 0 : value;
      }
      break;
    }
  }
}

// Integer, Color and Choice are written as held, so a Choice of -1 is written as -1 and reads back
// as -1.
void WriteRow(TIniGT& ini, const TSettingRow& row, const TSettings& s) {
  switch (row.Type) {
    case Type::Bool: ini.WriteBool(row.Section, row.Key, FieldOf<bool>(s, row)); break;
    case Type::Integer:
    case Type::Color:
    case Type::Choice: ini.WriteInteger(row.Section, row.Key, FieldOf<std::int32_t>(s, row)); break;
    // Position is clamped to 16 bits on write only: 40000 is written as 32767, while the field in
    // memory keeps 40000.
    case Type::Position: ini.WriteInteger(row.Section, row.Key, AsPosition(FieldOf<std::int32_t>(s, row))); break;
    case Type::Font: ini.WriteFont(row.Section, row.Key, FieldOf<TFont>(s, row)); break;
    case Type::List: ini.WriteStrings(row.Section, row.Key, FieldOf<std::vector<std::string>>(s, row)); break;
    case Type::MonthDate: {
      auto first = s.ChosenMonth();
      // An invalid Year or Month throws out of the Update callback, before this row and any row
      // after it are written.
      if (!first) throw ESettingsError(Translate("Settings", "日付に変換できない値が渡されました"));
      ini.WriteInteger(row.Section, row.Key, DayNumberOf(*first));
      break;
    }
    case Type::DayTable: {
      const TKyureki& table = FieldOf<TKyureki>(s, row);
      for (std::size_t day = 1; day <= table.size(); ++day)
        ini.WriteInteger(row.Section, std::to_string(day), table[day - 1]);
      break;
    }
    case Type::Text: {
      // Empty stays absent; a value stored before is emptied, not left behind.
      const std::string& text = FieldOf<std::string>(s, row);
      // Writes when there is text, or when a non-empty value is already stored. Clearing the
      // setting therefore overwrites the old text with empty instead of leaving it.
      if (!text.empty() || !ini.ReadString(row.Section, row.Key, "").empty())
        ini.WriteString(row.Section, row.Key, text);
      break;
    }
  }
}

}  // namespace

// Counts whole days from kDayZero: 1900-01-01 gives 2.
std::int32_t DayNumberOf(year_month_day date) { return static_cast<std::int32_t>((sys_days{date} - kDayZero).count()); }

std::optional<year_month_day> DateOfDayNumber(std::int32_t dayNumber) {
  // Bound the number first: far outside the years 1..9999 the conversion
  // would leave the range of chrono::year.
  const std::int32_t first = DayNumberOf(kFirstYear / January / 1);
  const std::int32_t last = DayNumberOf(kLastYear / December / 31);
  // Numbers before the first day of year 1 or after the last day of 9999 give nullopt, which
  // LoadSettings turns into today's month.
  if (dayNumber < first || dayNumber > last) return std::nullopt;
  // Inside the bound, adding the count to day zero inverts DayNumberOf, so
  // DateOfDayNumber(DayNumberOf(d)) gives back d for any d in range.
  return year_month_day{kDayZero + days{dayNumber}};
}

// Reads the clock once and converts it to local calendar fields with POSIX localtime_r. tm_year
// counts from 1900 and tm_mon from 0, hence the +1900 and +1.
year_month_day LocalToday() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
         day{static_cast<unsigned>(local.tm_mday)};
}

// Starts from the all-zero struct and lets every row set its own field, so Month, which has no row
// of its own, is set through the MonthDate row.
TSettings TSettings::Defaults(year_month_day today) {
  TSettings s;
  for (const TSettingRow& row : Rows()) SetDefault(row, today, s);
  return s;
}

// A view over the static table that stays valid for the whole run.
std::span<const TSettingRow> SettingsTable() { return Rows(); }

// Rejects a Year outside 1..9999 or a Month outside 1..12 before building the date, so Year 0 or
// Month 13 gives nullopt rather than an invalid year_month_day.
std::optional<year_month_day> TSettings::ChosenMonth() const {
  if (Year < static_cast<int>(kFirstYear) || Year > static_cast<int>(kLastYear) || Month < 1 || Month > 12)
    return std::nullopt;
  return year{Year} / month{static_cast<unsigned>(Month)} / 1;
}

// UseToday on with a valid chosen month draws that month. UseToday off, or on with a Year and
// Month that form no month, draws today's month.
year_month TSettings::MonthToDraw(year_month_day today) const {
  auto chosen = ChosenMonth();
  if (UseToday && chosen) return chosen->year() / chosen->month();
  return today.year() / today.month();
}

TSettings LoadSettings(const TIniGT& store, year_month_day today) {
  // Defaults come first because ReadRow overwrites a field only from the file and keeps it
  // otherwise; all rows are read inside one Snapshot call.
  TSettings s = TSettings::Defaults(today);
  store.Snapshot([&](const TIniGT& ini) {
    for (const TSettingRow& row : Rows()) ReadRow(ini, row, today, s);
  });
  return s;
}

TSettings LoadSettings(const TIniGT& ini) { return LoadSettings(ini, LocalToday()); }

void SaveSettings(TIniGT& ini, const TSettings& s) {
  // Every row is written inside one Update call, in table order; a throw from WriteRow leaves the
  // callback.
  ini.Update([&](TIniGT& out) {
    for (const TSettingRow& row : Rows()) WriteRow(out, row, s);
  });
}

void LimitPositions(TSettings& s, int pictureWidth, int pictureHeight) {
  // The max with 0 keeps the upper bound at least the lower one, as std::clamp needs: with a width
  // of -5, Left clamps to 0.
  s.Left = std::clamp(s.Left, 0, std::max(0, pictureWidth));
  s.Top = std::clamp(s.Top, 0, std::max(0, pictureHeight));
  s.MemoLeft = std::clamp(s.MemoLeft, 0, std::max(0, pictureWidth));
  s.MemoTop = std::clamp(s.MemoTop, 0, std::max(0, pictureHeight));
}

}  // namespace koyomaru
