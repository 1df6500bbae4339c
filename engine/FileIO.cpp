#include "engine/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

namespace koyomaru {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const fs::path& path, std::string_view what, int err) {
  throw EFileError(path.string() + ": " + std::string(what) + ": " + std::strerror(err));
}

[[noreturn]] void Refuse(const fs::path& path, std::string_view why) {
  throw EFileError(path.string() + ": " + std::string(why));
}

// Closes the descriptor on every path out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  // Closes now, so that a failing close is seen as a failed write.
  int close() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

// Why a file of this type cannot be read or replaced; nothing for a regular file.
std::optional<std::string_view> NotAFile(mode_t mode) {
  if (S_ISREG(mode)) return std::nullopt;
  if (S_ISDIR(mode)) return "is a folder";
  return "not a regular file";
}

void RequireRegularType(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) Refuse(path, "no such file");
    Fail(path, "cannot read", errno);
  }
  if (auto why = NotAFile(st.st_mode)) Refuse(path, *why);
}

// Opens for reading without ever waiting on a FIFO that replaced the file
// after it was checked.
FileDescriptor OpenForReading(const fs::path& path) {
  RequireRegularType(path);
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!file.valid()) Fail(path, "cannot read", errno);
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) Fail(path, "cannot read", errno);
  if (auto why = NotAFile(st.st_mode)) Refuse(path, *why);
  return file;
}

// ---- Writing ----

// Past the file-size limit the system sends SIGXFSZ, which would kill the
// program mid-save; ignored, the write fails with EFBIG and is reported.
void IgnoreFileSizeSignal() {
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

// The file a write lands in: the end of a chain of symbolic links, so that a
// linked file stays linked and its target gets the new contents.
fs::path FollowLinks(const fs::path& path) {
  fs::path current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::error_code ec;
    fs::path target = fs::read_symlink(current, ec);
    if (ec) Fail(path, "cannot write", ec.value());
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  Fail(path, "cannot write", ELOOP);
}

bool HasNoWriteBits(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

bool SaysReadOnly(int err) { return err == EACCES || err == EPERM || err == EROFS; }

// The folder and name to replace, and what stands there now.
struct Destination {
  fs::path folderPath;
  FileDescriptor folder;
  std::string name;
  std::optional<struct stat> old;
};

[[noreturn]] void RefuseFolder(const fs::path& path, const fs::path& folder) {
  Refuse(path, "cannot write: the folder " + folder.string() + " is read-only");
}

// Refuses what must not be replaced: not a regular file, or read-only even
// for root, who could otherwise replace any file.
void CheckOld(const fs::path& path, const Destination& d, const fs::path& target) {
  if (!S_ISREG(d.old->st_mode)) Refuse(path, "cannot write: not a regular file");
  if (HasNoWriteBits(d.old->st_mode) ||
      (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && SaysReadOnly(errno)))
    Refuse(path, "cannot write: the file is read-only");
}

Destination OpenDestination(const fs::path& path) {
  const fs::path target = FollowLinks(path);
  Destination d;
  d.folderPath = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  d.name = target.filename().string();
  if (d.name.empty() || d.name == "." || d.name == "..") Refuse(path, "cannot write: not a regular file");
  d.folder = FileDescriptor(::open(d.folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!d.folder.valid()) Fail(path, "cannot write in the folder " + d.folderPath.string(), errno);
  struct stat st {};
  if (::fstatat(d.folder.get(), d.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    d.old = st;
    CheckOld(path, d, target);
  } else if (errno != ENOENT) {
    Fail(path, "cannot write", errno);
  }
  struct stat folderStat {};
  if (::fstat(d.folder.get(), &folderStat) == 0 && HasNoWriteBits(folderStat.st_mode)) RefuseFolder(path, d.folderPath);
  if (::faccessat(AT_FDCWD, d.folderPath.c_str(), W_OK, AT_EACCESS) != 0 && SaysReadOnly(errno))
    RefuseFolder(path, d.folderPath);
  return d;
}

// A short name, so that any name the system allows for the file itself
// still leaves room; unique enough with the process and a counter, and
// created exclusively anyway.
std::string TemporaryName() {
  static std::atomic<unsigned> counter{0};
  char name[32];
  std::snprintf(name, sizeof name, ".km%x.%x", static_cast<unsigned>(::getpid()), counter++);
  return name;
}

// Gives the unnamed file a name, without /proc through the descriptor itself.
bool LinkUnnamed(int fd, const Destination& d, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), d.folder.get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != ENOENT) return false;
  return ::linkat(fd, "", d.folder.get(), name.c_str(), AT_EMPTY_PATH) == 0;
}

// The old file's mode, and for root its owner and group; a new file has the
// mode the umask gave it when it was created.
void KeepOwnerAndMode(int fd, const Destination& d) {
  if (!d.old) return;
  if (::geteuid() == 0)
    (void)::fchown(fd, d.old->st_uid, d.old->st_gid);
  else if (d.old->st_gid != ::getegid())
    (void)::fchown(fd, static_cast<uid_t>(-1), d.old->st_gid);  // only if the user is in that group
  (void)::fchmod(fd, d.old->st_mode & 07777);
}

// Writes everything; returns 0 or the error.
int WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  const std::uint8_t* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

[[noreturn]] void FailWrite(const fs::path& path, const Destination& d, int err) {
  if (SaysReadOnly(err)) RefuseFolder(path, d.folderPath);
  Fail(path, "cannot write", err);
}

// Creates a new hidden file beside the destination; returns its name.
std::string CreateNamed(const fs::path& path, const Destination& d, FileDescriptor& file) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName();
    file = FileDescriptor(::openat(d.folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.valid()) return name;
    if (errno != EEXIST) FailWrite(path, d, errno);
  }
  FailWrite(path, d, EEXIST);
}

// Large writes go straight through; small ones are gathered first.
constexpr std::size_t kWriteBuffer = std::size_t{1} << 18;

}  // namespace

// The contents go into an unnamed file, which vanishes if the process dies;
// a new destination is named in one step, an old one gets a hidden name only
// for the instant before the rename.  Where the file system cannot make
// unnamed files, they go under a hidden name from the start; a crash may
// then leave that file behind, but never a half-replaced destination.
struct TAtomicFileWriter::State {
  fs::path path;
  Destination d;
  FileDescriptor file;
  std::string tempName;  // the hidden name given so far; removed unless committed
  std::vector<std::uint8_t> buffer;

  [[noreturn]] void FailWith(int err) { FailWrite(path, d, err); }

  void WriteOut(std::span<const std::uint8_t> bytes) {
    if (int err = WriteAll(file.get(), bytes); err != 0) FailWith(err);
  }
  void Flush() {
    WriteOut(buffer);
    buffer.clear();
  }

  // Where an unnamed file cannot be linked (no /proc, no right to link by
  // descriptor), its contents are copied to a named one.
  std::string CopyToNamed() {
    FileDescriptor named;
    tempName = CreateNamed(path, d, named);
    KeepOwnerAndMode(named.get(), d);
    std::vector<std::uint8_t> piece(kWriteBuffer);
    for (off_t offset = 0;;) {
      const ssize_t n = ::pread(file.get(), piece.data(), piece.size(), offset);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) FailWith(errno);
      if (n == 0) break;
      if (int err = WriteAll(named.get(), {piece.data(), static_cast<std::size_t>(n)}); err != 0) FailWith(err);
      offset += n;
    }
    if (::fsync(named.get()) != 0 || named.close() != 0) FailWith(errno);
    return tempName;
  }

  std::string NameUnnamed() {
    if (!d.old && LinkUnnamed(file.get(), d, d.name)) return d.name;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = TemporaryName();
      if (LinkUnnamed(file.get(), d, name)) return tempName = name;
      if (errno != EEXIST) break;
    }
    return CopyToNamed();
  }
};

TAtomicFileWriter::TAtomicFileWriter(const fs::path& path) : state_(std::make_unique<State>()) {
  IgnoreFileSizeSignal();
  State& s = *state_;
  s.path = path;
  s.d = OpenDestination(path);
  // Readable too, for the copy that CopyToNamed may need.
  s.file = FileDescriptor(::openat(s.d.folder.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
  if (!s.file.valid()) s.tempName = CreateNamed(path, s.d, s.file);
  KeepOwnerAndMode(s.file.get(), s.d);
  s.buffer.reserve(kWriteBuffer);
}

TAtomicFileWriter::~TAtomicFileWriter() {
  if (state_ && !state_->tempName.empty()) ::unlinkat(state_->d.folder.get(), state_->tempName.c_str(), 0);
}

void TAtomicFileWriter::Write(std::span<const std::uint8_t> bytes) {
  State& s = *state_;
  if (s.buffer.size() + bytes.size() > kWriteBuffer) s.Flush();
  if (bytes.size() >= kWriteBuffer)
    s.WriteOut(bytes);
  else
    s.buffer.insert(s.buffer.end(), bytes.begin(), bytes.end());
}

void TAtomicFileWriter::Commit() {
  State& s = *state_;
  s.Flush();
  if (::fsync(s.file.get()) != 0) s.FailWith(errno);
  std::string written;
  if (s.tempName.empty()) {
    written = s.NameUnnamed();
  } else {
    if (s.file.close() != 0) s.FailWith(errno);
    written = s.tempName;
  }
  if (written != s.d.name && ::renameat(s.d.folder.get(), written.c_str(), s.d.folder.get(), s.d.name.c_str()) != 0)
    s.FailWith(errno);  // the destructor removes the hidden file
  s.tempName.clear();
  // The rename itself must reach the disk too, or a power cut may undo it.
  (void)::fsync(s.d.folder.get());
}

void RequireReadableFile(const fs::path& path) { OpenForReading(path); }

std::vector<std::uint8_t> ReadFileBytes(const fs::path& path) {
  FileDescriptor file = OpenForReading(path);
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) Fail(path, "cannot read", errno);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(path, "cannot read", errno);
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return bytes;
}

TFileReader::TFileReader(const fs::path& path) : path_(path) {
  FileDescriptor file = OpenForReading(path);
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) Fail(path, "cannot read", errno);
  size_ = static_cast<std::uint64_t>(st.st_size);
  fd_ = file.release();
}

TFileReader::~TFileReader() { FileDescriptor closing(fd_); }

std::size_t TFileReader::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(path_, "cannot read", errno);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::size_t TFileReader::Read(std::span<std::uint8_t> buffer) {
  const std::size_t n = ReadAt(position_, buffer);
  position_ += n;
  return n;
}

std::vector<std::uint8_t> TFileReader::ReadRest(std::uint64_t offset) {
  std::vector<std::uint8_t> bytes(offset < size_ ? static_cast<std::size_t>(size_ - offset) : 0);
  bytes.resize(ReadAt(offset, bytes));
  return bytes;
}

void WriteFileAtomically(const fs::path& path, std::span<const std::uint8_t> bytes) {
  TAtomicFileWriter file(path);
  file.Write(bytes);
  file.Commit();
}

void WriteFileAtomically(const fs::path& path, std::string_view bytes) {
  WriteFileAtomically(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace koyomaru
