// Writes the fuzz seeds that cover each reader's branches into
// fuzz/seeds/TARGET/: BMP palettes, run lengths, bit fields and OS/2
// headers; JPEG grey, CMYK, restart markers and progressive; GIF interlaced,
// transparent and with several frames; WebP lossy, lossless, with alpha and
// animated; TIFF strips, tiles and compressions.  Run once from the
// repository root after building it by hand:
//   g++ -std=c++20 -I. fuzz/make_seeds.cpp build/engine/libengine.a
//       -ljpeg -lgif -ltiff -lwebp -lwebpmux -o /tmp/make_seeds && /tmp/make_seeds
#include <webp/mux.h>

#include <fstream>
#include <string>

#include "tests/support/HostileFiles.h"
#include "tests/support/SpiFixtures.h"

namespace {

using namespace koyomaru::testing;
namespace fs = std::filesystem;

// The paths are relative to the working folder; the folder is made if missing, and an existing
// seed of the same name is overwritten.
void Save(const std::string& target, const std::string& name, const Bytes& bytes) {
  fs::create_directories("fuzz/seeds/" + target);
  std::ofstream("fuzz/seeds/" + target + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A BMP with a 40-byte (or other) header, a colour table and the pixels.
Bytes Bmp(int headerSize, int width, int height, int bits, std::uint32_t compression, const Bytes& table,
          const Bytes& pixels) {
  // File header first: "BM", the whole file size, a zero reserved word and the offset of the
  // pixels. With a 40-byte header and 256 four-byte entries the offset is 14 + 40 + 1024 = 1078.
  Bytes b = {'B', 'M'};
  const std::uint32_t offset = static_cast<std::uint32_t>(14 + headerSize + table.size());
  PutLE(b, static_cast<std::uint32_t>(offset + pixels.size()), 4);
  PutLE(b, 0, 4);
  PutLE(b, offset, 4);
  PutLE(b, static_cast<std::uint32_t>(headerSize), 4);
  // A 12-byte header is the OS/2 core form, with 16-bit width and height and no compression field.
  if (headerSize == 12) {
    PutLE(b, static_cast<std::uint32_t>(width), 2);
    PutLE(b, static_cast<std::uint32_t>(height), 2);
    PutLE(b, 1, 2);
    PutLE(b, static_cast<std::uint32_t>(bits), 2);
  } else {
    // Every other size gets the 40-byte layout: 4 + 4 + 4 + 2 + 2 + 4 + 4 + 16 = 40 bytes after
    // the 14. The resize then zero-pads larger headers (64, 124), so the table starts where the
    // offset says.
    PutLE(b, static_cast<std::uint32_t>(width), 4);
    PutLE(b, static_cast<std::uint32_t>(height), 4);
    PutLE(b, 1, 2);
    PutLE(b, static_cast<std::uint32_t>(bits), 2);
    PutLE(b, compression, 4);
    PutLE(b, static_cast<std::uint32_t>(pixels.size()), 4);
    for (int i = 0; i < 4; ++i) PutLE(b, 0, 4);
    b.resize(14 + static_cast<std::size_t>(headerSize), 0);
  }
  b.insert(b.end(), table.begin(), table.end());
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// `entry` 3 gives the three-byte entries of the OS/2 core header; 4 adds a zero byte to each. The
// bytes vary with the index, so neighbouring entries differ.
Bytes Table(int colours, int entry) {
  Bytes t;
  for (int i = 0; i < colours; ++i) {
    t.insert(t.end(), {static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(i * 11),
                       static_cast<std::uint8_t>(255 - i)});
    if (entry == 4) t.push_back(0);
  }
  return t;
}

Bytes Rows(int width, int height, int bits) {
  // Rows are padded to a multiple of four bytes. Width 7 at 1 bit gives (7 + 31) / 32 * 4 = 4
  // bytes; at 24 bits, (168 + 31) / 32 * 4 = 24 bytes.
  const std::size_t row = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  Bytes p(row * height);
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(i * 13);
  return p;
}

void BmpSeeds() {
  for (int bits : {1, 4, 8, 24, 32}) {
    // Up to 8 bits a full table of 2^bits colours is written; 24 and 32 bits get none.
    const int colours = bits <= 8 ? 1 << bits : 0;
    Save("bmp_fuzz", "palette_" + std::to_string(bits) + ".bmp",
         Bmp(40, 7, 5, bits, 0, Table(colours, 4), Rows(7, 5, bits)));
  }
  // A negative height marks a top-down picture, so the pixel rows are sized from the magnitude 3.
  Save("bmp_fuzz", "top_down_8.bmp", Bmp(40, 5, -3, 8, 0, Table(256, 4), Rows(5, 3, 8)));
  // Runs, literals, a delta, line ends and the picture's end.
  Save("bmp_fuzz", "rle8.bmp",
       Bmp(40, 8, 4, 8, 1, Table(256, 4), {3, 7, 0, 3, 1, 2, 3, 0, 2, 1, 0, 0, 0, 8, 9, 0, 0, 0, 5, 4, 0, 1}));
  // Compression 2 is RLE4: in a run, each data byte holds two 4-bit indices that alternate across
  // the run.
  Save("bmp_fuzz", "rle4.bmp",
       Bmp(40, 8, 4, 4, 2, Table(16, 4), {4, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 2, 1, 1, 6, 0x78, 0, 0, 8, 0x9A, 0, 1}));
  // With compression 3 the three 16-bit masks take the table's place after the 40-byte header, so
  // the offset counts them. Compression 6 takes a fourth, alpha mask, here 4-4-4-4 bits.
  Bytes masks565, masks555, masksOdd;
  for (std::uint32_t m : {0xF800u, 0x07E0u, 0x001Fu}) PutLE(masks565, m, 4);
  for (std::uint32_t m : {0x7C00u, 0x03E0u, 0x001Fu}) PutLE(masks555, m, 4);
  for (std::uint32_t m : {0x0F00u, 0x00F0u, 0x000Fu, 0xF000u}) PutLE(masksOdd, m, 4);
  Save("bmp_fuzz", "bitfields_565.bmp", Bmp(40, 6, 3, 16, 3, masks565, Rows(6, 3, 16)));
  Save("bmp_fuzz", "bitfields_555.bmp", Bmp(40, 6, 3, 16, 3, masks555, Rows(6, 3, 16)));
  Save("bmp_fuzz", "alphabitfields_4444.bmp", Bmp(40, 6, 3, 16, 6, masksOdd, Rows(6, 3, 16)));
  // 16 bits with compression 0 and no masks, so the reader must use its default 16-bit layout.
  Save("bmp_fuzz", "plain_16.bmp", Bmp(40, 6, 3, 16, 0, {}, Rows(6, 3, 16)));
  Save("bmp_fuzz", "os2_core_8.bmp", Bmp(12, 5, 3, 8, 0, Table(256, 3), Rows(5, 3, 8)));
  Save("bmp_fuzz", "os2_core_1.bmp", Bmp(12, 9, 2, 1, 0, Table(2, 3), Rows(9, 2, 1)));
  Save("bmp_fuzz", "os2_v2_4.bmp", Bmp(64, 5, 3, 4, 0, Table(16, 4), Rows(5, 3, 4)));
  // The 124-byte header is zero past its first 40 bytes, so all its masks are zero.
  Bytes v5(Table(0, 4));
  Save("bmp_fuzz", "v5_32_alpha.bmp", Bmp(124, 4, 4, 32, 0, v5, Rows(4, 4, 32)));
}

// A height of 17 is not a multiple of 8, so the last row of blocks is partial. CMYK is stored as
// YCCK; `restartRows` 1 puts a restart marker after every row of MCUs.
Bytes Jpeg(int components, J_COLOR_SPACE space, bool progressive, int restartRows) {
  return LibjpegEncode(
      24, 17, space, components,
      [&](jpeg_compress_struct& cinfo) {
        if (space == JCS_CMYK) jpeg_set_colorspace(&cinfo, JCS_YCCK);
        jpeg_set_quality(&cinfo, 60, TRUE);
        if (progressive) jpeg_simple_progression(&cinfo);
        cinfo.restart_in_rows = restartRows;
      },
      [](int y, std::vector<JSAMPLE>& row) {
        // The casts wrap the values, so samples vary along each row and from row to row.
        for (std::size_t i = 0; i < row.size(); ++i)
          row[i] = static_cast<JSAMPLE>(i * 9 + static_cast<std::size_t>(y) * 15);
      });
}

void JpegSeeds() {
  Save("jpeg_fuzz", "grey.jpg", Jpeg(1, JCS_GRAYSCALE, false, 0));
  Save("jpeg_fuzz", "grey_progressive.jpg", Jpeg(1, JCS_GRAYSCALE, true, 0));
  Save("jpeg_fuzz", "cmyk.jpg", Jpeg(4, JCS_CMYK, false, 0));
  Save("jpeg_fuzz", "restart_markers.jpg", Jpeg(3, JCS_RGB, false, 1));
  Save("jpeg_fuzz", "progressive_restart.jpg", Jpeg(3, JCS_RGB, true, 1));
  Save("jpeg_fuzz", "many_scans.jpg", ProgressiveJpeg(16, 8, ManyValidScans()));
}

// The indices cycle 0 to 3, the four entries of the GIF colour table below.
std::vector<std::uint8_t> Indices(int width, int height) {
  std::vector<std::uint8_t> v(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<std::uint8_t>(i % 4);
  return v;
}

void GifSeeds() {
  const std::vector<GifColorType> colours = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  Save("spi_gif_fuzz", "interlaced.gif", EncodeGif(9, 11, colours, {{0, 0, 9, 11, Indices(9, 11), -1, true}}));
  Save("spi_gif_fuzz", "transparent.gif", EncodeGif(6, 4, colours, {{0, 0, 6, 4, Indices(6, 4), 2, false}}));
  Save("spi_gif_fuzz", "frames_offset.gif",
       EncodeGif(8, 8, colours, {{0, 0, 8, 8, Indices(8, 8), -1, false}, {2, 3, 4, 2, Indices(4, 2), 1, true}}));
}

void WebpSeeds() {
  Save("spi_webp_fuzz", "lossy_small.webp", EncodeWebp(Gradient(13, 7), false));
  Save("spi_webp_fuzz", "lossless_small.webp", EncodeWebp(Gradient(13, 7), true));
  // With alpha: RGBA through the encoder.
  std::vector<std::uint8_t> rgba(10 * 6 * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 7);
  for (bool lossless : {false, true}) {
    std::uint8_t* out = nullptr;
    // The stride is 40 = 10 pixels × 4 bytes; 80 is the lossy quality. The encoder allocates
    // `out`, so it is released with WebPFree.
    const std::size_t size = lossless ? WebPEncodeLosslessRGBA(rgba.data(), 10, 6, 40, &out)
                                      : WebPEncodeRGBA(rgba.data(), 10, 6, 40, 80, &out);
    Save("spi_webp_fuzz", lossless ? "alpha_lossless.webp" : "alpha_lossy.webp", Bytes(out, out + size));
    WebPFree(out);
  }
  // Two frames through the muxer.
  WebPMux* mux = WebPMuxNew();
  const Bytes a = EncodeWebp(Gradient(8, 8), true), b = EncodeWebp(Gradient(8, 8, 200), false);
  for (const Bytes* frame : {&a, &b}) {
    WebPMuxFrameInfo info{};
    info.bitstream = {frame->data(), frame->size()};
    info.duration = 50;
    info.id = WEBP_CHUNK_ANMF;
    // The last argument asks the muxer to copy each bitstream, so `a` and `b` need not outlive the
    // mux.
    WebPMuxPushFrame(mux, &info, 1);
  }
  // The background is opaque white, and a loop count of 0 means the animation repeats forever.
  WebPMuxAnimParams params{0xFFFFFFFF, 0};
  WebPMuxSetAnimationParams(mux, &params);
  WebPData assembled{};
  WebPMuxAssemble(mux, &assembled);
  Save("spi_webp_fuzz", "animated.webp", Bytes(assembled.bytes, assembled.bytes + assembled.size));
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
}

void TiffSeeds() {
  // libtiff writes to a file, so every TIFF is built at one scratch path, and the path is removed
  // at the end.
  const fs::path scratch = fs::temp_directory_path() / "koyomaru_seed.tif";
  Save("spi_tiff_fuzz", "deflate.tif", EncodeTiff(scratch, {Gradient(9, 7)}, COMPRESSION_ADOBE_DEFLATE));
  Save("spi_tiff_fuzz", "packbits.tif", EncodeTiff(scratch, {Gradient(9, 7)}, COMPRESSION_PACKBITS));
  Save("spi_tiff_fuzz", "jpeg.tif", EncodeTiff(scratch, {Gradient(16, 16)}, COMPRESSION_JPEG, 16));
  Save("spi_tiff_fuzz", "one_strip.tif", EncodeTiff(scratch, {Gradient(9, 7)}, COMPRESSION_NONE, 7));
  // Tiles of 16 x 16 over a 20 x 18 picture.
  TIFF* tif = TIFFOpen(scratch.c_str(), "w");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 20u);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 18u);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  // TIFF tile sizes must be multiples of 16. Over 20 × 18 this gives tiles at x 0 and 16 and y 0
  // and 16, four in all, the right and bottom ones reaching past the picture.
  TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16u);
  TIFFSetField(tif, TIFFTAG_TILELENGTH, 16u);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  std::vector<std::uint8_t> tile(16 * 16);
  for (std::size_t i = 0; i < tile.size(); ++i) tile[i] = static_cast<std::uint8_t>(i);
  for (std::uint32_t y = 0; y < 18; y += 16)
    for (std::uint32_t x = 0; x < 20; x += 16) TIFFWriteTile(tif, tile.data(), x, y, 0, 0);
  TIFFClose(tif);
  // The file is read only after TIFFClose has flushed it.
  Save("spi_tiff_fuzz", "tiles_grey.tif", koyomaru::ReadFileBytes(scratch));
  fs::remove(scratch);
}

}  // namespace

// Each group writes only into its own target folder, so the order of the calls does not matter.
int main() {
  BmpSeeds();
  JpegSeeds();
  GifSeeds();
  WebpSeeds();
  TiffSeeds();
  return 0;
}
