/*
 * Reads bytes either straight from a memory span or from an istream through a 64 KiB buffer,
 * presenting both as one cursor window whose absolute position is windowStart_ plus the cursor's
 * own. Refill moves the window forward from the file whenever the cursor runs dry; Read, Take and
 * PeekByte go through it, while Skip either moves inside the window or seeks the file and empties
 * the window. Once a read or skip fails, pastEnd_ stays set and every later read, skip or take
 * gives nothing. The writer gathers small writes in a vector and hands them to the sink on Flush,
 * passing large writes straight through.
 */
#include "pictures/png/BufferedStream.h"

#include <algorithm>
#include <cstring>

namespace koyomaru {

// The whole span is the window from the start and file_ stays null, so Refill never loads anything
// and Position is just the cursor's position.
TBufferedReadStream::TBufferedReadStream(std::span<const std::uint8_t> memory)
    : window_(memory), size_(memory.size()) {}

// Measures the bytes from the current position to the end and seeks back; when tellg cannot report
// a position the error flags are cleared and the size stays 0, so the first read fails.
TBufferedReadStream::TBufferedReadStream(std::istream& file) : file_(&file) {
  const std::istream::pos_type start = file.tellg();
  file.seekg(0, std::ios::end);
  const std::istream::pos_type end = file.tellg();
  file.seekg(start);
  if (start < 0 || end < start) {
    file.clear();
    return;
  }
  fileStart_ = static_cast<std::uint64_t>(start);
  size_ = static_cast<std::uint64_t>(end - start);
  buffer_.resize(kFileBufferSize);
}

// Loads the next buffer-full from the current position; windowStart_ takes that absolute position
// so Position keeps counting across refills.
bool TBufferedReadStream::Refill() {
  if (!file_ || Position() >= size_) return false;
  windowStart_ = Position();
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), size_ - windowStart_));
  file_->read(reinterpret_cast<char*>(buffer_.data()), static_cast<std::streamsize>(want));
  const auto got = static_cast<std::size_t>(std::max<std::streamsize>(file_->gcount(), 0));
  // A file that shrank under us ends where its bytes end.
  if (got < want) size_ = windowStart_ + got;
  window_ = ByteCursor({buffer_.data(), got});
  return got > 0;
}

// Copies across as many refills as needed; if the source runs out, the bytes already copied stay
// in `out` and the stream is left past the end.
bool TBufferedReadStream::Read(std::span<std::uint8_t> out) {
  if (pastEnd_) return false;
  while (!out.empty()) {
    if (window_.AtEnd() && !Refill()) return Fail();
    const std::size_t n = std::min(out.size(), window_.Remaining());
    window_.Read(out.data(), n);
    out = out.subspan(n);
  }
  return true;
}

bool TBufferedReadStream::ReadByte(std::uint8_t& v) { return Read({&v, 1}); }

// Big-endian as in PNG: bytes 0x01 0x02 give 258.
bool TBufferedReadStream::ReadU16(std::uint16_t& v) {
  std::uint8_t b[2];
  if (!Read(b)) return false;
  v = static_cast<std::uint16_t>((b[0] << 8) | b[1]);
  return true;
}

bool TBufferedReadStream::ReadU32(std::uint32_t& v) {
  std::uint8_t b[4];
  if (!Read(b)) return false;
  v = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
  return true;
}

bool TBufferedReadStream::Skip(std::uint64_t n) {
  if (pastEnd_) return false;
  if (n > Remaining()) {
    // Consume what there is, so the position shows where the data ended.
    Skip(Remaining());
    return Fail();
  }
  // Inside the window the cursor just moves, with no file access.
  if (n <= window_.Remaining()) return window_.Skip(static_cast<std::size_t>(n));
  if (!file_) return Fail();
  // Seeks the file to fileStart_ plus the new position and empties the window, so the next read
  // refills from there rather than reading the skipped bytes.
  const std::uint64_t target = Position() + n;
  file_->seekg(static_cast<std::streamoff>(fileStart_ + target));
  windowStart_ = target;
  window_ = ByteCursor({});
  return true;
}

// Returns a view into the window itself, never more than the window still holds, so a caller can
// get fewer than `max` bytes even mid-file; an empty span means the data ended.
std::span<const std::uint8_t> TBufferedReadStream::Take(std::size_t max) {
  if (pastEnd_) return {};
  if (window_.AtEnd() && !Refill()) {
    Fail();
    return {};
  }
  std::span<const std::uint8_t> out;
  window_.Take(std::min(max, window_.Remaining()), out);
  return out;
}

// May refill an empty window, but never looks past the current one, so an offset beyond it gives
// false even when the file has more.
bool TBufferedReadStream::PeekByte(std::size_t offset, std::uint8_t& v) {
  if (pastEnd_) return false;
  if (window_.AtEnd() && !Refill()) return false;
  if (offset >= window_.Remaining()) return false;
  v = window_.Data()[window_.Position() + offset];
  return true;
}

// The buffer may have read ahead of what was consumed, so the file is seeked back to the logical
// position; clear() comes first so an earlier end-of-file state does not block the seek.
void TBufferedReadStream::Finish() {
  if (!file_) return;
  file_->clear();
  file_->seekg(static_cast<std::streamoff>(fileStart_ + Position()));
}

TBufferedWriteStream::TBufferedWriteStream(Sink sink) : sink_(std::move(sink)) { buffer_.reserve(kBufferSize); }

// Writes of kDirectWrite bytes or more first flush what is buffered, keeping the order, then go to
// the sink unbuffered; smaller ones flush only when they would overflow kBufferSize.  written_
// counts every byte either way.
void TBufferedWriteStream::Write(std::span<const std::uint8_t> bytes) {
  written_ += bytes.size();
  if (bytes.size() >= kDirectWrite) {
    Flush();
    sink_(bytes);
    return;
  }
  if (buffer_.size() + bytes.size() > kBufferSize) Flush();
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

// Most significant byte first, as PNG stores its integers.
void TBufferedWriteStream::WriteU32(std::uint32_t v) {
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                             static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
  Write(b);
}

void TBufferedWriteStream::Flush() {
  if (buffer_.empty()) return;
  sink_(buffer_);
  buffer_.clear();
}

}  // namespace koyomaru
