#pragma once
// The INI settings store: typed reads and writes on one INI file in the
// Windows profile format, kept in CP932 on disk and UTF-8 inside.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Paths.h"
#include "engine/Types.h"

namespace koyomaru {

// A write that the file system refused.  The message is
// "<full path> に書き込めません", or its English.
class EIniError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text of one INI file, line by line, as CP932 bytes.  Sections and
// keys match without regard to ASCII case, as the Windows profile functions
// do; a write touches only the line of its key (or adds one), so comments,
// blank lines, unknown keys and line endings stay as they were.
class TIniDocument {
 public:
  TIniDocument() = default;
  // Throws std::length_error for 4 GiB or more.
  explicit TIniDocument(std::string_view bytes);

  // The stored value of the first matching key of the first matching
  // section, with surrounding blanks and one pair of enclosing quotes removed.
  std::optional<std::string> Read(std::string_view section, std::string_view key) const;
  // All arguments are CP932.  Line breaks in `value` become blanks: the
  // format has no way to hold them, and left alone they would start new keys.
  void Write(std::string_view section, std::string_view key, std::string_view value);

  std::string Bytes() const;

 private:
  enum class Ending : std::uint8_t { kNone, kCr, kLf, kCrLf };
  static constexpr std::uint32_t kNoLine = UINT32_MAX;
  // A line is a piece of text_ plus its ending.  Lines are never moved: an
  // added line is linked in after its neighbour, so adding thousands of keys
  // to a large file costs no more than writing them.
  struct Line {
    std::uint32_t offset = 0, length = 0;
    std::uint32_t next = kNoLine;  // the line that follows it in the file
    Ending ending = Ending::kNone;
  };
  struct Section {
    std::uint32_t last;                                   // its last line that is not blank: new keys follow it
    std::unordered_map<std::string, std::uint32_t> keys;  // folded name -> line
  };
  std::string_view Text(std::uint32_t line) const;
  void SetText(std::uint32_t line, std::string_view text);
  std::uint32_t Insert(std::uint32_t after, std::string_view text);
  Ending NewLineEnding() const;

  std::string text_;         // the file's bytes, then the texts written since
  std::vector<Line> lines_;  // in the order read or added
  std::uint32_t first_ = kNoLine, last_ = kNoLine;
  // Where each section and key first appears, by folded name; a repeated
  // section is not searched.  Built once while reading, kept up to date by
  // writes.
  std::unordered_map<std::string, Section> sections_;
};

// The longest string a read returns, in CP932 bytes: the profile functions
// read into a buffer of 2048 bytes with the terminating zero.
constexpr std::size_t kIniMaxValueBytes = 2047;

// The largest file the store reads, 32 MiB: a few times the largest file
// it writes itself (4096 list items of 2047 bytes).  A larger file reads as
// an empty one and is never replaced.
constexpr std::uint64_t kIniMaxFileBytes = std::uint64_t{32} << 20;

// The most items a list read returns.  The count key alone decides the
// length of a list, padded with empty items; without a bound a damaged count
// of two thousand million would exhaust memory.
constexpr std::int32_t kIniMaxListItems = 4096;

// ReadInteger's text-to-integer rules: an optional sign, then decimal digits
// or "$" and hexadecimal digits; "0x"/"0X" before at least one more character
// counts as "$".  Hexadecimal covers all 32 bits (so $FFFFFFFF is -1).
std::optional<std::int32_t> ParseIniInteger(std::string_view text);

enum class TIniGTDefaultDir { ddApplication, ddWindows, ddNone };

// Stands in for the Windows directory of ddWindows: the system-wide
// configuration folder.
inline constexpr const char* kIniSystemFolder = "/etc";

class TIniGT {
 public:
  TIniGT() = default;

  TIniGTDefaultDir DefaultDir() const { return defaultDir_; }
  void SetDefaultDir(TIniGTDefaultDir dir);
  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& name);
  // The file the store reads and writes, as resolved from FileName.
  const std::filesystem::path& Path() const { return path_; }
  // Supplies the default name, the executable's name with ".ini", when no
  // FileName has been set.
  void Loaded();

  bool ReadBool(std::string_view section, std::string_view ident, bool def) const;
  void WriteBool(std::string_view section, std::string_view ident, bool value);
  std::int32_t ReadInteger(std::string_view section, std::string_view ident, std::int32_t def) const;
  void WriteInteger(std::string_view section, std::string_view ident, std::int32_t value);
  // Strings are UTF-8 here and CP932 in the file.
  std::string ReadString(std::string_view section, std::string_view ident, const std::string& def) const;
  void WriteString(std::string_view section, std::string_view ident, std::string_view value);
  // The list's current items are the defaults of the items read.
  void ReadStrings(std::string_view section, std::string_view ident, std::vector<std::string>& list) const;
  void WriteStrings(std::string_view section, std::string_view ident, const std::vector<std::string>& list);
  // The font's current values are the defaults; pitch and character set
  // become those of a new font.
  void ReadFont(std::string_view section, std::string_view ident, TFont& font) const;
  void WriteFont(std::string_view section, std::string_view ident, const TFont& font);

  // Runs `body` with every read and write on one copy of the file, which is
  // written once at the end.  If `body` throws, the file stays as it was.
  void Update(const std::function<void(TIniGT&)>& body);
  // Runs `body` with every read on one reading of the file, so a group of
  // reads sees one consistent state and the file is parsed once.
  void Snapshot(const std::function<void(const TIniGT&)>& body) const;

 private:
  TIniDocument Load() const;
  const TIniDocument& Current(TIniDocument& scratch) const;
  void Store(const TIniDocument& document) const;
  std::optional<std::string> RawRead(std::string_view section, std::string_view ident) const;
  void RawWrite(std::string_view section, std::string_view ident, std::string_view cp932);
  void Resolve();

  TIniGTDefaultDir defaultDir_ = TIniGTDefaultDir::ddApplication;
  std::string fileName_;
  std::filesystem::path path_;
  // Set only while Update or Snapshot runs.
  mutable std::optional<TIniDocument> pending_;
};

}  // namespace koyomaru
