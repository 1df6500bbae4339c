#include "pictures/PixelMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace koyomaru {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

bool Mapped(std::size_t size) { return size >= TPixelMemory::kMappedFrom; }

std::size_t PageSize() {
  static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

// The block as mapped: whole small pages.  Its last part, short of a huge
// page, stays in small pages, so a picture takes no more memory than it needs.
std::size_t MappedLength(std::size_t size) { return RoundUp(size, PageSize()); }

// Maps a block that starts on a huge page: more is mapped than needed and
// the ends are given back.  Fresh anonymous pages read as zeroes.
std::uint8_t* MapAligned(std::size_t size) {
  const std::size_t length = MappedLength(size);
  void* p = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  auto* raw = static_cast<std::uint8_t*>(p);
  const std::size_t lead =
      RoundUp(reinterpret_cast<std::uintptr_t>(raw), kHugePage) - reinterpret_cast<std::uintptr_t>(raw);
  if (lead > 0) ::munmap(raw, lead);
  if (kHugePage - lead > 0) ::munmap(raw + lead + length, kHugePage - lead);
  // Only advice: where the kernel has no huge pages the block works as well.
  (void)::madvise(raw + lead, length, MADV_HUGEPAGE);
  return raw + lead;
}

void Release(std::uint8_t* data, std::size_t size) {
  if (!data) return;
  if (Mapped(size))
    ::munmap(data, MappedLength(size));
  else
    delete[] data;
}

}  // namespace

void TPixelMemory::Allocate(std::size_t size) {
  // The old block stays when the new one cannot be had.
  std::uint8_t* fresh = size == 0 ? nullptr : Mapped(size) ? MapAligned(size) : new std::uint8_t[size]();
  Release(data_, size_);
  data_ = fresh;
  size_ = size;
}

void TPixelMemory::Clear() {
  Release(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

TPixelMemory::TPixelMemory(const TPixelMemory& other) { *this = other; }

TPixelMemory& TPixelMemory::operator=(const TPixelMemory& other) {
  if (this == &other) return *this;
  TPixelMemory copy;
  copy.Allocate(other.size_);
  if (other.size_) std::memcpy(copy.data_, other.data_, other.size_);
  return *this = std::move(copy);
}

TPixelMemory::TPixelMemory(TPixelMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

TPixelMemory& TPixelMemory::operator=(TPixelMemory&& other) noexcept {
  if (this == &other) return *this;
  Release(data_, size_);
  data_ = std::exchange(other.data_, nullptr);
  size_ = std::exchange(other.size_, 0);
  return *this;
}

TPixelMemory::~TPixelMemory() { Release(data_, size_); }

bool TPixelMemory::operator==(const TPixelMemory& other) const {
  return size_ == other.size_ && (size_ == 0 || std::memcmp(data_, other.data_, size_) == 0);
}

}  // namespace koyomaru
