// Writes the worst files below 10 MB that bench/hostile_inputs measures:
// each reader's bomb, and the largest legitimate pictures the limits let
// through.  Usage: hostile_files FOLDER
#include <webp/encode.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "pictures/Bitmap.h"
#include "pictures/png/PngGraphic.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/HostileText.h"
#include "tests/support/MagEncoder.h"
#include "tests/support/WebpAnimation.h"

namespace {

using namespace koyomaru::testing;
namespace fs = std::filesystem;

fs::path folder;

void Save(const std::string& name, const Bytes& bytes) {
  std::ofstream(folder / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void Save(const std::string& name, const std::string& text) { std::ofstream(folder / name, std::ios::binary) << text; }

// A JPEG of one flat colour; progressive by the library's usual script, or,
// for grey, by `scans`.
Bytes FlatJpeg(int width, int height, bool progressive, int components, const std::vector<JpegScan>& scans = {}) {
  std::vector<jpeg_scan_info> script;
  for (const JpegScan& s : scans) script.push_back({1, {0, 0, 0, 0}, s.Ss, s.Se, s.Ah, s.Al});
  return LibjpegEncode(
      width, height, components == 1 ? JCS_GRAYSCALE : JCS_RGB, components,
      [&](jpeg_compress_struct& cinfo) {
        if (!script.empty()) {
          cinfo.scan_info = script.data();
          cinfo.num_scans = static_cast<int>(script.size());
        } else if (progressive) {
          jpeg_simple_progression(&cinfo);
        }
      },
      [](int, std::vector<JSAMPLE>& row) { std::fill(row.begin(), row.end(), JSAMPLE{128}); });
}

// A flat lossless WebP: a few dozen bytes for any size.
Bytes FlatLosslessWebp(int width, int height, std::uint32_t argb = 0xFF336699u) {
  WebPConfig config;
  WebPConfigInit(&config);
  config.lossless = 1;
  config.method = 0;
  WebPPicture picture;
  WebPPictureInit(&picture);
  picture.use_argb = 1;
  picture.width = width;
  picture.height = height;
  WebPPictureAlloc(&picture);
  std::fill_n(picture.argb, static_cast<std::size_t>(picture.argb_stride) * height, argb);
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  WebPEncode(&config, &picture);
  Bytes bytes(writer.mem, writer.mem + writer.size);
  WebPMemoryWriterClear(&writer);
  WebPPictureFree(&picture);
  return bytes;
}

// A 256-colour MAG of `side` x `side`: one line of pixels, then every unit
// copied from the line above, so that 16384 x 16384 decodes from 8 MB.
Bytes CopiedMag(std::uint16_t side) {
  MagGeometry g;
  g.colors256 = true;
  g.rightX = g.bottomY = static_cast<std::uint16_t>(side - 1);
  const std::size_t flagBytesPerLine = static_cast<std::size_t>(g.Width()) / 4;
  MagStreams streams;
  streams.flagA.assign((static_cast<std::size_t>(g.Height()) * flagBytesPerLine + 7) / 8, 0);
  // Line 1 changes every flag byte to "one line up" for both units.
  std::fill_n(streams.flagA.begin() + static_cast<std::ptrdiff_t>(flagBytesPerLine / 8), flagBytesPerLine / 8, 0xFF);
  streams.flagB.assign(flagBytesPerLine, 0x44);
  streams.pixels.resize(static_cast<std::size_t>(g.Width()));
  for (std::size_t i = 0; i < streams.pixels.size(); ++i) streams.pixels[i] = static_cast<std::uint8_t>(i);
  return AssembleMag(g, MagTestPalette(256), streams).bytes;
}

// A PNG of zeros as large as the limits allow: legitimate, and about a
// megabyte.
Bytes FlatPng(int width, int height) {
  koyomaru::TBitmap bitmap;
  bitmap.SetSize(width, height, 24);
  koyomaru::TPngGraphic png;
  png.Assign(bitmap);
  return png.SaveToBytes();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hostile_files FOLDER\n");
    return 2;
  }
  folder = argv[1];
  fs::create_directories(folder);
  Save("bmp_16384sq_32bit_header_only.bmp", BmpHeaderOnly(16384, 16384, 32));
  Save("bmp_16384sq_rle8_end_only.bmp", BmpHeaderOnly(16384, 16384, 8, 1, {0, 1}));
  Save("png_16384sq_empty_idat.png", PngEmptyImageData(16384, 16384));
  Save("png_16384sq_zeros.png", FlatPng(16384, 16384));
  Save("q0_3_bytes.q0", Bytes{1, 2, 3});
  Save("q0_3_bytes.fal", std::string("F_ALL\n16000 16000 0 0\n"));
  // Small pictures whose side files end in 9.9 MB of empty lines.
  Save("q0_side_file_of_empty_lines.q0", Bytes(3 * 64 * 64));
  Save("q0_side_file_of_empty_lines.fal", "F_ALL\n64 64 0 0\n" + std::string(9900000, '\n'));
  Save("rgb_side_file_of_empty_lines.rgb", Bytes(3 * 64 * 64));
  Save("rgb_side_file_of_empty_lines.ipr", "64 64 \n" + std::string(9900000, '\n'));
  // Consistent repeated scans: the DC scan, then the whole AC band again
  // and again; beyond the limit, and just below it at the largest size.
  const std::vector<JpegScan> dcThenAc = {{0, 0, 0, 0}, {1, 63, 0, 0}};
  Save("jpeg_2048sq_3000_repeated_scans.jpg", RepeatLastScan(FlatJpeg(2048, 2048, true, 1, dcThenAc), 3000));
  Save("jpeg_16384sq_99_scans.jpg", RepeatLastScan(FlatJpeg(16384, 16384, true, 1, dcThenAc), 97));
  Save("jpeg_16384sq_progressive_colour.jpg", FlatJpeg(16384, 16384, true, 3));
  Save("jpeg_16384sq_baseline_colour.jpg", FlatJpeg(16384, 16384, false, 3));
  // Arithmetic coding spends next to nothing on a flat picture: a few
  // hundred bytes declare 16384 x 16384, refused by the bound Huffman data
  // meet.
  Save("jpeg_16384sq_arithmetic_flat.jpg",
       LibjpegEncode(
           16384, 16384, JCS_RGB, 3, [](jpeg_compress_struct& cinfo) { cinfo.arith_code = TRUE; },
           [](int, std::vector<JSAMPLE>& row) { std::fill(row.begin(), row.end(), JSAMPLE{128}); }));
  // Turned by their Exif orientation: upside down, and a quarter.
  Save("jpeg_16384sq_exif_upside_down.jpg", WithExifOrientation(FlatJpeg(16384, 16384, false, 3), 3));
  Save("jpeg_16384sq_exif_quarter_turn.jpg", WithExifOrientation(FlatJpeg(16384, 16384, false, 3), 6));
  Save("webp_16383sq_lossless.webp", FlatLosslessWebp(16383, 16383));
  Save("webp_16383sq_lossless_alpha.webp", FlatLosslessWebp(16383, 16383, 0x80336699u));
  // An animation's canvas: a tiny first frame, and one nearly as large as
  // it (a frame that fills the canvas makes a still picture).
  Save("webp_16383sq_canvas_tiny_frame.webp", WebpFrameOnCanvas(FlatLosslessWebp(2, 2), 16383, 16383, 0, 0));
  Save("webp_16383sq_canvas_large_frame.webp",
       WebpFrameOnCanvas(FlatLosslessWebp(16381, 16381, 0x80336699u), 16383, 16383, 2, 2));
  MagGeometry hugeMag;
  hugeMag.rightX = hugeMag.bottomY = 65535;
  Save("mag_65536sq_header_only.mag", AssembleMag(hugeMag, MagTestPalette(256), {}).bytes);
  Save("mag_16384sq_copied_lines.mag", CopiedMag(16384));
  // Settings beside which the lists lie: a memo list after 9 MB of junk.
  fs::create_directories(folder / "junk_ini");
  Save("junk_ini/koyomaru.ini", IniWithJunkBeforeMemo(600000, 4096));
  // A line costs far more than its one byte.
  fs::create_directories(folder / "empty_ini");
  Save("empty_ini/koyomaru.ini", "[Calendar]\r\n" + std::string(9900000, '\n'));
  fs::create_directories(folder / "empty_lines");
  Save("empty_lines/koyomaru.ini", std::string("[Calendar]\r\n"));
  Save("empty_lines/holiday.txt", std::string(9900000, '\n'));
  // Every line an entry: the most a list can really hold in 10 MB.
  fs::create_directories(folder / "entry_lines");
  Save("entry_lines/koyomaru.ini", std::string("[Calendar]\r\n"));
  std::string entries;
  for (int i = 0; i < 1650000; ++i) entries += "0101x\n";
  Save("entry_lines/holiday.txt", entries);
  fs::create_directories(folder / "huge_memo");
  koyomaru::TBitmap small;
  small.SetSize(640, 480, 24);
  Save("huge_memo/small.bmp", small.SaveToBytes());
  Save("huge_memo/koyomaru.ini", std::string("[Memo]\r\nFont.Size=14000\r\nFont.Color=0\r\nLeft=0\r\nTop=0\r\n"));
  return 0;
}
