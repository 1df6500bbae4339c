// Times the settings store on large files: reading the settings from a file
// whose memo list follows 9 MB of junk keys, and saving a memo list of 4096
// entries where none was, which adds every key to the document.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "app/Settings.h"
#include "components/IniGT.h"
#include "engine/FileIO.h"
#include "tests/support/HostileText.h"

namespace {

using namespace koyomaru;
namespace fs = std::filesystem;
constexpr std::chrono::year_month_day kToday{std::chrono::year{2026} / 12 / 12};

fs::path Scratch(const char* name) {
  fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  return base / ("settings_bench_" + std::to_string(::getpid()) + "_" + name);
}

void BM_LoadAfterJunk(benchmark::State& state) {
  const fs::path path = Scratch("junk.ini");
  WriteFileAtomically(path, testing::IniWithJunkBeforeMemo(600000, 4096));
  TIniGT ini;
  ini.SetFileName(path.string());
  for (auto _ : state) benchmark::DoNotOptimize(LoadSettings(ini, kToday).MemoHistory.size());
  fs::remove(path);
}
BENCHMARK(BM_LoadAfterJunk)->Unit(benchmark::kMillisecond);

void BM_SaveNewMemoList(benchmark::State& state) {
  const fs::path path = Scratch("new.ini");
  TIniGT ini;
  ini.SetFileName(path.string());
  TSettings settings = LoadSettings(ini, kToday);
  settings.MemoHistory.assign(4096, "memo");
  for (auto _ : state) {
    state.PauseTiming();
    WriteFileAtomically(path, testing::IniWithJunkBeforeMemo(state.range(0), 0));
    state.ResumeTiming();
    SaveSettings(ini, settings);
  }
  fs::remove(path);
}
BENCHMARK(BM_SaveNewMemoList)->Arg(0)->Arg(600000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
