/*
 * Holds one raster picture's size, padded row layout, palette and transparency, and reads its
 * pixels back as colours. SetSize checks the depth and the byte count before it allocates, and it
 * writes the size fields only after allocation succeeds. Copy assignment builds a whole copy first
 * and then moves it in. A move leaves the source as the default empty 24-bit picture. PixelColor
 * sends indexed depths through PixelIndex and the palette, and RowToRGB uses PixelColor for every
 * depth except 24 and 32.
 */
#include "pictures/Bitmap.h"

#include <string>
#include <utility>

#include "pictures/PictureError.h"
#include "pictures/SizeLimits.h"

namespace koyomaru {

bool TBitmap::ValidBitsPerPixel(int bpp) {
  switch (bpp) {
    case 1:
    case 4:
    case 8:
    case 15:
    case 16:
    case 24:
    case 32: return true;
    default: return false;
  }
}

void TBitmap::SetSize(int width, int height, int bitsPerPixel) {
  if (!ValidBitsPerPixel(bitsPerPixel))
    throw EPictureError("Unsupported pixel format: " + std::to_string(bitsPerPixel) + " bits per pixel");
  // A zero width or height skips the size-limit check and yields the empty picture: the pixels are
  // released, but the palette stays.
  if (width == 0 || height == 0) {
    width_ = height_ = 0;
    bitsPerPixel_ = bitsPerPixel;
    rowBytes_ = 0;
    pixels_.Clear();
    return;
  }
  if (!PictureSizeAllowed(width, height)) throw EPictureTooLarge(width, height);
  std::size_t rowBytes = AlignedRowBytes(width, bitsPerPixel);
  // The product is checked, so a size that would wrap throws instead of allocating too few bytes.
  auto total = CheckedMul(rowBytes, static_cast<std::size_t>(height));
  if (!total) throw EPictureError("Picture too large");
  pixels_.Allocate(*total);
  width_ = width;
  height_ = height;
  bitsPerPixel_ = bitsPerPixel;
  rowBytes_ = rowBytes;
}

// Copied whole first, then moved in: a failed allocation leaves no size
// that its rows do not have.
TBitmap& TBitmap::operator=(const TBitmap& other) {
  if (this != &other) *this = TBitmap(other);
  return *this;
}

TBitmap::TBitmap(TBitmap&& other) noexcept { *this = std::move(other); }

TBitmap& TBitmap::operator=(TBitmap&& other) noexcept {
  if (this == &other) return *this;
  width_ = std::exchange(other.width_, 0);
  height_ = std::exchange(other.height_, 0);
  // The moved-from depth returns to 24 to match a default-constructed bitmap.
  bitsPerPixel_ = std::exchange(other.bitsPerPixel_, 24);
  rowBytes_ = std::exchange(other.rowBytes_, 0);
  pixels_ = std::exchange(other.pixels_, {});
  palette_ = std::exchange(other.palette_, {});
  Transparent = std::exchange(other.Transparent, false);
  TransparentColor = std::exchange(other.TransparentColor, 0);
  return *this;
}

void TBitmap::Clear() { *this = TBitmap(); }

void TBitmap::SetPalette(std::vector<TRGBQuad> palette) {
  // Entries past 256 are dropped because no index of 8 bits or fewer can reach them.
  if (palette.size() > 256) palette.resize(256);
  palette_ = std::move(palette);
}

std::uint8_t TBitmap::PixelIndex(int x, int y) const {
  const std::uint8_t* row = ScanLine(y);
  switch (bitsPerPixel_) {
    // For example, x = 10 reads byte 1 and shifts right by 7 - 2 = 5.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    case 8: return row[x];
    default: return 0;
  }
}

TColor TBitmap::PixelColor(int x, int y) const {
  const std::uint8_t* row = ScanLine(y);
  switch (bitsPerPixel_) {
    case 1:
    case 4:
    case 8: {
      std::uint8_t i = PixelIndex(x, y);
      if (i >= palette_.size()) return clBlack;
      const TRGBQuad& q = palette_[i];
      return RGBColor(q.Red, q.Green, q.Blue);
    }
    case 15:
    case 16: {
      unsigned w = row[2 * x] | (row[2 * x + 1] << 8);
      // Scale 5 and 6-bit fields to 8 bits by repeating their high bits.
      auto five = [](unsigned v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); };
      auto six = [](unsigned v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); };
      if (bitsPerPixel_ == 15) return RGBColor(five((w >> 10) & 31), five((w >> 5) & 31), five(w & 31));
      return RGBColor(five((w >> 11) & 31), six((w >> 5) & 63), five(w & 31));
    }
    case 24: return RGBColor(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    // The fourth byte is not read here.
    case 32: return RGBColor(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
  }
  return clBlack;
}

void TBitmap::RowToRGB(int y, std::uint8_t* rgb) const {
  const std::uint8_t* row = ScanLine(y);
  if (bitsPerPixel_ == 24) {
    for (int x = 0; x < width_; ++x, rgb += 3, row += 3) {
      rgb[0] = row[2];
      rgb[1] = row[1];
      rgb[2] = row[0];
    }
    return;
  }
  if (bitsPerPixel_ == 32) {
    for (int x = 0; x < width_; ++x, rgb += 3, row += 4) {
      rgb[0] = row[2];
      rgb[1] = row[1];
      rgb[2] = row[0];
    }
    return;
  }
  for (int x = 0; x < width_; ++x, rgb += 3) {
    TColor c = PixelColor(x, y);
    rgb[0] = RedOf(c);
    rgb[1] = GreenOf(c);
    rgb[2] = BlueOf(c);
  }
}

std::uint8_t NearestPaletteIndex(std::span<const TRGBQuad> palette, TColor color) {
  int best = 0;
  // -1 means no candidate yet, so the first entry always takes it. Ties keep the earlier index.
  long bestDistance = -1;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    long dr = palette[i].Red - RedOf(color);
    long dg = palette[i].Green - GreenOf(color);
    long db = palette[i].Blue - BlueOf(color);
    long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return static_cast<std::uint8_t>(best);
}

}  // namespace koyomaru
