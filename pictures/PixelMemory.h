#pragma once
// The memory a picture's pixels live in.  Blocks of a few megabytes and
// more come straight from the kernel, aligned so that it can back them with
// huge pages: a 4000 x 3000 picture then takes a few dozen page faults
// instead of thousands, and no pass of zeroes runs ahead of the reader that
// fills it.  Every block starts zero-filled either way.

#include <cstddef>
#include <cstdint>
#include <span>

namespace koyomaru {

class TPixelMemory {
 public:
  // Blocks from this size on are mapped and offered huge pages.
  static constexpr std::size_t kMappedFrom = std::size_t{4} << 20;

  TPixelMemory() = default;
  TPixelMemory(const TPixelMemory& other);
  TPixelMemory& operator=(const TPixelMemory& other);
  TPixelMemory(TPixelMemory&& other) noexcept;
  TPixelMemory& operator=(TPixelMemory&& other) noexcept;
  ~TPixelMemory();

  // Replaces the block by `size` zero bytes.  Throws std::bad_alloc and
  // then keeps the old block.
  void Allocate(std::size_t size);
  void Clear();

  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::span<std::uint8_t> bytes() { return {data_, size_}; }
  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

  bool operator==(const TPixelMemory& other) const;

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace koyomaru
