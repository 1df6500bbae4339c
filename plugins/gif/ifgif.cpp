// GIF picture plug-in: the first image of a GIF file as an 8-bit bitmap
// with its colour table, through giflib.
#include <gif_lib.h>

#include <array>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "plugins/common/PluginSupport.h"

namespace {

using koyomaru::plugin::Dib;

constexpr std::array<const char*, 4> kInfo = {"00IN", "Koyomaru GIF plug-in (giflib)", "*.gif", "GIF"};
// GetPictureInfo reads the screen width and height from bytes 6 to 9, so both it and Decode need
// at least this many bytes before looking at the data.
constexpr std::size_t kHeaderBytes = 13;  // signature and logical screen descriptor

// Reads six bytes unchecked: Decode and GetPictureInfo test the length first, and IsSupported
// relies on the interface's 2048 readable bytes.
bool HasSignature(const std::uint8_t* data) {
  return std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0;
}

// A read cursor over the host's buffer; ReadMemory clamps every read, so pos never passes
// data.size().
struct MemoryInput {
  std::span<const std::uint8_t> data;
  std::size_t pos = 0;
};

// giflib's read function: short reads at the end make giflib fail cleanly.
int ReadMemory(GifFileType* gif, GifByteType* out, int wanted) {
  auto* in = static_cast<MemoryInput*>(gif->UserData);
  if (wanted <= 0) return 0;
  // With 10 bytes left and 256 wanted, 10 are copied and the next call returns 0.
  const std::size_t n = std::min(static_cast<std::size_t>(wanted), in->data.size() - in->pos);
  std::memcpy(out, in->data.data() + in->pos, n);
  in->pos += n;
  return static_cast<int>(n);
}

struct CloseGif {
  void operator()(GifFileType* gif) const {
    // The close result is discarded; the deleter runs on every return path of Decode.
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifPtr = std::unique_ptr<GifFileType, CloseGif>;

// Skips an extension block and its sub-blocks.
bool SkipExtension(GifFileType* gif) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
  // giflib sets block to null after the last sub-block, which ends the loop.
  while (block)
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  return true;
}

// Rows in the order an interlaced image stores them.
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  // For height 10 the passes give 0,8 then 4 then 2,6 then 1,3,5,7,9: each row exactly once.
  constexpr int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = start[pass]; y < height; y += step[pass]) order.push_back(y);
  return order;
}

void SetPalette(Dib& dib, const ColorMapObject* map) {
  // Without any colour table the 256 indices become a grey ramp.
  if (!map) {
    for (int i = 0; i < 256; ++i) dib.SetColour(i, i, i, i);
    return;
  }
  // Decode allocated exactly ColorCount entries for this map, so every index here is in range.
  for (int i = 0; i < map->ColorCount; ++i)
    dib.SetColour(i, map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
}

// Reads the first image's rows into the canvas.  The logical screen is the
// canvas; parts of the image outside it are dropped.
int ReadImage(GifFileType* gif, Dib& dib, int canvasW, int canvasH, KoyomaruSpiProgress progress, std::intptr_t user) {
  const GifImageDesc& image = gif->Image;
  // The image is checked on its own because the line buffer and row order are sized by the image,
  // not the canvas.
  if (image.Width <= 0 || image.Height <= 0 || !koyomaru::PictureSizeAllowed(image.Width, image.Height))
    return SPI_BROKEN_DATA;
  std::vector<GifPixelType> line(static_cast<std::size_t>(image.Width));
  const std::vector<int> order = RowOrder(image.Height, image.Interlace);
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (DGifGetLine(gif, line.data(), image.Width) == GIF_ERROR) return SPI_BROKEN_DATA;
    // Rows and columns outside the canvas are still read with DGifGetLine, which keeps the decoder
    // in step, but are not stored.
    const std::int64_t y = std::int64_t{image.Top} + order[i];
    if (y >= 0 && y < canvasH) {
      std::uint8_t* row = dib.Row(y);
      for (int x = 0; x < image.Width; ++x) {
        const std::int64_t cx = std::int64_t{image.Left} + x;
        if (cx >= 0 && cx < canvasW) row[cx] = line[static_cast<std::size_t>(x)];
      }
    }
    // Counts rows read against the image height, so the last report is height of height.
    if (koyomaru::plugin::StopRequested(progress, static_cast<int>(i + 1), image.Height, user)) return SPI_ABORTED;
  }
  return SPI_SUCCESS;
}

int Decode(std::span<const std::uint8_t> data, void** bitmapInfo, void** bits, KoyomaruSpiProgress progress,
           std::intptr_t user) {
  if (data.size() < kHeaderBytes || !HasSignature(data.data())) return SPI_UNKNOWN_FORMAT;
  MemoryInput input{data};
  int error = 0;
  GifPtr gif(DGifOpen(&input, ReadMemory, &error));
  if (!gif) return SPI_BROKEN_DATA;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return SPI_BROKEN_DATA;
    // A trailer before any image descriptor means there is nothing to show.
    if (type == TERMINATE_RECORD_TYPE) return SPI_BROKEN_DATA;  // no image at all
    if (type == EXTENSION_RECORD_TYPE) {
      if (!SkipExtension(gif.get())) return SPI_BROKEN_DATA;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) return SPI_BROKEN_DATA;
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return SPI_BROKEN_DATA;
    break;
  }
  // A zero-sized logical screen falls back to the image's own size as the canvas.
  const bool screen = gif->SWidth > 0 && gif->SHeight > 0;
  const int canvasW = screen ? gif->SWidth : gif->Image.Width;
  const int canvasH = screen ? gif->SHeight : gif->Image.Height;
  const ColorMapObject* map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
  Dib dib;
  // 256 entries when there is no map, for the grey ramp SetPalette writes.
  if (int r = dib.Allocate(canvasW, canvasH, 8, map ? map->ColorCount : 256); r != SPI_SUCCESS) return r;
  SetPalette(dib, map);
  // Outside the first image the canvas shows the background colour; the
  // block starts zeroed, so index 0 needs no pass over it.
  const std::uint8_t background = screen ? static_cast<std::uint8_t>(gif->SBackGroundColor) : 0;
  if (background != 0)
    for (int y = 0; y < canvasH; ++y) std::memset(dib.Row(y), background, static_cast<std::size_t>(canvasW));
  // Reports 0 of canvasH before decoding; an abort here or later leaves both blocks to the Dib
  // destructor.
  if (koyomaru::plugin::StopRequested(progress, 0, canvasH, user)) return SPI_ABORTED;
  // Without a screen the canvas is the image itself, so its offsets must not shift it.
  if (!screen) gif->Image.Left = gif->Image.Top = 0;
  if (int r = ReadImage(gif.get(), dib, canvasW, canvasH, progress, user); r != SPI_SUCCESS) return r;
  // Only a fully decoded picture reaches here, so the host never receives a block on failure.
  dib.Release(bitmapInfo, bits);
  return SPI_SUCCESS;
}

}  // namespace

extern "C" {

int GetPluginInfo(int info, char* buf, int buflen) { return koyomaru::plugin::CopyInfo(kInfo, info, buf, buflen); }

int IsSupported(const char*, const void* data) {
  return data && HasSignature(static_cast<const std::uint8_t*>(data)) ? 1 : 0;
}

int GetPictureInfo(const char* buf, std::intptr_t len, unsigned int flag, KoyomaruSpiPictureInfo* info) {
  if (!koyomaru::plugin::MemoryInput(buf, len, flag)) return SPI_NOT_IMPLEMENTED;
  const auto* data = reinterpret_cast<const std::uint8_t*>(buf);
  if (static_cast<std::size_t>(len) < kHeaderBytes || !HasSignature(data) || !info) return SPI_UNKNOWN_FORMAT;
  *info = KoyomaruSpiPictureInfo{};
  // Little-endian screen width from the logical screen descriptor, e.g. bytes 0x40 0x01 give 320,
  // the same size Decode uses as its canvas when non-zero.
  info->width = data[6] | (data[7] << 8);
  info->height = data[8] | (data[9] << 8);
  // Decode always produces an 8-bit indexed bitmap.
  info->colour_depth = 8;
  return SPI_SUCCESS;
}

int GetPicture(const char* buf, std::intptr_t len, unsigned int flag, void** bitmapInfo, void** bits,
               KoyomaruSpiProgress progress, std::intptr_t user) {
  return koyomaru::plugin::GetPictureFromMemory(Decode, buf, len, flag, bitmapInfo, bits, progress, user);
}

}  // extern "C"
