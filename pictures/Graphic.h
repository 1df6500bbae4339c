#pragma once
// The common face of every picture reader, and the progress and change
// notifications that pass between readers, the working image and its owner.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "pictures/Bitmap.h"
#include "pictures/PictureError.h"

namespace koyomaru {

enum class TProgressStage { psStarting = 0, psRunning = 1, psEnding = 2 };

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TRect&) const = default;
};

// Sender, stage, percent done (0..100), redraw-now flag, rectangle, message.
using TProgressEvent = std::function<void(void* sender, TProgressStage stage, std::uint8_t percentDone, bool redrawNow,
                                          const TRect& r, const std::string& msg)>;
using TNotifyEvent = std::function<void(void* sender)>;

class TGraphic {
 public:
  virtual ~TGraphic() = default;

  // Loading throws EPictureError (or EFileError) and leaves the reader's
  // previous picture as it was.
  virtual void LoadFromFile(const std::filesystem::path& path);
  virtual void LoadFromBytes(std::span<const std::uint8_t> bytes) = 0;

  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual bool Empty() const { return Width() == 0 || Height() == 0; }
  // Hands the decoded picture (size, pixel format, palette, pixels) over.
  virtual void AssignTo(TBitmap& target) const = 0;
  // The same, but may move the picture out and leave the reader empty;
  // readers holding a TBitmap override it to spare a copy.
  virtual void MoveTo(TBitmap& target) { AssignTo(target); }

  TProgressEvent OnProgress;

 protected:
  void Progress(TProgressStage stage, std::uint8_t percent, const std::string& msg = {}) {
    if (OnProgress) OnProgress(this, stage, percent, false, TRect{}, msg);
  }
};

// A reader that decodes straight into a TBitmap.
class TBitmapGraphic : public TGraphic {
 public:
  int Width() const override { return bitmap_.Width(); }
  int Height() const override { return bitmap_.Height(); }
  void AssignTo(TBitmap& target) const override { target = bitmap_; }
  void MoveTo(TBitmap& target) override { target = std::move(bitmap_); }

 protected:
  TBitmap bitmap_;
};

}  // namespace koyomaru
