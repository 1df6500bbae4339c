#pragma once
// The texts of the calendar: numerals in seven styles, month, year and
// weekday names.  Every text is UTF-8.

#include <string>
#include <string_view>

namespace koyomaru {

// Numeral styles, shared by the year, month and day numbers.
enum TNumeralStyle : int {
  nsHalfWidth = 0,   // 1997
  nsFullWidth = 1,   // １９９７
  nsKanji = 2,       // 一九九七
  nsOldKanji = 3,    // 壱玖玖漆
  nsRomanUpper = 4,  // MCMXCVII
  nsRomanLower = 5,  // mcmxcvii
  nsRomanFull = 6,   // ＭＣＭⅩＣⅦ
};

// Numbers of items of the style lists, for whoever offers them.  Each ends
// in a form that writes nothing, except the numeral styles.
constexpr int kNumeralStyleCount = 7;  // year, month and day numbers
constexpr int kYearTypeCount = 4;      // number, 'short, era, none
constexpr int kMonthTypeCount = 8;     // number, names, number + 月, 4 more names, none
constexpr int kWeekTypeCount = 9;      // 8 name tables, none

// The text of one digit 0..9.  The Roman digit 0 is empty.
std::string DigitText(int digit, int style);

// The text of a number.  The kanji styles are positional (31 is 三一).
//  - Styles 0 to 3 write every digit, whatever the length of the number.
//  - Styles 4 to 6 write 1..9999 in Roman letters, the thousands as
//    repeated Ｍ (3000 is ＭＭＭ); there are no letters for ten thousand,
//    so from 10000 up they write plain digits (half-width in 4 and 5,
//    full-width in 6).  0 is empty.
//  - A negative number is "-" followed by the text of its magnitude.
// Out-of-range styles give an empty text.
std::string NumberText(long long number, int style);

// Replaces the full-width Roman letters with ASCII ones (Ⅶ → VII, Ｍ → M).
std::string HalfWidthRoman(std::string_view text);

// Month heading for month 1..12 in form `monthType` 0..7; `monthNum` is the
// numeral style of forms 0 and 2.
std::string MonthText(int month, int monthType, int monthNum);

// Weekday name for weekday 0 (Sunday) to 6 in form `weekType` 0..8.
std::string WeekdayText(int weekday, int weekType);

// Year heading.  Form 2 names the era of the date year-month-lastDay, so a
// month in which an era begins is headed with the new era; a date the era
// calendar cannot place is written as form 0.  `nen` appends "年".
std::string YearText(int year, int month, int lastDay, int yearType, int yearNum, bool nen);

}  // namespace koyomaru
