#include "pictures/EffectBmp.h"

#include <algorithm>
#include <functional>
#include <system_error>

#include "engine/AsciiText.h"
#include "engine/FileIO.h"
#include "pictures/Icon.h"
#include "pictures/Jpeg.h"
#include "pictures/Mag.h"
#include "pictures/PictureError.h"
#include "pictures/Q0Bmp.h"
#include "pictures/png/PngGraphic.h"
#include "pictures/spi/SPIBmp.h"

namespace koyomaru {
namespace {

// A TBitmap seen as a picture reader.
class TBitmapReader : public TBitmapGraphic {
 public:
  void LoadFromBytes(std::span<const std::uint8_t> bytes) override { bitmap_.LoadFromBytes(bytes); }
  // Reads the headers first and the rows into the picture, never the whole file.
  void LoadFromFile(const std::filesystem::path& path) override { bitmap_.LoadFromFile(path); }
};

struct ReaderRow {
  const char* extension;
  std::function<std::unique_ptr<TGraphic>()> create;
};

template <typename T>
std::unique_ptr<TGraphic> Make() {
  return std::make_unique<T>();
}

const std::vector<ReaderRow>& ReaderTable() {
  static const std::vector<ReaderRow> table = {
      {".bmp", Make<TBitmapReader>},
      {".jpeg", Make<TJPEGImage>},
      {".jpg", Make<TJPEGImage>},
      {".png", Make<TPngGraphic>},
      {".mag", Make<TMAGImage>},
      {".rgb", Make<TQ0Bitmap>},
      {".q0", Make<TQ0Bitmap>},
      {".ico", MakeIconReader},
  };
  return table;
}

// The formats the working image reads itself.  A plug-in extension found
// anywhere in this text is not registered: a substring test, so "pg" and
// "ag" are dropped too while "png" is kept.
constexpr std::string_view kOwnFormats = "bmp,jpg,jpeg,rgb,q0,mag,ico";

}  // namespace

TEffectBitmap::TEffectBitmap(const TWorkingImageOptions& options)
    : formats_{{"wmf", "メタファイル"},
               {"emf", "エンハンス メタファイル"},
               {"ico", "アイコン"},
               {"bmp", "ビットマップ"},
               {"jpeg", "JPEG イメージファイル"},
               {"jpg", "JPEG イメージファイル"},
               {"q0", "フルカラーベタ"},
               {"rgb", "フルカラーベタ"},
               {"mag", "MAki chan Graphic format"},
               {"png", "PNG Format"}} {
  if (options.StartPluginHost) StartPluginHost(options);
}

void TEffectBitmap::StartPluginHost(const TWorkingImageOptions& options) {
  pluginHost_ = std::make_unique<TSPIs>();
  pluginHost_->SusieFolder = options.UserPluginFolder;
  if (!options.SystemPluginFolder.empty()) {
    pluginHost_->SearchOptions.insert(TSPISearchOption::spsSystemDir);
    pluginHost_->SystemFolder = options.SystemPluginFolder;
  }
  pluginHost_->OnPictureRegister = [](void*, TSPI&, const std::string& extension, const std::string&,
                                      TGraphicClass& graphicClass) {
    if (kOwnFormats.find(LowerAscii(extension)) != std::string_view::npos) graphicClass = nullptr;
  };
  pluginHost_->OnSearch = [](void*, TSPI& spi, bool& accept) { accept = dynamic_cast<TInSPI*>(&spi) != nullptr; };
  pluginHost_->PictureRegistry = [this](const std::string& extension, const std::string& description, TGraphicClass) {
    formats_.push_back({LowerAscii(extension), description});
  };
}

// Loading the plug-ins is most of a short run's start, so it waits until a
// file or the format list needs them.
void TEffectBitmap::LoadPlugins() const {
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

bool TEffectBitmap::ReadsWithQt(const std::filesystem::path& path) { return LowerExtension(path) == ".ico"; }

bool TEffectBitmap::ReadsItself(const std::filesystem::path& path) {
  const std::string ext = LowerExtension(path);
  for (const ReaderRow& row : ReaderTable())
    if (ext == row.extension) return true;
  return false;
}

TEffectBitmap::~TEffectBitmap() = default;

std::unique_ptr<TGraphic> TEffectBitmap::CreateReader(const std::filesystem::path& path) {
  const std::string ext = LowerExtension(path);
  for (const ReaderRow& row : ReaderTable())
    if (ext == row.extension) return row.create();
  return std::make_unique<TSPIBitmap>();
}

void TEffectBitmap::LoadFromFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;
  RequireReadableFile(path);  // a folder or a FIFO gets its own message, before any reader
  if (!ReadsItself(path)) LoadPlugins();
  std::unique_ptr<TGraphic> reader = CreateReader(path);
  if (OnProgress) reader->OnProgress = OnProgress;
  reader->LoadFromFile(path);
  reader->MoveTo(bitmap_);
  Changed();
}

void TEffectBitmap::SaveToFile(const std::filesystem::path& path) const { bitmap_.SaveToFile(path); }

void TEffectBitmap::SaveToJpegFile(const std::filesystem::path& path, std::uint8_t quality, bool progressive) {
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
  if (!pasted) throw EPictureError("Unsupported clipboard format");
  bitmap_ = std::move(*pasted);
  Changed();
  return true;
}

bool TEffectBitmap::CopyToClipboard(TClipboardTarget& clipboard) const {
  if (bitmap_.Empty()) return false;
  clipboard.SetBitmap(bitmap_);
  return true;
}

void TEffectBitmap::Changed() {
  if (OnChange) OnChange(this);
}

}  // namespace koyomaru
