#pragma once
// Whole-file reads and crash-safe writes.

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace koyomaru {

// A file could not be read or written; the message names the path and the
// system's reason.
class EFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);

// Writes a temporary file in the same folder, flushes it to disk and renames
// it over `path`, so the old file stays whole until the new one is complete.
void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace koyomaru
