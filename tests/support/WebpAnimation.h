#pragma once
// An animated WebP of one still WebP frame placed on a larger canvas, as
// the animation encoder never writes a first frame.
#include <webp/mux.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace koyomaru::testing {

// `still` at (x, y) of a canvas of `width` x `height`; x and y even.
inline std::vector<std::uint8_t> WebpFrameOnCanvas(const std::vector<std::uint8_t>& still, int width, int height, int x,
                                                   int y) {
  WebPMux* mux = WebPMuxNew();
  WebPMuxFrameInfo frame{};
  frame.bitstream = {still.data(), still.size()};
  frame.x_offset = x;
  frame.y_offset = y;
  frame.duration = 100;
  frame.id = WEBP_CHUNK_ANMF;
  frame.dispose_method = WEBP_MUX_DISPOSE_NONE;
  frame.blend_method = WEBP_MUX_BLEND;
  WebPMuxAnimParams params{0xFFFFFFFFu, 0};
  WebPData out;
  WebPDataInit(&out);
  const bool ok = mux && WebPMuxPushFrame(mux, &frame, 1) == WEBP_MUX_OK &&
                  WebPMuxSetCanvasSize(mux, width, height) == WEBP_MUX_OK &&
                  WebPMuxSetAnimationParams(mux, &params) == WEBP_MUX_OK && WebPMuxAssemble(mux, &out) == WEBP_MUX_OK;
  std::vector<std::uint8_t> bytes(out.bytes, out.bytes + out.size);
  WebPDataClear(&out);
  WebPMuxDelete(mux);
  if (!ok) throw std::runtime_error("WebP animation assembly failed");
  return bytes;
}

}  // namespace koyomaru::testing
