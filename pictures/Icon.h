#pragma once
// Windows icons through Qt's icon reader.  The picture is the icon drawn
// over white, so transparent areas show white.

#include "pictures/Graphic.h"

namespace koyomaru {

// The picture is 24-bit, of the icon's size.
class TIcon : public TBitmapGraphic {
 public:
  void LoadFromBytes(std::span<const std::uint8_t> bytes) override;
};

}  // namespace koyomaru
