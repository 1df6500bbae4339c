/*
 * Makes GIF, TIFF and WebP files from in-memory pictures through giflib, libtiff and libwebp, and
 * returns each file as bytes. Gradient builds an RgbPicture whose red rises left to right and
 * green top to bottom. GIF output is gathered into a vector through a write callback. TIFF goes
 * through a real file at the given path, which is read back after closing. WebP comes from buffers
 * the library allocates, copied out and then released.
 */
#pragma once
// Small GIF, TIFF and WebP files written with the formats' own libraries,
// for the tests of the picture plug-ins.

#include <gif_lib.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "engine/FileIO.h"

namespace koyomaru::testing {

// An RGB picture, rows top-down, three bytes a pixel.
struct RgbPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  // Returns the first of the three bytes of (x, y); there is no bounds check.
  std::uint8_t* Pixel(int x, int y) { return rgb.data() + 3 * (static_cast<std::size_t>(y) * width + x); }
};

inline RgbPicture Gradient(int width, int height, std::uint8_t blue = 90) {
  RgbPicture p{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* px = p.Pixel(x, y);
      // std::max(1, ...) keeps a picture one pixel wide or high from dividing by zero. Width 5
      // gives red 0, 63, 127, 191, 255 across.
      px[0] = static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1));
      px[1] = static_cast<std::uint8_t>(y * 255 / std::max(1, height - 1));
      px[2] = blue;
    }
  return p;
}

struct GifFrame {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<std::uint8_t> indices;  // rows top-down
  // A value of 0 or more makes EncodeGif write a Graphics Control Extension before this frame.
  int transparent = -1;               // a transparent index, or none
  bool interlaced = false;
};

// The write callback giflib calls: UserData is the vector given to EGifOpen, and returning n
// reports every byte as written.
inline int AppendBytes(GifFileType* gif, const GifByteType* bytes, int n) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + n);
  return n;
}

// A GIF with a global colour table of `colours` (red, green, blue each).
inline std::vector<std::uint8_t> EncodeGif(int screenW, int screenH, const std::vector<GifColorType>& colours,
                                           const std::vector<GifFrame>& frames) {
  std::vector<std::uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendBytes, &error);
  if (!gif) throw std::runtime_error("EGifOpen failed");
  // Selects GIF89, which the graphics control extension needs.
  EGifSetGifVersion(gif, true);
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  // Colour resolution 8 bits and background index 0.
  EGifPutScreenDesc(gif, screenW, screenH, 8, 0, map);
  GifFreeMapObject(map);
  for (const GifFrame& f : frames) {
    if (f.transparent >= 0) {
      // Disposal unspecified, no user input, no delay, and the frame's transparent index.
      GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, f.transparent};
      GifByteType ext[4];
      EGifGCBToExtension(&gcb, ext);
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    }
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, nullptr);
    std::vector<int> order;
    // Interlaced frames emit rows in GIF's four-pass order; height 5 gives rows 0, 4, 2, 1, 3.
    // Since indices stay top-down, each emitted row is looked up by y.
    constexpr int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < (f.interlaced ? 4 : 1); ++pass)
      for (int y = f.interlaced ? start[pass] : 0; y < f.height; y += f.interlaced ? step[pass] : 1) order.push_back(y);
    for (int y : order)
      EGifPutLine(gif, const_cast<GifPixelType*>(f.indices.data() + static_cast<std::size_t>(y) * f.width), f.width);
  }
  EGifCloseFile(gif, &error);
  return out;
}

// A TIFF of 8-bit RGB pages written to `path`.
inline std::vector<std::uint8_t> EncodeTiff(const std::filesystem::path& path, const std::vector<RgbPicture>& pages,
                                            std::uint16_t compression = COMPRESSION_NONE,
                                            std::uint32_t rowsPerStrip = 4,
                                            std::uint16_t orientation = ORIENTATION_TOPLEFT) {
  // libtiff writes a real file here; the bytes are read back only after TIFFClose has flushed it.
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) throw std::runtime_error("TIFFOpen failed");
  for (const RgbPicture& page : pages) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(page.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(page.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    // With the default of 4, a page 10 rows high is stored as strips of 4, 4 and 2 rows.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
    std::vector<std::uint8_t> row;
    for (int y = 0; y < page.height; ++y) {
      row.assign(page.rgb.begin() + 3 * static_cast<std::ptrdiff_t>(y) * page.width,
                 page.rgb.begin() + 3 * static_cast<std::ptrdiff_t>(y + 1) * page.width);
      // Rows go in order from 0, with sample plane 0 since samples are interleaved.
      TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0);
    }
    // Closes this page's directory, so each picture becomes one page and the next starts fresh.
    TIFFWriteDirectory(tif);
  }
  TIFFClose(tif);
  return ReadFileBytes(path);
}

// A one-page TIFF of 8-bit RGB with unassociated alpha; `rgba` top row first.
inline std::vector<std::uint8_t> EncodeTiffRgba(const std::filesystem::path& path, int width, int height,
                                                const std::vector<std::uint8_t>& rgba) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) throw std::runtime_error("TIFFOpen failed");
  // One extra sample, the fourth, marked as unassociated alpha, meaning colours are not
  // premultiplied.
  const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(height));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // The whole image is stored as a single strip.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(height));
  std::vector<std::uint8_t> row;
  for (int y = 0; y < height; ++y) {
    row.assign(rgba.begin() + 4 * static_cast<std::ptrdiff_t>(y) * width,
               rgba.begin() + 4 * static_cast<std::ptrdiff_t>(y + 1) * width);
    TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0);
  }
  TIFFClose(tif);
  return ReadFileBytes(path);
}

inline std::vector<std::uint8_t> EncodeWebp(const RgbPicture& p, bool lossless) {
  std::uint8_t* out = nullptr;
  // The stride of width times 3 means rows are tightly packed; lossy encoding uses quality 90, and
  // a size of 0 means failure.
  std::size_t size = lossless ? WebPEncodeLosslessRGB(p.rgb.data(), p.width, p.height, p.width * 3, &out)
                              : WebPEncodeRGB(p.rgb.data(), p.width, p.height, p.width * 3, 90, &out);
  if (size == 0) throw std::runtime_error("WebP encoding failed");
  std::vector<std::uint8_t> bytes(out, out + size);
  // The copy is made first because out belongs to libwebp and is released by WebPFree.
  WebPFree(out);
  return bytes;
}

// A lossless WebP with alpha; `rgba` top row first.
inline std::vector<std::uint8_t> EncodeWebpRgba(int width, int height, const std::vector<std::uint8_t>& rgba) {
  std::uint8_t* out = nullptr;
  const std::size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &out);
  if (size == 0) throw std::runtime_error("WebP encoding failed");
  std::vector<std::uint8_t> bytes(out, out + size);
  WebPFree(out);
  return bytes;
}

// An animation of lossless frames 100 ms apart; `rgba` of each frame top
// row first.
inline std::vector<std::uint8_t> EncodeAnimatedWebp(int width, int height,
                                                    const std::vector<std::vector<std::uint8_t>>& rgbaFrames) {
  WebPAnimEncoderOptions options;
  WebPConfig config;
  // These init calls return false when the header and the linked library disagree on version.
  if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config)) throw std::runtime_error("libwebp version");
  config.lossless = 1;
  // exact keeps the RGB values under fully transparent pixels instead of letting the encoder
  // change them.
  config.exact = 1;
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(width, height, &options);
  int timestamp = 0;
  for (const std::vector<std::uint8_t>& rgba : rgbaFrames) {
    WebPPicture picture;
    WebPPictureInit(&picture);
    picture.use_argb = 1;
    picture.width = width;
    picture.height = height;
    WebPPictureImportRGBA(&picture, rgba.data(), width * 4);
    // Frames get timestamps 0, 100, 200 and so on, in milliseconds.
    WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
    WebPPictureFree(&picture);
    timestamp += 100;
  }
  // The null frame ends the animation, and its timestamp gives the last frame its 100 ms.
  WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
  WebPData data;
  WebPDataInit(&data);
  WebPAnimEncoderAssemble(encoder, &data);
  std::vector<std::uint8_t> bytes(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  WebPAnimEncoderDelete(encoder);
  // An empty result means assembly did not produce a file.
  if (bytes.empty()) throw std::runtime_error("WebP animation encoding failed");
  return bytes;
}

}  // namespace koyomaru::testing
