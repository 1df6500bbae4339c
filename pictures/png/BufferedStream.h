#pragma once
// Byte streams with buffering and big-endian integers, under the PNG codec.
// The read stream never reads past its data: a read that would go beyond the
// end fails, sets the past-the-end flag and leaves the stream failed.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <span>
#include <vector>

#include "pictures/ByteCursor.h"

namespace koyomaru {

class TBufferedReadStream {
 public:
  static constexpr std::size_t kFileBufferSize = 65536;

  // Reads the memory directly.
  explicit TBufferedReadStream(std::span<const std::uint8_t> memory);
  // Reads from the file's current position to its end through a buffer.
  explicit TBufferedReadStream(std::istream& file);

  std::uint64_t Size() const { return size_; }
  std::uint64_t Position() const { return windowStart_ + window_.Position(); }
  std::uint64_t Remaining() const { return size_ - Position(); }
  bool PastEnd() const { return pastEnd_; }
  bool Aborted() const { return aborted_; }
  void Abort() { aborted_ = true; }

  bool ReadByte(std::uint8_t& v);
  bool ReadU16(std::uint16_t& v);
  bool ReadU32(std::uint32_t& v);
  bool Read(std::span<std::uint8_t> out);
  bool Skip(std::uint64_t n);
  // Up to `max` bytes that can be had without copying, consumed at once.
  // They stay valid until the next call on this stream.
  std::span<const std::uint8_t> Take(std::size_t max);

  // The byte `offset` bytes ahead, without consuming it; only looks as far
  // as the current buffer reaches.
  bool PeekByte(std::size_t offset, std::uint8_t& v);

  // Leaves the source positioned just after the bytes consumed.
  void Finish();

 private:
  bool Refill();
  bool Fail() {
    pastEnd_ = true;
    return false;
  }

  std::istream* file_ = nullptr;
  std::uint64_t fileStart_ = 0;
  std::vector<std::uint8_t> buffer_;
  ByteCursor window_{{}};
  std::uint64_t windowStart_ = 0;
  std::uint64_t size_ = 0;
  bool pastEnd_ = false;
  bool aborted_ = false;
};

class TBufferedWriteStream {
 public:
  static constexpr std::size_t kBufferSize = 65536;
  static constexpr std::size_t kDirectWrite = 65520;
  using Sink = std::function<void(std::span<const std::uint8_t>)>;

  explicit TBufferedWriteStream(Sink sink);

  void Write(std::span<const std::uint8_t> bytes);
  void WriteByte(std::uint8_t v) { Write({&v, 1}); }
  void WriteU32(std::uint32_t v);
  // Hands everything collected to the sink.
  void Flush();
  std::uint64_t Written() const { return written_; }

 private:
  Sink sink_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t written_ = 0;
};

}  // namespace koyomaru
