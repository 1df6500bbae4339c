#pragma once
// Windows icons through Qt's icon reader.  The picture is the icon drawn
// over white, so transparent areas show white.

#include "pictures/Graphic.h"

namespace koyomaru {

class TIcon : public TGraphic {
 public:
  void LoadFromBytes(std::span<const std::uint8_t> bytes) override;
  int Width() const override { return bitmap_.Width(); }
  int Height() const override { return bitmap_.Height(); }
  // A 24-bit picture of the icon's size, white, with the icon drawn on it.
  void AssignTo(TBitmap& target) const override { target = bitmap_; }
  void MoveTo(TBitmap& target) override { target = std::move(bitmap_); }

 private:
  TBitmap bitmap_;
};

}  // namespace koyomaru
