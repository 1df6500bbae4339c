#include "engine/Types.h"

namespace koyomaru {

TColor ResolveSystemColor(TColor c) {
  if (c >= 0) return c;
  switch (static_cast<std::uint32_t>(c) & 0xFF) {
    case 5: return clWhite;                      // window background
    case 15: return RGBColor(0xF0, 0xF0, 0xF0);  // button face
    default: return clBlack;                     // window text and the rest
  }
}

}  // namespace koyomaru
