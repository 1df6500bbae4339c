/*
 * Wraps a non-owning span with a position that moves only when a read succeeds, so a failed read
 * leaves the cursor where it was and callers can chain reads with || and stop at the first false.
 * Multi-byte integers are built byte by byte, so the host's byte order and alignment never matter.
 */
#pragma once
// A read position over a byte span.  Every read checks the end first and
// reports failure; nothing is ever made up past the end of the data.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace koyomaru {

class ByteCursor {
 public:
  explicit ByteCursor(std::span<const std::uint8_t> data) : data_(data) {}

  std::size_t Position() const { return pos_; }
  std::size_t Size() const { return data_.size(); }
  std::size_t Remaining() const { return data_.size() - pos_; }
  bool AtEnd() const { return pos_ == data_.size(); }
  std::span<const std::uint8_t> Data() const { return data_; }

  // Seeking to exactly Size() is allowed and leaves AtEnd() true; any position past it fails and
  // keeps the old one.
  bool Seek(std::size_t pos) {
    if (pos > data_.size()) return false;
    pos_ = pos;
    return true;
  }
  bool Skip(std::size_t n) {
    if (n > Remaining()) return false;
    pos_ += n;
    return true;
  }
  // The next n bytes, consumed; false when fewer are left.
  bool Take(std::size_t n, std::span<const std::uint8_t>& out) {
    if (n > Remaining()) return false;
    out = data_.subspan(pos_, n);
    pos_ += n;
    return true;
  }
  bool Read(void* dst, std::size_t n) {
    if (n > Remaining()) return false;
    // The n test keeps memcpy from being called for zero bytes, where dst or the span's data
    // pointer may be null.
    if (n) std::memcpy(dst, data_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  bool U8(std::uint8_t& v) { return Read(&v, 1); }
  bool U16LE(std::uint16_t& v) { return ReadLE(v); }
  bool U32LE(std::uint32_t& v) { return ReadLE(v); }
  bool U16BE(std::uint16_t& v) { return ReadBE(v); }
  bool U32BE(std::uint32_t& v) { return ReadBE(v); }
  // The bits are taken as two's complement: bytes FF FF FF FF give -1.
  bool I32LE(std::int32_t& v) {
    std::uint32_t u = 0;
    if (!ReadLE(u)) return false;
    v = static_cast<std::int32_t>(u);
    return true;
  }

 private:
  template <typename T>
  bool ReadLE(T& v) {
    if (sizeof(T) > Remaining()) return false;
    T r = 0;
    // Byte i lands at bit 8*i: bytes 34 12 read as a uint16 give 0x1234.
    for (std::size_t i = 0; i < sizeof(T); ++i) r |= static_cast<T>(T{data_[pos_ + i]} << (8 * i));
    pos_ += sizeof(T);
    v = r;
    return true;
  }
  template <typename T>
  bool ReadBE(T& v) {
    if (sizeof(T) > Remaining()) return false;
    T r = 0;
    // Each byte shifts the earlier ones up: bytes 12 34 give 0x1234.
    for (std::size_t i = 0; i < sizeof(T); ++i) r = static_cast<T>((r << 8) | data_[pos_ + i]);
    pos_ += sizeof(T);
    v = r;
    return true;
  }

  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

}  // namespace koyomaru
