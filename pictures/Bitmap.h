#pragma once
// The raster picture that every reader fills and every writer saves: rows
// top to bottom, each padded to four bytes, pixels in BMP byte order.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "engine/Types.h"
#include "pictures/PixelMemory.h"

namespace koyomaru {

struct TRGBQuad {
  std::uint8_t Blue = 0, Green = 0, Red = 0, Reserved = 0;
  bool operator==(const TRGBQuad&) const = default;
};

// Pixel layouts by bits per pixel:
//   1, 4, 8  palette indices, the leftmost pixel in the high bits
//   15       16-bit little-endian words 0RRRRRGG GGGBBBBB
//   16       16-bit little-endian words RRRRRGGG GGGBBBBB
//   24       blue, green, red
//   32       blue, green, red, and a fourth byte kept as it came (alpha)
class TBitmap {
 public:
  static bool ValidBitsPerPixel(int bitsPerPixel);

  TBitmap() = default;
  TBitmap(const TBitmap&) = default;
  // Strong guarantee: when the pixels cannot be had, the picture stays.
  TBitmap& operator=(const TBitmap& other);
  // A moved-from bitmap is the empty one: size, pixels, palette and
  // transparency all go with the picture.
  TBitmap(TBitmap&& other) noexcept;
  TBitmap& operator=(TBitmap&& other) noexcept;

  // Replaces the picture by a zero-filled one; keeps the palette.  Throws
  // EPictureError for a bad depth or a size beyond PictureLimits.
  void SetSize(int width, int height, int bitsPerPixel);
  // Back to the empty picture, palette and transparency included.
  void Clear();

  int Width() const { return width_; }
  int Height() const { return height_; }
  int BitsPerPixel() const { return bitsPerPixel_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  std::size_t RowBytes() const { return rowBytes_; }

  // Row y counted from the top.
  std::uint8_t* ScanLine(int y) { return pixels_.data() + static_cast<std::size_t>(y) * rowBytes_; }
  const std::uint8_t* ScanLine(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * rowBytes_; }
  std::span<std::uint8_t> Pixels() { return pixels_.bytes(); }
  std::span<const std::uint8_t> Pixels() const { return pixels_.bytes(); }

  // Up to 256 entries for 1, 4 and 8 bits; indices past the end are black.
  const std::vector<TRGBQuad>& Palette() const { return palette_; }
  void SetPalette(std::vector<TRGBQuad> palette);

  // Set by readers of formats with one transparent colour.
  bool Transparent = false;
  TColor TransparentColor = 0;

  // Colour of one pixel as 0x00BBGGRR; (x, y) must lie inside.
  TColor PixelColor(int x, int y) const;
  // Index of a pixel of a 1, 4 or 8-bit picture.
  std::uint8_t PixelIndex(int x, int y) const;
  // Writes row y as red, green, blue triplets into `rgb` (3 * Width bytes).
  void RowToRGB(int y, std::uint8_t* rgb) const;

  // BMP files.  Loading replaces the picture only when it succeeds.
  void LoadFromFile(const std::filesystem::path& path);
  void LoadFromBytes(std::span<const std::uint8_t> bytes);
  // A device-independent bitmap in two blocks, as picture plug-ins hand
  // them over: the information header with its colour table, and the pixels.
  void LoadFromDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> pixels);
  void SaveToFile(const std::filesystem::path& path) const;
  std::vector<std::uint8_t> SaveToBytes() const;

  bool operator==(const TBitmap&) const = default;

 private:
  int width_ = 0;
  int height_ = 0;
  int bitsPerPixel_ = 24;
  std::size_t rowBytes_ = 0;
  TPixelMemory pixels_;
  std::vector<TRGBQuad> palette_;
};

// Nearest palette entry to a colour (by squared distance), for drawing on
// indexed pictures.  An empty palette gives 0.
std::uint8_t NearestPaletteIndex(std::span<const TRGBQuad> palette, TColor color);

}  // namespace koyomaru
