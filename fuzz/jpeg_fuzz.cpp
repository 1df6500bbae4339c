// The JPEG reader on arbitrary bytes, and the encoder on whatever it read.
#include <cstddef>
#include <cstdint>

#include "pictures/Jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  koyomaru::TJPEGImage image;
  try {
    image.LoadFromBytes({data, size});
  } catch (const koyomaru::EPictureError&) {
    return 0;
  }
  koyomaru::TBitmap bitmap;
  image.AssignTo(bitmap);
  // Keep encoding cheap: the reader is what is under test.
  if (static_cast<std::size_t>(bitmap.Width()) * bitmap.Height() <= 256 * 256)
    koyomaru::EncodeJpeg(bitmap, 50, size & 1);
  return 0;
}
