// TIFF picture plug-in: the first page of a TIFF file as a 24-bit bitmap,
// through libtiff's RGBA interface, which reads every photometric kind.
#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "plugins/common/PluginSupport.h"

namespace {

using koyomaru::plugin::Dib;

constexpr std::array<const char*, 4> kInfo = {"00IN", "Koyomaru TIFF plug-in (libtiff)", "*.tif;*.tiff", "TIFF"};
// libtiff's own buffers stay below this, whatever a file declares: one
// strip of 8-bit RGBA as large as the host's largest picture, so a single
// strip file at the picture limits still loads.
constexpr tmsize_t kMaxLibraryAllocation = static_cast<tmsize_t>(koyomaru::PictureLimits::maxPixels * 4);
// Rows decoded per step, so progress moves on tall pictures.
constexpr std::uint32_t kRowsPerStep = 64;

bool HasSignature(const std::uint8_t* d) {
  return (d[0] == 'I' && d[1] == 'I' && (d[2] == 42 || d[2] == 43) && d[3] == 0) ||
         (d[0] == 'M' && d[1] == 'M' && d[2] == 0 && (d[3] == 42 || d[3] == 43));
}

struct MemoryFile {
  std::span<const std::uint8_t> data;
  std::uint64_t pos = 0;
};

tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t size) {
  auto* f = static_cast<MemoryFile*>(h);
  if (size <= 0 || f->pos >= f->data.size()) return 0;
  const std::uint64_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), f->data.size() - f->pos);
  std::memcpy(buf, f->data.data() + f->pos, n);
  f->pos += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return 0; }

toff_t SeekProc(thandle_t h, toff_t offset, int whence) {
  auto* f = static_cast<MemoryFile*>(h);
  std::uint64_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->data.size() : 0;
  if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
  // Positions past the end are allowed; reads there return nothing.
  f->pos = base + offset;
  return f->pos;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return static_cast<MemoryFile*>(h)->data.size(); }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// Messages would go to the host's terminal; a refused file is answer enough.
int Silent(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct CloseTiff {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffPtr = std::unique_ptr<TIFF, CloseTiff>;

TiffPtr Open(MemoryFile& file) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxLibraryAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options, Silent, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, Silent, nullptr);
  // "m": never map; the data is the host's and read-only.
  TIFF* tif = TIFFClientOpenExt("memory", "rm", &file, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                UnmapProc, options);
  TIFFOpenOptionsFree(options);
  return TiffPtr(tif);
}

struct EndImage {
  void operator()(TIFFRGBAImage* img) const { TIFFRGBAImageEnd(img); }
};

// Rows per TIFFRGBAImageGet call.  Pieces keep their place only when the
// file stores rows top-down; other orientations are read in one piece.
std::uint32_t StepRows(TIFF* tif, std::uint32_t height) {
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
  if (orientation != ORIENTATION_TOPLEFT && orientation != ORIENTATION_TOPRIGHT) return height;
  std::uint32_t unit = 0;
  if (TIFFIsTiled(tif))
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &unit);
  else
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &unit);
  if (unit == 0 || unit >= height) return height;
  // Whole strips or tiles per step, so none is decoded twice.
  const std::uint64_t step = (std::uint64_t{kRowsPerStep} + unit - 1) / unit * unit;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(step, height));
}

int ReadPixels(TIFF* tif, TIFFRGBAImage& img, Dib& dib, KoyomaruSpiProgress progress, std::intptr_t user) {
  const std::uint32_t width = img.width, height = img.height;
  const std::uint32_t step = StepRows(tif, height);
  std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * step);
  img.req_orientation = ORIENTATION_TOPLEFT;
  for (std::uint32_t row = 0; row < height; row += step) {
    const std::uint32_t n = std::min(step, height - row);
    img.row_offset = static_cast<int>(row);
    img.col_offset = 0;
    if (!TIFFRGBAImageGet(&img, raster.data(), width, n)) return SPI_BROKEN_DATA;
    for (std::uint32_t r = 0; r < n; ++r) {
      const std::uint32_t* src = raster.data() + static_cast<std::size_t>(r) * width;
      std::uint8_t* dst = dib.Row(row + r);
      // libtiff hands alpha premultiplied: over white, a colour gains what
      // its alpha leaves (at most 255, should a file's associated alpha be
      // smaller than its colour).
      for (std::uint32_t x = 0; x < width; ++x) {
        const std::uint32_t white = 255 - TIFFGetA(src[x]);
        dst[3 * x] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, TIFFGetB(src[x]) + white));
        dst[3 * x + 1] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, TIFFGetG(src[x]) + white));
        dst[3 * x + 2] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, TIFFGetR(src[x]) + white));
      }
    }
    if (koyomaru::plugin::StopRequested(progress, static_cast<int>(row + n), static_cast<int>(height), user))
      return SPI_ABORTED;
  }
  return SPI_SUCCESS;
}

int Decode(std::span<const std::uint8_t> data, void** bitmapInfo, void** bits, KoyomaruSpiProgress progress,
           std::intptr_t user) {
  if (data.size() < 8 || !HasSignature(data.data())) return SPI_UNKNOWN_FORMAT;
  MemoryFile file{data};
  TiffPtr tif = Open(file);
  if (!tif) return SPI_BROKEN_DATA;
  char message[1024] = {};
  TIFFRGBAImage img{};
  if (!TIFFRGBAImageOK(tif.get(), message) || !TIFFRGBAImageBegin(&img, tif.get(), 1, message)) return SPI_BROKEN_DATA;
  std::unique_ptr<TIFFRGBAImage, EndImage> end(&img);
  if (!koyomaru::PictureSizeAllowed(img.width, img.height)) return SPI_NO_MEMORY;
  Dib dib;
  if (int r = dib.Allocate(img.width, img.height, 24, 0); r != SPI_SUCCESS) return r;
  if (koyomaru::plugin::StopRequested(progress, 0, static_cast<int>(img.height), user)) return SPI_ABORTED;
  if (int r = ReadPixels(tif.get(), img, dib, progress, user); r != SPI_SUCCESS) return r;
  dib.Release(bitmapInfo, bits);
  return SPI_SUCCESS;
}

int Describe(std::span<const std::uint8_t> data, KoyomaruSpiPictureInfo& info) {
  if (data.size() < 8 || !HasSignature(data.data())) return SPI_UNKNOWN_FORMAT;
  MemoryFile file{data};
  TiffPtr tif = Open(file);
  if (!tif) return SPI_BROKEN_DATA;
  std::uint32_t width = 0, height = 0;
  std::uint16_t bitsPerSample = 1, samples = 1;
  if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height))
    return SPI_BROKEN_DATA;
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
  info = KoyomaruSpiPictureInfo{};
  info.width = static_cast<std::int32_t>(std::min<std::uint32_t>(width, INT32_MAX));
  info.height = static_cast<std::int32_t>(std::min<std::uint32_t>(height, INT32_MAX));
  info.colour_depth = static_cast<std::int16_t>(std::min(bitsPerSample * samples, 32767));
  return SPI_SUCCESS;
}

}  // namespace

extern "C" {

int GetPluginInfo(int info, char* buf, int buflen) { return koyomaru::plugin::CopyInfo(kInfo, info, buf, buflen); }

int IsSupported(const char*, const void* data) {
  return data && HasSignature(static_cast<const std::uint8_t*>(data)) ? 1 : 0;
}

int GetPictureInfo(const char* buf, std::intptr_t len, unsigned int flag, KoyomaruSpiPictureInfo* info) {
  if (!koyomaru::plugin::MemoryInput(buf, len, flag) || !info) return SPI_NOT_IMPLEMENTED;
  try {
    return Describe({reinterpret_cast<const std::uint8_t*>(buf), static_cast<std::size_t>(len)}, *info);
  } catch (...) {
    return SPI_NO_MEMORY;
  }
}

int GetPicture(const char* buf, std::intptr_t len, unsigned int flag, void** bitmapInfo, void** bits,
               KoyomaruSpiProgress progress, std::intptr_t user) {
  return koyomaru::plugin::GetPictureFromMemory(Decode, buf, len, flag, bitmapInfo, bits, progress, user);
}

}  // extern "C"
