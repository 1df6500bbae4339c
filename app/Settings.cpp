#include "app/Settings.h"

#include <algorithm>
#include <ctime>

#include "components/IniGT.h"
#include "engine/FileIO.h"

namespace koyomaru {
namespace {

using namespace std::chrono;

constexpr sys_days kDayZero = sys_days{year{1899} / December / 30};
constexpr year kFirstYear{1};
constexpr year kLastYear{9999};

constexpr const char* kForm = "Form";
constexpr const char* kCalendar = "Calendar";
constexpr const char* kKyureki = "Kyureki";
constexpr const char* kMemo = "Memo";

constexpr const char* kDateError = "日付に変換できない値が渡されました";

// A drop-down list shows nothing for an index outside its items.
int ListIndex(std::int32_t stored, int count) { return stored >= 0 && stored < count ? stored : -1; }

int ReadPosition(const TIniGT& ini, const char* section, const char* key, int def, int min, int max) {
  return std::clamp(ini.ReadInteger(section, key, def), min, max);
}

// Up-down positions are 16-bit; a larger value is limited, never wrapped.
std::int32_t AsPosition(int value) { return std::clamp(value, -32768, 32767); }

void ReadKyureki(const TIniGT& ini, TKyureki& table) {
  for (std::size_t day = 1; day <= table.size(); ++day) {
    auto value = static_cast<std::uint8_t>(ini.ReadInteger(kKyureki, std::to_string(day), 0) & 0xFF);
    table[day - 1] = value > 5 ? 0 : value;
  }
}

void ReadDate(const TIniGT& ini, year_month_day today, TSettings& s) {
  auto stored = DateOfDayNumber(ini.ReadInteger(kCalendar, "Date", DayNumberOf(today)));
  year_month_day date = stored.value_or(today);
  s.Year = static_cast<int>(date.year());
  s.Month = static_cast<int>(static_cast<unsigned>(date.month()));
}

void ReadCalendar(const TIniGT& ini, TSettings& s) {
  s.Left = ReadPosition(ini, kCalendar, "Left", s.Left, 0, kPositionMax);
  s.Top = ReadPosition(ini, kCalendar, "Top", s.Top, 0, kPositionMax);
  s.H_Space = ReadPosition(ini, kCalendar, "H_Space", s.H_Space, 0, kSpaceMax);
  s.V_Space = ReadPosition(ini, kCalendar, "V_Space", s.V_Space, 0, kSpaceMax);
  s.WeekColor = ini.ReadInteger(kCalendar, "WeekColor", s.WeekColor);
  s.SaturdayColor = ini.ReadInteger(kCalendar, "SaturdayColor", s.SaturdayColor);
  s.HolidayColor = ini.ReadInteger(kCalendar, "HolidayColor", s.HolidayColor);
  s.Shadow = ini.ReadBool(kCalendar, "Shadow", s.Shadow);
  s.OffsetLeft = ReadPosition(ini, kCalendar, "OffsetLeft", s.OffsetLeft, -kOffsetMax, kOffsetMax);
  s.OffsetTop = ReadPosition(ini, kCalendar, "OffsetTop", s.OffsetTop, -kOffsetMax, kOffsetMax);
  s.Italic = ini.ReadBool(kCalendar, "Italic", s.Italic);
  s.ShadowColor = ini.ReadInteger(kCalendar, "ShadowColor", s.ShadowColor);
  s.YearType = ListIndex(ini.ReadInteger(kCalendar, "YearType", s.YearType), kYearTypeCount);
  s.YearNum = ListIndex(ini.ReadInteger(kCalendar, "YearNum", s.YearNum), kNumeralStyleCount);
  s.Nen = ini.ReadBool(kCalendar, "Nen", s.Nen);
  s.MonthType = ListIndex(ini.ReadInteger(kCalendar, "MonthType", s.MonthType), kMonthTypeCount);
  s.MonthNum = ListIndex(ini.ReadInteger(kCalendar, "MonthNum", s.MonthNum), kNumeralStyleCount);
  s.WeekType = ListIndex(ini.ReadInteger(kCalendar, "WeekType", s.WeekType), kWeekTypeCount);
  s.DayType = ListIndex(ini.ReadInteger(kCalendar, "DayType", s.DayType), kNumeralStyleCount);
  ini.ReadFont(kCalendar, "Font", s.CalendarFont);
  s.ShowHoliday = ini.ReadBool(kCalendar, "ShowHoliday", s.ShowHoliday);
  s.ShowHolidayName = ini.ReadBool(kCalendar, "ShowHolidayName", s.ShowHolidayName);
  s.ShowName = ini.ReadBool(kCalendar, "ShowName", s.ShowName);
  s.NationalHolidays = ini.ReadBool(kCalendar, "NationalHolidays", s.NationalHolidays);
}

void ReadMemo(const TIniGT& ini, TSettings& s) {
  ini.ReadStrings(kMemo, "Memo", s.MemoHistory);
  s.MemoLeft = ReadPosition(ini, kMemo, "Left", s.MemoLeft, 0, kPositionMax);
  s.MemoTop = ReadPosition(ini, kMemo, "Top", s.MemoTop, 0, kPositionMax);
  ini.ReadFont(kMemo, "Font", s.MemoFont);
  s.MemoShadow = ini.ReadBool(kMemo, "Shadow", s.MemoShadow);
  s.MemoOffsetLeft = ReadPosition(ini, kMemo, "OffsetLeft", s.MemoOffsetLeft, -kOffsetMax, kOffsetMax);
  s.MemoOffsetTop = ReadPosition(ini, kMemo, "OffsetTop", s.MemoOffsetTop, -kOffsetMax, kOffsetMax);
  s.MemoItalic = ini.ReadBool(kMemo, "Italic", s.MemoItalic);
  s.MemoShadowColor = ini.ReadInteger(kMemo, "ShadowColor", s.MemoShadowColor);
}

void WriteCalendar(TIniGT& ini, const TSettings& s) {
  ini.WriteInteger(kCalendar, "Left", AsPosition(s.Left));
  ini.WriteInteger(kCalendar, "Top", AsPosition(s.Top));
  ini.WriteInteger(kCalendar, "H_Space", AsPosition(s.H_Space));
  ini.WriteInteger(kCalendar, "V_Space", AsPosition(s.V_Space));
  ini.WriteInteger(kCalendar, "WeekColor", s.WeekColor);
  ini.WriteInteger(kCalendar, "HolidayColor", s.HolidayColor);
  ini.WriteInteger(kCalendar, "SaturdayColor", s.SaturdayColor);
  ini.WriteBool(kCalendar, "Shadow", s.Shadow);
  ini.WriteInteger(kCalendar, "OffsetLeft", AsPosition(s.OffsetLeft));
  ini.WriteInteger(kCalendar, "OffsetTop", AsPosition(s.OffsetTop));
  ini.WriteBool(kCalendar, "Italic", s.Italic);
  ini.WriteInteger(kCalendar, "ShadowColor", s.ShadowColor);
  ini.WriteInteger(kCalendar, "YearType", s.YearType);
  ini.WriteInteger(kCalendar, "YearNum", s.YearNum);
  ini.WriteBool(kCalendar, "Nen", s.Nen);
  ini.WriteInteger(kCalendar, "MonthType", s.MonthType);
  ini.WriteInteger(kCalendar, "MonthNum", s.MonthNum);
  ini.WriteInteger(kCalendar, "WeekType", s.WeekType);
  ini.WriteInteger(kCalendar, "DayType", s.DayType);
  ini.WriteFont(kCalendar, "Font", s.CalendarFont);
  ini.WriteBool(kCalendar, "ShowHoliday", s.ShowHoliday);
  ini.WriteBool(kCalendar, "ShowHolidayName", s.ShowHolidayName);
  ini.WriteBool(kCalendar, "ShowName", s.ShowName);
  ini.WriteBool(kCalendar, "NationalHolidays", s.NationalHolidays);
}

void WriteMemo(TIniGT& ini, const TSettings& s) {
  ini.WriteStrings(kMemo, "Memo", s.MemoHistory);
  ini.WriteInteger(kMemo, "Left", AsPosition(s.MemoLeft));
  ini.WriteInteger(kMemo, "Top", AsPosition(s.MemoTop));
  ini.WriteFont(kMemo, "Font", s.MemoFont);
  ini.WriteBool(kMemo, "Shadow", s.MemoShadow);
  ini.WriteInteger(kMemo, "OffsetLeft", AsPosition(s.MemoOffsetLeft));
  ini.WriteInteger(kMemo, "OffsetTop", AsPosition(s.MemoOffsetTop));
  ini.WriteBool(kMemo, "Italic", s.MemoItalic);
  ini.WriteInteger(kMemo, "ShadowColor", s.MemoShadowColor);
}

// In the order of the settings table.
void ReadAll(const TIniGT& ini, year_month_day today, TSettings& s) {
  s.FormLeft = ini.ReadInteger(kForm, "Left", s.FormLeft);
  s.FormTop = ini.ReadInteger(kForm, "Top", s.FormTop);
  s.UseToday = ini.ReadBool(kCalendar, "UseToday", s.UseToday);
  ReadDate(ini, today, s);
  s.Rokuyo = ini.ReadBool(kCalendar, "Rokuyo", s.Rokuyo);
  s.RokuyoType = ListIndex(ini.ReadInteger(kCalendar, "RokuyoType", s.RokuyoType), kRokuyoTypeCount);
  ReadKyureki(ini, s.Kyureki);
  s.AutoRokuyo = ini.ReadBool(kCalendar, "AutoRokuyo", s.AutoRokuyo);
  ReadCalendar(ini, s);
  ReadMemo(ini, s);
}

}  // namespace

std::int32_t DayNumberOf(year_month_day date) {
  return static_cast<std::int32_t>((sys_days{date} - kDayZero).count());
}

std::optional<year_month_day> DateOfDayNumber(std::int32_t dayNumber) {
  // Bound the number first: far outside the years 1..9999 the conversion
  // would leave the range of chrono::year.
  const std::int32_t first = DayNumberOf(kFirstYear / January / 1);
  const std::int32_t last = DayNumberOf(kLastYear / December / 31);
  if (dayNumber < first || dayNumber > last) return std::nullopt;
  return year_month_day{kDayZero + days{dayNumber}};
}

year_month_day LocalToday() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
         day{static_cast<unsigned>(local.tm_mday)};
}

TSettings TSettings::Defaults(year_month_day today) {
  TSettings s;
  s.Year = static_cast<int>(today.year());
  s.Month = static_cast<int>(static_cast<unsigned>(today.month()));
  return s;
}

std::optional<year_month_day> TSettings::ChosenMonth() const {
  if (Year < static_cast<int>(kFirstYear) || Year > static_cast<int>(kLastYear) || Month < 1 || Month > 12)
    return std::nullopt;
  return year{Year} / month{static_cast<unsigned>(Month)} / 1;
}

year_month TSettings::MonthToDraw(year_month_day today) const {
  auto chosen = ChosenMonth();
  if (UseToday && chosen) return chosen->year() / chosen->month();
  return today.year() / today.month();
}

TSettings LoadSettings(const TIniGT& store, year_month_day today) {
  TSettings s = TSettings::Defaults(today);
  store.Snapshot([&](const TIniGT& ini) { ReadAll(ini, today, s); });
  return s;
}


TSettings LoadSettings(const TIniGT& ini) { return LoadSettings(ini, LocalToday()); }

TSettings LoadSettingsFile(const std::filesystem::path& path, year_month_day today) {
  // The store reads an unreadable file as an empty one; here that would
  // draw with every default and hide the fault, so it is raised.
  std::error_code missing;
  if (std::filesystem::exists(path, missing) || missing) RequireReadableFile(path);
  TIniGT ini;
  ini.SetDefaultDir(TIniGTDefaultDir::ddNone);
  ini.SetFileName(path.string());
  return LoadSettings(ini, today);
}

void SaveSettings(TIniGT& ini, const TSettings& s) {
  ini.Update([&](TIniGT& out) {
    out.WriteInteger(kForm, "Left", s.FormLeft);
    out.WriteInteger(kForm, "Top", s.FormTop);
    out.WriteBool(kCalendar, "UseToday", s.UseToday);
    auto first = s.ChosenMonth();
    if (!first) throw ESettingsError(kDateError);
    out.WriteInteger(kCalendar, "Date", DayNumberOf(*first));
    out.WriteBool(kCalendar, "Rokuyo", s.Rokuyo);
    out.WriteInteger(kCalendar, "RokuyoType", s.RokuyoType);
    for (std::size_t day = 1; day <= s.Kyureki.size(); ++day)
      out.WriteInteger(kKyureki, std::to_string(day), s.Kyureki[day - 1]);
    out.WriteBool(kCalendar, "AutoRokuyo", s.AutoRokuyo);
    WriteCalendar(out, s);
    WriteMemo(out, s);
  });
}

void LimitPositions(TSettings& s, int pictureWidth, int pictureHeight) {
  s.Left = std::clamp(s.Left, 0, std::max(0, pictureWidth));
  s.Top = std::clamp(s.Top, 0, std::max(0, pictureHeight));
  s.MemoLeft = std::clamp(s.MemoLeft, 0, std::max(0, pictureWidth));
  s.MemoTop = std::clamp(s.MemoTop, 0, std::max(0, pictureHeight));
}

}  // namespace koyomaru
