// The MAG reader on arbitrary bytes: it may refuse them, never misbehave.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "pictures/Mag.h"
#include "pictures/PictureError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  koyomaru::TMAGImage image;
  try {
    image.LoadFromBytes({data, size});
  } catch (const koyomaru::EPictureError&) {
    return 0;
  }
  // What loaded must agree with the header it came from.
  const koyomaru::TMagData& header = *image.Data();
  if (image.Width() != header.Width() || image.Height() != header.Height() ||
      image.Bitmap().BitsPerPixel() != (header.ColorMode() == 256 ? 8 : 4) ||
      image.Bitmap().Palette().size() != static_cast<std::size_t>(header.ColorMode()))
    std::abort();
  return 0;
}
