#pragma once
// Whole-file reads and crash-safe writes.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace koyomaru {

// A file could not be read or written; the message names the path and the
// reason ("no such file", "is a folder", "not a regular file", "read-only",
// or the system's own words).
class EFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws EFileError unless `path` is a regular file (through links) that can
// be opened for reading.  The type is checked before anything is opened, so
// a FIFO or a device never blocks the program.
void RequireReadableFile(const std::filesystem::path& path);

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);

// A regular file opened for reading in pieces, for readers that look at a
// header before deciding how much of the rest to take.
class TFileReader {
 public:
  // Same checks and messages as ReadFileBytes.
  explicit TFileReader(const std::filesystem::path& path);
  ~TFileReader();
  TFileReader(const TFileReader&) = delete;
  TFileReader& operator=(const TFileReader&) = delete;

  // The size when the file was opened.
  std::uint64_t Size() const { return size_; }
  // Fills `out` from `offset` on; returns how many bytes there were (fewer
  // only at the end of the file).  Throws EFileError.
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out);
  // Everything from `offset` to the end.
  std::vector<std::uint8_t> ReadRest(std::uint64_t offset);
  // Reads on from where the last Read ended (the start at first); fills
  // `buffer` as far as the file goes, 0 at its end.
  std::size_t Read(std::span<std::uint8_t> buffer);

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::uint64_t position_ = 0;
};

// Replaces `path` as a whole: the new contents are written without a name
// (or, where the file system cannot, under a short hidden name), flushed to
// disk, and only then given the name, so a reader or a crash sees either
// the old file or the new one.  A symbolic link is written through to its
// target; a replaced file keeps its mode and, for root, its owner and group.
// A folder, FIFO, device or read-only file is refused, never replaced.
void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// WriteFileAtomically for contents made piece by piece, so that a large
// file never has to be held whole.  Nothing shows under `path` until Commit;
// a writer destroyed without it (a failed write, an exception while the
// contents were made) leaves the old file as it was and nothing beside it.
class TAtomicFileWriter {
 public:
  // Refuses what WriteFileAtomically refuses, before anything is written.
  explicit TAtomicFileWriter(const std::filesystem::path& path);
  ~TAtomicFileWriter();
  TAtomicFileWriter(const TAtomicFileWriter&) = delete;
  TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

  void Write(std::span<const std::uint8_t> bytes);
  // Flushes the contents to disk and gives them the name.
  void Commit();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace koyomaru
