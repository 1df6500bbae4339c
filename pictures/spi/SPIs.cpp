/*
 * Loads picture plug-ins from shared libraries and keeps them in one host table. TLibrary owns the
 * dlopen handle, and TSPI and its subclasses call the plug-in's exported functions through it, so
 * that an exception coming out of a plug-in becomes an empty or error result. TSPIs is a single
 * live host, reachable through Instance(). It lists the folders picked by SearchOptions, loads
 * each matching library under the class its API version names, and appends it to the table. Input
 * plug-ins then register their extensions. GetSPIs later hands the table out for a file name, with
 * plug-ins whose filters match the extension first.
 */
#include "pictures/spi/SPIs.h"

#include <dlfcn.h>
#include <fnmatch.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "engine/AsciiText.h"
#include "engine/Messages.h"
#include "engine/Paths.h"

namespace koyomaru {

namespace fs = std::filesystem;

// The graphic class offered for every registered extension; it stays null until a unit such as
// SPIBmp assigns it, and while null, formats are registered only if OnPictureRegister supplies a
// class.
TGraphicClass PluginGraphicClass = nullptr;

namespace {

// The one live host: the constructor throws if it is already set, and a destructor clears it only
// when it points at that host.
TSPIs* g_host = nullptr;

// A plug-in that answers every info number would keep the reader going
// for ever; no real plug-in lists this many formats.
constexpr int kMaxPatternPairs = 256;

std::string Trim(std::string_view s) { return std::string(TrimAscii(s)); }

// The extension a pattern ends in: the text after its last dot.
std::string PatternExtension(const std::string& pattern) {
  // Takes the text after the last dot of the whole filter, trimmed: "*.pic" gives "pic", and a
  // filter with no dot gives an empty string.
  std::size_t dot = pattern.rfind('.');
  return dot == std::string::npos ? std::string() : Trim(pattern.substr(dot + 1));
}

// Keeps empty pieces: "a;;b" gives {"a", "", "b"}, and an empty text gives one empty piece.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(separator, start);
    pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return pieces;
    start = end + 1;
  }
}

std::optional<fs::path> ApplicationFolder() {
  fs::path exe = ExecutablePath();
  if (exe.empty()) return std::nullopt;
  return exe.parent_path();
}

}  // namespace

std::string toText(TSPIErrorKind kind, const std::string& function, const std::string& file) {
  switch (kind) {
    case TSPIErrorKind::MultipleHosts: return Translate("SusiePlugins", "TSPIs は複数生成できません");
    case TSPIErrorKind::LoadFailed:
      return FormatText(Translate("SusiePlugins", "%1:Susie Pluginがロードできませんでした"), {file});
    case TSPIErrorKind::InvalidAPI:
      return FormatText(Translate("SusiePlugins", "%1は[%2]では使えないSusie Plugin APIです"), {function, file});
  }
  return {};
}

// ---- libraries

namespace {

// False when stat fails; otherwise true only for files owned by root or the effective user with
// neither group nor other write bits set.
bool OnlyOwnerMayWrite(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  const bool trustedOwner = st.st_uid == 0 || st.st_uid == ::geteuid();
  return trustedOwner && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

TLibrary::TLibrary(const fs::path& path) : given_(path) {
  // RTLD_NOW: a library with unresolved symbols fails here, not in the
  // middle of a decode.
  handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw ESPILoadError(path.string());
}

// The handle is never null here, since the constructor throws when dlopen fails.
TLibrary::~TLibrary() { ::dlclose(handle_); }

void* TLibrary::Symbol(const char* name) const { return ::dlsym(handle_, name); }

// Prefers the name the dynamic loader recorded in the link map, then resolves it through realpath;
// if that fails, the path given to the constructor is returned unchanged.
fs::path TLibrary::FullPath() const {
  link_map* map = nullptr;
  const char* name = given_.c_str();
  if (::dlinfo(handle_, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name) name = map->l_name;
  if (char* real = ::realpath(name, nullptr)) {
    fs::path full(real);
    std::free(real);
    return full;
  }
  return given_;
}

// ---- plug-in objects

TSPI::TSPI(const fs::path& fileName) : library_(std::make_unique<TLibrary>(fileName)) {
  // The stored name is the resolved path, so it compares equal to the canonical paths SearchFolder
  // checks with IndexOfFileName.
  fileName_ = library_->FullPath();
}

void TSPI::Require(const char* function) const {
  if (!library_->Symbol(function)) throw ESPIInvalidAPI(function, fileName_.string());
}

// Each subclass's CheckAPI runs its base's first and then adds its own required exports, so a
// missing function throws ESPIInvalidAPI naming it.
void TSPI::CheckAPI() { Require("GetPluginInfo"); }

std::string TSPI::GetPluginInfo(int number) const {
  auto get = Function<decltype(&::GetPluginInfo)>("GetPluginInfo");
  if (!get) throw ESPIInvalidAPI("GetPluginInfo", fileName_.string());
  // One byte more than offered, so the text ends even if the plug-in
  // fills the whole buffer without a terminator.
  std::array<char, 256> buffer{};
  int length = 0;
  try {
    // Only 255 bytes are offered, so buffer[255] stays zero whatever the plug-in writes.
    length = get(number, buffer.data(), 255);
  } catch (...) {
    return {};  // a plug-in that throws has nothing to tell
  }
  if (length <= 0) return {};
  // A reported length above 255 is clamped, and the text also stops at the first zero byte, so an
  // overstated length cannot read past the buffer.
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), 255);
  return std::string(buffer.data(), ::strnlen(buffer.data(), n));
}

// Info number 0 is the API version and 1 the name; then 2k+2 is a filter and 2k+3 its description.
// A plug-in with two formats answers 2 to 5 and returns empty at 6, which ends the loop.
void TSPI::ReadInfo() {
  apiVersion_ = GetPluginInfo(0);
  pluginName_ = GetPluginInfo(1);
  for (int k = 0; k < kMaxPatternPairs; ++k) {
    std::string filter = GetPluginInfo(2 * k + 2);
    std::string description = GetPluginInfo(2 * k + 3);
    if (filter.empty() || description.empty()) break;
    filters_.push_back(std::move(filter));
    descriptions_.push_back(std::move(description));
  }
}

void TLoaderSPI::CheckAPI() {
  TSPI::CheckAPI();
  Require("IsSupported");
}

int TLoaderSPI::IsSupported(const std::string& fileName, const void* data) const {
  auto f = Function<decltype(&::IsSupported)>("IsSupported");
  if (!f) throw ESPIInvalidAPI("IsSupported", FileName().string());
  try {
    return f(fileName.c_str(), data);
  } catch (...) {
    return 0;  // an exception out of a plug-in is its refusal, not our end
  }
}

void TInSPI::CheckAPI() {
  TLoaderSPI::CheckAPI();
  Require("GetPictureInfo");
  Require("GetPicture");
}

int TInSPI::GetPictureInfo(const std::uint8_t* data, std::size_t length, KoyomaruSpiPictureInfo& info) const {
  auto f = Function<decltype(&::GetPictureInfo)>("GetPictureInfo");
  if (!f) throw ESPIInvalidAPI("GetPictureInfo", FileName().string());
  try {
    // The picture is always passed as a memory block; the file-name argument carries the buffer's
    // address.
    return f(reinterpret_cast<const char*>(data), static_cast<std::intptr_t>(length), SPI_INPUT_MEMORY, &info);
  } catch (...) {
    return SPI_INTERNAL_ERROR;
  }
}

int TInSPI::GetPicture(const std::uint8_t* data, std::size_t length, void** bitmapInfo, void** bits,
                       KoyomaruSpiProgress progress, std::intptr_t user) const {
  auto f = Function<decltype(&::GetPicture)>("GetPicture");
  if (!f) throw ESPIInvalidAPI("GetPicture", FileName().string());
  try {
    return f(reinterpret_cast<const char*>(data), static_cast<std::intptr_t>(length), SPI_INPUT_MEMORY, bitmapInfo,
             bits, progress, user);
  } catch (...) {
    return SPI_INTERNAL_ERROR;
  }
}

void TAmSPI::CheckAPI() {
  TLoaderSPI::CheckAPI();
  Require("GetArchiveInfo");
  Require("GetFileInfo");
  Require("GetFile");
}

// ---- the host

TSPIs::TSPIs() {
  if (g_host) throw ESPIMultipleHosts();
  g_host = this;
}

// Clearing the table destroys each plug-in object, which unloads its library.
TSPIs::~TSPIs() {
  if (g_host == this) g_host = nullptr;
  Clear();
}

TSPIs* TSPIs::Instance() { return g_host; }

void TSPIs::Loaded() {
  if (AutoSearch) Search("*.spi");
}

// Folders come in a fixed order: Susie, application, current, system, Windows. A folder may appear
// twice, but a file already in the table is skipped by SearchFolder.
std::vector<fs::path> TSPIs::SearchFolders() const {
  std::vector<fs::path> folders;
  auto has = [this](TSPISearchOption o) { return SearchOptions.count(o) != 0; };
  if (has(TSPISearchOption::spsSusieDir)) {
    if (!SusieFolder.empty()) folders.push_back(SusieFolder);
  }
  if (has(TSPISearchOption::spsAppDir))
    if (std::optional<fs::path> app = ApplicationFolder()) folders.push_back(*app);
  if (has(TSPISearchOption::spsCurrentDir)) {
    std::error_code ec;
    fs::path current = fs::current_path(ec);
    if (!ec) folders.push_back(current);
  }
  if (has(TSPISearchOption::spsSystemDir) && !SystemFolder.empty()) folders.push_back(SystemFolder);
  if (has(TSPISearchOption::spsWindowsDir)) folders.push_back(kSPIWindowsDir);
  return folders;
}

void TSPIs::Search(const std::string& mask) {
  fs::path m(mask);
  if (m.has_parent_path()) {
    SearchFolder(m.parent_path(), m.filename().string());
    return;
  }
  for (const fs::path& folder : SearchFolders()) SearchFolder(folder, mask);
}

void TSPIs::SearchFolder(const fs::path& folder, const std::string& pattern) {
  // Listed first, loaded afterwards: a library loaded from this folder does
  // not hide another entry of the same folder.  Sorted by name, as the
  // original platform's file system lists them, so the order is stable.
  // Code loaded from a folder or file that others may write is theirs to
  // choose; such places are passed over, as a careful program treats its
  // own configuration.
  if (!OnlyOwnerMayWrite(folder)) return;
  std::vector<fs::path> found;
  std::error_code ec;
  // A listing error ends the walk quietly and keeps what was found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;  // hidden
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;  // folders, devices, dangling links
    if (::fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) != 0) continue;
    // The table holds resolved paths; compare like with like.
    fs::path full = fs::weakly_canonical(it->path(), typeError);
    if (typeError) full = it->path();
    // Files already loaded, or writable by others, are skipped before any library is opened.
    if (IndexOfFileName(full) >= 0 || !OnlyOwnerMayWrite(full)) continue;
    found.push_back(full);
  }
  std::sort(found.begin(), found.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
  for (const fs::path& file : found) {
    bool accept = true;
    // OnSearching can refuse a file by path before it is loaded; OnSearch sees the loaded plug-in
    // and can still refuse it.
    if (OnSearching) OnSearching(this, file, accept);
    if (!accept) continue;
    std::unique_ptr<TSPI> spi = CreatePlugin(file);
    if (!spi) continue;
    try {
      accept = true;
      if (OnSearch) OnSearch(this, *spi, accept);
      if (accept) Add(std::move(spi));
    } catch (...) {
      // The plug-in object is destroyed with `spi`; the search goes on.
    }
  }
}

// Loads the file once as a plain TSPI to read its API version, then creates the object of the
// class that version names from the same file; unknown versions stay plain TSPI. Any ESPIError,
// such as a failed load or a missing export, yields null.
std::unique_ptr<TSPI> TSPIs::CreatePlugin(const fs::path& fileName) {
  try {
    std::unique_ptr<TSPI> probe = TSPI::Create<TSPI>(fileName);
    const std::string& version = probe->APIVersion();
    TSPIClass cls = TSPI::Class<TSPI>();
    if (version == "00IN")
      cls = TSPI::Class<TInSPI>();
    else if (version == "00AM")
      cls = TSPI::Class<TAmSPI>();
    else if (version == "00XN")
      cls = TSPI::Class<TXnSPI>();
    return cls.Create(fileName);
  } catch (const ESPIError&) {
    return nullptr;
  }
}

void TSPIs::Add(std::unique_ptr<TSPI> spi) { Insert(Count(), std::move(spi)); }

// Index equal to Count() appends; anything outside 0..Count() throws before the table changes.
void TSPIs::Insert(int index, std::unique_ptr<TSPI> spi) {
  if (index < 0 || index > Count()) throw std::out_of_range("TSPIs::Insert: index out of range");
  // The reference is taken before the unique_ptr is moved into the table.
  TSPI& added = *spi;
  table_.insert(table_.begin() + index, std::move(spi));
  RegisterFormats(added);
}

// Only input plug-ins register. Each filter is split on ';', the pieces are walked from last to
// first, and the extension is the text after the first dot: "*.jpg;*.jpeg" registers "jpeg" and
// then "jpg", and "*.tar.gz" gives "tar.gz". OnPictureRegister may replace the class or null it to
// skip that extension.
void TSPIs::RegisterFormats(TSPI& spi) {
  if (!dynamic_cast<TInSPI*>(&spi)) return;
  for (std::size_t i = 0; i < spi.Filters().size(); ++i) {
    const std::string description = spi.Descriptions()[i];
    std::vector<std::string> pieces = Split(spi.Filters()[i], ';');
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
      std::size_t dot = piece->find('.');
      std::string extension = Trim(dot == std::string::npos ? *piece : piece->substr(dot + 1));
      if (extension.empty()) continue;  // "*.a;" has no second format
      TGraphicClass graphicClass = PluginGraphicClass;
      if (OnPictureRegister) OnPictureRegister(this, spi, extension, description, graphicClass);
      if (graphicClass && PictureRegistry) PictureRegistry(extension, description, graphicClass);
    }
  }
}

// Returns -1 when no plug-in has that resolved path.
int TSPIs::IndexOfFileName(const fs::path& fileName) const {
  // Exact comparison: the file system here tells "A.spi" from "a.spi".
  for (int i = 0; i < Count(); ++i)
    if (table_[static_cast<std::size_t>(i)]->FileName() == fileName) return i;
  return -1;
}

// Erasing destroys the plug-in and unloads its library.
void TSPIs::Delete(int index) {
  if (index < 0 || index >= Count()) throw std::out_of_range("TSPIs::Delete: index out of range");
  table_.erase(table_.begin() + index);
}

void TSPIs::Clear() { table_.clear(); }

// Keeps only plug-ins of one of the given classes. Those with a filter whose extension equals the
// file's, ignoring ASCII case, come first in reverse table order, and the rest follow in table
// order. With table [A:*.jpg, B:*.png, C:*.jpg] and "x.JPG", the list is C, A, B.
void TSPIs::GetSPIs(const std::vector<TSPIClass>& classes, std::vector<TSPI*>& list, const fs::path& fileName) const {
  std::string ext = fileName.extension().string();
  // Drops the leading dot that extension() keeps.
  if (!ext.empty()) ext.erase(0, 1);
  std::vector<TSPI*> front, back;
  list.clear();
  for (const auto& spi : table_) {
    if (std::none_of(classes.begin(), classes.end(), [&](const TSPIClass& c) { return c.Is(*spi); })) continue;
    const bool matches =
        !ext.empty() && std::any_of(spi->Filters().begin(), spi->Filters().end(), [&](const std::string& f) {
          return EqualsIgnoringAsciiCase(PatternExtension(f), ext);
        });
    (matches ? front : back).push_back(spi.get());
  }
  // Matching plug-ins were put in front one by one: the last added first.
  list.insert(list.end(), front.rbegin(), front.rend());
  list.insert(list.end(), back.begin(), back.end());
}

}  // namespace koyomaru
