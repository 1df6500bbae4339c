#pragma once
// What every shipped picture plug-in shares: answering GetPluginInfo from a
// table, and a device-independent bitmap in two malloc blocks that the
// plug-in hands to the host only when the whole decode succeeded.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "pictures/SizeLimits.h"
#include "plugins/include/koyomaru_spi.h"

namespace koyomaru::plugin {

// Copies entry `number` of `info` into buf; returns its length, or 0.
inline int CopyInfo(std::span<const char* const> info, int number, char* buf, int buflen) {
  if (number < 0 || static_cast<std::size_t>(number) >= info.size() || !buf || buflen <= 0) return 0;
  const std::size_t length = std::strlen(info[static_cast<std::size_t>(number)]);
  const std::size_t n = std::min(length, static_cast<std::size_t>(buflen - 1));
  std::memcpy(buf, info[static_cast<std::size_t>(number)], n);
  buf[n] = '\0';
  return static_cast<int>(n);
}

// Only memory input: the host never hands over a file name.
inline bool MemoryInput(const char* buf, std::intptr_t len, unsigned int flag) {
  return (flag & SPI_INPUT_MASK) == SPI_INPUT_MEMORY && buf && len >= 0;
}

using DecodeFunction = int (*)(std::span<const std::uint8_t> data, void** bitmapInfo, void** bits,
                               KoyomaruSpiProgress progress, std::intptr_t user);

// The body of every plug-in's GetPicture: memory input only, and no
// exception may cross into the host (only allocations throw in a decoder).
inline int GetPictureFromMemory(DecodeFunction decode, const char* buf, std::intptr_t len, unsigned int flag,
                                void** bitmapInfo, void** bits, KoyomaruSpiProgress progress, std::intptr_t user) {
  if (!MemoryInput(buf, len, flag) || !bitmapInfo || !bits) return SPI_NOT_IMPLEMENTED;
  try {
    return decode({reinterpret_cast<const std::uint8_t*>(buf), static_cast<std::size_t>(len)}, bitmapInfo, bits,
                  progress, user);
  } catch (...) {
    return SPI_NO_MEMORY;
  }
}

// A bottom-up device-independent bitmap under construction.
class Dib {
 public:
  Dib() = default;
  ~Dib() {
    std::free(info_);
    std::free(bits_);
  }
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;

  // SPI_SUCCESS, or SPI_NO_MEMORY for a size beyond the picture limits or
  // a failed allocation.  `roomBytes` makes the bits block at least that
  // large, for a decoder that writes a wider form of the pixels first and
  // narrows it in place.
  int Allocate(std::int64_t width, std::int64_t height, int bitCount, int colours, std::size_t roomBytes = 0) {
    if (!PictureSizeAllowed(width, height) || colours < 0 || colours > 256) return SPI_NO_MEMORY;
    rowBytes_ = AlignedRowBytes(width, bitCount);
    const std::size_t infoBytes = sizeof(KoyomaruSpiBitmapInfoHeader) + sizeof(KoyomaruSpiRgbQuad) * colours;
    const std::size_t bitsBytes = rowBytes_ * static_cast<std::size_t>(height);
    roomBytes_ = std::max(bitsBytes, roomBytes);
    info_ = static_cast<std::uint8_t*>(std::calloc(1, infoBytes));
    bits_ = static_cast<std::uint8_t*>(std::calloc(1, roomBytes_));
    if (!info_ || !bits_) return SPI_NO_MEMORY;
    KoyomaruSpiBitmapInfoHeader header{};
    header.size = sizeof header;
    header.width = static_cast<std::int32_t>(width);
    header.height = static_cast<std::int32_t>(height);
    header.planes = 1;
    header.bit_count = static_cast<std::uint16_t>(bitCount);
    header.size_image = static_cast<std::uint32_t>(bitsBytes);
    header.colours_used = static_cast<std::uint32_t>(colours);
    std::memcpy(info_, &header, sizeof header);
    height_ = height;
    colours_ = colours;
    return SPI_SUCCESS;
  }

  void SetColour(int index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    if (index < 0 || index >= colours_) return;
    KoyomaruSpiRgbQuad q{blue, green, red, 0};
    std::memcpy(info_ + sizeof(KoyomaruSpiBitmapInfoHeader) + sizeof q * index, &q, sizeof q);
  }
  // Row y counted from the top of the picture.
  std::uint8_t* Row(std::int64_t y) { return bits_ + static_cast<std::size_t>(height_ - 1 - y) * rowBytes_; }
  std::size_t RowBytes() const { return rowBytes_; }
  // The bits block, bottom row first.
  std::uint8_t* Bits() { return bits_; }

  // Gives the whole pages of the room beyond the rows back to the system;
  // the block keeps its size, so the host frees it as usual.
  void DropRoom() {
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(bits_);
    const std::uintptr_t begin = (start + rowBytes_ * static_cast<std::size_t>(height_) + page - 1) / page * page;
    const std::uintptr_t end = (start + roomBytes_) / page * page;
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
  }

  // Hands both blocks to the host.
  void Release(void** info, void** bits) {
    *info = info_;
    *bits = bits_;
    info_ = nullptr;
    bits_ = nullptr;
  }

 private:
  std::uint8_t* info_ = nullptr;
  std::uint8_t* bits_ = nullptr;
  std::size_t rowBytes_ = 0;
  std::size_t roomBytes_ = 0;
  std::int64_t height_ = 0;
  int colours_ = 0;
};

// Reports num of denom; true when the host asks to stop.
inline bool StopRequested(KoyomaruSpiProgress progress, int num, int denom, std::intptr_t user) {
  return progress && progress(num, denom, user) != 0;
}

}  // namespace koyomaru::plugin
