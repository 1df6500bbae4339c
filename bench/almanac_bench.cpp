// Times the computed calendar: the almanac of a whole year (old calendar,
// rokuyo and national holidays), the rokuyo table of one month as the
// drawing asks for it, and one new moon by the full lunar theory.
#include <benchmark/benchmark.h>

#include <sstream>

#include "app/Almanac.h"
#include "engine/Astronomy.h"
#include "engine/LunarCalendar.h"
#include "engine/NationalHolidays.h"

namespace {

using namespace koyomaru;
using namespace std::chrono;

// A different year each time, so nothing a year shares with the last helps.
int NextYear(int& year) {
  year = year >= kLunarLastYear ? kLunarFirstYear : year + 1;
  return year;
}

void BM_AlmanacOfAYear(benchmark::State& state) {
  int year = 1950;
  for (auto _ : state) {
    std::ostringstream out;
    WriteAlmanac(out, NextYear(year));
    benchmark::DoNotOptimize(out.str().size());
  }
}
BENCHMARK(BM_AlmanacOfAYear)->Unit(benchmark::kMillisecond);

void BM_RokuyoTableOfAMonth(benchmark::State& state) {
  int year = 1950;
  for (auto _ : state) benchmark::DoNotOptimize(RokuyoTableOf(year_month{::year{NextYear(year)}, May}));
}
BENCHMARK(BM_RokuyoTableOfAMonth)->Unit(benchmark::kMillisecond);

void BM_NationalHolidaysOfAYear(benchmark::State& state) {
  int year = 1950;
  for (auto _ : state) benchmark::DoNotOptimize(NationalHolidaysOf(NextYear(year)));
}
BENCHMARK(BM_NationalHolidaysOfAYear)->Unit(benchmark::kMicrosecond);

// What one date costs when its new moon lies close to JST midnight.
void BM_NewMoonByTheFullTheory(benchmark::State& state) {
  int lunation = 0;
  for (auto _ : state) benchmark::DoNotOptimize(astro::NewMoonInstant(++lunation % 1200));
}
BENCHMARK(BM_NewMoonByTheFullTheory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
