// Times the calendar engine: one whole calendar drawn through the Qt canvas
// onto a full-HD picture, with empty and with long day lists (each lookup is
// a scan of its list), the era year, and reading a long list file.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdlib>
#include <string>

#include "engine/DayList.h"
#include "engine/MonthCalendar.h"
#include "engine/TextStyles.h"
#include "pictures/BitmapCanvas.h"

namespace {

using namespace koyomaru;
using namespace std::chrono;

// `lines` entries spread over the year but none in May, so that every
// lookup of a May calendar scans the whole list.
DayList LongList(int lines) {
  DayList list;
  for (int i = 0; i < lines; ++i) {
    const int month = 1 + i % 12;
    list.Lines.push_back(DayKey(month == 5 ? 6 : month, 1 + i % 28) + "名前");
  }
  return list;
}

void BM_DrawMonthCalendar(benchmark::State& state) {
  TBitmap picture;
  picture.SetSize(1920, 1080, 24);
  TBitmapCanvas canvas(picture);
  TFont font;
  font.Size = 24;
  const CalendarStyle style;
  const DayList list = LongList(static_cast<int>(state.range(0)));
  Kyureki kyureki{};
  for (auto _ : state) DrawMonthCalendar(canvas, 100, 100, font, 2019y / May / 1d, style, kyureki, list, list);
}
BENCHMARK(BM_DrawMonthCalendar)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_EraYearText(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(YearText(2019, 5, 31, 2, 2, true));
}
BENCHMARK(BM_EraYearText)->Unit(benchmark::kMicrosecond);

void BM_ParseDayList(benchmark::State& state) {
  const std::string bytes = LongList(static_cast<int>(state.range(0))).Serialize();
  for (auto _ : state) benchmark::DoNotOptimize(DayList::Parse(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseDayList)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

// The canvas needs the application object, made here as the program's main
// makes it.
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
