// The other side of bench/convert_vs_libpng.sh: the same conversions done
// with libpng, as a small program would write them, and the test picture.
//
//   convert_peer photo OUT.png           4000 x 3000 gradient with noise
//   convert_peer png2bmp IN.png OUT.bmp  libpng decode, BMP written
//   convert_peer bmp2png IN.bmp OUT.png LEVEL FILTER
//                                        24-bit BMP read, libpng encode;
//                                        FILTER 1..5 as the program's
//                                        Filter option (1 None .. 5 Paeth)
//
// Both conversions hold the whole picture, write a temporary file, flush it
// to disk and rename it, as the program does.
#include <fcntl.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Exits with status 1 right away, so no caller needs a failure path; a temporary file created
// before the failure stays on disk.
[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "convert_peer: %s\n", what.c_str());
  std::exit(1);
}

// A file under a temporary name until Commit flushes it and renames it.
class Output {
 public:
  // The temporary file sits in the same folder as the target, so the rename in Commit replaces the
  // target in one step.
  explicit Output(std::string path) : path_(std::move(path)), temp_(path_ + ".peer-tmp") {
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) Die("cannot create " + temp_);
  }
  void Write(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    // write may take fewer bytes than asked, so the loop continues from where it stopped; a result
    // of zero or less ends the program.
    while (size > 0) {
      const ssize_t n = ::write(fd_, p, size);
      if (n <= 0) Die("write failed");
      p += n;
      size -= static_cast<std::size_t>(n);
    }
  }
  void Commit() {
    // fsync comes before close and rename, so the data is on disk before it appears under the
    // final name; a failure stops the chain, so nothing is renamed.
    if (::fsync(fd_) != 0 || ::close(fd_) != 0 || std::rename(temp_.c_str(), path_.c_str()) != 0)
      Die("cannot finish " + path_);
  }

 private:
  std::string path_, temp_;
  int fd_ = -1;
};

// The io pointer is the Output passed to png_set_write_fn, so every encoded byte goes through
// Output::Write; flushing is left to Commit's fsync.
void PngWrite(png_structp png, png_bytep data, png_size_t size) {
  static_cast<Output*>(png_get_io_ptr(png))->Write(data, size);
}
void PngFlush(png_structp) {}

// Little-endian, as BMP headers store their fields.
void Put16(std::uint8_t*& p, unsigned v) {
  *p++ = static_cast<std::uint8_t>(v);
  *p++ = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t*& p, std::uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p, v >> 16);
}

// Red, green, blue rows written by libpng; BGR rows with `stride` bytes each
// in `rows`, top first, when `bgr` is set.
void EncodePng(const std::string& path, std::uint32_t width, std::uint32_t height, const std::uint8_t* rows,
               std::size_t stride, bool bgr, int level, int filters) {
  Output out(path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // On any error libpng jumps back here and the program dies, so no state after the jump is ever
  // used.
  if (setjmp(png_jmpbuf(png))) Die("libpng write failed");
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, level);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
  png_write_info(png, info);
  // Set after png_write_info: libpng then takes the input as blue, green, red and writes it as
  // RGB.
  if (bgr) png_set_bgr(png);
  // Each row starts `stride` bytes after the one before; libpng reads only width * 3 bytes of it,
  // so any padding is skipped.
  for (std::uint32_t y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rows + y * stride));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  out.Commit();
}

int Photo(const std::string& path) {
  constexpr int kWidth = 4000, kHeight = 3000;
  Bytes rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
  // The fixed seed makes every run write the same picture.
  std::mt19937 rng(7);
  std::uint8_t* p = rgb.data();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x, p += 3) {
      const int n = static_cast<int>(rng() % 24);
      // The mask wraps the gradient plus noise: x = 3999 gives 254, and noise 23 makes 277, stored
      // as 21.
      p[0] = static_cast<std::uint8_t>((x * 255 / kWidth + n) & 0xFF);
      p[1] = static_cast<std::uint8_t>((y * 255 / kHeight + n) & 0xFF);
      p[2] = static_cast<std::uint8_t>(((x + y) * 127 / kWidth + n) & 0xFF);
    }
  }
  // libpng's own choice of filters: what a photograph saved elsewhere holds.
  EncodePng(path, kWidth, kHeight, rgb.data(), kWidth * 3, false, Z_DEFAULT_COMPRESSION, PNG_ALL_FILTERS);
  return 0;
}

int PngToBmp(const std::string& in, const std::string& outPath) {
  std::FILE* file = std::fopen(in.c_str(), "rb");
  if (!file) Die("cannot open " + in);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) Die("libpng read failed");
  png_init_io(png, file);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8)
    Die("only 8-bit RGB pictures");
  // Rows come out as blue, green, red, the order BMP stores pixels in.
  png_set_bgr(png);
  // BMP rows are padded to a multiple of 4 bytes: width 4001 gives 12003 bytes, rounded to 12004.
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  Bytes pixels(stride * height);
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + y * stride;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);

  std::uint8_t header[54];
  std::uint8_t* h = header;
  // 0x4D42 written low byte first gives the "BM" signature.
  Put16(h, 0x4D42);
  Put32(h, static_cast<std::uint32_t>(54 + pixels.size()));
  Put32(h, 0);
  Put32(h, 54);
  Put32(h, 40);
  Put32(h, width);
  // A positive height marks the rows as stored bottom-up, which is why they are written from the
  // last row to the first.
  Put32(h, height);
  Put16(h, 1);
  Put16(h, 24);
  // Compression 0 means uncompressed; the two 3780 values that follow fill the resolution fields,
  // and the two zeros fill the palette counts.
  Put32(h, 0);
  Put32(h, static_cast<std::uint32_t>(pixels.size()));
  Put32(h, 3780);
  Put32(h, 3780);
  Put32(h, 0);
  Put32(h, 0);
  Output out(outPath);
  out.Write(header, sizeof header);
  for (png_uint_32 y = height; y-- > 0;) out.Write(rows[y], stride);
  out.Commit();
  return 0;
}

// p[3] is widened before the shift by 24 so the shift is not done on a signed int.
std::uint32_t Get32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24); }

int BmpToPng(const std::string& in, const std::string& out, int level, int filter) {
  std::FILE* file = std::fopen(in.c_str(), "rb");
  if (!file) Die("cannot open " + in);
  std::uint8_t header[54];
  if (std::fread(header, 1, sizeof header, file) != sizeof header || header[0] != 'B' || header[1] != 'M')
    Die("not a BMP file");
  // Offsets 10, 18, 22 and 28 hold the pixel data start, width, height and bits per pixel.
  const std::uint32_t offset = Get32(header + 10), width = Get32(header + 18);
  const auto height = static_cast<std::int32_t>(Get32(header + 22));
  // A negative height would mean top-down rows, which this reader does not handle.
  if (header[28] != 24 || height <= 0) Die("only bottom-up 24-bit BMP files");
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  Bytes pixels(stride * static_cast<std::size_t>(height));
  std::fseek(file, offset, SEEK_SET);
  // File rows come bottom first, so they are stored from the last row up, making `pixels` top
  // first.
  for (std::int32_t y = height; y-- > 0;)
    if (std::fread(pixels.data() + static_cast<std::size_t>(y) * stride, 1, stride, file) != stride)
      Die("BMP data ends early");
  std::fclose(file);
  // Index 0 repeats None so FILTER indexes the table directly: 3 picks Up.
  static constexpr int kFilters[] = {PNG_FILTER_NONE, PNG_FILTER_NONE, PNG_FILTER_SUB,
                                     PNG_FILTER_UP,   PNG_FILTER_AVG,  PNG_FILTER_PAETH};
  if (filter < 1 || filter > 5) Die("FILTER is 1..5");
  EncodePng(out, width, static_cast<std::uint32_t>(height), pixels.data(), stride, true, level, kFilters[filter]);
  return 0;
}

}  // namespace

// atoi gives 0 for text that is not a number: level 0 then means no compression, and filter 0 ends
// in Die.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "photo") return Photo(args[1]);
  if (args.size() == 3 && args[0] == "png2bmp") return PngToBmp(args[1], args[2]);
  if (args.size() == 5 && args[0] == "bmp2png")
    return BmpToPng(args[1], args[2], std::atoi(args[3].c_str()), std::atoi(args[4].c_str()));
  // A wrong command or argument count prints the usage line and returns 2.
  std::fprintf(stderr, "usage: convert_peer photo OUT.png | png2bmp IN OUT | bmp2png IN OUT LEVEL FILTER\n");
  return 2;
}
