#pragma once
// Limits on declared picture sizes and the overflow-checked arithmetic that
// every buffer size goes through before anything is allocated.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace koyomaru {

struct PictureLimits {
  // 2^28 pixels is a 16384 x 16384 picture; at 32 bits that is 1 GiB, the
  // largest block a reader may ask for.  Larger declared sizes are refused.
  static constexpr std::uint64_t maxPixels = std::uint64_t{1} << 28;
  // No side may exceed this, whatever the other one is.
  static constexpr std::int64_t maxSide = std::int64_t{1} << 20;
};

// a * b, or nothing when the product does not fit.
constexpr std::optional<std::size_t> CheckedMul(std::size_t a, std::size_t b) {
  std::size_t r = 0;
  if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
  return r;
}

constexpr std::optional<std::size_t> CheckedAdd(std::size_t a, std::size_t b) {
  std::size_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) return std::nullopt;
  return r;
}

// True when a picture of this size may be allocated.
constexpr bool PictureSizeAllowed(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= PictureLimits::maxSide &&
         height <= PictureLimits::maxSide &&
         static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <=
             PictureLimits::maxPixels;
}

// Bytes of one row padded to four bytes, as in BMP files.  Callers check
// the size with PictureSizeAllowed first, so this cannot overflow.
constexpr std::size_t AlignedRowBytes(std::int64_t width, int bitsPerPixel) {
  int storageBits = bitsPerPixel == 15 ? 16 : bitsPerPixel;
  std::uint64_t bits = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(storageBits);
  return static_cast<std::size_t>(((bits + 31) / 32) * 4);
}

}  // namespace koyomaru
