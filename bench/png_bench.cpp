// Decoding and encoding a 4000 x 3000 photograph-like picture with the PNG
// codec, beside libpng on the same data.
//
//   png_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

#include "pictures/png/PngGraphic.h"
#include "pictures/png/PngStreams.h"

namespace {

using koyomaru::TBitmap;
using koyomaru::TPngGraphic;
using Bytes = std::vector<std::uint8_t>;

// These dimensions are shared by every benchmark here; a decoded picture is 4000 × 3000 × 3 =
// 36,000,000 bytes, the count reported by SetBytesProcessed.
constexpr int kWidth = 4000, kHeight = 3000;

// Smooth gradients with noise, in BMP byte order.
const TBitmap& Photo() {
  // Built once on first call and kept for the life of the process, so only the first benchmark
  // that asks pays for generating the 12 million pixels.
  static const TBitmap photo = [] {
    TBitmap b;
    b.SetSize(kWidth, kHeight, 24);
    std::mt19937 rng(7);
    for (int y = 0; y < kHeight; ++y) {
      std::uint8_t* p = b.ScanLine(y);
      for (int x = 0; x < kWidth; ++x, p += 3) {
        // n in 0..23 adds noise, and & 0xFF wraps the sum: at x = 3999 red is 3999 * 255 / 4000 =
        // 254, so with n = 23 it is 277 & 0xFF = 21.
        const int n = static_cast<int>(rng() % 24);
        p[2] = static_cast<std::uint8_t>((x * 255 / kWidth + n) & 0xFF);
        p[1] = static_cast<std::uint8_t>((y * 255 / kHeight + n) & 0xFF);
        p[0] = static_cast<std::uint8_t>(((x + y) * 127 / kWidth + n) & 0xFF);
      }
    }
    return b;
  }();
  return photo;
}

// The same picture as red, green, blue rows for libpng.
const Bytes& PhotoRGB() {
  // Converted once, row by row, through RowToRGB, so libpng encodes exactly the pixels that
  // TPngGraphic gets from Photo().
  static const Bytes rgb = [] {
    Bytes out(static_cast<std::size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) Photo().RowToRGB(y, out.data() + static_cast<std::size_t>(y) * kWidth * 3);
    return out;
  }();
  return rgb;
}

// Write callback: the io pointer is the Bytes handed to png_set_write_fn, and each chunk libpng
// emits is appended to it. No flush callback is set.
void WriteToVector(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// level is a zlib compression level and filters a mask of PNG_FILTER_* flags; with several flags
// libpng chooses per row, with one flag every row uses it. Returns the whole file.
Bytes LibpngEncode(int level, int filters) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by longjmp back to this point; the throw turns that into a C++
  // exception.
  if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng write failed");
  png_set_write_fn(png, &out, WriteToVector, nullptr);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, level);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
  png_write_info(png, info);
  // Rows are fed one at a time from the packed buffer, 4000 × 3 = 12,000 bytes apart.
  const Bytes& rgb = PhotoRGB();
  for (int y = 0; y < kHeight; ++y)
    png_write_row(png, const_cast<png_bytep>(rgb.data() + static_cast<std::size_t>(y) * kWidth * 3));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// libpng's own choice of filters: what a photograph saved elsewhere holds.
const Bytes& PhotoPng() {
  // Encoded once at first use; all later calls share the same bytes.
  static const Bytes file = LibpngEncode(Z_DEFAULT_COMPRESSION, PNG_ALL_FILTERS);
  return file;
}

// Every row with the same filter, to time one unfilter.
const Bytes& PhotoPngOneFilter(int filter) {
  // One file per filter mask, encoded on first request; std::map nodes never move, so a returned
  // reference stays valid as more filters are added.
  static std::map<int, Bytes> files;
  auto [at, added] = files.try_emplace(filter);
  if (added) at->second = LibpngEncode(Z_DEFAULT_COMPRESSION, filter);
  return at->second;
}

// Read cursor for libpng's read callback: data is not owned, and pos is the next byte to hand out.
struct MemoryReader {
  const Bytes* data;
  std::size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t size) {
  auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // png_error longjmps to the setjmp in LibpngDecode, which throws, so a truncated file ends in an
  // exception instead of a read beyond the vector.
  if (r->pos + size > r->data->size()) png_error(png, "read past end");
  std::memcpy(out, r->data->data() + r->pos, size);
  r->pos += size;
}

// Decodes into rgb, resized to width × height × 3; no transforms are set, so the rows come out as
// the file stores them, 8-bit RGB for the files made here.
void LibpngDecode(const Bytes& file, Bytes& rgb) {
  MemoryReader reader{&file, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng read failed");
  png_set_read_fn(png, &reader, ReadFromMemory);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  rgb.resize(static_cast<std::size_t>(width) * height * 3);
  for (png_uint_32 y = 0; y < height; ++y)
    png_read_row(png, rgb.data() + static_cast<std::size_t>(y) * width * 3, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
}

// Only loading is timed; DoNotOptimize on the pixel pointer keeps the decode from being optimised
// away.
void BM_DecodeKoyomaru(benchmark::State& state) {
  const Bytes& file = PhotoPng();
  for (auto _ : state) {
    TPngGraphic png;
    png.LoadFromBytes(file);
    benchmark::DoNotOptimize(png.PictureBitmap().Pixels().data());
  }
  // The decoded size is counted, not the file size, so the rate compares directly with
  // BM_DecodeLibpng on the same file.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 3);
}

// Arg: one libpng filter flag (PNG_FILTER_AVG, PNG_FILTER_PAETH, ...).
void BM_DecodeOneFilterKoyomaru(benchmark::State& state) {
  // state.range(0) is the PNG_FILTER_* flag given with Arg; it is also the key into the file
  // cache.
  const Bytes& file = PhotoPngOneFilter(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TPngGraphic png;
    png.LoadFromBytes(file);
    benchmark::DoNotOptimize(png.PictureBitmap().Pixels().data());
  }
}

void BM_DecodeOneFilterLibpng(benchmark::State& state) {
  const Bytes& file = PhotoPngOneFilter(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Bytes rgb;
    LibpngDecode(file, rgb);
    benchmark::DoNotOptimize(rgb.data());
  }
}

// Reversing one filter over the rows of the picture, without inflate.
// Args: filter type (1 Sub .. 4 Paeth), bytes per pixel.
void BM_Unfilter(benchmark::State& state) {
  // type is the PNG filter byte; the registered cases are 1 Sub, 3 Average and 4 Paeth.
  const auto type = static_cast<std::uint8_t>(state.range(0));
  const auto bpp = static_cast<std::size_t>(state.range(1));
  const std::size_t rowBytes = kWidth * bpp;
  // A 64-row block whose bytes are below 24 stands in for the whole height.
  Bytes rows(rowBytes * 64);
  std::mt19937 rng(3);
  for (auto& b : rows) b = static_cast<std::uint8_t>(rng() % 24);
  Bytes work(rows.size());
  for (auto _ : state) {
    // The copy restores the generated bytes at the start of each iteration and is inside the timed
    // loop.
    work = rows;
    // kHeight / 64 rounded up gives 47 passes, each unfiltering rows 1..63 against the row above,
    // 2961 calls in all; row 0 only serves as the prior row. The block is not copied again between
    // passes.
    for (int y = 0; y < kHeight; y += 64)
      for (std::size_t r = 1; r < 64; ++r)
        koyomaru::png::Unfilter(type, {work.data() + r * rowBytes, rowBytes},
                                {work.data() + (r - 1) * rowBytes, rowBytes}, bpp);
    benchmark::DoNotOptimize(work.data());
  }
}

void BM_DecodeLibpng(benchmark::State& state) {
  const Bytes& file = PhotoPng();
  for (auto _ : state) {
    // A fresh picture each time, as a loader makes one.
    Bytes rgb;
    LibpngDecode(file, rgb);
    benchmark::DoNotOptimize(rgb.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 3);
}

// Compression 1 is zlib's default level, 2 its fastest; Filter 1 is None.
void BM_EncodeKoyomaru(benchmark::State& state) {
  TPngGraphic png;
  png.Assign(Photo());
  png.Compression = static_cast<int>(state.range(0));
  png.Filter = static_cast<int>(state.range(1));
  std::size_t size = 0;
  // Each save starts from the same assigned picture; only the last size is kept for the counter.
  for (auto _ : state) size = png.SaveToBytes().size();
  state.counters["file_MB"] = static_cast<double>(size) / 1e6;
}

void BM_EncodeLibpng(benchmark::State& state) {
  // Builds the cached RGB rows before the timed loop, so the first iteration does not include the
  // conversion.
  PhotoRGB();
  std::size_t size = 0;
  for (auto _ : state) size = LibpngEncode(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))).size();
  state.counters["file_MB"] = static_cast<double>(size) / 1e6;
}

// MinTime(2) keeps each decode benchmark running for at least two seconds.
BENCHMARK(BM_DecodeKoyomaru)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_DecodeLibpng)->Unit(benchmark::kMillisecond)->MinTime(2);
// ArgsProduct gives nine cases: filter types 1, 3 and 4 crossed with 1, 3 and 4 bytes per pixel.
BENCHMARK(BM_Unfilter)->ArgsProduct({{1, 3, 4}, {1, 3, 4}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOneFilterKoyomaru)
    ->Arg(PNG_FILTER_SUB)
    ->Arg(PNG_FILTER_AVG)
    ->Arg(PNG_FILTER_PAETH)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1);
BENCHMARK(BM_DecodeOneFilterLibpng)
    ->Arg(PNG_FILTER_SUB)
    ->Arg(PNG_FILTER_AVG)
    ->Arg(PNG_FILTER_PAETH)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1);
// Koyomaru Compression 1 / Filter 1 against libpng at the default level
// without filters; then the fastest level, and the adaptive filters.
BENCHMARK(BM_EncodeKoyomaru)->Args({1, 1})->Args({2, 1})->Args({1, 0})->Unit(benchmark::kMillisecond)->Iterations(3);
// Level 1 is zlib's fastest; PNG_FILTER_NONE and PNG_ALL_FILTERS are filter masks as taken by
// LibpngEncode. Three fixed iterations each.
BENCHMARK(BM_EncodeLibpng)
    ->Args({Z_DEFAULT_COMPRESSION, PNG_FILTER_NONE})
    ->Args({1, PNG_FILTER_NONE})
    ->Args({Z_DEFAULT_COMPRESSION, PNG_ALL_FILTERS})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
