// The BMP reader on arbitrary bytes: it may refuse them, never misbehave.
#include <cstddef>
#include <cstdint>

#include "pictures/Bitmap.h"
#include "pictures/PictureError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  koyomaru::TBitmap bitmap;
  try {
    bitmap.LoadFromBytes({data, size});
  } catch (const koyomaru::EPictureError&) {
    return 0;
  }
  // A picture that loaded must survive a write and a read of itself.
  koyomaru::TBitmap copy;
  copy.LoadFromBytes(bitmap.SaveToBytes());
  return 0;
}
