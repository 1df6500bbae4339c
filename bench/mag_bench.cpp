// Decoding speed of the MAG and Q0 readers, in megapixels per second.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "pictures/Mag.h"
#include "pictures/Q0Bmp.h"
#include "tests/support/MagEncoder.h"

namespace koyomaru {
namespace {

using testing::MagGeometry;

// A picture as MAG files hold them: a dithered sky whose bands repeat down
// the lines, flat ground, a checkered dither and a noisy patch that no copy
// can reproduce, so the encoder uses many of the sixteen codes.
std::vector<std::uint8_t> RealisticPicture(const MagGeometry& g) {
  std::mt19937 rng(1);
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(g.RowBytes()) * g.Height());
  for (int y = 0; y < g.Height(); ++y)
    for (int x = 0; x < g.RowBytes(); ++x) {
      std::uint8_t v;
      if (y < g.Height() / 3)
        v = static_cast<std::uint8_t>(y / 16 + ((x + y) % 2) * 8);
      else if (x < g.RowBytes() / 4)
        v = static_cast<std::uint8_t>(rng());
      else if (x < g.RowBytes() / 2)
        v = static_cast<std::uint8_t>(((x / 4 + y / 4) % 2) ? 40 : 41);
      else
        v = static_cast<std::uint8_t>(100 + (x / 64) + (y / 128) * 10);
      rows[static_cast<std::size_t>(y) * g.RowBytes() + static_cast<std::size_t>(x)] = v;
    }
  return rows;
}

void DecodeMag(benchmark::State& state, bool colors256) {
  MagGeometry g;
  g.colors256 = colors256;
  g.rightX = 1279;
  g.bottomY = 1023;
  const std::vector<std::uint8_t> file = testing::EncodeMag(RealisticPicture(g), g).bytes;
  for (auto _ : state) {
    TMAGImage image;
    image.LoadFromBytes(file);
    benchmark::DoNotOptimize(image.Bitmap().Pixels().data());
  }
  const double pixels = 1280.0 * 1024.0;
  state.counters["MP/s"] =
      benchmark::Counter(pixels / 1e6 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["file_KiB"] = static_cast<double>(file.size()) / 1024.0;
}

void BM_Mag256_1280x1024(benchmark::State& state) { DecodeMag(state, true); }
void BM_Mag16_1280x1024(benchmark::State& state) { DecodeMag(state, false); }

void BM_Q0_1280x1024(benchmark::State& state) {
  std::vector<std::uint8_t> data(1280 * 1024 * 3);
  std::mt19937 rng(2);
  for (auto& b : data) b = static_cast<std::uint8_t>(rng());
  for (auto _ : state) {
    TQ0Bitmap q0;
    q0.LoadFromParts(data, TQ0SideKind::Fal, "F_ALL\r\n1280 1024 0 0\r\n");
    benchmark::DoNotOptimize(q0.Width());
  }
  state.counters["MP/s"] =
      benchmark::Counter(1.31072 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Mag256_1280x1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mag16_1280x1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Q0_1280x1024)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace koyomaru

BENCHMARK_MAIN();
