// WebP picture plug-in: a still WebP picture as a 24-bit bitmap, through
// libwebp's incremental decoder so that progress can be shown; of an
// animated one the first frame, as of an animated GIF.  Transparent
// pixels show white.
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <array>
#include <memory>
#include <span>

#include "plugins/common/PluginSupport.h"

namespace {

using koyomaru::plugin::Dib;

constexpr std::array<const char*, 4> kInfo = {"00IN", "Koyomaru WebP plug-in (libwebp)", "*.webp", "WebP"};
// Bytes handed to the decoder per step.
constexpr std::size_t kBytesPerStep = 64 * 1024;

bool HasSignature(const std::uint8_t* d) { return std::equal(d, d + 4, "RIFF") && std::equal(d + 8, d + 12, "WEBP"); }

struct DeleteDecoder {
  void operator()(WebPIDecoder* idec) const { WebPIDelete(idec); }
};

struct DeleteDemuxer {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};

bool Features(std::span<const std::uint8_t> data, WebPBitstreamFeatures& features) {
  return data.size() >= 12 && HasSignature(data.data()) &&
         WebPGetFeatures(data.data(), data.size(), &features) == VP8_STATUS_OK;
}

// Decodes `bytes` in `mode` into rows `stride` bytes apart, the top one at
// `top`, reporting each step's rows of `height`.
int DecodeRows(std::span<const std::uint8_t> bytes, WEBP_CSP_MODE mode, std::uint8_t* top, int stride, std::size_t size,
               int height, KoyomaruSpiProgress progress, std::intptr_t user) {
  WebPDecBuffer output;
  if (!WebPInitDecBuffer(&output)) return SPI_INTERNAL_ERROR;
  output.colorspace = mode;
  output.is_external_memory = 1;
  output.u.RGBA.rgba = top;
  output.u.RGBA.stride = stride;
  output.u.RGBA.size = size;
  std::unique_ptr<WebPIDecoder, DeleteDecoder> idec(WebPINewDecoder(&output));
  if (!idec) return SPI_NO_MEMORY;
  if (koyomaru::plugin::StopRequested(progress, 0, height, user)) return SPI_ABORTED;
  VP8StatusCode status = VP8_STATUS_SUSPENDED;
  for (std::size_t given = 0; status == VP8_STATUS_SUSPENDED && given < bytes.size();) {
    given = std::min(bytes.size(), given + kBytesPerStep);
    status = WebPIUpdate(idec.get(), bytes.data(), given);
    int lastRow = 0;
    WebPIDecGetRGB(idec.get(), &lastRow, nullptr, nullptr, nullptr);
    if (koyomaru::plugin::StopRequested(progress, lastRow, height, user)) return SPI_ABORTED;
  }
  return status == VP8_STATUS_OK ? SPI_SUCCESS : SPI_BROKEN_DATA;
}

// Fuzz builds trace every comparison; in a loop over 2^28 pixels that
// costs more than the decode itself.
#if defined(__clang__)
#define KOYOMARU_PIXEL_LOOP __attribute__((no_sanitize("coverage")))
#else
#define KOYOMARU_PIXEL_LOOP
#endif

// Narrows the BGRA rows into the dib's 24-bit rows over white, in place:
// each byte moves to a place no later than its own, so nothing unread is
// overwritten.  Then the room is given back.
KOYOMARU_PIXEL_LOOP void NarrowOverWhite(Dib& dib, int width, int height) {
  const std::size_t from = 4 * static_cast<std::size_t>(width), to = dib.RowBytes();
  for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row) {
    const std::uint8_t* src = dib.Bits() + row * from;
    std::uint8_t* dst = dib.Bits() + row * to;
    for (int x = 0; x < width; ++x, src += 4, dst += 3) {
      const std::uint8_t white = static_cast<std::uint8_t>(255 - src[3]);
      const std::uint8_t b = src[0], g = src[1], r = src[2];
      dst[0] = static_cast<std::uint8_t>(b + white);
      dst[1] = static_cast<std::uint8_t>(g + white);
      dst[2] = static_cast<std::uint8_t>(r + white);
    }
    std::fill(dst, dib.Bits() + row * to + to, std::uint8_t{0});
  }
  dib.DropRoom();
}

// A picture with alpha is decoded as premultiplied BGRA into the dib's own
// block, with room for four bytes a pixel, and narrowed there: no second
// picture.  Premultiplied, a pixel over white is its colour plus 255 - alpha.
// `bytes` hold a picture as large as `place`, drawn at its offset on a
// canvas of width x height that is transparent elsewhere.
int DecodeOverWhite(std::span<const std::uint8_t> bytes, Dib& dib, int width, int height, const WebPIterator& place,
                    KoyomaruSpiProgress progress, std::intptr_t user) {
  const std::size_t stride = 4 * static_cast<std::size_t>(width);
  if (int r = dib.Allocate(width, height, 24, 0, stride * static_cast<std::size_t>(height)); r != SPI_SUCCESS) return r;
  // Bottom row first at the block's start, as the dib's own rows.
  std::uint8_t* top = dib.Bits() + static_cast<std::size_t>(height - 1 - place.y_offset) * stride +
                      4 * static_cast<std::size_t>(place.x_offset);
  const std::size_t size =
      stride * static_cast<std::size_t>(place.height - 1) + 4 * static_cast<std::size_t>(place.width);
  if (int r = DecodeRows(bytes, MODE_bgrA, top, -static_cast<int>(stride), size, place.height, progress, user);
      r != SPI_SUCCESS)
    return r;
  NarrowOverWhite(dib, width, height);
  return SPI_SUCCESS;
}

// Of an animation the first frame over a transparent canvas, as libwebp's
// animation decoder gives it, without that decoder's two canvases.
int DecodeFirstFrame(std::span<const std::uint8_t> data, const WebPBitstreamFeatures& features, void** bitmapInfo,
                     void** bits, KoyomaruSpiProgress progress, std::intptr_t user) {
  const int width = features.width, height = features.height;
  const WebPData webp{data.data(), data.size()};
  std::unique_ptr<WebPDemuxer, DeleteDemuxer> demux(WebPDemux(&webp));
  WebPIterator frame;
  if (!demux || !WebPDemuxGetFrame(demux.get(), 1, &frame)) return SPI_BROKEN_DATA;
  const WebPIterator first = frame;
  WebPDemuxReleaseIterator(&frame);
  // The rows are written at the frame's place in the canvas: the frame's
  // own picture must be as large as its place says, and lie within it.
  WebPBitstreamFeatures own{};
  if (WebPGetFeatures(first.fragment.bytes, first.fragment.size, &own) != VP8_STATUS_OK || own.width != first.width ||
      own.height != first.height || first.x_offset < 0 || first.y_offset < 0 || first.width <= 0 || first.height <= 0 ||
      first.x_offset > width - first.width || first.y_offset > height - first.height)
    return SPI_BROKEN_DATA;
  Dib dib;
  if (int r = DecodeOverWhite({first.fragment.bytes, first.fragment.size}, dib, width, height, first, progress, user);
      r != SPI_SUCCESS)
    return r;
  dib.Release(bitmapInfo, bits);
  return SPI_SUCCESS;
}

int Decode(std::span<const std::uint8_t> data, void** bitmapInfo, void** bits, KoyomaruSpiProgress progress,
           std::intptr_t user) {
  WebPBitstreamFeatures features{};
  if (!Features(data, features)) return SPI_UNKNOWN_FORMAT;
  if (features.has_animation) return DecodeFirstFrame(data, features, bitmapInfo, bits, progress, user);
  const int width = features.width, height = features.height;
  Dib dib;
  if (features.has_alpha) {
    WebPIterator whole{};
    whole.width = width;
    whole.height = height;
    if (int r = DecodeOverWhite(data, dib, width, height, whole, progress, user); r != SPI_SUCCESS) return r;
  } else {
    // Rows top-down from the decoder; a negative stride starting at the top
    // row puts them into the bottom-up bitmap directly.
    if (int r = dib.Allocate(width, height, 24, 0); r != SPI_SUCCESS) return r;
    if (int r = DecodeRows(data, MODE_BGR, dib.Row(0), -static_cast<int>(dib.RowBytes()),
                           dib.RowBytes() * static_cast<std::size_t>(height), height, progress, user);
        r != SPI_SUCCESS)
      return r;
  }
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
  if (!koyomaru::plugin::MemoryInput(buf, len, flag) || !info) return SPI_NOT_IMPLEMENTED;
  WebPBitstreamFeatures features{};
  if (!Features({reinterpret_cast<const std::uint8_t*>(buf), static_cast<std::size_t>(len)}, features))
    return SPI_UNKNOWN_FORMAT;
  *info = KoyomaruSpiPictureInfo{};
  info->width = features.width;
  info->height = features.height;
  info->colour_depth = features.has_alpha ? 32 : 24;
  return SPI_SUCCESS;
}

int GetPicture(const char* buf, std::intptr_t len, unsigned int flag, void** bitmapInfo, void** bits,
               KoyomaruSpiProgress progress, std::intptr_t user) {
  return koyomaru::plugin::GetPictureFromMemory(Decode, buf, len, flag, bitmapInfo, bits, progress, user);
}

}  // extern "C"
