#pragma once
// Every setting of the main window as one plain value, read from and
// written to the INI store.  The windows map it to and from their controls;
// the batch mode reads it and hands it to the drawing.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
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
constexpr int kSpaceMax = 100;   // H_Space, V_Space: 0..100
constexpr int kOffsetMax = 100;  // shadow offsets: -100..100
// The picture positions are kept as read, within 0..32767 (they are stored
// as 16-bit values); the window limits them to the picture's size.
constexpr int kPositionMax = 32767;

using TKyureki = std::array<std::uint8_t, 31>;  // days 1..31, each 0..5

struct TSettings {
  // [Form]
  std::int32_t FormLeft = 64;
  std::int32_t FormTop = 48;
  // [Calendar]: date.  UseToday on means the chosen month (Year, Month) is
  // drawn, off means the current one, as the caption "今日以外の月を使う" says.
  bool UseToday = true;
  // The chosen month (edtYear, cmbMonth); its default is today's month,
  // which Defaults() and LoadSettings() fill in.  Saving needs a Year in
  // 1..9999 and a Month in 1..12.
  std::int32_t Year = 1997;
  std::int32_t Month = 1;
  bool Rokuyo = true;
  int RokuyoType = 0;
  TKyureki Kyureki{};
  // Rokuyo from the old calendar; the Kyureki table serves months outside
  // the years it is computed for, and whenever this is off.
  bool AutoRokuyo = true;
  // [Calendar]: position, colours, shadow
  int Left = 16;
  int Top = 8;
  int H_Space = 24;
  int V_Space = 8;
  TColor WeekColor = 0xFFFFFF;      // white
  TColor SaturdayColor = 0x800000;  // navy blue
  TColor HolidayColor = 0x0000FF;   // red: Sundays and listed holidays
  bool Shadow = true;
  int OffsetLeft = 1;
  int OffsetTop = 1;
  bool Italic = true;
  TColor ShadowColor = 0;
  // [Calendar]: styles, each a drop-down index or -1
  int YearType = 0;
  int YearNum = 0;
  bool Nen = true;
  int MonthType = 0;
  int MonthNum = 0;
  int WeekType = 0;
  int DayType = 0;
  TFont CalendarFont;
  bool ShowHoliday = true;
  bool ShowHolidayName = true;
  bool ShowName = true;
  // National holidays count as listed holidays (under ShowHoliday); a line
  // of holiday.txt for the same day names it.
  bool NationalHolidays = true;
  // [Memo]
  std::vector<std::string> MemoHistory;  // most recent first
  int MemoLeft = 32;
  int MemoTop = 32;
  TFont MemoFont;
  bool MemoShadow = true;
  int MemoOffsetLeft = 1;
  int MemoOffsetTop = 1;
  bool MemoItalic = true;
  TColor MemoShadowColor = 0;

  // The settings of a first start on `today`.
  static TSettings Defaults(std::chrono::year_month_day today);

  // The first day of the chosen month, if Year and Month form one.
  std::optional<std::chrono::year_month_day> ChosenMonth() const;
  // The month to draw: the chosen one when UseToday is on (and valid),
  // otherwise that of `today`.
  std::chrono::year_month MonthToDraw(std::chrono::year_month_day today) const;

  bool operator==(const TSettings&) const = default;
};

// Reads every setting; a missing or malformed value gives its default, and
// a stored Date outside the years 1..9999 gives `today`'s month.
TSettings LoadSettings(const TIniGT& ini, std::chrono::year_month_day today);
TSettings LoadSettings(const TIniGT& ini);
// The settings of the INI file at `path`; a relative path is taken from the
// working folder, not the executable's.  Nothing is written.  A missing
// file gives the defaults; one there but unreadable raises EFileError.
TSettings LoadSettingsFile(const std::filesystem::path& path, std::chrono::year_month_day today);

// Writes every setting in one replacement of the file.  A Year and Month
// that form no date raise ESettingsError ("日付に変換できない値が渡されました")
// and an unwritable file EIniError; either way the file stays as it was.
void SaveSettings(TIniGT& ini, const TSettings& settings);

// Puts the calendar and memo positions within the picture (0..width,
// 0..height), as the window's position fields do once a picture is open.
void LimitPositions(TSettings& settings, int pictureWidth, int pictureHeight);

}  // namespace koyomaru
