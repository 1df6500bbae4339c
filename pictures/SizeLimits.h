#pragma once
// Limits on declared picture sizes and the overflow-checked arithmetic that
// every buffer size goes through before anything is allocated.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/Messages.h"
#include "pictures/PictureError.h"

namespace koyomaru {

struct PictureLimits {
  // 2^28 pixels is a 16384 x 16384 picture; at 32 bits that is 1 GiB, the
  // largest block a reader may ask for.  Larger declared sizes are refused.
  static constexpr std::uint64_t maxPixels = std::uint64_t{1} << 28;
  // No side may exceed this, whatever the other one is: the largest side a
  // JPEG file can hold, so whatever loads can also be saved.
  static constexpr std::int64_t maxSide = 65500;
  // Compressed data yields at most this many bytes per byte read (deflate's
  // own ceiling is 1032); a file that declares more than its data could
  // ever fill is refused before anything is allocated for it.
  static constexpr std::uint64_t maxExpansion = 1032;
  // Pictures this small are allocated whatever the data holds.
  static constexpr std::uint64_t smallPictureBytes = std::uint64_t{1} << 20;
};

// A declared size beyond PictureLimits; the message names the size.
class EPictureTooLarge : public EPictureError {
 public:
  EPictureTooLarge(std::int64_t width, std::int64_t height)
      : EPictureError(
            FormatText(Translate("Pictures", "画像が大きすぎます: %1 × %2 ピクセル (一辺 %3、合計 %4 ピクセルまで)"),
                       {std::to_string(width), std::to_string(height), std::to_string(PictureLimits::maxSide),
                        std::to_string(PictureLimits::maxPixels)})),
        Width(width),
        Height(height) {}
  std::int64_t Width, Height;
};

// Data that cannot hold the picture its header declares.
class EPictureDataShort : public EPictureError {
 public:
  EPictureDataShort(std::int64_t width, std::int64_t height)
      : EPictureError(FormatText(
            Translate("Pictures", "画像データが足りません: %1 × %2 ピクセルの画像に対してファイルが小さすぎます"),
            {std::to_string(width), std::to_string(height)})) {}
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
  return width > 0 && height > 0 && width <= PictureLimits::maxSide && height <= PictureLimits::maxSide &&
         static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= PictureLimits::maxPixels;
}

// Throws EPictureTooLarge for a positive size beyond the limits; sizes of
// zero are each reader's own fault to report.
inline void CheckPictureSize(std::int64_t width, std::int64_t height) {
  if (width > 0 && height > 0 && !PictureSizeAllowed(width, height)) throw EPictureTooLarge(width, height);
}

// True when `available` bytes of data expanding at most `expansion` times
// can fill `needed` bytes; small pictures always can.
constexpr bool DataCanFill(std::uint64_t needed, std::uint64_t available, std::uint64_t expansion) {
  if (needed <= PictureLimits::smallPictureBytes) return true;
  return available >= needed / expansion;
}

// Bytes of one row padded to four bytes, as in BMP files.  Callers check
// the size with PictureSizeAllowed first, so this cannot overflow.
constexpr std::size_t AlignedRowBytes(std::int64_t width, int bitsPerPixel) {
  int storageBits = bitsPerPixel == 15 ? 16 : bitsPerPixel;
  std::uint64_t bits = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(storageBits);
  return static_cast<std::size_t>(((bits + 31) / 32) * 4);
}

}  // namespace koyomaru
