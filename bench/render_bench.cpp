// Times `koyomaru --render` of a 6000 x 4000 JPEG to JPEG and compares it
// with decoding and encoding the same file with libjpeg-turbo alone.  Also
// reports the peak memory of the render against the decoded picture's size,
// and times twelve months drawn by one --months run against twelve --render
// runs one after another, both on two cores (target: 0.65 x or less).
//
//   render_bench [PATH-TO-KOYOMARU]
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

// jpeglib.h needs <cstdio> before it.
#include <jpeglib.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// kQuality is used to make the input, for the libjpeg re-encode and as --quality, so every output
// is encoded at the same quality.
constexpr int kWidth = 6000, kHeight = 4000, kQuality = 90;

// A photograph-like picture: smooth gradients with noise.
std::vector<unsigned char> MakeJpeg() {
  // Here the rows are in RGB byte order, with red in p[0].
  std::vector<unsigned char> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
  std::mt19937 rng(7);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      unsigned char* p = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
      int n = static_cast<int>(rng() % 24);
      p[0] = static_cast<unsigned char>((x * 255 / kWidth + n) & 0xFF);
      p[1] = static_cast<unsigned char>((y * 255 / kHeight + n) & 0xFF);
      p[2] = static_cast<unsigned char>(((x + y) * 127 / kWidth + n) & 0xFF);
    }
  jpeg_compress_struct c;
  jpeg_error_mgr e;
  // The standard error manager's error_exit prints a message and ends the process, so a libjpeg
  // failure here exits instead of returning.
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  // libjpeg allocates buf with malloc as the output grows and sets size; the bytes are copied out
  // below and buf is freed.
  jpeg_mem_dest(&c, &buf, &size);
  c.image_width = kWidth;
  c.image_height = kHeight;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  // TRUE limits the quantisation tables to baseline values.
  jpeg_set_quality(&c, kQuality, TRUE);
  jpeg_start_compress(&c, TRUE);
  // next_scanline advances by one per jpeg_write_scanlines call, so the loop feeds the 4000 rows
  // in order.
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = &rgb[static_cast<size_t>(c.next_scanline) * kWidth * 3];
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<unsigned char> out(buf, buf + size);
  std::free(buf);
  return out;
}

// What any program must do at least: decode the file and encode it again.
double LibjpegRoundTrip(const std::vector<unsigned char>& file) {
  // The clock starts before decoder setup, so setup, decode, encode and the final frees are all
  // timed.
  auto start = Clock::now();
  jpeg_decompress_struct d;
  jpeg_error_mgr e;
  d.err = jpeg_std_error(&e);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, file.data(), file.size());
  jpeg_read_header(&d, TRUE);
  // JCS_EXT_BGR is a libjpeg-turbo extension; decoding to blue-green-red gives the byte order of
  // BMP rows, and the encoder below reads the same order back.
  d.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&d);
  std::vector<unsigned char> pixels(static_cast<size_t>(d.output_width) * d.output_height * 3);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = &pixels[static_cast<size_t>(d.output_scanline) * d.output_width * 3];
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_compress_struct c;
  // The compressor shares the decompressor's error manager.
  c.err = &e;
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buf, &size);
  c.image_width = d.output_width;
  c.image_height = d.output_height;
  c.input_components = 3;
  c.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, kQuality, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = &pixels[static_cast<size_t>(c.next_scanline) * c.image_width * 3];
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  jpeg_destroy_decompress(&d);
  // The encoded bytes are discarded; only the elapsed time is returned.
  std::free(buf);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Result of one child run: wall seconds, peak resident size, the raw wait status for WIFEXITED and
// WEXITSTATUS, and CPU time.
struct ChildRun {
  double seconds;
  // Taken from ru_maxrss, which Linux reports in kilobytes.
  long peakKiB;
  int status;
  double cpuSeconds;  // user and system, all threads: what other load on the machine changes least
};

ChildRun RunChild(const std::vector<std::string>& args) {
  // The wall time includes fork, exec and process start-up, not only the render.
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    // Two cores, as the machine the figures are for has, however many
    // this one has.
    cpu_set_t all, two;
    CPU_ZERO(&two);
    // Takes the first two CPUs the process may already use; with only one allowed, the child gets
    // one. If the mask cannot be read, two stays empty, which sched_setaffinity refuses, and the
    // child keeps the affinity it inherited.
    if (::sched_getaffinity(0, sizeof all, &all) == 0)
      for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
          CPU_SET(cpu, &two);
          ++taken;
        }
    ::sched_setaffinity(0, sizeof two, &two);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // execv returns only on failure; _exit(127) then ends the child without running atexit
    // handlers or flushing stdio buffers copied from the parent, and the status 127 makes main
    // report a failed run.
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 blocks until this child ends and fills usage with that child's resources only.
  wait4(pid, &status, 0, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return {std::chrono::duration<double>(Clock::now() - start).count(), usage.ru_maxrss, status,
          seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

}  // namespace

int main(int argc, char** argv) {
  // Without an argument, the koyomaru binary in the same directory as this program is run.
  fs::path program = argc > 1 ? fs::path(argv[1]) : fs::path(argv[0]).parent_path() / "koyomaru";
  fs::path dir = fs::temp_directory_path() / "koyomaru_render_bench";
  fs::create_directories(dir);
  fs::path in = dir / "in.jpg", out = dir / "out.jpg", ini = dir / "bench.ini";
  std::vector<unsigned char> file = MakeJpeg();
  std::ofstream(in, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // A large calendar with rokuyo labels and a shadow, as on a real wallpaper.
  std::ofstream(ini) << "[Calendar]\nLeft=3000\nTop=200\nFont.Name=IPAPGothic\nFont.Size=72\n"
                        "Font.Color=16777215\nRokuyo=1\nShadow=1\nH_Space=40\nV_Space=20\n";

  const int runs = 3;
  double best = 1e9;
  // Both sides take the best of three runs to damp noise from other load.
  for (int i = 0; i < runs; ++i) best = std::min(best, LibjpegRoundTrip(file));
  double bestRender = 1e9;
  long peak = 0;
  for (int i = 0; i < runs; ++i) {
    // Every run writes the same out.jpg, overwriting the previous one.
    ChildRun r = RunChild({program.string(), "--render", in.string(), "-o", out.string(), "--settings", ini.string(),
                           "--month", "2026-12", "--quality", std::to_string(kQuality)});
    if (!WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0) {
      std::cerr << "koyomaru --render failed with status " << r.status << "\n";
      return 1;
    }
    bestRender = std::min(bestRender, r.seconds);
    // Peak memory is the largest of the three runs, while the time is the smallest.
    peak = std::max(peak, r.peakKiB);
  }
  // 6000 × 3 = 18000 bytes per row is already a multiple of four, so the figure is 72,000,000
  // bytes, about 68.7 MiB.
  double decodedMiB = kWidth * 4.0 * kHeight * 3 / 4 / (1 << 20);  // 24-bit rows, 4-byte aligned
  std::printf("picture            %d x %d, JPEG %.1f MiB, decoded %.1f MiB\n", kWidth, kHeight, file.size() / 1048576.0,
              decodedMiB);
  std::printf("libjpeg-turbo      decode + encode  %.3f s (best of %d)\n", best, runs);
  std::printf("koyomaru --render  JPEG to JPEG     %.3f s (best of %d), %.2f x libjpeg-turbo\n", bestRender, runs,
              bestRender / best);
  std::printf("peak memory        %.1f MiB, %.2f x the decoded picture\n", peak / 1024.0, peak / 1024.0 / decodedMiB);

  // A year of wallpapers: twelve runs, or one run that decodes once.
  double separate = 0, separateCpu = 0;
  for (int m = 1; m <= 12; ++m) {
    // Pads single-digit months with a zero: m = 3 gives "2027-03", m = 11 gives "2027-11".
    const std::string month = (m < 10 ? "2027-0" : "2027-") + std::to_string(m);
    ChildRun r =
        RunChild({program.string(), "--render", in.string(), "-o", (dir / ("alone-" + month + ".jpg")).string(),
                  "--settings", ini.string(), "--month", month, "--quality", std::to_string(kQuality)});
    if (!WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0) {
      std::cerr << "koyomaru --render --month " << month << " failed with status " << r.status << "\n";
      return 1;
    }
    separate += r.seconds;
    separateCpu += r.cpuSeconds;
  }
  // One process covers the whole year; the %Y-%m in the output name is passed as given.
  ChildRun year =
      RunChild({program.string(), "--render", in.string(), "-o", (dir / "year-%Y-%m.jpg").string(), "--settings",
                ini.string(), "--months", "2027-01..2027-12", "--quality", std::to_string(kQuality)});
  if (!WIFEXITED(year.status) || WEXITSTATUS(year.status) != 0) {
    std::cerr << "koyomaru --render --months failed with status " << year.status << "\n";
    return 1;
  }
  std::printf("twelve --render    one after another %.3f s (%.3f s of CPU), on two cores\n", separate, separateCpu);
  // Wall times are compared: twelve runs totalling 10 s against one run of 6 s gives 0.60, within
  // the 0.65 target; the CPU ratio shows the work saved, apart from scheduling on two cores.
  std::printf(
      "one --months       twelve months    %.3f s (%.3f s of CPU), %.2f x the twelve runs (target 0.65 x or "
      "less; CPU %.2f x)\n",
      year.seconds, year.cpuSeconds, year.seconds / separate, year.cpuSeconds / separateCpu);
  std::printf("--months memory    %.1f MiB, %.2f x the decoded picture\n", year.peakKiB / 1024.0,
              year.peakKiB / 1024.0 / decodedMiB);
  // Reached only when every run succeeded; a failed run returns earlier and leaves the directory
  // and its files in place.
  fs::remove_all(dir);
  return 0;
}
