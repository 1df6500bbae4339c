// WebP picture plug-in: a still WebP picture as a 24-bit bitmap, through
// libwebp's incremental decoder so that progress can be shown; of an
// animated one the first frame, as of an animated GIF.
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

bool HasSignature(const std::uint8_t* d) {
  return std::equal(d, d + 4, "RIFF") && std::equal(d + 8, d + 12, "WEBP");
}

struct DeleteDecoder {
  void operator()(WebPIDecoder* idec) const { WebPIDelete(idec); }
};

bool Features(std::span<const std::uint8_t> data, WebPBitstreamFeatures& features) {
  return data.size() >= 12 && HasSignature(data.data()) &&
         WebPGetFeatures(data.data(), data.size(), &features) == VP8_STATUS_OK;
}

struct DeleteAnimDecoder {
  void operator()(WebPAnimDecoder* anim) const { WebPAnimDecoderDelete(anim); }
};

std::uint8_t OverWhite(int c, int alpha) {
  return static_cast<std::uint8_t>((c * alpha + 255 * (255 - alpha) + 127) / 255);
}

// The canvas after the first frame, drawn over white where it is transparent.
int DecodeFirstFrame(std::span<const std::uint8_t> data, const WebPBitstreamFeatures& features, void** bitmapInfo,
                     void** bits, KoyomaruSpiProgress progress, std::intptr_t user) {
  // Allocated first: it checks the canvas size before libwebp allocates its own.
  Dib dib;
  if (int r = dib.Allocate(features.width, features.height, 24, 0); r != SPI_SUCCESS) return r;
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return SPI_INTERNAL_ERROR;
  options.color_mode = MODE_BGRA;
  options.use_threads = 0;
  const WebPData webp{data.data(), data.size()};
  std::unique_ptr<WebPAnimDecoder, DeleteAnimDecoder> anim(WebPAnimDecoderNew(&webp, &options));
  WebPAnimInfo info{};
  if (!anim || !WebPAnimDecoderGetInfo(anim.get(), &info)) return SPI_BROKEN_DATA;
  if (static_cast<int>(info.canvas_width) != features.width || static_cast<int>(info.canvas_height) != features.height)
    return SPI_BROKEN_DATA;
  if (koyomaru::plugin::StopRequested(progress, 0, features.height, user)) return SPI_ABORTED;
  std::uint8_t* canvas = nullptr;
  int timestamp = 0;
  if (!WebPAnimDecoderGetNext(anim.get(), &canvas, &timestamp)) return SPI_BROKEN_DATA;
  for (int y = 0; y < features.height; ++y) {
    const std::uint8_t* src = canvas + static_cast<std::size_t>(y) * static_cast<std::size_t>(features.width) * 4;
    std::uint8_t* dst = dib.Row(y);
    for (int x = 0; x < features.width; ++x, src += 4, dst += 3)
      for (int c = 0; c < 3; ++c) dst[c] = OverWhite(src[c], src[3]);
  }
  if (koyomaru::plugin::StopRequested(progress, features.height, features.height, user)) return SPI_ABORTED;
  dib.Release(bitmapInfo, bits);
  return SPI_SUCCESS;
}

int Decode(std::span<const std::uint8_t> data, void** bitmapInfo, void** bits, KoyomaruSpiProgress progress,
           std::intptr_t user) {
  WebPBitstreamFeatures features{};
  if (!Features(data, features)) return SPI_UNKNOWN_FORMAT;
  if (features.has_animation) return DecodeFirstFrame(data, features, bitmapInfo, bits, progress, user);
  Dib dib;
  if (int r = dib.Allocate(features.width, features.height, 24, 0); r != SPI_SUCCESS) return r;
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return SPI_INTERNAL_ERROR;
  // The decoder writes rows top-down; a negative stride starting at the top
  // row puts them into the bottom-up bitmap directly.
  config.output.colorspace = MODE_BGR;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = dib.Row(0);
  config.output.u.RGBA.stride = -static_cast<int>(dib.RowBytes());
  config.output.u.RGBA.size = dib.RowBytes() * static_cast<std::size_t>(features.height);
  std::unique_ptr<WebPIDecoder, DeleteDecoder> idec(WebPINewDecoder(&config.output));
  if (!idec) return SPI_NO_MEMORY;
  if (koyomaru::plugin::StopRequested(progress, 0, features.height, user)) return SPI_ABORTED;
  VP8StatusCode status = VP8_STATUS_SUSPENDED;
  for (std::size_t given = 0; status == VP8_STATUS_SUSPENDED && given < data.size();) {
    given = std::min(data.size(), given + kBytesPerStep);
    status = WebPIUpdate(idec.get(), data.data(), given);
    int lastRow = 0;
    WebPIDecGetRGB(idec.get(), &lastRow, nullptr, nullptr, nullptr);
    if (koyomaru::plugin::StopRequested(progress, lastRow, features.height, user)) return SPI_ABORTED;
  }
  if (status != VP8_STATUS_OK) return SPI_BROKEN_DATA;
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
