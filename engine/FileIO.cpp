#include "engine/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace koyomaru {
namespace {

[[noreturn]] void Fail(const std::filesystem::path& path, std::string_view what, int err) {
  throw EFileError(path.string() + ": " + std::string(what) + ": " + std::strerror(err));
}

// Closes the descriptor on every path out.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) Fail(path, "cannot open", errno);
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) Fail(path, "cannot read", errno);
  if (!S_ISREG(st.st_mode)) Fail(path, "cannot read", EISDIR);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(path, "cannot read", errno);
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return bytes;
}

void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::filesystem::path folder = path.parent_path();
  std::string pattern = (folder.empty() ? std::filesystem::path(".") : folder) /
                        ("." + path.filename().string() + ".XXXXXX");
  FileDescriptor file{::mkstemp(pattern.data())};
  if (file.fd < 0) Fail(path, "cannot write", errno);
  auto abandon = [&](int err) {
    ::unlink(pattern.c_str());
    Fail(path, "cannot write", err);
  };
  // mkstemp makes the file private; give it the permissions of a normal file.
  mode_t mask = ::umask(0);
  ::umask(mask);
  mode_t mode = 0666 & ~mask;
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) mode = old.st_mode & 07777;
  ::fchmod(file.fd, mode);
  const std::uint8_t* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(file.fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      abandon(errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(file.fd) != 0) abandon(errno);
  if (::close(file.fd) != 0) {
    file.fd = -1;
    abandon(errno);
  }
  file.fd = -1;
  if (::rename(pattern.c_str(), path.c_str()) != 0) abandon(errno);
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  WriteFileAtomically(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace koyomaru
