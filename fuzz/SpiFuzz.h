#pragma once
// A shipped picture plug-in, loaded from beside the fuzz target as the
// program would load it, decoding arbitrary bytes through TSPIBitmap: the
// plug-in may refuse them, and neither it nor the host may misbehave.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "pictures/PictureError.h"
#include "pictures/spi/SPIBmp.h"
#include "pictures/spi/SPIs.h"

namespace koyomaru::fuzzing {

inline TInSPI& Plugin(const char* fileName) {
  static std::unique_ptr<TSPI> spi = [fileName] {
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    return TSPI::Create<TInSPI>(self.parent_path() / fileName);
  }();
  return static_cast<TInSPI&>(*spi);
}

inline int DecodeWith(const char* plugin, const char* name, const std::uint8_t* data, std::size_t size) {
  TSPIBitmap bitmap;
  bitmap.SPI = &Plugin(plugin);
  bitmap.MacBinaryCheck = false;
  int rows = 0;
  // Stops the decode part way on some inputs, to cover the stop path.
  bitmap.OnProgress = [&rows, size](void*, TProgressStage stage, std::uint8_t, bool, const TRect&, const std::string&) {
    if (stage == TProgressStage::psRunning && size % 7 == 0 && ++rows > 2) throw EAbort();
  };
  try {
    bitmap.LoadFromStreamWithName({data, size}, name);
  } catch (const EPictureError&) {
  } catch (const EAbort&) {
  }
  return 0;
}

}  // namespace koyomaru::fuzzing
