/*
 * Checks the text forms of numbers, months, weekdays and years, and the era lookup behind the year
 * headings. NumberText writes a number in one of seven styles chosen by index 0 to 6, and
 * MonthText and YearText use it for their numeric forms, with the style passed as monthNum or
 * yearNum. HalfWidthRoman turns the full-width Roman letters of the seventh style back into ASCII
 * ones. Indexes outside each table give empty text instead of failing.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>

#include "engine/JapaneseEra.h"
#include "engine/TextStyles.h"

namespace koyomaru {
namespace {

// One number in all seven styles: half-width, full-width, kanji, old kanji,
// Roman upper, Roman lower, Roman full-width.
struct NumberCase {
  const char* name;
  long long number;
  // Expected texts indexed by style, in the order listed above.
  std::array<const char*, 7> texts;
};

class NumberTextTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTextTest, AllStyles) {
  const NumberCase& c = GetParam();
  for (int style = 0; style < 7; ++style) EXPECT_EQ(NumberText(c.number, style), c.texts[style]) << "style " << style;
}

// The rows pin down these rules: the kanji style replaces each digit by itself, so 10 is 一〇; the
// old-kanji style does too, writing each zero digit with the same character that stands alone for
// 0; the Roman styles write nothing for 0, repeat M for thousands up to 9999 and fall back to
// plain digits from 10000; a negative number gets an ASCII minus in every style, and LLONG_MIN is
// written from its full magnitude, as digits even in the Roman styles.
INSTANTIATE_TEST_SUITE_P(
    Numbers, NumberTextTest,
    ::testing::Values(
        NumberCase{"ZeroIsEmptyInRoman", 0, {"0", "０", "〇", "拾", "", "", ""}},
        NumberCase{"OneDigit", 7, {"7", "７", "七", "漆", "VII", "vii", "Ⅶ"}},
        NumberCase{"TenIsPositional", 10, {"10", "１０", "一〇", "壱拾", "X", "x", "Ⅹ"}},
        NumberCase{"ElevenOldKanjiIsNotTenOne", 11, {"11", "１１", "一一", "壱壱", "XI", "xi", "ⅩⅠ"}},
        NumberCase{"Nineteen", 19, {"19", "１９", "一九", "壱玖", "XIX", "xix", "ⅩⅨ"}},
        NumberCase{"ThirtyHasNoOnes", 30, {"30", "３０", "三〇", "参拾", "XXX", "xxx", "ⅩⅩⅩ"}},
        NumberCase{"ThirtyOne", 31, {"31", "３１", "三一", "参壱", "XXXI", "xxxi", "ⅩⅩⅩⅠ"}},
        NumberCase{"FortySubtracts", 40, {"40", "４０", "四〇", "肆拾", "XL", "xl", "ⅩＬ"}},
        NumberCase{"NinetyNine", 99, {"99", "９９", "九九", "玖玖", "XCIX", "xcix", "ⅩＣⅨ"}},
        NumberCase{"ThreeDigits", 444, {"444", "４４４", "四四四", "肆肆肆", "CDXLIV", "cdxliv", "ＣＤⅩＬⅣ"}},
        NumberCase{"HundredAlone", 100, {"100", "１００", "一〇〇", "壱拾拾", "C", "c", "Ｃ"}},
        NumberCase{
            "Year1997", 1997, {"1997", "１９９７", "一九九七", "壱玖玖漆", "MCMXCVII", "mcmxcvii", "ＭＣＭⅩＣⅦ"}},
        NumberCase{"Year1999", 1999, {"1999", "１９９９", "一九九九", "壱玖玖玖", "MCMXCIX", "mcmxcix", "ＭＣＭⅩＣⅨ"}},
        NumberCase{
            "Year1990EndsInTens", 1990, {"1990", "１９９０", "一九九〇", "壱玖玖拾", "MCMXC", "mcmxc", "ＭＣＭⅩＣ"}},
        NumberCase{"Year2000OnlyThousands", 2000, {"2000", "２０００", "二〇〇〇", "弐拾拾拾", "MM", "mm", "ＭＭ"}},
        NumberCase{"Year2010", 2010, {"2010", "２０１０", "二〇一〇", "弐拾壱拾", "MMX", "mmx", "ＭＭⅩ"}},
        NumberCase{"Year3000RepeatsM", 3000, {"3000", "３０００", "三〇〇〇", "参拾拾拾", "MMM", "mmm", "ＭＭＭ"}},
        NumberCase{"Year9999",
                   9999,
                   {"9999", "９９９９", "九九九九", "玖玖玖玖", "MMMMMMMMMCMXCIX", "mmmmmmmmmcmxcix",
                    "ＭＭＭＭＭＭＭＭＭＣＭⅩＣⅨ"}},
        NumberCase{"FiveDigitsRomanFallsBackToDigits",
                   10000,
                   {"10000", "１００００", "一〇〇〇〇", "壱拾拾拾拾", "10000", "10000", "１００００"}},
        NumberCase{"NegativeGetsAMinus", -12, {"-12", "-１２", "-一二", "-壱弐", "-XII", "-xii", "-ⅩⅡ"}},
        NumberCase{"MostNegativeHasAMagnitude",
                   LLONG_MIN,
                   {"-9223372036854775808", "-９２２３３７２０３６８５４７７５８０８",
                    "-九二二三三七二〇三六八五四七七五八〇八", "-玖弐弐参参漆弐拾参陸捌伍肆漆漆伍捌拾捌",
                    "-9223372036854775808", "-9223372036854775808", "-９２２３３７２０３６８５４７７５８０８"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Digits run 0 to 9 and styles 0 to 6; anything else gives empty text.
TEST(DigitText, OutOfRangeArgumentsGiveEmptyText) {
  EXPECT_EQ(DigitText(10, 0), "");
  EXPECT_EQ(DigitText(-1, 2), "");
  EXPECT_EQ(DigitText(3, 7), "");
  EXPECT_EQ(NumberText(5, -1), "");
  EXPECT_EQ(NumberText(5, 7), "");
}

struct MappingCase {
  const char* name;
  const char* in;
  const char* out;
};

class HalfWidthRomanTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(HalfWidthRomanTest, Maps) { EXPECT_EQ(HalfWidthRoman(GetParam().in), GetParam().out); }

// Only the full-width Roman letters change, compound ones like Ⅵ as well as single ones like Ｍ;
// other full-width letters and digits around them stay as they are.
INSTANTIATE_TEST_SUITE_P(Texts, HalfWidthRomanTest,
                         ::testing::Values(MappingCase{"Empty", "", ""},
                                           MappingCase{"EveryLetter", "ⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩＬＣＤＭ",
                                                       "IIIIIIIVVVIVIIVIIIIXXLCDM"},
                                           MappingCase{"InsideOtherText", "平成Ⅸ年", "平成IX年"},
                                           MappingCase{"RepeatedLetters", "ⅩⅩⅩⅠ", "XXXI"},
                                           MappingCase{"OtherFullWidthLettersStay", "ＡＢＭ１", "ＡＢM１"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MonthCase {
  const char* name;
  int month, monthType, monthNum;
  const char* text;
};

class MonthTextTest : public ::testing::TestWithParam<MonthCase> {};

TEST_P(MonthTextTest, Heading) {
  const MonthCase& c = GetParam();
  EXPECT_EQ(MonthText(c.month, c.monthType, c.monthNum), c.text);
}

// monthType picks the form: 0 is the number alone, 2 the number with a suffix, 1 and 3 to 6 fixed
// names and 7 nothing; monthNum is the number style and matters only for 0 and 2.
INSTANTIATE_TEST_SUITE_P(
    Months, MonthTextTest,
    ::testing::Values(
        MonthCase{"NumberOnly", 1, 0, 0, "1"}, MonthCase{"English", 1, 1, 0, "January"},
        MonthCase{"NumberAndSuffix", 1, 2, 0, "1月"}, MonthCase{"Japanese", 1, 3, 0, "睦月"},
        MonthCase{"Roman", 1, 4, 0, "Januarius"}, MonthCase{"Republican", 1, 5, 0, "Pluviose"},
        MonthCase{"RepublicanJapanese", 1, 6, 0, "雨月"}, MonthCase{"NoneIsEmpty", 1, 7, 0, ""},
        MonthCase{"DecemberKanjiIsPositional", 12, 0, 2, "一二"},
        MonthCase{"DecemberKanjiWithSuffix", 12, 2, 2, "一二月"},
        MonthCase{"DecemberFullRomanWithSuffix", 12, 2, 6, "ⅩⅡ月"},
        MonthCase{"MonthNumIgnoredByNames", 12, 1, 6, "December"}, MonthCase{"JulyIsQuintilis", 7, 4, 0, "Quintilis"},
        MonthCase{"SeptemberIsVendemiaire", 9, 5, 0, "Vendemiaire"}, MonthCase{"JapaneseLastMonth", 12, 3, 0, "師走"},
        MonthCase{"RepublicanJapaneseNovember", 11, 6, 0, "霜月"},
        MonthCase{"RepublicanJapaneseDecember", 12, 6, 0, "雪月"}, MonthCase{"MonthOutsideTableIsEmpty", 13, 1, 0, ""},
        MonthCase{"FormOutsideRangeIsEmpty", 5, 8, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct WeekdayCase {
  const char* name;
  int weekday, weekType;
  const char* text;
};

class WeekdayTextTest : public ::testing::TestWithParam<WeekdayCase> {};

TEST_P(WeekdayTextTest, Name) {
  const WeekdayCase& c = GetParam();
  EXPECT_EQ(WeekdayText(c.weekday, c.weekType), c.text);
}

// weekday counts from 0 for Sunday to 6; weekType 0 to 7 picks a set of names, 8 gives none, and
// weekday 7 is past every table.
INSTANTIATE_TEST_SUITE_P(
    Weekdays, WeekdayTextTest,
    ::testing::Values(WeekdayCase{"SundayEnglish", 0, 0, "Sunday"}, WeekdayCase{"WednesdayShort", 3, 1, "Wed"},
                      WeekdayCase{"ThursdayInitial", 4, 2, "T"}, WeekdayCase{"SaturdayInitial", 6, 2, "S"},
                      WeekdayCase{"MondayJapanese", 1, 3, "月曜日"}, WeekdayCase{"SaturdayJapaneseInitial", 6, 4, "土"},
                      WeekdayCase{"SaturdaySaxon", 6, 5, "Saterne"}, WeekdayCase{"ThursdayLatin", 4, 6, "Jovis"},
                      WeekdayCase{"FridayIndonesian", 5, 7, "Djumat"}, WeekdayCase{"SundayIndonesian", 0, 7, "Minggu"},
                      WeekdayCase{"NoneIsEmpty", 2, 8, ""}, WeekdayCase{"WeekdayOutsideTableIsEmpty", 7, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct YearCase {
  const char* name;
  int year, month, lastDay, yearType, yearNum;
  bool nen;
  const char* text;
};

class YearTextTest : public ::testing::TestWithParam<YearCase> {};

TEST_P(YearTextTest, Heading) {
  const YearCase& c = GetParam();
  // As the rows show, a month in which an era begins already carries it: January 1989 ending on
  // day 31 is 平成1, while April 2019 ending on day 30 is still 平成31 and May is 令和1. A year with no
  // era found, such as 500 or 40000, is written as in the plain form.
  EXPECT_EQ(YearText(c.year, c.month, c.lastDay, c.yearType, c.yearNum, c.nen), c.text);
}

// yearType 0 writes the year in style yearNum; 1 writes an apostrophe and year % 100 with no
// leading zero, so 997 gives '97 and 2000 in Roman gives the apostrophe alone; 2 writes the era
// name and the year within it; 3 writes nothing. nen appends 年 in every form, even the empty one.
INSTANTIATE_TEST_SUITE_P(
    Years, YearTextTest,
    ::testing::Values(YearCase{"Plain", 1997, 1, 31, 0, 0, false, "1997"},
                      YearCase{"PlainWithNen", 1997, 1, 31, 0, 0, true, "1997年"},
                      YearCase{"PlainFullRoman", 1997, 1, 31, 0, 6, true, "ＭＣＭⅩＣⅦ年"},
                      YearCase{"Short", 1997, 1, 31, 1, 0, false, "'97"},
                      YearCase{"ShortKanji", 2008, 1, 31, 1, 2, false, "'八"},
                      YearCase{"ShortKanjiWithNen", 2008, 1, 31, 1, 2, true, "'八年"},
                      YearCase{"ShortLosesLeadingZero", 2005, 1, 31, 1, 0, false, "'5"},
                      YearCase{"ShortOfZero", 2000, 1, 31, 1, 0, false, "'0"},
                      YearCase{"ShortOfZeroInRomanIsApostropheAlone", 2000, 1, 31, 1, 4, false, "'"},
                      YearCase{"ShortOfThreeDigitYear", 997, 1, 31, 1, 0, false, "'97"},
                      YearCase{"Era", 1997, 1, 31, 2, 0, false, "平成9"},
                      YearCase{"EraFullWidth", 1997, 1, 31, 2, 1, false, "平成９"},
                      YearCase{"EraKanji", 1997, 1, 31, 2, 2, false, "平成九"},
                      YearCase{"EraFullRomanWithNen", 1997, 1, 31, 2, 6, true, "平成Ⅸ年"},
                      YearCase{"EraBeginsInsideJanuary1989", 1989, 1, 31, 2, 0, true, "平成1年"},
                      YearCase{"EraBeforeItsChange", 1988, 12, 31, 2, 0, true, "昭和63年"},
                      YearCase{"EraBeginsInsideMay2019", 2019, 5, 31, 2, 0, true, "令和1年"},
                      YearCase{"EraEndsWithApril2019", 2019, 4, 30, 2, 0, true, "平成31年"},
                      YearCase{"EraBeginsOnChristmas1926", 1926, 12, 31, 2, 0, false, "昭和1"},
                      YearCase{"EraMeijiFirstYear", 1868, 10, 31, 2, 0, false, "明治1"},
                      YearCase{"EraBeforeMeiji", 1800, 1, 31, 2, 0, false, "寛政12"},
                      YearCase{"EraFirstOfAll", 646, 1, 31, 2, 0, false, "大化2"},
                      YearCase{"EraUnknownBeforeTheFirstFallsBackToPlain", 500, 1, 31, 2, 2, true, "五〇〇年"},
                      YearCase{"EraUnknownOutsideChronoRangeFallsBackToPlain", 40000, 1, 31, 2, 0, false, "40000"},
                      YearCase{"NoneIsEmpty", 1997, 1, 31, 3, 0, false, ""},
                      YearCase{"NoneWithNenIsNenAlone", 1997, 1, 31, 3, 0, true, "年"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JapaneseEra, DateTheCalendarCannotPlaceHasNoEra) {
  using namespace std::chrono;
  // February 30 is not a real date and 600 lies before the first era, so both give no era.
  EXPECT_FALSE(JapaneseEraOf(year{2019} / February / day{30}).has_value());
  EXPECT_FALSE(JapaneseEraOf(year{600} / January / day{1}).has_value());
  // The first day of an era counts as its year 1.
  auto era = JapaneseEraOf(year{2019} / May / day{1});
  ASSERT_TRUE(era.has_value());
  EXPECT_EQ(era->Name, "令和");
  EXPECT_EQ(era->Year, 1);
}

}  // namespace
}  // namespace koyomaru
