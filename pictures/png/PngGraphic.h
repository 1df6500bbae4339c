#pragma once
// PNG pictures: every colour type, bit depth and interlace of the PNG
// standard is read into a TBitmap (with an 8-bit mask for alpha); a TBitmap
// is written as PNG with a choice of compression, row filter and interlace.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/Types.h"
#include "pictures/Bitmap.h"
#include "pictures/Graphic.h"
#include "pictures/PictureError.h"

namespace koyomaru {

class TBufferedReadStream;
class TBufferedWriteStream;

enum class PngError {
  NotPng,
  TwoHeaders,
  ColorType,
  GreyBitDepth,
  AlphaBitDepth,
  BitDepth,
  CompressionMethod,
  FilterMethod,
  InterlaceMethod,
  BadHeader,
  ImageSize,
  Zlib,
  ReadError,
  IdatSize,
  WriteError,
};

// The message the user sees for each error.
const char* toText(PngError error);

class EPngError : public EPictureError {
 public:
  explicit EPngError(PngError error) : EPictureError(toText(error)), error_(error) {}
  PngError Error() const { return error_; }

 private:
  PngError error_;
};

// What a PNG file says beside its pixels, and the options of writing one.
struct TPngProperties {
  bool HasAlpha = false;          // read: a mask was made; write: write the mask as alpha
  int IDATSize = 32768;           // payload of each IDAT chunk written, 256..100000
  int Compression = 1;            // 0 stored, 1 default level, 2 fastest, 3 best
  int Filter = 1;                 // 0 adaptive, 1 None, 2 Sub, 3 Up, 4 Average, 5 Paeth
  bool Interlaced = false;        // Adam7
  bool Grayscale = false;         // read: grey file; write: grey instead of palette
  std::string Comment;            // tEXt chunks, bytes as stored
  double Gamma = 0;               // 0 = none
  TColor BackgroundColor = -1;    // -1 = none
  TColor TransparentColor = -1;   // -1 = none
  std::uint8_t PhysicalUnit = 0;  // 0 unknown, 1 metre; writing also takes 2 = inch
  std::uint32_t PixelsPerUnitX = 0;
  std::uint32_t PixelsPerUnitY = 0;
  std::array<std::uint8_t, 4> SignificantBits{};  // R, G, B, A; 0 = none
  int SourceBitDepth = 0;                         // bits per pixel of the file's colour samples
  bool MacBinaryCheck = true;                     // skip a 128-byte MacBinary header
};

class TPngGraphic : public TGraphic, public TPngProperties {
 public:
  // Replaces the picture, mask and read properties only when the whole
  // picture decoded; throws EPngError otherwise.
  void LoadFromBytes(std::span<const std::uint8_t> bytes) override;
  // Reads the file through a buffer; the file is never held whole.
  void LoadFromFile(const std::filesystem::path& path) override;

  std::vector<std::uint8_t> SaveToBytes() const;
  // Written as it is encoded to a temporary file, which then replaces `path`.
  void SaveToFile(const std::filesystem::path& path) const;
  // Writes `picture` instead of the held one, with these options; spares
  // the copy that Assign takes.
  void SaveToFile(const TBitmap& picture, const std::filesystem::path& path) const;

  // Takes a picture to write; its transparency comes along.
  void Assign(const TBitmap& source);

  int Width() const override { return picture_.Width(); }
  int Height() const override { return picture_.Height(); }
  void AssignTo(TBitmap& target) const override { target = picture_; }
  void MoveTo(TBitmap& target) override { target = std::move(picture_); }

  const TBitmap& PictureBitmap() const { return picture_; }
  TBitmap& PictureBitmap() { return picture_; }
  // 8 bits per pixel, 255 - alpha; empty when the file had no transparency
  // beyond a single colour.
  const TBitmap& MaskBitmap() const { return mask_; }
  TBitmap& MaskBitmap() { return mask_; }
  // When set, reading fills it instead of MaskBitmap and writing takes the
  // alpha from it.  Not owned.
  TBitmap* AlphaBitmap = nullptr;

  bool Transparent() const { return picture_.Transparent; }

 private:
  void Load(TBufferedReadStream& in);
  void Save(const TBitmap& picture, TBufferedWriteStream& out) const;

  TBitmap picture_;
  TBitmap mask_;
};

}  // namespace koyomaru
