/*
 * Works out a whole Gregorian year of notes at once and caches it. ComputeYear finds the 24 term
 * dates by solar longitude and derives the seasonal days from them. It then places the Moon's four
 * phases and walks the days in order, attaching each day's sign and lucky days. CalendarNotesOf
 * reads a day by its offset from 1 January.
 */
#include "engine/CalendarNotes.h"

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/Astronomy.h"
#include "engine/LunarCalendar.h"

namespace koyomaru {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

// Terms in order of longitude from 春分 (0°), 15° apart.
constexpr std::array<const char*, 24> kTermNames = {"春分", "清明", "穀雨", "立夏", "小満", "芒種", "夏至", "小暑",
                                                    "大暑", "立秋", "処暑", "白露", "秋分", "寒露", "霜降", "立冬",
                                                    "小雪", "大雪", "冬至", "小寒", "大寒", "立春", "雨水", "啓蟄"};
// Values index kTermNames and the terms array, that is longitude / 15; e.g. 立春 at 315° is 21.
enum ETerm {
  kShunbun = 0,
  kSeimei = 1,
  kRikka = 3,
  kBoshu = 5,
  kShosho = 7,
  kRisshu = 9,
  kHakuro = 11,
  kShubun = 12,
  kKanro = 13,
  kRittou = 15,
  kTaisetsu = 17,
  kShokan = 19,
  kRisshun = 21,
  kKeichitsu = 23
};

// In the order they are joined when several fall on one day.
enum EZassetsu {
  kSetsubun,
  kHiganIri,
  kHiganAke,
  kHachijuHachiya,
  kNyubai,
  kHangesho,
  kDoyoIri,
  kDoyoUshi,
  kNihyakuToka,
  kNihyakuHatsuka,
  kZassetsuCount
};
constexpr std::array<const char*, kZassetsuCount> kZassetsuNames = {
    "節分", "彼岸入り", "彼岸明け", "八十八夜", "入梅", "半夏生", "土用入り", "土用の丑", "二百十日", "二百二十日"};

constexpr std::array<const char*, 4> kPhaseNames = {"新月", "上弦", "満月", "下弦"};
constexpr std::array<const char*, 10> kStems = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
constexpr std::array<const char*, 12> kBranches = {"子", "丑", "寅", "卯", "辰", "巳",
                                                   "午", "未", "申", "酉", "戌", "亥"};
constexpr int kUshi = 1;

// The 節 opening each solar month, from 寅月, and the two day branches
// that make 一粒万倍日 in it.
struct TSolarMonth {
  int Setsu;
  std::array<int, 2> Branches;
};
// Index m counts solar months from 寅月, so 10 is 子月, opened by 大雪; the branch numbers index
// kBranches.
constexpr std::array<TSolarMonth, 12> kSolarMonths = {{{kRisshun, {1, 6}},
                                                       {kKeichitsu, {9, 2}},
                                                       {kSeimei, {0, 3}},
                                                       {kRikka, {3, 4}},
                                                       {kBoshu, {5, 6}},
                                                       {kShosho, {9, 6}},
                                                       {kRisshu, {0, 7}},
                                                       {kHakuro, {3, 8}},
                                                       {kKanro, {9, 6}},
                                                       {kRittou, {9, 10}},
                                                       {kTaisetsu, {11, 0}},
                                                       {kShokan, {3, 0}}}};

// 天赦日: the season's opening term and the sexagenary index of its day
// (戊寅, 甲午, 戊申, 甲子).
struct TSeason {
  int Start;
  int Kanshi;
};
constexpr std::array<TSeason, 4> kSeasons = {{{kRisshun, 14}, {kRikka, 30}, {kRisshu, 44}, {kRittou, 0}}};

// (JDN + 49) mod 60, so that 2000-01-01 (JDN 2451545) is 戊午 (54).
int KanshiIndexOf(sys_days date) {
  constexpr long kJdnOfUnixEpoch = 2440588;  // 1970-01-01
  const long jdn = kJdnOfUnixEpoch + date.time_since_epoch().count();
  return static_cast<int>((jdn + 49) % 60);
}

sys_days TermDate(int y, double longitude) {
  // Spring equinox of the year, moved by the mean motion; 小寒..啓蟄 lie
  // before it within the same year.
  const double equinox = astro::JulianDayOf(sys_days{year{y} / 3 / 20});
  // Longitudes from 285° on count as negative, so the search for 小寒 (285°) starts about 76 days
  // before 20 March, while 冬至 (270°) starts about 274 days after it, in late December.
  const double offset = (longitude >= 285.0 ? longitude - 360.0 : longitude) / 360.0 * 365.2422;
  return astro::SolarLongitudeJstDate(longitude, equinox + offset);
}

std::string Joined(const std::vector<const char*>& names) {
  std::string text;
  for (const char* name : names) {
    if (!text.empty()) text += "・";
    text += name;
  }
  return text;
}

struct TYearNotes {
  sys_days First;
  std::vector<TCalendarNotes> Days;
};

TYearNotes ComputeYear(int y) {
  const sys_days first{year{y} / 1 / 1};
  const sys_days last{year{y} / 12 / 31};
  const int count = (last - first).count() + 1;
  auto indexOf = [&](sys_days d) { return (d - first).count(); };
  auto inYear = [&](sys_days d) { return d >= first && d <= last; };

  std::array<sys_days, 24> terms;
  for (int k = 0; k < 24; ++k) terms[k] = TermDate(y, 15.0 * k);

  TYearNotes notes{first, std::vector<TCalendarNotes>(count)};
  // One flag set per day, so several seasonal days on one date are later joined in enum order.
  std::vector<std::array<bool, kZassetsuCount>> zassetsu(count);
  auto mark = [&](sys_days d, EZassetsu z) {
    if (inYear(d)) zassetsu[indexOf(d)][z] = true;
  };

  for (int k = 0; k < 24; ++k) notes.Days[indexOf(terms[k])].Sekki = kTermNames[k];

  mark(terms[kRisshun] - days{1}, kSetsubun);
  for (int equinox : {kShunbun, kShubun}) {
    mark(terms[equinox] - days{3}, kHiganIri);
    mark(terms[equinox] + days{3}, kHiganAke);
  }
  // Counting 立春 as day 1, +87 is the 88th day; likewise +209 and +219 below give the 210th and
  // 220th.
  mark(terms[kRisshun] + days{87}, kHachijuHachiya);
  mark(TermDate(y, 80.0), kNyubai);
  mark(TermDate(y, 100.0), kHangesho);
  sys_days summerDoyo{};
  // Each 土用入り lies 18° before a season's opening term (315°, 45°, 135°, 225°); only the summer one
  // is kept for 土用の丑.
  for (double longitude : {297.0, 27.0, 117.0, 207.0}) {
    const sys_days d = TermDate(y, longitude);
    mark(d, kDoyoIri);
    if (longitude == 117.0) summerDoyo = d;
  }
  // The 丑 days from summer 土用入り to the day before 立秋; the twelve-day branch cycle gives one or
  // two.
  for (sys_days d = summerDoyo; d < terms[kRisshu]; d += days{1}) {
    if (KanshiIndexOf(d) % 12 == kUshi) mark(d, kDoyoUshi);
  }
  mark(terms[kRisshun] + days{209}, kNihyakuToka);
  mark(terms[kRisshun] + days{219}, kNihyakuHatsuka);

  // One lunation on each side covers phases whose new moon lies in the neighbouring year; dates
  // outside the year are dropped.
  const int firstLunation = astro::LunationNear(astro::JulianDayOf(first)) - 1;
  const int lastLunation = astro::LunationNear(astro::JulianDayOf(last)) + 1;
  for (int lunation = firstLunation; lunation <= lastLunation; ++lunation) {
    for (int quarter = 0; quarter < 4; ++quarter) {
      const sys_days d = astro::MoonPhaseJstDate(lunation, 90.0 * quarter);
      if (inYear(d)) notes.Days[indexOf(d)].Moon = kPhaseNames[quarter];
    }
  }

  // Before 小寒 the days still lie in 子月 and, before 立春, in winter.
  int solarMonth = 10;
  int season = 3;
  // Days must be walked in date order: solarMonth and season change only on the day their opening
  // term falls and hold until the next.
  for (int i = 0; i < count; ++i) {
    const sys_days d = first + days{i};
    for (int m = 0; m < 12; ++m) {
      if (terms[kSolarMonths[m].Setsu] == d) solarMonth = m;
    }
    for (int s = 0; s < 4; ++s) {
      if (terms[kSeasons[s].Start] == d) season = s;
    }
    TCalendarNotes& day = notes.Days[i];
    const int kanshi = KanshiIndexOf(d);
    day.Kanshi = std::string(kStems[kanshi % 10]) + kBranches[kanshi % 12];
    std::vector<const char*> names;
    for (int z = 0; z < kZassetsuCount; ++z) {
      if (zassetsu[i][z]) names.push_back(kZassetsuNames[z]);
    }
    day.Zassetsu = Joined(names);
    names.clear();
    if (kanshi == kSeasons[season].Kanshi) names.push_back("天赦日");
    const auto& branches = kSolarMonths[solarMonth].Branches;
    if (kanshi % 12 == branches[0] || kanshi % 12 == branches[1]) names.push_back("一粒万倍日");
    day.Senjitsu = Joined(names);
  }
  return notes;
}

// One once_flag per year lets different years be computed in parallel while callers of the same
// year wait for its single computation; the entry is never replaced, so the reference stays valid.
// y must lie within kLunarFirstYear..kLunarLastYear.
const TYearNotes& YearNotes(int y) {
  constexpr int kYears = kLunarLastYear - kLunarFirstYear + 1;
  static std::array<std::once_flag, kYears> once;
  static std::array<std::unique_ptr<TYearNotes>, kYears> cache;
  const int slot = y - kLunarFirstYear;
  std::call_once(once[slot], [&] { cache[slot] = std::make_unique<TYearNotes>(ComputeYear(y)); });
  return *cache[slot];
}

}  // namespace

// An invalid date or a year outside the cached range gives all-empty notes.
TCalendarNotes CalendarNotesOf(year_month_day date) {
  if (!date.ok()) return {};
  const int y = static_cast<int>(date.year());
  if (y < kLunarFirstYear || y > kLunarLastYear) return {};
  const TYearNotes& notes = YearNotes(y);
  return notes.Days[(sys_days{date} - notes.First).count()];
}

}  // namespace koyomaru
