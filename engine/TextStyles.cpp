/*
 * Turns numbers, months, weekdays and years into display text in several numeral styles and naming
 * forms. NumberText is the core: it splits a number into sign and magnitude, then writes the
 * magnitude digit by digit in a positional style, or as full-width Roman letters that
 * HalfWidthRoman turns into ASCII when asked. MonthText, WeekdayText and YearText choose a form by
 * index, then either take a name from fixed tables or fall back to NumberText. The lookups give
 * empty text for an out-of-range index instead of failing.
 */
#include "engine/TextStyles.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <optional>

#include "engine/AsciiText.h"
#include "engine/JapaneseEra.h"

namespace koyomaru {
namespace {

using Digits = std::array<std::string_view, 10>;

constexpr Digits kFullWidthDigits = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
constexpr Digits kKanjiDigits = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
// The old-kanji zero is 拾 ("ten"), so 10 reads 壱拾.
constexpr Digits kOldKanjiDigits = {"拾", "壱", "弐", "参", "肆", "伍", "陸", "漆", "捌", "玖"};
// Index 0 is empty in each Roman table, so a zero place adds nothing and FullRomanText(0) gives an
// empty text.
constexpr Digits kRomanOnes = {"", "Ⅰ", "Ⅱ", "Ⅲ", "Ⅳ", "Ⅴ", "Ⅵ", "Ⅶ", "Ⅷ", "Ⅸ"};
constexpr Digits kRomanTens = {"", "Ⅹ", "ⅩⅩ", "ⅩⅩⅩ", "ⅩＬ", "Ｌ", "ＬⅩ", "ＬⅩⅩ", "ＬⅩⅩⅩ", "ⅩＣ"};
constexpr Digits kRomanHundreds = {"", "Ｃ", "ＣＣ", "ＣＣＣ", "ＣＤ", "Ｄ", "ＤＣ", "ＤＣＣ", "ＤＣＣＣ", "ＣＭ"};
constexpr std::string_view kRomanThousand = "Ｍ";

struct RomanPair {
  std::string_view full, half;
};
// Each full-width Roman letter with its ASCII spelling, for HalfWidthRoman. Text not listed here
// passes through unchanged.
constexpr std::array<RomanPair, 14> kHalfWidthRoman = {{
    {"Ⅰ", "I"},
    {"Ⅱ", "II"},
    {"Ⅲ", "III"},
    {"Ⅳ", "IV"},
    {"Ⅴ", "V"},
    {"Ⅵ", "VI"},
    {"Ⅶ", "VII"},
    {"Ⅷ", "VIII"},
    {"Ⅸ", "IX"},
    {"Ⅹ", "X"},
    {"Ｌ", "L"},
    {"Ｃ", "C"},
    {"Ｄ", "D"},
    {"Ｍ", "M"},
}};

using Names12 = std::array<std::string_view, 12>;
constexpr Names12 kEnglishMonths = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};
constexpr Names12 kJapaneseMonths = {"睦月", "如月", "弥生", "卯月",   "皐月", "水無月",
                                     "文月", "葉月", "長月", "神無月", "霜月", "師走"};
constexpr Names12 kRomanMonths = {"Januarius", "Februarius", "Martius",   "Aprilis", "Maius",    "Junius",
                                  "Quintilis", "Sextilis",   "September", "October", "November", "December"};
// Each calendar month stands for one fixed Republican month; no Republican
// date is computed.
constexpr Names12 kRepublicanMonths = {"Pluviose",  "Ventose",   "Germinal",    "Floreal",  "Prairial", "Messidor",
                                       "Thermidor", "Fructidor", "Vendemiaire", "Brumaire", "Frimaire", "Nivose"};
constexpr Names12 kRepublicanMonthsJapanese = {"雨月", "風月",   "発芽月", "花月", "牧場月", "収穫月",
                                               "暑月", "果物月", "葡萄月", "雲月", "霜月",   "雪月"};
constexpr std::string_view kMonthSuffix = "月";
constexpr std::string_view kYearSuffix = "年";
constexpr std::string_view kShortYearPrefix = "'";

using Names7 = std::array<std::string_view, 7>;
constexpr Names7 kEnglishDays = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr Names7 kEnglishDays3 = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr Names7 kEnglishDays1 = {"S", "M", "T", "W", "T", "F", "S"};
constexpr Names7 kJapaneseDays = {"日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日"};
constexpr Names7 kJapaneseDays1 = {"日", "月", "火", "水", "木", "金", "土"};
constexpr Names7 kSaxonDays = {"Sun", "Moon", "Tiu", "Woden", "Thor", "Freya", "Saterne"};
constexpr Names7 kLatinDays = {"Solis", "Lunae", "Martis", "Mercurii", "Jovis", "Veneris", "Saturni"};
constexpr Names7 kIndonesianDays = {"Minggu", "Senin", "Selasa", "Rabu", "Kamis", "Djumat", "Sabtu"};

// Returns an empty view for an index outside the table, so a month of 13 or a weekday of -1 gives
// no name instead of reading past the array.
template <std::size_t N>
std::string_view Entry(const std::array<std::string_view, N>& table, long long index) {
  return index >= 0 && index < static_cast<long long>(N) ? table[static_cast<std::size_t>(index)] : std::string_view();
}

// Styles 0 to 3: every decimal digit through DigitText.
std::string PositionalText(unsigned long long n, int style) {
  // Digits are written one by one, with no place words, so 2024 in kanji is 二〇二四.
  std::string digits = std::to_string(n);
  std::string text;
  for (char d : digits) text += DigitText(d - '0', style);
  return text;
}

// Full-width Roman letters for 0..9999.
std::string FullRomanText(unsigned long long n) {
  std::string text;
  // Thousands repeat Ｍ, so 2024 gives ＭＭ, no hundreds, ⅩⅩ and Ⅳ: ＭＭⅩⅩⅣ.
  for (unsigned long long m = n / 1000; m > 0; --m) text += kRomanThousand;
  text += kRomanHundreds[n / 100 % 10];
  text += kRomanTens[n / 10 % 10];
  text += kRomanOnes[n % 10];
  return text;
}

std::string RomanText(unsigned long long n, int style) {
  // From 10000 up there is no Roman form, so the digits are written positionally: full-width for
  // the full Roman style, half-width for the other two.
  if (n >= 10000) return PositionalText(n, style == nsRomanFull ? nsFullWidth : nsHalfWidth);
  std::string text = FullRomanText(n);
  if (style == nsRomanFull) return text;
  // 14 becomes ⅩⅣ, then XIV, then xiv in the lower style.
  text = HalfWidthRoman(text);
  return style == nsRomanLower ? LowerAscii(std::move(text)) : text;
}

// Month forms 1 and 3 to 6 name the month; 0 and 2 write its number.
constexpr std::array<const Names12*, kMonthTypeCount> kMonthNames = {
    nullptr, &kEnglishMonths, nullptr, &kJapaneseMonths, &kRomanMonths, &kRepublicanMonths, &kRepublicanMonthsJapanese,
    nullptr};
// A null entry means NamedMonth writes nothing. Forms 0 and 2 never reach it, because MonthText
// writes them as numbers first.
static_assert(kMonthNames.back() == nullptr, "the last month form writes nothing");

// Indexed by week form. The array is one shorter than the form count, which leaves the last form
// without a table.
constexpr std::array<const Names7*, kWeekTypeCount - 1> kWeekdayNames = {
    &kEnglishDays,   &kEnglishDays3, &kEnglishDays1, &kJapaneseDays,
    &kJapaneseDays1, &kSaxonDays,    &kLatinDays,    &kIndonesianDays};

// NumberText accepts the styles from nsHalfWidth to nsRomanFull, so the style list must end with
// the full Roman one.
static_assert(kNumeralStyleCount == nsRomanFull + 1, "one list item per numeral style");

std::string NamedMonth(int month, int monthType) {
  if (monthType < 0 || monthType >= kMonthTypeCount) return {};
  const Names12* names = kMonthNames[static_cast<std::size_t>(monthType)];
  return names ? std::string(Entry(*names, month - 1)) : std::string();
}

// Form 2: the era of year-month-lastDay, or nothing when the date has none.
std::optional<std::string> EraYearText(int year, int month, int lastDay, int yearNum) {
  using namespace std::chrono;
  // std::chrono::year holds -32767..32767; a wider int would wrap into it.
  if (year < -32767 || year > 32767 || month < 1 || month > 12 || lastDay < 1 || lastDay > 31) return std::nullopt;
  // The last day of the month is used, so a month in which the era changes is labelled by the era
  // in force at its end.
  const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                            std::chrono::day{static_cast<unsigned>(lastDay)}};
  std::optional<TJapaneseEra> era = JapaneseEraOf(date);
  if (!era) return std::nullopt;
  return era->Name + NumberText(era->Year, yearNum);
}

std::string YearForm(int year, int month, int lastDay, int yearType, int yearNum) {
  switch (yearType) {
    case 0: return NumberText(year, yearNum);
    // The third and fourth digits as a number: 2005 gives '5.  Years of
    // other lengths use their last two digits.
    case 1: return std::string(kShortYearPrefix) + NumberText(std::abs(year % 100), yearNum);
    // A date with no era falls back to the plain year, as in form 0.
    case 2: return EraYearText(year, month, lastDay, yearNum).value_or(NumberText(year, yearNum));
    // Form 3 and any other value give an empty text.
    default: return {};
  }
}

}  // namespace

std::string DigitText(int digit, int style) {
  // A digit outside 0..9 or an unknown style gives an empty text, and the Roman styles give an
  // empty text for 0.
  if (digit < 0 || digit > 9) return {};
  switch (style) {
    case nsHalfWidth: return std::string(1, static_cast<char>('0' + digit));
    case nsFullWidth: return std::string(kFullWidthDigits[digit]);
    case nsKanji: return std::string(kKanjiDigits[digit]);
    case nsOldKanji: return std::string(kOldKanjiDigits[digit]);
    case nsRomanUpper: return HalfWidthRoman(kRomanOnes[digit]);
    case nsRomanLower: return LowerAscii(HalfWidthRoman(kRomanOnes[digit]));
    case nsRomanFull: return std::string(kRomanOnes[digit]);
    default: return {};
  }
}

std::string NumberText(long long number, int style) {
  // An unknown style gives an empty text, without even a sign.
  if (style < nsHalfWidth || style > nsRomanFull) return {};
  // The magnitude as unsigned, so that the most negative number has one.
  const unsigned long long n =
      number < 0 ? 0ULL - static_cast<unsigned long long>(number) : static_cast<unsigned long long>(number);
  // The positional styles come first, up to nsOldKanji, and the rest are Roman. -12 in kanji gives
  // -一二.
  std::string text = style <= nsOldKanji ? PositionalText(n, style) : RomanText(n, style);
  return number < 0 ? "-" + text : text;
}

std::string HalfWidthRoman(std::string_view text) {
  std::string result(text);
  for (const RomanPair& pair : kHalfWidthRoman) {
    std::string mapped;
    std::size_t from = 0;
    // All occurrences of one letter are replaced in one pass before the next letter is tried, so
    // ⅩＬ gives XL.
    for (std::size_t at; (at = result.find(pair.full, from)) != std::string::npos; from = at + pair.full.size()) {
      mapped.append(result, from, at - from);
      mapped += pair.half;
    }
    mapped.append(result, from);
    result = std::move(mapped);
  }
  return result;
}

// Forms 0 and 2 write the number, form 2 with 月 after it, so month 3 in the kanji style with form
// 2 gives 三月. Other forms go to the name tables.
std::string MonthText(int month, int monthType, int monthNum) {
  switch (monthType) {
    case 0: return NumberText(month, monthNum);
    case 2: return NumberText(month, monthNum) + std::string(kMonthSuffix);
    default: return NamedMonth(month, monthType);
  }
}

std::string WeekdayText(int weekday, int weekType) {
  // The last form, one past the tables, draws no names.
  if (weekType < 0 || weekType >= static_cast<int>(kWeekdayNames.size())) return {};
  // Weekday 0 is Sunday, matching the column order of the calendar grid.
  return std::string(Entry(*kWeekdayNames[static_cast<std::size_t>(weekType)], weekday));
}

std::string YearText(int year, int month, int lastDay, int yearType, int yearNum, bool nen) {
  std::string text = YearForm(year, month, lastDay, yearType, yearNum);
  if (nen) text += kYearSuffix;
  return text;
}

}  // namespace koyomaru
