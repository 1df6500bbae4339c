#pragma once
// The working image: the background picture the calendar is drawn on.  It
// picks a reader by the file's extension, saves as BMP or JPEG and tells its
// owner after every change.  No widget code: the windows and the batch mode
// share it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/AsciiText.h"
#include "pictures/Bitmap.h"
#include "pictures/Graphic.h"
#include "pictures/spi/SPIs.h"

namespace koyomaru {

// One entry of the picture-format list the Open dialog is built from.
struct TPictureFormat {
  std::string Extension;    // lower case, without the dot
  std::string Description;  // UTF-8, in the interface's language
  bool operator==(const TPictureFormat&) const = default;
};

// What the desktop program's clipboard offers; the working image only asks.
class TClipboardSource {
 public:
  virtual ~TClipboardSource() = default;
  virtual bool HasBitmap() const = 0;
  // Any other picture format a registered picture class could read.
  virtual bool HasOtherPicture() const = 0;
  // The bitmap, with the clipboard's palette when one is offered.
  virtual std::optional<TBitmap> GetBitmap() const = 0;
};

// Where the desktop program's clipboard takes a picture; the working image
// only hands it over.
class TClipboardTarget {
 public:
  virtual ~TClipboardTarget() = default;
  // The picture as a device-independent bitmap, with its palette.
  virtual void SetBitmap(const TBitmap& bitmap) = 0;
};

// What a working image does about picture plug-ins.
struct TWorkingImageOptions {
  // Starts the process's plug-in host (there is only one; a second
  // working image asking for it gets ESPIMultipleHosts); the plug-ins
  // are loaded when first needed.  Without it the image reads its own formats, and
  // other files through whatever host already runs.
  bool StartPluginHost = true;
  // The user's plug-in folder, searched before the program's own; empty
  // for none.
  std::filesystem::path UserPluginFolder;
  // The plug-ins installed with the program, searched after its own
  // folder; empty for none.
  std::filesystem::path SystemPluginFolder;
};
inline const TWorkingImageOptions kWithoutPluginHost{
    .StartPluginHost = false, .UserPluginFolder = {}, .SystemPluginFolder = {}};

class TEffectBitmap {
 public:
  explicit TEffectBitmap(const TWorkingImageOptions& options = {});
  ~TEffectBitmap();
  TEffectBitmap(const TEffectBitmap&) = delete;
  TEffectBitmap& operator=(const TEffectBitmap&) = delete;

  // Does nothing when the file does not exist.  A reader's error propagates;
  // the previous picture stays and OnChange is not called.
  void LoadFromFile(const std::filesystem::path& path);
  // BMP in the picture's own pixel format; no notification.
  void SaveToFile(const std::filesystem::path& path) const;
  // Writes a JPEG, then holds the decoded file and notifies.
  void SaveToJpegFile(const std::filesystem::path& path, std::uint8_t quality, bool progressive);

  bool CanPaste(const TClipboardSource& clipboard) const;
  bool PasteFromClipboard(const TClipboardSource& clipboard);
  // Offers the picture; an empty one is not offered.  False when nothing was.
  bool CopyToClipboard(TClipboardTarget& clipboard) const;

  int Width() const { return bitmap_.Width(); }
  int Height() const { return bitmap_.Height(); }
  bool Empty() const { return bitmap_.Empty(); }
  TBitmap& Bitmap() { return bitmap_; }
  const TBitmap& Bitmap() const { return bitmap_; }

  // The picture-format registry: the image's own formats (ReaderFormats),
  // then the plug-ins'.  The plug-ins are loaded by the first call to this,
  // PluginHost() or a load that needs them.
  const std::vector<TPictureFormat>& Formats() const;
  // The plug-in host this image started, or nullptr.
  TSPIs* PluginHost() const;

  TNotifyEvent OnChange;
  TProgressEvent OnProgress;

 private:
  void Changed();
  void StartPluginHost(const TWorkingImageOptions& options);
  void LoadPlugins() const;

  // Filled in by the plug-in host's registry as it loads the plug-ins.
  mutable std::vector<TPictureFormat> formats_;
  mutable bool pluginsSearched_ = false;
  TBitmap bitmap_;
  // Declared last: destroyed first, releasing the plug-in libraries.
  std::unique_ptr<TSPIs> pluginHost_;
};

// The extension of a file name with its dot, in lower case ("" when none).
inline std::string LowerExtension(const std::filesystem::path& path) { return LowerAscii(path.extension().string()); }

}  // namespace koyomaru
