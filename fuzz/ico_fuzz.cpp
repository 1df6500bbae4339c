// The icon reader on arbitrary bytes: the directory, BMP entries with their
// masks, and PNG entries (through Qt, so the application object is made once).
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "pictures/Icon.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication application(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  koyomaru::TIcon icon;
  try {
    icon.LoadFromBytes({data, size});
  } catch (const koyomaru::EPictureError&) {
    return 0;
  }
  koyomaru::TBitmap bitmap;
  icon.AssignTo(bitmap);
  return 0;
}
