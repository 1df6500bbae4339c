/*
 * Holds the working picture and a plug-in host that is set up at once but searched only on first
 * need. The constructor fills the format list with the program's own readers; the host's callbacks
 * clear the class of a plug-in format an own format hides, accept only input plug-ins and append
 * each registered format after the own ones. Loading picks an own reader by the path and otherwise
 * searches the plug-ins once and hands the file to a plug-in bitmap. Each load, paste and JPEG
 * save moves the new picture into bitmap_ and ends with Changed().
 */
#include "pictures/EffectBmp.h"

#include <algorithm>
#include <string_view>
#include <system_error>

#include "engine/AsciiText.h"
#include "engine/FileIO.h"
#include "engine/Messages.h"
#include "pictures/Jpeg.h"
#include "pictures/PictureError.h"
#include "pictures/PictureFormats.h"
#include "pictures/spi/SPIBmp.h"

namespace koyomaru {
namespace {

// A plug-in's format that one of the image's own formats hides.
bool HiddenFromPlugins(std::string_view extension) {
  // A substring match: an own format hides a plug-in extension when its HidesPlugins is set and
  // its Extension contains the plug-in's lower-case extension anywhere.
  const auto& formats = ReaderFormats();
  return std::any_of(formats.begin(), formats.end(), [&](const TReaderFormat& f) {
    return f.HidesPlugins && f.Extension.find(extension) != std::string_view::npos;
  });
}

// The image's own formats, as the list starts.
std::vector<TPictureFormat> OwnFormats() {
  std::vector<TPictureFormat> formats;
  // The language is set before any image is made, and stays.
  for (const TReaderFormat& f : ReaderFormats())
    formats.push_back({std::string(f.Extension), Translate("PictureFormats", f.Name.data())});
  return formats;
}

}  // namespace

TEffectBitmap::TEffectBitmap(const TWorkingImageOptions& options) : formats_(OwnFormats()) {
  if (options.StartPluginHost) StartPluginHost(options);
}

void TEffectBitmap::StartPluginHost(const TWorkingImageOptions& options) {
  // Only the host object and its folders are set up here; no plug-in is searched until LoadPlugins
  // runs.
  pluginHost_ = std::make_unique<TSPIs>();
  pluginHost_->SusieFolder = options.UserPluginFolder;
  if (!options.SystemPluginFolder.empty()) {
    // The system folder joins the search only when one is given.
    pluginHost_->SearchOptions.insert(TSPISearchOption::spsSystemDir);
    pluginHost_->SystemFolder = options.SystemPluginFolder;
  }
  pluginHost_->OnPictureRegister = [](void*, TSPI&, const std::string& extension, const std::string&,
                                      TGraphicClass& graphicClass) {
    // Extensions are lower-cased before the comparison; a null class is what this callback leaves
    // for a format an own reader covers.
    if (HiddenFromPlugins(LowerAscii(extension))) graphicClass = nullptr;
  };
  // Only input plug-ins are accepted; any other kind is passed over by the search.
  pluginHost_->OnSearch = [](void*, TSPI& spi, bool& accept) { accept = dynamic_cast<TInSPI*>(&spi) != nullptr; };
  // Captures this; pluginHost_ is a member, so the host and this callback cannot outlive the
  // image.
  pluginHost_->PictureRegistry = [this](const std::string& extension, const std::string& description, TGraphicClass) {
    formats_.push_back({LowerAscii(extension), description});
  };
}

// Loading the plug-ins is most of a short run's start, so it waits until a
// file or the format list needs them.
void TEffectBitmap::LoadPlugins() const {
  // The flag is set before Search, so a search that throws is not retried and a call made during
  // it returns at once.
  if (!pluginHost_ || pluginsSearched_) return;
  pluginsSearched_ = true;
  pluginHost_->Search("*.spi");
}

const std::vector<TPictureFormat>& TEffectBitmap::Formats() const {
  LoadPlugins();
  return formats_;
}

TSPIs* TEffectBitmap::PluginHost() const {
  LoadPlugins();
  return pluginHost_.get();
}

TEffectBitmap::~TEffectBitmap() = default;

void TEffectBitmap::LoadFromFile(const std::filesystem::path& path) {
  std::error_code ec;
  // A missing file, or one whose existence cannot be checked, returns quietly: the picture stays
  // and OnChange is not called.
  if (!std::filesystem::exists(path, ec)) return;
  RequireReadableFile(path);  // a folder or a FIFO gets its own message, before any reader
  const TReaderFormat* own = ReaderFormatOf(path);
  // The plug-ins are searched only for a path with no own reader.
  if (!own) LoadPlugins();
  std::unique_ptr<TGraphic> reader = own ? MakeReader(*own) : std::make_unique<TSPIBitmap>();
  if (OnProgress) reader->OnProgress = OnProgress;
  reader->LoadFromFile(path);
  // Reached only when the reader did not throw, so a failed load leaves bitmap_ and the listeners
  // untouched.
  reader->MoveTo(bitmap_);
  Changed();
}

void TEffectBitmap::SaveToFile(const std::filesystem::path& path) const { bitmap_.SaveToFile(path); }

void TEffectBitmap::SaveToJpegFile(const std::filesystem::path& path, std::uint8_t quality, bool progressive) {
  // Encoded in memory, written, then decoded back, so the held picture carries the same JPEG
  // losses as the file.
  std::vector<std::uint8_t> bytes = EncodeJpeg(bitmap_, quality, progressive);
  WriteFileAtomically(path, bytes);
  TJPEGImage decoded;
  decoded.LoadFromBytes(bytes);
  decoded.MoveTo(bitmap_);
  Changed();
}

bool TEffectBitmap::CanPaste(const TClipboardSource& clipboard) const {
  return clipboard.HasBitmap() || clipboard.HasOtherPicture();
}

bool TEffectBitmap::PasteFromClipboard(const TClipboardSource& clipboard) {
  if (!CanPaste(clipboard)) return false;
  std::optional<TBitmap> pasted = clipboard.GetBitmap();
  // HasOtherPicture can make CanPaste true while GetBitmap still finds nothing; that case throws
  // instead of returning false.
  if (!pasted) throw EPictureError("Unsupported clipboard format");
  bitmap_ = std::move(*pasted);
  Changed();
  return true;
}

bool TEffectBitmap::CopyToClipboard(TClipboardTarget& clipboard) const {
  // An empty picture leaves the clipboard alone and reports false.
  if (bitmap_.Empty()) return false;
  clipboard.SetBitmap(bitmap_);
  return true;
}

void TEffectBitmap::Changed() {
  if (OnChange) OnChange(this);
}

}  // namespace koyomaru
