// The Q0 reader on an arbitrary side-file text and pixel data.  Input: one
// byte choosing the side file (low two bits: none, .fal, .ipr; bit 2: the
// side file is missing), the side text up to the first zero byte, then the
// pixel data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "pictures/Q0Bmp.h"
#include "pictures/SizeLimits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace koyomaru;
  if (size == 0) return 0;
  const TQ0SideKind kind = static_cast<TQ0SideKind>(data[0] % 3);
  const bool missing = (data[0] & 4) != 0;
  std::size_t end = 1;
  while (end < size && data[end] != 0) ++end;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), end - 1);
  const std::span<const std::uint8_t> pixels(data + std::min(end + 1, size), data + size);
  const std::optional<std::string_view> side = missing ? std::nullopt : std::optional(text);

  TQ0Layout layout;
  try {
    layout = Q0Layout(side ? Q0SizeFromSideText(kind, *side) : TQ0Size{}, pixels.size());
  } catch (const EPictureError&) {  // no rows, or beyond the size limit
    layout = {};
  }

  TQ0Bitmap q0;
  try {
    q0.LoadFromParts(pixels, kind, side);
  } catch (const EPictureDataShort&) {
    return 0;  // a declared picture far larger than its data
  } catch (const EPictureError&) {
    if (layout.Width != 0) std::abort();  // the layout said it would load
    return 0;
  }
  if (q0.Width() != layout.Width || q0.Height() != layout.Height) std::abort();
  return 0;
}
