#pragma once
// JPEG through libjpeg-turbo: decoding to a 24-bit picture and encoding any
// picture with a quality and a progressive flag.

#include <cstdint>
#include <span>
#include <vector>

#include "pictures/Graphic.h"
#include "pictures/PictureError.h"

namespace koyomaru {

class EJPEG : public EPictureError {
 public:
  using EPictureError::EPictureError;
};

class TJPEGImage : public TGraphic {
 public:
  void LoadFromBytes(std::span<const std::uint8_t> bytes) override;
  int Width() const override { return bitmap_.Width(); }
  int Height() const override { return bitmap_.Height(); }
  void AssignTo(TBitmap& target) const override { target = bitmap_; }
  void MoveTo(TBitmap& target) override { target = std::move(bitmap_); }

 private:
  TBitmap bitmap_;
};

// Encodes `bitmap` (any pixel format).  A quality of 0 counts as 1, as the
// library treats it; above 100 counts as 100.
std::vector<std::uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality, bool progressive);

}  // namespace koyomaru
