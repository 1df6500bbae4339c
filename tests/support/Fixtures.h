#pragma once
// Helpers shared by the tests: the PngSuite files and their reference pixels.

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace koyomaru::testing {

inline std::filesystem::path PngSuite() { return std::filesystem::path(KOYOMARU_TESTDATA) / "pngsuite"; }

// The reference pixels of a suite file as libpng decodes it: R, G, B, A a
// pixel, palette and grey expanded, tRNS as alpha, no gamma nor background
// applied.  16-bit files keep their 16-bit samples.
struct ReferenceImage {
  int depth = 8;
  std::vector<std::uint16_t> samples;
};

inline ReferenceImage ReadReferenceImage(const std::string& name) {
  const std::filesystem::path path = PngSuite() / "png" / (name + ".png");
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) throw std::runtime_error("cannot open " + path.string());
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw std::runtime_error("libpng out of memory");
  }
  // Everything libpng's error jump may leave is made before it is set.
  std::vector<png_byte> image;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::runtime_error("libpng cannot read " + path.string());
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  png_set_expand(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFFFF, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  image.resize(rowBytes * height);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.data() + y * rowBytes;
  for (int pass = 0; pass < passes; ++pass) png_read_rows(png, rows.data(), nullptr, height);
  png_read_end(png, nullptr);
  ReferenceImage reference;
  reference.depth = png_get_bit_depth(png, info);
  png_destroy_read_struct(&png, &info, nullptr);
  // 16-bit samples come big-endian, as the file holds them.
  if (reference.depth == 16) {
    for (std::size_t i = 0; i + 1 < image.size(); i += 2)
      reference.samples.push_back(static_cast<std::uint16_t>(image[i] << 8 | image[i + 1]));
  } else {
    reference.samples.assign(image.begin(), image.end());
  }
  return reference;
}

// The reference as 8-bit R, G, B, A bytes; a 16-bit sample gives its high byte.
inline std::vector<std::uint8_t> ReadReferenceRGBA(const std::string& name) {
  const ReferenceImage reference = ReadReferenceImage(name);
  const int shift = reference.depth == 16 ? 8 : 0;
  std::vector<std::uint8_t> bytes(reference.samples.size());
  std::transform(reference.samples.begin(), reference.samples.end(), bytes.begin(),
                 [shift](std::uint16_t v) { return static_cast<std::uint8_t>(v >> shift); });
  return bytes;
}

inline std::vector<std::string> SuiteNames(const std::string& folder, const std::string& extension) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(PngSuite() / folder))
    if (entry.path().extension() == extension) names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace koyomaru::testing
