// WebP picture plug-in: a still WebP picture as a 24-bit bitmap, through
// libwebp's incremental decoder so that progress can be shown.
#include <webp/decode.h>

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

int Decode(std::span<const std::uint8_t> data, void** bitmapInfo, void** bits, KoyomaruSpiProgress progress,
           std::intptr_t user) {
  WebPBitstreamFeatures features{};
  if (!Features(data, features)) return SPI_UNKNOWN_FORMAT;
  if (features.has_animation) return SPI_UNKNOWN_FORMAT;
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
