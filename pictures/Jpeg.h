#pragma once
// JPEG through libjpeg-turbo: decoding to a 24-bit picture and encoding any
// picture with a quality and a progressive flag.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

#include "pictures/Graphic.h"
#include "pictures/PictureError.h"

namespace koyomaru {

class EJPEG : public EPictureError {
 public:
  using EPictureError::EPictureError;
};

// The picture is 24-bit; grey and CMYK files are converted, and a picture
// is turned as its Exif orientation says, as every viewer shows it.
class TJPEGImage : public TBitmapGraphic {
 public:
  void LoadFromFile(const std::filesystem::path& path) override;
  void LoadFromBytes(std::span<const std::uint8_t> bytes) override;
};

// Told of a picture's rows as they are decoded.  Neither may throw; both
// run on the decoding thread.
struct TJpegRowWatch {
  // Once `picture` has its size, before its first row, and only when the
  // picture needs no turning: then each row is final once decoded.
  std::function<void(TBitmap& picture)> started;
  // Rows 0 to rows - 1 are decoded.
  std::function<void(int rows)> decoded;
};

// Decodes the file into `picture` as TJPEGImage reads it, with the same
// errors, but reading the file a piece at a time; the progress event gets
// no sender.  After an error `picture` holds whatever was decoded.
void DecodeJpegFile(const std::filesystem::path& path, TBitmap& picture, const TJpegRowWatch& watch,
                    const TProgressEvent& onProgress = {});

// Encodes `bitmap` (any pixel format).  A quality of 0 counts as 1, as the
// library treats it; above 100 counts as 100.
std::vector<std::uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality, bool progressive);

// Takes the encoded bytes a piece at a time, in order.
using TJpegSink = std::function<void(std::span<const std::uint8_t>)>;
// Called before row y is read; returns once the row may be read, or false
// to stop encoding (quietly: the caller knows why).
using TJpegRowWait = std::function<bool(int y)>;

// The same bytes as above, handed to `sink` as they are made; an exception
// from the sink or from `waitForRow` stops the encoding and propagates.
void EncodeJpeg(const TBitmap& bitmap, int quality, bool progressive, const TJpegSink& sink,
                const TJpegRowWait& waitForRow = {});

// Encodes straight into a new file that replaces `path` when complete.
void SaveJpegFile(const TBitmap& bitmap, const std::filesystem::path& path, int quality, bool progressive);

}  // namespace koyomaru
