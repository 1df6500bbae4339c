/*
 * Checks CalendarNotesOf, which maps a date to a TCalendarNotes holding the Sekki, Zassetsu, Moon,
 * Kanshi and Senjitsu texts. A parameterized suite compares single fields against known days,
 * choosing the field through a pointer to member. Many of these cases sit just either side of a
 * JST midnight. Further tests require empty notes outside 1900..2100 and for an invalid date, and
 * the same result from concurrent threads. A final test walks every day of those years, checking
 * order and cycle rules against the astro functions.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Astronomy.h"
#include "engine/CalendarNotes.h"

namespace koyomaru {
namespace {

using namespace std::chrono;

// A note of one day and the text it should read.
struct NoteCase {
  const char* name;
  year_month_day date;
  // Pointer to the string member under test, so one parameterized body can check any of the five
  // fields.
  std::string TCalendarNotes::*field;
  const char* text;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const NoteCase& c, std::ostream* os) { *os << c.name; }

class CalendarNotesFacts : public testing::TestWithParam<NoteCase> {};

TEST_P(CalendarNotesFacts, ReadsAsPublished) {
  const NoteCase& c = GetParam();
  // The .* applies the member pointer to the freshly computed notes; an empty expected text means
  // the field must be empty on that day.
  EXPECT_EQ(CalendarNotesOf(c.date).*c.field, c.text);
}

constexpr auto kSekki = &TCalendarNotes::Sekki;
constexpr auto kZassetsu = &TCalendarNotes::Zassetsu;
constexpr auto kMoon = &TCalendarNotes::Moon;
constexpr auto kKanshi = &TCalendarNotes::Kanshi;
constexpr auto kSenjitsu = &TCalendarNotes::Senjitsu;

// The generator makes each case's name the test name, so names must stay unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Published, CalendarNotesFacts,
                         testing::Values(NoteCase{"Risshun2024", 2024y / 2 / 4, kSekki, "立春"},
                                         NoteCase{"Setsubun2024", 2024y / 2 / 3, kZassetsu, "節分"},
                                         NoteCase{"Shunbun2025", 2025y / 3 / 20, kSekki, "春分"},
                                         NoteCase{"Geshi2026", 2026y / 6 / 21, kSekki, "夏至"},
                                         NoteCase{"Kanshi2000", 2000y / 1 / 1, kKanshi, "戊午"},
                                         NoteCase{"KanshiDayAfter", 2000y / 1 / 2, kKanshi, "己未"},
                                         // 2021's 立春 fell at 23:59 JST, so 節分 moved to Feb 2.
                                         NoteCase{"Risshun2021BeforeMidnight", 2021y / 2 / 3, kSekki, "立春"},
                                         NoteCase{"Setsubun2021", 2021y / 2 / 2, kZassetsu, "節分"},
                                         NoteCase{"NoRisshunAfterMidnight2021", 2021y / 2 / 4, kSekki, ""},
                                         // 2025's 冬至 falls at 00:03 JST.
                                         NoteCase{"Touji2025AfterMidnight", 2025y / 12 / 22, kSekki, "冬至"},
                                         NoteCase{"NoToujiBeforeMidnight2025", 2025y / 12 / 21, kSekki, ""},
                                         // Two summer 土用の丑 days in 2024; in 2025 the first is the 土用入り itself.
                                         NoteCase{"DoyoIri2024", 2024y / 7 / 19, kZassetsu, "土用入り"},
                                         NoteCase{"FirstUshi2024", 2024y / 7 / 24, kZassetsu, "土用の丑"},
                                         NoteCase{"SecondUshi2024", 2024y / 8 / 5, kZassetsu, "土用の丑"},
                                         NoteCase{"UshiOnDoyoIri2025", 2025y / 7 / 19, kZassetsu, "土用入り・土用の丑"},
                                         NoteCase{"SecondUshi2025", 2025y / 7 / 31, kZassetsu, "土用の丑"},
                                         NoteCase{"HiganIri2024", 2024y / 3 / 17, kZassetsu, "彼岸入り"},
                                         NoteCase{"HiganAke2024", 2024y / 9 / 25, kZassetsu, "彼岸明け"},
                                         NoteCase{"Hachijuhachiya2024", 2024y / 5 / 1, kZassetsu, "八十八夜"},
                                         NoteCase{"Nyubai2024", 2024y / 6 / 10, kZassetsu, "入梅"},
                                         NoteCase{"Hangesho2024", 2024y / 7 / 1, kZassetsu, "半夏生"},
                                         NoteCase{"Nihyakutoka2024", 2024y / 8 / 31, kZassetsu, "二百十日"},
                                         NoteCase{"Nihyakuhatsuka2024", 2024y / 9 / 10, kZassetsu, "二百二十日"},
                                         NoteCase{"NewMoon2024", 2024y / 1 / 11, kMoon, "新月"},
                                         NoteCase{"FullMoon2024", 2024y / 1 / 26, kMoon, "満月"},
                                         NoteCase{"FirstQuarter2024", 2024y / 1 / 18, kMoon, "上弦"},
                                         NoteCase{"LastQuarter2024", 2024y / 2 / 3, kMoon, "下弦"},
                                         // Phases minutes before JST midnight, where the rough terms alone
                                         // would name the next day: 2017-03-12 23:54, 2019-08-23 23:56.
                                         NoteCase{"FullMoon2017BeforeMidnight", 2017y / 3 / 12, kMoon, "満月"},
                                         NoteCase{"NoFullMoonAfterMidnight2017", 2017y / 3 / 13, kMoon, ""},
                                         NoteCase{"LastQuarter2019BeforeMidnight", 2019y / 8 / 23, kMoon, "下弦"},
                                         NoteCase{"NoLastQuarterAfterMidnight2019", 2019y / 8 / 24, kMoon, ""},
                                         // 甲子 in winter, and 子 is lucky in 子月.
                                         NoteCase{"Tenshanichi2024New", 2024y / 1 / 1, kSenjitsu, "天赦日・一粒万倍日"},
                                         NoteCase{"Tenshanichi2024Spring", 2024y / 3 / 15, kSenjitsu,
                                                  "天赦日・一粒万倍日"},
                                         NoteCase{"Tenshanichi2024Summer", 2024y / 5 / 30, kSenjitsu, "天赦日"},
                                         NoteCase{"Tenshanichi2024Autumn", 2024y / 8 / 12, kSenjitsu, "天赦日"},
                                         // At the season's change: the opening term's day belongs to the new
                                         // season, the day before to the old.
                                         NoteCase{"BoinBeforeRikka2003", 2003y / 5 / 5, kSenjitsu, "天赦日"},
                                         NoteCase{"KogoBeforeRikka2006", 2006y / 5 / 5, kSenjitsu, ""},
                                         NoteCase{"BoshinOnRisshu2002", 2002y / 8 / 8, kSenjitsu, "天赦日"},
                                         NoteCase{"KoshiOnRittou2022", 2022y / 11 / 7, kSenjitsu, "天赦日"},
                                         NoteCase{"BoinOnRittou2036", 2036y / 11 / 7, kSenjitsu, ""},
                                         // 一粒万倍日 changes its branches on the day of the 節: 2024-03-05
                                         // (啓蟄, 卯月) is 戊子... not lucky; the 酉 day 03-10 is.
                                         NoteCase{"IchiryuInKeichitsuMonth", 2024y / 3 / 10, kSenjitsu, "一粒万倍日"},
                                         NoteCase{"PlainDay", 2024y / 3 / 12, kSenjitsu, ""}),
                         [](const testing::TestParamInfo<NoteCase>& info) { return std::string(info.param.name); });

TEST(CalendarNotes, EmptyOutsideTheYears) {
  // 1899y / 2 / 30 is not a valid date; like the days just outside the range, it must give
  // default-constructed, all-empty notes.
  for (year_month_day date : {1899y / 12 / 31, 2101y / 1 / 1, 1899y / 2 / 30}) {
    EXPECT_EQ(CalendarNotesOf(date), TCalendarNotes{});
  }
  // The first and last days of the range still produce notes, so both bounds are inclusive.
  EXPECT_EQ(CalendarNotesOf(1900y / 1 / 1).Kanshi, "甲戌");
  EXPECT_FALSE(CalendarNotesOf(2100y / 12 / 31).Kanshi.empty());
}

// Threads asking for the same years at once all get what one thread gets.
TEST(CalendarNotes, SameFromManyThreads) {
  // Pre-sized so that each thread writes only its own slot and the vector never reallocates while
  // they run; all joins come before any read.
  std::vector<TCalendarNotes> seen(4);
  std::vector<std::thread> threads;
  // i is captured by value because the loop variable moves on before the thread may run.
  for (int i = 0; i < 4; ++i) threads.emplace_back([&, i] { seen[i] = CalendarNotesOf(2077y / 6 / 21); });
  for (auto& t : threads) t.join();
  for (const auto& notes : seen) EXPECT_EQ(notes, seen[0]);
}

// Ordered from 小寒 so that within a calendar year the index rises with the date; index i lies at
// longitude 15 × (i + 19) degrees, modulo 360.
constexpr std::array<const char*, 24> kTermsFromShokan = {
    "小寒", "大寒", "立春", "雨水", "啓蟄", "春分", "清明", "穀雨", "立夏", "小満", "芒種", "夏至",
    "小暑", "大暑", "立秋", "処暑", "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至"};
// Order the Moon text must follow, wrapping from the last entry back to the first.
constexpr std::array<const char*, 4> kPhases = {"新月", "上弦", "満月", "下弦"};

// Formats a day as YYYY-MM-DD for failure messages; the 16-byte buffer holds the ten characters
// plus the terminator for four-digit years.
std::string Iso(sys_days d) {
  const year_month_day date{d};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  return text;
}

// Linear search giving the position of name in names, or -1 when it is absent, which the callers
// turn into an assertion failure.
int IndexOf(const auto& names, const std::string& name) {
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    if (name == names[i]) return i;
  }
  return -1;
}

// Every day of 1900..2100: the terms once a year in order, each on the day
// the Sun crosses its longitude (bracketed at the JST midnights, apart from
// the root finding), the phases in order a lunation apart, and the day
// signs in an unbroken cycle of sixty.
TEST(CalendarNotes, WalkOverTwoCenturies) {
  const std::string stems = "甲乙丙丁戊己庚辛壬癸";
  const std::string branches = "子丑寅卯辰巳午未申酉戌亥";
  // Turns a two-character day sign into its place 0..59 in the sixty-day cycle. Dividing by 3
  // relies on each of these characters taking three bytes in UTF-8. The place is the i with i % 10
  // equal to the stem and i % 12 equal to the branch: 戊午 has stem 4 and branch 6, giving 54, and
  // the next day 己未 gives 55.
  auto kanshiIndex = [&](const std::string& kanshi) {
    const int stem = static_cast<int>(stems.find(kanshi.substr(0, 3)) / 3);
    const int branch = static_cast<int>(branches.find(kanshi.substr(3)) / 3);
    for (int i = 0; i < 60; ++i) {
      if (i % 10 == stem && i % 12 == branch) return i;
    }
    return -1;
  };
  // Kept across years so the sixty-day cycle and the phase order are also checked over each New
  // Year.
  int previousKanshi = -1;
  int previousPhase = -1;
  // Day of the last 新月 seen; the default value stands for none yet.
  sys_days previousNewMoon{};
  for (int y = 1900; y <= 2100; ++y) {
    std::vector<int> terms;
    int ushi = 0;
    // Inclusive walk to 31 December, so leap days come in through the calendar arithmetic.
    for (sys_days d = sys_days{year{y} / 1 / 1}; d <= sys_days{year{y} / 12 / 31}; d += days{1}) {
      const TCalendarNotes notes = CalendarNotesOf(d);
      const int kanshi = kanshiIndex(notes.Kanshi);
      ASSERT_GE(kanshi, 0) << notes.Kanshi;
      if (previousKanshi >= 0) {
        ASSERT_EQ(kanshi, (previousKanshi + 1) % 60) << Iso(d);
      }
      previousKanshi = kanshi;
      if (!notes.Sekki.empty()) {
        const int term = IndexOf(kTermsFromShokan, notes.Sekki);
        ASSERT_GE(term, 0) << notes.Sekki;
        terms.push_back(term);
        // Longitude counted from 小寒 (285°), so that it rises through the year.
        const double start = astro::TerrestrialFromUniversal(astro::JulianDayOf(d) - astro::kJstOffsetDays);
        auto past = [&](double jdTT) {
          // Signed angle by which the Sun has passed the term's longitude, folded into [-180,
          // 180). Adding 720 keeps the fmod argument non-negative, since 15 × (term + 19) is at
          // most 630. Example: term 0 at 285°, Sun at 284.9°: 284.9 − 285 + 900 = 899.9, fmod
          // gives 179.9, minus 180 gives −0.1, not yet reached.
          return std::fmod(astro::SunApparentLongitude(jdTT) - 15.0 * (term + 19) + 720.0 + 180.0, 360.0) - 180.0;
        };
        // Negative at the midnight opening day d and non-negative one day later puts the crossing
        // inside that JST day.
        EXPECT_LT(past(start), 0.0) << Iso(d) << " " << notes.Sekki;
        EXPECT_GE(past(start + 1.0), 0.0) << Iso(d) << " " << notes.Sekki;
      }
      if (!notes.Moon.empty()) {
        const int phase = IndexOf(kPhases, notes.Moon);
        ASSERT_GE(phase, 0) << notes.Moon;
        if (previousPhase >= 0) {
          // Phases must follow one another with none skipped, across years as well.
          ASSERT_EQ(phase, (previousPhase + 1) % 4) << Iso(d);
        }
        previousPhase = phase;
        if (phase == 0) {
          if (previousNewMoon != sys_days{}) {
            const auto gap = (d - previousNewMoon).count();
            // New moons fall 29 or 30 days apart because a lunation lasts about 29.5 days.
            EXPECT_TRUE(gap == 29 || gap == 30) << Iso(d) << " " << gap;
          }
          previousNewMoon = d;
        }
      }
      // Counts days after 1 June whose Zassetsu contains 土用の丑, including combined texts such as
      // 土用入り・土用の丑.
      if (notes.Zassetsu.find("土用の丑") != std::string::npos && d > sys_days{year{y} / 6 / 1}) ++ushi;
    }
    // Exactly 24 terms each year; with the order check below, 小寒 must come first and 冬至 last.
    ASSERT_EQ(terms.size(), 24u) << y;
    for (int i = 0; i < 24; ++i) EXPECT_EQ(terms[i], i) << y;
    EXPECT_TRUE(ushi == 1 || ushi == 2) << y;
  }
}

}  // namespace
}  // namespace koyomaru
