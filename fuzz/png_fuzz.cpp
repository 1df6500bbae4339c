// The PNG reader on arbitrary bytes: it may refuse them, never misbehave.
#include <cstddef>
#include <cstdint>

#include "pictures/PictureError.h"
#include "pictures/png/PngGraphic.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  koyomaru::TPngGraphic png;
  try {
    png.LoadFromBytes({data, size});
  } catch (const koyomaru::EPictureError&) {
    return 0;
  }
  // A picture that loaded must survive a write and a read of itself.
  koyomaru::TPngGraphic copy;
  copy.LoadFromBytes(png.SaveToBytes());
  if (!(copy.PictureBitmap().Width() == png.PictureBitmap().Width())) __builtin_trap();
  return 0;
}
