#include "components/IniGT.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

#include "engine/AsciiText.h"
#include "engine/Cp932.h"
#include "engine/FileIO.h"
#include "engine/Messages.h"

namespace koyomaru {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view s) { return TrimAscii(s, kBlanks); }

// A CP932 lead byte starts a two-byte character whose second byte may be any
// of 0x40..0xFC, ASCII letters, "[", "]" and "\" among them.
bool IsLeadByte(char c) {
  auto b = static_cast<unsigned char>(c);
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Names compare without regard to the case of single-byte letters, so they
// are looked up folded to lower case; the second byte of a double-byte
// character stays as it is, or "ア" (83 41) and "ヂ" (83 61) would be one name.
std::string FoldName(std::string_view name) {
  std::string folded(name);
  for (std::size_t i = 0; i < folded.size(); ++i) {
    if (IsLeadByte(folded[i]) && i + 1 < folded.size())
      ++i;
    else
      folded[i] = LowerAscii(folded[i]);
  }
  return folded;
}

// The section name of a header line "[name]", or nothing for other lines.
std::optional<std::string_view> SectionName(std::string_view line) {
  std::string_view t = Trim(line);
  if (t.empty() || t.front() != '[') return std::nullopt;
  // The last "]" closes the name, so a "]" inside a double-byte character
  // does not end it early.
  std::size_t close = t.rfind(']');
  if (close == std::string_view::npos || close == 0) return Trim(t.substr(1));
  return Trim(t.substr(1, close - 1));
}

struct KeyLine {
  std::string_view key, value;
};

std::optional<KeyLine> ParseKeyLine(std::string_view line) {
  std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
  std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  std::string_view key = Trim(t.substr(0, eq));
  if (key.empty()) return std::nullopt;
  return KeyLine{key, Trim(t.substr(eq + 1))};
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && IsQuote(v.front()) && v.front() == v.back()) return v.substr(1, v.size() - 2);
  return v;
}

// Blanks at either end and enclosing quotes would be lost on reading, so
// such values are written inside one more pair of quotes.
std::string EncodeValue(std::string_view value) {
  std::string v(value);
  for (char& c : v)
    if (c == '\r' || c == '\n') c = ' ';
  bool blankEnds = !v.empty() && (kBlanks.find(v.front()) != std::string_view::npos ||
                                  kBlanks.find(v.back()) != std::string_view::npos);
  bool quoted = v.size() >= 2 && IsQuote(v.front()) && v.front() == v.back();
  if (blankEnds || quoted) return '"' + v + '"';
  return v;
}

// Cuts at a character boundary, so the cut never leaves half a character.
std::string_view CutToReadLimit(std::string_view v) {
  if (v.size() <= kIniMaxValueBytes) return v;
  std::size_t i = 0;
  while (i < kIniMaxValueBytes) {
    std::size_t n = (IsLeadByte(v[i]) && i + 1 < v.size()) ? 2 : 1;
    if (i + n > kIniMaxValueBytes) break;
    i += n;
  }
  return v.substr(0, i);
}

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Names and most values are ASCII, which both encodings share; only the
// rest goes through the converter.
std::string ToFile(std::string_view utf8) { return IsAscii(utf8) ? std::string(utf8) : Utf8ToCp932(utf8); }
std::string FromFile(std::string_view cp932) { return IsAscii(cp932) ? std::string(cp932) : Cp932ToUtf8(cp932); }

// Throws EFileError for a file that cannot be read or is far larger than
// any settings file, whose every line would cost memory.
TIniDocument ReadDocument(const fs::path& path) {
  TFileReader file(path);
  if (file.Size() > kIniMaxFileBytes) throw EFileError(path.string() + ": too large for a settings file");
  auto bytes = file.ReadRest(0);
  return TIniDocument(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool HasDirectoryPart(std::string_view name) { return name.find_first_of("/\\:") != std::string_view::npos; }

}  // namespace

namespace {

constexpr std::string_view kEndingText[] = {"", "\r", "\n", "\r\n"};

}  // namespace

TIniDocument::TIniDocument(std::string_view bytes) : text_(bytes) {
  // Offsets and line numbers are 32 bits, which keeps a line at 16 bytes.
  if (bytes.size() >= kNoLine) throw std::length_error("an INI file of 4 GiB or more");
  lines_.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t nl = bytes.find('\n', start);
    std::size_t end = nl == std::string_view::npos ? bytes.size() : nl;
    bool cr = end > start && bytes[end - 1] == '\r';
    if (cr) --end;
    // A carriage return that ends the file belongs to the line's ending,
    // not to its text: a line added after it turns it into CR LF.
    Ending ending =
        nl == std::string_view::npos ? (cr ? Ending::kCr : Ending::kNone) : (cr ? Ending::kCrLf : Ending::kLf);
    auto index = static_cast<std::uint32_t>(lines_.size());
    lines_.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start), index + 1, ending});
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  if (lines_.empty()) return;
  first_ = 0;
  last_ = static_cast<std::uint32_t>(lines_.size() - 1);
  lines_.back().next = kNoLine;

  Section* current = nullptr;
  for (std::uint32_t i = 0; i < lines_.size(); ++i) {
    std::string_view text = Text(i);
    if (auto name = SectionName(text)) {
      auto [at, added] = sections_.try_emplace(FoldName(*name), Section{i, {}});
      current = added ? &at->second : nullptr;
      continue;
    }
    if (!current) continue;
    if (!Trim(text).empty()) current->last = i;
    if (auto line = ParseKeyLine(text)) current->keys.try_emplace(FoldName(line->key), i);
  }
}

std::string_view TIniDocument::Text(std::uint32_t line) const {
  return std::string_view(text_).substr(lines_[line].offset, lines_[line].length);
}

void TIniDocument::SetText(std::uint32_t line, std::string_view text) {
  Line& l = lines_[line];
  // A text no longer than the old one takes its place, so rewriting the
  // same keys again and again does not grow the document.
  if (text.size() > l.length) {
    if (text.size() >= kNoLine - text_.size()) throw std::length_error("an INI document of 4 GiB or more");
    l.offset = static_cast<std::uint32_t>(text_.size());
    text_.append(text.size(), '\0');
  }
  text_.replace(l.offset, text.size(), text);
  l.length = static_cast<std::uint32_t>(text.size());
}

// Links a new line in after `after` (or starts the document).
std::uint32_t TIniDocument::Insert(std::uint32_t after, std::string_view text) {
  if (lines_.size() >= kNoLine - 1) throw std::length_error("an INI document of 4 G lines");
  auto index = static_cast<std::uint32_t>(lines_.size());
  lines_.push_back({0, 0, kNoLine, NewLineEnding()});
  SetText(index, text);
  if (after == kNoLine) {
    first_ = index;
  } else {
    // The line before gets a full line ending: it may have been the file's
    // last line without one, or with a lone carriage return.
    Line& before = lines_[after];
    if (before.ending == Ending::kNone) before.ending = NewLineEnding();
    if (before.ending == Ending::kCr) before.ending = Ending::kCrLf;
    lines_[index].next = before.next;
    before.next = index;
  }
  if (lines_[index].next == kNoLine) last_ = index;
  return index;
}

std::optional<std::string> TIniDocument::Read(std::string_view section, std::string_view key) const {
  auto s = sections_.find(FoldName(section));
  if (s == sections_.end()) return std::nullopt;
  auto k = s->second.keys.find(FoldName(key));
  if (k == s->second.keys.end()) return std::nullopt;
  return std::string(Unquote(ParseKeyLine(Text(k->second))->value));
}

TIniDocument::Ending TIniDocument::NewLineEnding() const {
  // Follow the file's own line endings; a new file gets those of the
  // Windows program, whose files users carry over.
  if (first_ != kNoLine && lines_[first_].ending == Ending::kLf) return Ending::kLf;
  return Ending::kCrLf;
}

void TIniDocument::Write(std::string_view section, std::string_view key, std::string_view value) {
  const std::string line = "=" + EncodeValue(value);
  auto s = sections_.find(FoldName(section));
  if (s == sections_.end()) {
    std::uint32_t header = Insert(last_, "[" + std::string(section) + "]");
    std::uint32_t added = Insert(header, std::string(key) + line);
    sections_.emplace(FoldName(section), Section{added, {{FoldName(key), added}}});
    return;
  }
  Section& found = s->second;
  if (auto k = found.keys.find(FoldName(key)); k != found.keys.end()) {
    // The key keeps its spelling.
    std::string spelled(ParseKeyLine(Text(k->second))->key);
    SetText(k->second, spelled + line);
    return;
  }
  // After the section's last line that is not blank, so that blank lines
  // separating it from the next section stay where they are.
  std::uint32_t added = Insert(found.last, std::string(key) + line);
  found.keys.emplace(FoldName(key), added);
  found.last = added;
}

std::string TIniDocument::Bytes() const {
  std::string out;
  out.reserve(text_.size() + 2 * lines_.size());
  for (std::uint32_t i = first_; i != kNoLine; i = lines_[i].next) {
    out += Text(i);
    out += kEndingText[static_cast<int>(lines_[i].ending)];
  }
  return out;
}

std::optional<std::int32_t> ParseIniInteger(std::string_view text) {
  std::string s(text);
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s = "$" + s.substr(2);
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  bool hex = i < s.size() && s[i] == '$';
  if (hex) ++i;
  if (i == s.size()) return std::nullopt;
  const std::uint64_t limit = hex ? 0xFFFFFFFFu : (negative ? 2147483648u : 2147483647u);
  std::uint64_t value = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    if (value > limit) return std::nullopt;
  }
  // Hexadecimal spans all 32 bits; the conversion wraps as two's complement.
  auto bits = static_cast<std::uint32_t>(value);
  if (negative) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

void TIniGT::SetDefaultDir(TIniGTDefaultDir dir) {
  defaultDir_ = dir;
  Resolve();
}

void TIniGT::SetFileName(const std::string& name) {
  fileName_ = name;
  Resolve();
}

void TIniGT::Resolve() {
  if (fileName_.empty()) {
    path_.clear();
    return;
  }
  if (HasDirectoryPart(fileName_)) {
    path_ = fileName_;
    return;
  }
  switch (defaultDir_) {
    case TIniGTDefaultDir::ddApplication: path_ = ExecutablePath().parent_path() / fileName_; break;
    case TIniGTDefaultDir::ddWindows: path_ = fs::path(kIniSystemFolder) / fileName_; break;
    case TIniGTDefaultDir::ddNone: path_ = fileName_; break;
  }
}

void TIniGT::Loaded() {
  if (!fileName_.empty()) return;
  fs::path exe = ExecutablePath().filename();
  if (exe.empty()) exe = "koyomaru";
  SetFileName(exe.replace_extension(".ini").string());
}

const TIniDocument& TIniGT::Current(TIniDocument& scratch) const {
  if (pending_) return *pending_;
  scratch = Load();
  return scratch;
}

TIniDocument TIniGT::Load() const {
  if (path_.empty()) return {};
  try {
    return ReadDocument(path_);
  } catch (const EFileError&) {
    // Reads never fail: an unreadable file reads as an empty one.
    return {};
  }
}

namespace {

[[noreturn]] void FailWrite(const fs::path& path) {
  std::error_code ec;
  fs::path full = fs::absolute(path, ec);
  throw EIniError(FormatText(Translate("IniFile", "%1 に書き込めません"), {(ec ? path : full).string()}));
}

// The current contents, which a write must keep.  A file that exists but
// cannot be read must not be replaced by one holding only the new key.
TIniDocument LoadForWriting(const fs::path& path) {
  if (path.empty()) FailWrite(path);
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found) return {};
  try {
    return ReadDocument(path);
  } catch (const EFileError&) {
    FailWrite(path);
  }
}

}  // namespace

void TIniGT::Store(const TIniDocument& document) const {
  try {
    WriteFileAtomically(path_, document.Bytes());  // through a link to its target
  } catch (const EFileError&) {
    FailWrite(path_);
  }
}

std::optional<std::string> TIniGT::RawRead(std::string_view section, std::string_view ident) const {
  TIniDocument scratch;
  auto value = Current(scratch).Read(ToFile(section), ToFile(ident));
  if (!value) return std::nullopt;
  return std::string(CutToReadLimit(*value));
}

void TIniGT::RawWrite(std::string_view section, std::string_view ident, std::string_view cp932) {
  if (pending_) {
    pending_->Write(ToFile(section), ToFile(ident), cp932);
    return;
  }
  TIniDocument document = LoadForWriting(path_);
  document.Write(ToFile(section), ToFile(ident), cp932);
  Store(document);
}

void TIniGT::Update(const std::function<void(TIniGT&)>& body) {
  if (pending_) {
    body(*this);
    return;
  }
  pending_ = LoadForWriting(path_);
  try {
    body(*this);
  } catch (...) {
    pending_.reset();
    throw;
  }
  TIniDocument document = std::move(*pending_);
  pending_.reset();
  Store(document);
}

void TIniGT::Snapshot(const std::function<void(const TIniGT&)>& body) const {
  if (pending_) {
    body(*this);
    return;
  }
  pending_ = Load();
  try {
    body(*this);
  } catch (...) {
    pending_.reset();
    throw;
  }
  pending_.reset();
}

bool TIniGT::ReadBool(std::string_view section, std::string_view ident, bool def) const {
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TIniGT::WriteBool(std::string_view section, std::string_view ident, bool value) {
  RawWrite(section, ident, value ? "1" : "0");
}

std::int32_t TIniGT::ReadInteger(std::string_view section, std::string_view ident, std::int32_t def) const {
  auto text = RawRead(section, ident);
  if (!text) return def;
  return ParseIniInteger(*text).value_or(def);
}

void TIniGT::WriteInteger(std::string_view section, std::string_view ident, std::int32_t value) {
  RawWrite(section, ident, std::to_string(value));
}

std::string TIniGT::ReadString(std::string_view section, std::string_view ident, const std::string& def) const {
  auto text = RawRead(section, ident);
  return text ? FromFile(*text) : def;
}

void TIniGT::WriteString(std::string_view section, std::string_view ident, std::string_view value) {
  RawWrite(section, ident, ToFile(value));
}

void TIniGT::ReadStrings(std::string_view section, std::string_view ident, std::vector<std::string>& list) const {
  std::string prefix = std::string(ident) + ".";
  auto current = static_cast<std::int32_t>(std::min<std::size_t>(list.size(), kIniMaxListItems));
  std::int32_t count = std::min<std::int32_t>(ReadInteger(section, prefix + "Count", current), kIniMaxListItems);
  // One read of the file for all items.
  TIniDocument scratch;
  const TIniDocument& document = Current(scratch);
  std::string cpSection = ToFile(section);
  std::vector<std::string> items;
  for (std::int32_t i = 0; i < count; ++i) {
    auto index = static_cast<std::size_t>(i);
    std::string def = index < list.size() ? list[index] : std::string();
    auto text = document.Read(cpSection, ToFile(prefix + std::to_string(i)));
    items.push_back(text ? FromFile(CutToReadLimit(*text)) : def);
  }
  list = std::move(items);
}

void TIniGT::WriteStrings(std::string_view section, std::string_view ident, const std::vector<std::string>& list) {
  Update([&](TIniGT& ini) {
    std::string prefix = std::string(ident) + ".";
    ini.WriteInteger(section, prefix + "Count", static_cast<std::int32_t>(list.size()));
    for (std::size_t i = 0; i < list.size(); ++i) ini.WriteString(section, prefix + std::to_string(i), list[i]);
  });
}

void TIniGT::ReadFont(std::string_view section, std::string_view ident, TFont& font) const {
  std::string prefix = std::string(ident) + ".";
  TFont read;
  read.Name = ReadString(section, prefix + "Name", font.Name);
  read.Size = ReadInteger(section, prefix + "Size", font.Size);
  read.Color = ReadInteger(section, prefix + "Color", font.Color);
  read.Style = ReadInteger(section, prefix + "Style", font.Style) & 0xFF;
  read.Charset = DEFAULT_CHARSET;
  font = read;
}

void TIniGT::WriteFont(std::string_view section, std::string_view ident, const TFont& font) {
  Update([&](TIniGT& ini) {
    std::string prefix = std::string(ident) + ".";
    ini.WriteString(section, prefix + "Name", font.Name);
    ini.WriteInteger(section, prefix + "Size", font.Size);
    ini.WriteInteger(section, prefix + "Color", font.Color);
    ini.WriteInteger(section, prefix + "Style", font.Style);
  });
}

}  // namespace koyomaru
