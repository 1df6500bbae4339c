// Times the calendar notes.  The notes are cached per year for the life of
// the process, so the first two run each year once, before anything else
// has computed it: the cost the drawing and the almanac pay the first time.
#include <benchmark/benchmark.h>

#include <sstream>

#include "app/Almanac.h"
#include "engine/CalendarNotes.h"
#include "engine/LunarCalendar.h"

namespace {

using namespace koyomaru;
using namespace std::chrono;

constexpr int kSplitYear = 2000;

// The notes of the 31 days of May, as the drawing asks for them, in a year
// not computed before (1900..1999).
void BM_NotesOfAMonthFirstTime(benchmark::State& state) {
  int y = kLunarFirstYear;
  for (auto _ : state) {
    for (unsigned d = 1; d <= 31; ++d) benchmark::DoNotOptimize(CalendarNotesOf(year{y} / May / day{d}));
    ++y;
  }
}
BENCHMARK(BM_NotesOfAMonthFirstTime)->Iterations(kSplitYear - kLunarFirstYear)->Unit(benchmark::kMillisecond);

// `--almanac YYYY` with the notes, each of 2000..2100 once, not computed before.
void BM_AlmanacOfAYearFirstTime(benchmark::State& state) {
  int y = kSplitYear;
  for (auto _ : state) {
    std::ostringstream out;
    WriteAlmanac(out, y++);
    benchmark::DoNotOptimize(out.str().size());
  }
}
BENCHMARK(BM_AlmanacOfAYearFirstTime)->Iterations(kLunarLastYear - kSplitYear + 1)->Unit(benchmark::kMillisecond);

// Once the year is known: what every later month of it costs.
void BM_NotesOfAMonthCached(benchmark::State& state) {
  int y = kLunarFirstYear;
  for (auto _ : state) {
    for (unsigned d = 1; d <= 31; ++d) benchmark::DoNotOptimize(CalendarNotesOf(year{y} / May / day{d}));
    y = y >= kLunarLastYear ? kLunarFirstYear : y + 1;
  }
}
BENCHMARK(BM_NotesOfAMonthCached)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
