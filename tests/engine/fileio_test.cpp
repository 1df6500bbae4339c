/*
 * Tests the engine's file writing and reading functions against a scratch folder that is made
 * afresh for each test process under the build tree. Each test writes through WriteFileAtomically
 * or TAtomicFileWriter, then checks the contents, the mode, the owner and, through Names, that no
 * other entries were left behind. Failures are caught by ErrorOf and matched on parts of their
 * messages, so the tests depend on wordings such as "read-only" and "not a regular file". Tests
 * that lower a resource limit or expect a fatal signal run the work in a child forked by InChild,
 * so the runner itself is never limited or killed.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/FileIO.h"

namespace koyomaru {
namespace {

namespace fs = std::filesystem;

// Reads through ReadFileBytes itself, so a missing or unreadable file raises EFileError instead of
// quietly giving an empty string.
std::string Contents(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// The message of the EFileError that `action` raises, or "" if none.
template <typename Action>
std::string ErrorOf(Action action) {
  // Only EFileError is caught; any other exception escapes and fails the test. The "" for no error
  // makes every later find of a reason return npos, so the expectation fails.
  try {
    action();
  } catch (const EFileError& e) {
    return e.what();
  }
  return "";
}

// lstat does not follow a final symbolic link, and its result is ignored: on failure st stays
// zeroed and the mode is 0.
mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mode;
}

class FileIOTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart, and remove_all clears
    // whatever an earlier run with the same id left.
    dir_ = fs::path(KOYOMARU_BINARY_DIR) / "test-scratch" / ("fileio_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Owner permissions are added back before removal so that remove_all can still delete entries
    // inside the folder if its permissions were narrowed.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  // Every name in the folder, hidden ones included.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted to compare them with sorted
    // literal vectors.
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
};

TEST_F(FileIOTest, ReplacingKeepsTheModeAndLeavesNoTemporary) {
  const fs::path out = dir_ / "out.bmp";
  WriteFileAtomically(out, std::string_view("old contents"));
  ::chmod(out.c_str(), 0640);
  WriteFileAtomically(out, std::string_view("new"));
  EXPECT_EQ(Contents(out), "new");
  // The 07777 mask drops the file-type bits of st_mode, leaving only the permission, set-id and
  // sticky bits.
  EXPECT_EQ(ModeOf(out) & 07777, 0640u);
  EXPECT_EQ(Names(), std::vector<std::string>{"out.bmp"});
}

TEST_F(FileIOTest, RootKeepsTheOwnerAndGroupOfAUsersFile) {
  // Giving a file to another owner needs root, so the test is skipped for anyone else; the ids
  // 4321 and 4322 need not belong to existing users.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  const fs::path out = dir_ / "users.bmp";
  WriteFileAtomically(out, std::string_view("old"));
  ASSERT_EQ(::chown(out.c_str(), 4321, 4322), 0);
  WriteFileAtomically(out, std::string_view("new"));
  struct stat st {};
  ::stat(out.c_str(), &st);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4322u);
}

TEST_F(FileIOTest, TheLongestNameTheSystemAllowsCanBeWritten) {
  for (std::size_t length : {248u, 255u}) {
    // length - 4 leaves room for ".bmp", so the whole name is 248 or 255 characters; each name is
    // written twice, once creating the file and once replacing it.
    const std::string name = std::string(length - 4, 'n') + ".bmp";
    WriteFileAtomically(dir_ / name, std::string_view("first"));
    WriteFileAtomically(dir_ / name, std::string_view("second"));
    EXPECT_EQ(Contents(dir_ / name), "second") << length;
  }
}

TEST_F(FileIOTest, SymbolicLinksAreWrittenThroughToTheirTarget) {
  fs::create_directories(dir_ / "real");
  WriteFileAtomically(dir_ / "real" / "target.ini", std::string_view("old"));
  // middle.ini is a relative link resolved against dir_, so the chain mixes a relative and an
  // absolute link.
  fs::create_symlink("real/target.ini", dir_ / "middle.ini");
  fs::create_symlink(dir_ / "middle.ini", dir_ / "out.ini");  // a chain, one link absolute
  WriteFileAtomically(dir_ / "out.ini", std::string_view("new"));
  // Both links must still be links afterwards: the write goes to the final target instead of
  // replacing either link with a regular file.
  EXPECT_TRUE(fs::is_symlink(dir_ / "out.ini"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "middle.ini"));
  EXPECT_EQ(Contents(dir_ / "real" / "target.ini"), "new");

  // A link to a file not yet there creates the target.
  fs::create_symlink("real/later.bmp", dir_ / "dangling.bmp");
  WriteFileAtomically(dir_ / "dangling.bmp", std::string_view("made"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "dangling.bmp"));
  EXPECT_EQ(Contents(dir_ / "real" / "later.bmp"), "made");
}

TEST_F(FileIOTest, WhatMustNotBeReplacedIsRefusedWithItsReason) {
  WriteFileAtomically(dir_ / "readonly.bmp", std::string_view("keep"));
  ::chmod((dir_ / "readonly.bmp").c_str(), 0444);
  fs::create_directories(dir_ / "folder.bmp");
  ASSERT_EQ(::mkfifo((dir_ / "fifo.bmp").c_str(), 0644), 0);
  fs::create_symlink("readonly.bmp", dir_ / "link_to_readonly.bmp");
  struct Case {
    const char* name;
    const char* reason;
  };
  // The link case expects "read-only", which shows the refusal is decided on the link's target.
  // Each message must hold both the entry's name and its reason.
  for (const Case& c : {Case{"readonly.bmp", "read-only"}, Case{"link_to_readonly.bmp", "read-only"},
                        Case{"folder.bmp", "not a regular file"}, Case{"fifo.bmp", "not a regular file"}}) {
    const std::string message = ErrorOf([&] { WriteFileAtomically(dir_ / c.name, std::string_view("x")); });
    EXPECT_NE(message.find(c.name), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  }
  // After all four refusals nothing is changed and no new entry appears.
  EXPECT_EQ(Contents(dir_ / "readonly.bmp"), "keep");
  EXPECT_TRUE(fs::is_directory(dir_ / "folder.bmp"));
  EXPECT_TRUE(S_ISFIFO(ModeOf(dir_ / "fifo.bmp")));
  EXPECT_EQ(Names(), (std::vector<std::string>{"fifo.bmp", "folder.bmp", "link_to_readonly.bmp", "readonly.bmp"}));
}

TEST_F(FileIOTest, AReadOnlyFolderIsNamedAsTheCause) {
  const fs::path folder = dir_ / "locked";
  fs::create_directories(folder);
  ::chmod(folder.c_str(), 0555);
  const std::string message = ErrorOf([&] { WriteFileAtomically(folder / "out.bmp", std::string_view("x")); });
  // The message names the folder by its full path, not the file that was to be written in it.
  EXPECT_NE(message.find("folder " + folder.string() + " is read-only"), std::string::npos) << message;
  EXPECT_TRUE(fs::is_empty(folder));
}

// Contents made in pieces: small ones that are gathered and one larger than
// any buffer; abandoned, nothing of them shows.
TEST_F(FileIOTest, AWriterInPiecesCommitsOrLeavesEverythingAsItWas) {
  std::string expected;
  for (int i = 0; i < 3000; ++i) expected += "row " + std::to_string(i) + ";";
  // 1 << 19 is 524288 bytes of 'x' after the rows, giving a single piece larger than the smaller
  // writes.
  expected += std::string(1 << 19, 'x');
  auto writeInPieces = [&](TAtomicFileWriter& file) {
    for (std::size_t at = 0; at < expected.size();) {
      // Below offset 20000 the pieces are 7 bytes; at steps by 7, so the first offset at or past
      // 20000 is 20006, and from there one piece carries the whole rest and ends the loop.
      const std::size_t n = at < 20000 ? std::min<std::size_t>(7, expected.size() - at) : expected.size() - at;
      file.Write({reinterpret_cast<const std::uint8_t*>(expected.data()) + at, n});
      at += n;
    }
  };
  struct Case {
    const char* name;
    bool oldFile;
    bool commit;
  };
  // The four cases cover creating and replacing, each either committed or abandoned.
  for (const Case& c : {Case{"new.bmp", false, true}, Case{"old.bmp", true, true},
                        Case{"abandoned_new.bmp", false, false}, Case{"abandoned_old.bmp", true, false}}) {
    const fs::path out = dir_ / c.name;
    if (c.oldFile) WriteFileAtomically(out, std::string_view("old"));
    try {
      TAtomicFileWriter file(out);
      writeInPieces(file);
      // The throw leaves the try block before Commit, so the writer is destroyed during unwinding
      // without ever being committed.
      if (!c.commit) throw std::runtime_error("the picture failed half-way");
      file.Commit();
    } catch (const std::runtime_error&) {
    }
    if (c.commit)
      EXPECT_EQ(Contents(out), expected) << c.name;
    else if (c.oldFile)
      EXPECT_EQ(Contents(out), "old") << c.name;
    else
      EXPECT_FALSE(fs::exists(out)) << c.name;
    const std::vector<std::string> names = Names();
    // In every case, no name starting with a dot may be left in the folder.
    EXPECT_TRUE(std::none_of(names.begin(), names.end(), [](const std::string& n) { return n.starts_with("."); }))
        << c.name;
  }
}

// Run in a child process, which reports through its exit status.
template <typename Body>
int InChild(Body body) {
  const pid_t child = ::fork();
  // _exit ends the child at once with the body's return value, without running the test
  // framework's exit handlers or destructors in the child.
  if (child == 0) ::_exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

TEST_F(FileIOTest, TheFileSizeLimitIsAnErrorNotADeath) {
  const fs::path out = dir_ / "big.bmp";
  WriteFileAtomically(out, std::string_view("old"));
  const int status = InChild([&] {
    rlimit limit{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string message = ErrorOf([&] { WriteFileAtomically(out, std::string(5000, 'x')); });
    // The child exits 0 only if the write failed with a message holding "File too large"; a write
    // that succeeded or failed otherwise gives 1.
    return message.find("File too large") != std::string::npos ? 0 : 1;
  });
  // WTERMSIG is read only when the assertion fails, which covers the case where a signal ended the
  // child.
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The parent checks after the child has gone: the old file is intact and no other entry remains.
  EXPECT_EQ(Contents(out), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"big.bmp"});
}

TEST_F(FileIOTest, AProcessKilledMidWriteLeavesTheOldFileAndNothingElse) {
  const fs::path out = dir_ / "killed.bmp";
  WriteFileAtomically(out, std::string_view("old"));
  const int status = InChild([&] {
    // The warm-up write comes before the signal is reset, so it is the reset below that is in
    // force when the real write starts.
    WriteFileAtomically(dir_ / "warmup.bmp", std::string_view("x"));
    fs::remove(dir_ / "warmup.bmp");
    // The signal back at its default kills the process inside the write.
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit limit{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // This write is expected never to return; if it did, the child would exit 0 and WIFSIGNALED
    // would fail.
    WriteFileAtomically(out, std::string(5000, 'x'));
    return 0;
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(Contents(out), "old");
  // No cleanup runs after the kill, yet the folder may hold only the original file.
  EXPECT_EQ(Names(), std::vector<std::string>{"killed.bmp"});
}

// Pieces smaller than, straddling and larger than the writer's buffer.
TEST_F(FileIOTest, AStreamedFileAppearsWholeOnlyAtCommit) {
  const fs::path out = dir_ / "streamed.jpg";
  WriteFileAtomically(out, std::string_view("old"));
  ::chmod(out.c_str(), 0604);
  std::string expected;
  {
    TAtomicFileWriter writer(out);
    for (std::size_t size : {std::size_t{1}, std::size_t{100000}, std::size_t{300000}, std::size_t{7},
                             std::size_t{1} << 20, std::size_t{200000}}) {
      std::vector<std::uint8_t> piece(size);
      // Each byte depends on its overall offset, so a lost or misplaced piece changes the
      // contents; for example the second piece starts at offset 1, giving bytes 1, 8, 15 and so
      // on, wrapping at 256.
      for (std::size_t i = 0; i < size; ++i) piece[i] = static_cast<std::uint8_t>(expected.size() + i * 7);
      expected.append(piece.begin(), piece.end());
      writer.Write(piece);
      // After every Write the target still reads "old" and no other name shows in the folder.
      EXPECT_EQ(Contents(out), "old");
      EXPECT_EQ(Names(), std::vector<std::string>{"streamed.jpg"});
    }
    writer.Commit();
  }
  EXPECT_EQ(Contents(out), expected);
  // The 0604 of the replaced file carries over to the committed one.
  EXPECT_EQ(ModeOf(out) & 07777, 0604u);
  EXPECT_EQ(Names(), std::vector<std::string>{"streamed.jpg"});
}

TEST_F(FileIOTest, AStreamedFileLeftUncommittedLeavesNothing) {
  const fs::path old = dir_ / "old.jpg";
  WriteFileAtomically(old, std::string_view("old"));
  {
    // Both writers are destroyed at the closing brace without Commit, creating first and replacing
    // second.
    TAtomicFileWriter replacing(old);
    replacing.Write(std::vector<std::uint8_t>(400000, 1));
    TAtomicFileWriter creating(dir_ / "new.jpg");
    creating.Write(std::vector<std::uint8_t>(10, 2));
  }
  EXPECT_EQ(Contents(old), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"old.jpg"});
  // Refused at once, before anything is written.
  fs::create_directories(dir_ / "folder");
  // The constructor alone throws for a folder, before any Write is called.
  EXPECT_NE(ErrorOf([&] { TAtomicFileWriter writer(dir_ / "folder"); }).find("not a regular file"), std::string::npos);
}

TEST_F(FileIOTest, ReadingSaysWhatStandsInsteadOfAFile) {
  fs::create_directories(dir_ / "folder");
  ASSERT_EQ(::mkfifo((dir_ / "holiday.txt").c_str(), 0644), 0);  // nobody writes: opening would wait forever
  struct Case {
    const char* name;
    const char* reason;
  };
  for (const Case& c : {Case{"absent.bmp", "no such file"}, Case{"absent/inner.bmp", "no such file"},
                        Case{"folder", "is a folder"}, Case{"holiday.txt", "not a regular file"}}) {
    const std::string message = ErrorOf([&] { ReadFileBytes(dir_ / c.name); });
    EXPECT_NE(message.find(c.reason), std::string::npos) << c.name << ": " << message;
    // All three ways of opening a file must give exactly the same message for each case.
    EXPECT_EQ(ErrorOf([&] { RequireReadableFile(dir_ / c.name); }), message);
    EXPECT_EQ(ErrorOf([&] { TFileReader reader(dir_ / c.name); }), message);
  }
}

TEST_F(FileIOTest, AFileReadInPiecesGivesItsBytesAndThenNothing) {
  std::string text;
  // 5000 bytes read through a 1024-byte buffer give four full pieces and a last one of 904.
  for (int i = 0; i < 5000; ++i) text += static_cast<char>('a' + i % 26);
  WriteFileAtomically(dir_ / "text", text);
  TFileReader reader(dir_ / "text");
  EXPECT_EQ(reader.Size(), text.size());
  std::string back;
  std::vector<std::uint8_t> piece(1024);
  for (std::size_t n; (n = reader.Read(piece)) > 0;) {
    back.append(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(n));
    if (back.size() < text.size()) {
      EXPECT_EQ(n, piece.size()) << "only the last piece is short";
    }
  }
  EXPECT_EQ(back, text);
  // A Read after the end keeps returning 0.
  EXPECT_EQ(reader.Read(piece), 0u);
}

}  // namespace
}  // namespace koyomaru
