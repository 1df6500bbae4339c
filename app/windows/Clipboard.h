#pragma once
// The system clipboard as the working image asks it, and the Copy command's
// way in.

#include "pictures/EffectBmp.h"

namespace koyomaru {

class TQtClipboard : public TClipboardSource, public TClipboardTarget {
 public:
  bool HasBitmap() const override;
  bool HasOtherPicture() const override;
  std::optional<TBitmap> GetBitmap() const override;
  // An 8-bit picture goes as an indexed image with its palette.
  void SetBitmap(const TBitmap& bitmap) override;
};

}  // namespace koyomaru
