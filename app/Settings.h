#pragma once
// Every setting of the main window as one plain value, read from and
// written to the INI store.  The windows map it to and from their controls;
// the batch mode reads it and hands it to the drawing.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "engine/Rokuyo.h"
#include "engine/TextStyles.h"
#include "engine/Types.h"

namespace koyomaru {

class TIniGT;

// A settings value that cannot be written, such as a year outside 1..9999.
class ESettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Day numbers count whole days since 1899-12-30, so 1899-12-31 is day 1.
std::int32_t DayNumberOf(std::chrono::year_month_day date);
// The date of a day number, if it falls in the years 1 to 9999.
std::optional<std::chrono::year_month_day> DateOfDayNumber(std::int32_t dayNumber);
// Today by the local clock.
std::chrono::year_month_day LocalToday();

// A stored style index outside its list (the counts come with the engine's
// tables) reads as -1, "nothing selected".

// Ranges of the position fields that do not follow the picture.
constexpr int kSpaceMax = 255;   // H_Space, V_Space: 0..255, as the drawing holds them in 8 bits
constexpr int kOffsetMax = 100;  // shadow offsets: -100..100
// The picture positions are kept as read, within 0..32767 (they are stored
// as 16-bit values); the window limits them to the picture's size.
constexpr int kPositionMax = 32767;
constexpr int kAlphaMax = 255;  // backdrop opacity: 0 clear .. 255 opaque
// The JPEG dialog's quality setting: 0..10, ten times it is the quality.
constexpr int kJpegQualityMax = 10;

using TKyureki = std::array<std::uint8_t, 31>;  // days 1..31, each 0..5

// Every field's default, range and INI key are in SettingsTable(); a
// default-constructed TSettings is all zero, Defaults() is a first start.
struct TSettings {
  // [Form]
  std::int32_t FormLeft = 0;
  std::int32_t FormTop = 0;
  // [Calendar]: date.  UseToday on means the chosen month (Year, Month) is
  // drawn, off means the current one, as the caption "今日以外の月を使う" says.
  bool UseToday = false;
  // The chosen month, stored as the day number of its first day (key Date).
  // Saving needs a Year in 1..9999 and a Month in 1..12.
  std::int32_t Year = 0;
  std::int32_t Month = 0;
  bool Rokuyo = false;
  int RokuyoType = 0;
  TKyureki Kyureki{};
  // Rokuyo from the old calendar; the Kyureki table serves months outside
  // the years it is computed for, and whenever this is off.
  bool AutoRokuyo = false;
  // [Calendar]: position, colours, shadow
  int Left = 0;
  int Top = 0;
  int H_Space = 0;
  int V_Space = 0;
  TColor WeekColor = 0;
  TColor SaturdayColor = 0;
  TColor HolidayColor = 0;  // Sundays and listed holidays
  bool Shadow = false;
  int OffsetLeft = 0;
  int OffsetTop = 0;
  bool Italic = false;
  TColor ShadowColor = 0;
  // [Calendar]: styles, each a drop-down index or -1
  int YearType = 0;
  int YearNum = 0;
  bool Nen = false;
  int MonthType = 0;
  int MonthNum = 0;
  int WeekType = 0;
  int DayType = 0;
  TFont CalendarFont;
  bool ShowHoliday = false;
  bool ShowHolidayName = false;
  bool ShowName = false;
  // National holidays count as listed holidays (under ShowHoliday); a line
  // of holiday.txt for the same day names it.
  bool NationalHolidays = false;
  // A rounded band of BackdropColor behind the calendar's texts, at an
  // opacity of BackdropAlpha (0..255).
  bool Backdrop = false;
  TColor BackdropColor = 0;
  int BackdropAlpha = 0;
  // Calendar notes added to each day's name line: the solar term, the
  // seasonal days, the moon phase, the lucky days (1900..2100 only).
  bool ShowSekki = false;
  bool ShowZassetsu = false;
  bool ShowMoon = false;
  bool ShowSenjitsu = false;
  // [Memo]
  std::vector<std::string> MemoHistory;  // most recent first
  int MemoLeft = 0;
  int MemoTop = 0;
  TFont MemoFont;
  bool MemoShadow = false;
  int MemoOffsetLeft = 0;
  int MemoOffsetTop = 0;
  bool MemoItalic = false;
  TColor MemoShadowColor = 0;
  bool MemoBackdrop = false;
  TColor MemoBackdropColor = 0;
  int MemoBackdropAlpha = 0;
  // [Preview]: a change of a setting redraws the drawing shown.
  bool AutoDraw = false;
  // [JpegSave]: the JPEG dialog's quality setting (0..10, the writer gets
  // ten times it), as chosen last; no control of the main window holds it.
  int JpegQuality = 0;
  // [Preferences]: the interface's language, "ja" or "en"; empty follows
  // the locale.  Read at start, so a change shows at the next one.
  std::string Language;

  // The settings of a first start on `today`.
  static TSettings Defaults(std::chrono::year_month_day today);

  // The first day of the chosen month, if Year and Month form one.
  std::optional<std::chrono::year_month_day> ChosenMonth() const;
  // The month to draw: the chosen one when UseToday is on (and valid),
  // otherwise that of `today`.
  std::chrono::year_month MonthToDraw(std::chrono::year_month_day today) const;

  bool operator==(const TSettings&) const = default;
};

// How a setting is kept in the INI file and read back.
enum class TSettingType {
  Bool,       // 1 or 0
  Integer,    // decimal (or $hex), taken as stored
  Position,   // an up-down's value: read limited to [Min, Max], written as 16 bits
  Color,      // 0x00BBGGRR; a system colour has the top bit set (negative)
  Choice,     // a drop-down's index; outside 0..Max-1 it reads as -1
  Font,       // Name, Size, Color and Style keys under the key's name
  List,       // Count and numbered items under the key's name
  MonthDate,  // Year and Month as the day number of the month's first day
  DayTable,   // one key per day 1..31, each 0..5 (the section is the table)
  Text,       // a string; empty is absent (no key is written for it)
};

using TSettingField =
    std::variant<bool TSettings::*, std::int32_t TSettings::*, TFont TSettings::*,
                 std::vector<std::string> TSettings::*, TKyureki TSettings::*, std::string TSettings::*>;

// One setting.  Loading, saving, the defaults and the main window's controls
// are all driven by the table of these rows, in the order the file is written.
struct TSettingRow {
  const char* Section;
  const char* Key;
  TSettingType Type;
  TSettingField Field;       // MonthDate: Year (Month follows it)
  std::int32_t Default = 0;  // Bool, Integer, Position, Color, Choice
  std::int32_t Min = 0;      // Position
  std::int32_t Max = 0;      // Position: the upper limit; Choice: the count
  const char* Control = "";  // object name of the main window's control, "" for none
};

std::span<const TSettingRow> SettingsTable();

// The field a row describes, of the type its Field holds.
template <typename T>
T& FieldOf(TSettings& s, const TSettingRow& row) {
  return s.*std::get<T TSettings::*>(row.Field);
}
template <typename T>
const T& FieldOf(const TSettings& s, const TSettingRow& row) {
  return s.*std::get<T TSettings::*>(row.Field);
}

// Reads every setting; a missing or malformed value gives its default, and
// a stored Date outside the years 1..9999 gives `today`'s month.
TSettings LoadSettings(const TIniGT& ini, std::chrono::year_month_day today);
TSettings LoadSettings(const TIniGT& ini);

// Writes every setting in one replacement of the file.  A Year and Month
// that form no date raise ESettingsError ("日付に変換できない値が渡されました")
// and an unwritable file EIniError; either way the file stays as it was.
void SaveSettings(TIniGT& ini, const TSettings& settings);

// Puts the calendar and memo positions within the picture (0..width,
// 0..height), as the window's position fields do once a picture is open.
void LimitPositions(TSettings& settings, int pictureWidth, int pictureHeight);

}  // namespace koyomaru
