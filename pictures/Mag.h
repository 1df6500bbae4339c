#pragma once
// MAG pictures ("MAKI02", 16 or 256 colours) read into a palette bitmap.
// The file is held whole in a TMagData record that several readers may
// share; decoding works on that copy.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pictures/Graphic.h"
#include "pictures/PictureError.h"

namespace koyomaru {

enum class TMagFault {
  NotMag,          // the first 8 bytes are not "MAKI02  "
  NoCommentEnd,    // no 0x1A after offset 32
  HeaderCut,       // fewer than 32 header bytes after the comment
  NoHeaderStart,   // no zero byte to take the stream offsets from
  BadWidth,        // right X below left X
  BadHeight,       // bottom Y above top Y
  PaletteCut,      // the colour table runs past the data
  OffsetPastData,  // a stream offset points past the data
  SizePastData,    // a declared stream size runs past the data
  FlagARunsOut,
  FlagBRunsOut,
  PixelsRunOut,
  CopyAboveTop,    // a copy code reaches above the first line
  CopyLeftOfLine,  // a copy code reaches left of the line start
};

// The text after "MAG image error:".
const char* toText(TMagFault fault);

class EMagError : public EPictureError {
 public:
  explicit EMagError(TMagFault fault);
  TMagFault Fault() const { return fault_; }

 private:
  TMagFault fault_;
};

// The file bytes and everything read from the signature block and header.
// Construction checks what the decoder relies on and throws EMagError, or
// EPictureTooLarge for a size beyond PictureLimits.
class TMagData {
 public:
  explicit TMagData(std::vector<std::uint8_t> bytes);

  std::span<const std::uint8_t> Bytes() const { return bytes_; }

  // The comment and the user name as stored: CP932 bytes.
  const std::string& Comment() const { return comment_; }
  const std::string& UserName() const { return userName_; }
  int ColorMode() const { return colors256_ ? 256 : 16; }
  // Left X rounded down to the alignment, as the picture starts there.
  int LeftX() const { return leftX_; }
  int TopY() const { return topY_; }
  bool Is200Line() const { return line200_; }

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Pixels per unit alignment: 8 for 16 colours, 4 for 256.
  int Alignment() const { return colors256_ ? 4 : 8; }
  // Flag bytes per line; each holds the codes of two 2-byte units.
  int FlagBytesPerLine() const { return colors256_ ? width_ / 4 : width_ / 8; }

  // Absolute positions in Bytes(), each checked to lie within the data.
  std::size_t PaletteStart() const { return base_ + 32; }
  std::size_t FlagAStart() const { return flagA_; }
  std::size_t FlagBStart() const { return flagB_; }
  std::size_t PixelStart() const { return pixels_; }

 private:
  void ReadHeader(std::size_t headerPos);
  void ReadStreams(std::span<const std::uint8_t> header);

  std::vector<std::uint8_t> bytes_;
  std::string comment_;
  std::string userName_;
  bool colors256_ = false;
  bool line200_ = false;
  int leftX_ = 0;
  int topY_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::size_t base_ = 0;
  std::size_t flagA_ = 0;
  std::size_t flagB_ = 0;
  std::size_t pixels_ = 0;
};

class TMAGImage : public TBitmapGraphic {
 public:
  // Loading replaces the picture only when the whole file decodes.  From
  // a file, a picture beyond the size limit is refused from its header.
  void LoadFromFile(const std::filesystem::path& path) override;
  void LoadFromBytes(std::span<const std::uint8_t> bytes) override;
  // Decodes from data another reader already holds.
  void LoadFromData(std::shared_ptr<const TMagData> data);

  const TBitmap& Bitmap() const { return bitmap_; }
  // The file of the picture last loaded; empty before the first load.
  const std::shared_ptr<const TMagData>& Data() const { return data_; }

  TNotifyEvent OnChange;

 private:
  std::shared_ptr<const TMagData> data_;
};

}  // namespace koyomaru
