#pragma once
// Windows icons.  Of a file's entries the largest is taken, the one a user
// means as a background; it is drawn over white with its mask (or its
// alpha), so transparent areas show white whatever the entry's depth.

#include "pictures/Graphic.h"

namespace koyomaru {

// The picture is 24-bit, of the chosen entry's size.
class TIcon : public TBitmapGraphic {
 public:
  void LoadFromBytes(std::span<const std::uint8_t> bytes) override;
};

}  // namespace koyomaru
