#pragma once
// Generators of the small pictures an attacker would hand the program:
// headers that declare far more than their data holds, JPEG scans without
// end.  Shared by the tests, the fuzz seeds and the benchmark.

// jpeglib.h needs size_t and FILE declared first.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/PngBuilder.h"

namespace koyomaru::testing {

inline void PutLE(Bytes& b, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A BMP of a file header and an info header only, declaring a picture of
// width x height; `tail` bytes follow as its data.
inline Bytes BmpHeaderOnly(std::uint32_t width, std::uint32_t height, int bits, std::uint32_t compression = 0,
                           Bytes tail = {}) {
  Bytes b = {'B', 'M'};
  PutLE(b, static_cast<std::uint32_t>(54 + tail.size()), 4);
  PutLE(b, 0, 4);
  PutLE(b, 54, 4);
  PutLE(b, 40, 4);
  PutLE(b, width, 4);
  PutLE(b, height, 4);
  PutLE(b, 1, 2);
  PutLE(b, static_cast<std::uint32_t>(bits), 2);
  PutLE(b, compression, 4);
  for (int i = 0; i < 5; ++i) PutLE(b, 0, 4);
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}

// A PNG whose header declares width x height and whose one IDAT is empty.
inline Bytes PngEmptyImageData(std::uint32_t width, std::uint32_t height, int depth = 8, int colorType = 6) {
  return PngBuilder().Header(width, height, depth, colorType).Chunk("IDAT", {}).Chunk("IEND", {}).bytes();
}

// A picture encoded by libjpeg's own encoder: `setup` changes the defaults
// before the start, `fill` gives each row's samples.
inline Bytes LibjpegEncode(int width, int height, J_COLOR_SPACE space, int components,
                           const std::function<void(jpeg_compress_struct&)>& setup,
                           const std::function<void(int y, std::vector<JSAMPLE>& row)>& fill) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  cinfo.in_color_space = space;
  jpeg_set_defaults(&cinfo);
  setup(cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(components));
  while (cinfo.next_scanline < cinfo.image_height) {
    fill(static_cast<int>(cinfo.next_scanline), row);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes bytes(out, out + size);
  std::free(out);
  return bytes;
}

struct JpegScan {
  int Ss, Se, Ah, Al;
};

// A picture of width x height encoded progressively through libjpeg's own
// encoder: grey with `scans` (one component each), or, without scans, in
// colour with full-size chroma and the library's usual progression.
inline Bytes ProgressiveJpeg(int width, int height, const std::vector<JpegScan>& scans) {
  const bool colour = scans.empty();
  std::vector<jpeg_scan_info> script;
  for (const JpegScan& s : scans) script.push_back({1, {0, 0, 0, 0}, s.Ss, s.Se, s.Ah, s.Al});
  return LibjpegEncode(
      width, height, colour ? JCS_RGB : JCS_GRAYSCALE, colour ? 3 : 1,
      [&](jpeg_compress_struct& cinfo) {
        if (colour) {
          cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 1;
          jpeg_simple_progression(&cinfo);
        } else {
          cinfo.scan_info = script.data();
          cinfo.num_scans = static_cast<int>(script.size());
        }
      },
      [](int y, std::vector<JSAMPLE>& row) {
        for (std::size_t i = 0; i < row.size(); ++i)
          row[i] = static_cast<JSAMPLE>((i * 7 + static_cast<std::size_t>(y) * 3) & 0xFF);
      });
}

// DC, then every AC coefficient in a band of its own, first its high bits
// and then its last one: 127 scans, all consistent.
inline std::vector<JpegScan> ManyValidScans() {
  std::vector<JpegScan> scans = {{0, 0, 0, 0}};
  for (int k = 1; k < 64; ++k) scans.push_back({k, k, 0, 1});
  for (int k = 1; k < 64; ++k) scans.push_back({k, k, 1, 0});
  return scans;
}

// DC, the AC high bits, the AC last bit: three scans.
inline std::vector<JpegScan> ThreeScans() { return {{0, 0, 0, 0}, {1, 63, 0, 1}, {1, 63, 1, 0}}; }

// The file with its last scan (from its SOS marker to the EOI) repeated.
inline Bytes RepeatLastScan(const Bytes& jpeg, int times) {
  std::size_t sos = 0;
  for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) sos = i;
  const std::size_t eoi = jpeg.size() - 2;
  Bytes out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(eoi));
  for (int t = 0; t < times; ++t)
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(sos),
               jpeg.begin() + static_cast<std::ptrdiff_t>(eoi));
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

// Rows of pseudo-random samples, the same for the same `seed`.
inline std::function<void(int y, std::vector<JSAMPLE>& row)> NoiseRows(std::uint32_t seed) {
  return [state = seed](int, std::vector<JSAMPLE>& row) mutable {
    for (JSAMPLE& v : row) {
      state = state * 1103515245u + 12345u;
      v = static_cast<JSAMPLE>(state >> 24);
    }
  };
}

// Noise, so that a pixel taken from a neighbour shows; at quality 100 the
// decoded values still differ from pixel to pixel.
inline Bytes NoiseJpeg(int width, int height, J_COLOR_SPACE space, int components) {
  return LibjpegEncode(
      width, height, space, components, [](jpeg_compress_struct& cinfo) { jpeg_set_quality(&cinfo, 100, TRUE); },
      NoiseRows(12345));
}

// Noise coded arithmetically, in one scan or progressively; noise so that
// the data run to their very end.
inline Bytes ArithmeticJpeg(int width, int height, bool progressive) {
  return LibjpegEncode(
      width, height, JCS_RGB, 3,
      [progressive](jpeg_compress_struct& cinfo) {
        cinfo.arith_code = TRUE;
        if (progressive) jpeg_simple_progression(&cinfo);
      },
      NoiseRows(54321));
}

// Where the first scan's coded data begins.
inline std::size_t ScanDataStart(const Bytes& jpeg) {
  std::size_t at = 2;
  while (at + 4 <= jpeg.size() && !(jpeg[at] == 0xFF && jpeg[at + 1] == 0xDA))
    at += 2 + (std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
  return at + 2 + (std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
}

// The file with an Exif block right after its start marker that holds
// only the orientation tag (1 to 8), little-endian.
inline Bytes WithExifOrientation(const Bytes& jpeg, int orientation) {
  const auto o = static_cast<std::uint8_t>(orientation);
  const Bytes exif = {0xFF, 0xE1, 0,    34,   'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                      1,    0,    0x12, 0x01, 3,   0,   1,   0,   0, 0, o,   0,   0,  0, 0, 0, 0, 0};
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  out.insert(out.end(), exif.begin(), exif.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

}  // namespace koyomaru::testing
