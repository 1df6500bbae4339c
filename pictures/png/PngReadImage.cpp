// The image data half of the decoder: inflate, row filters, conversion into
// the bitmap and the mask, and what follows the chunk loop.
#include <algorithm>
#include <cstring>

#include "pictures/SizeLimits.h"
#include "pictures/png/PngStreams.h"

namespace koyomaru::png {
namespace {

// The most bytes of an IDAT chunk handed to inflate at once; longer chunks are fed over several
// Takes.
constexpr std::size_t kInputPiece = 24576;

// Evenly spaced greys from black up: 4 entries give step 85 and 0, 85, 170, 255; 256 entries give
// step 1. Needs at least 2 entries.
std::vector<TRGBQuad> GreyRamp(int entries) {
  std::vector<TRGBQuad> ramp(static_cast<std::size_t>(entries));
  const int step = 255 / (entries - 1);
  for (int i = 0; i < entries; ++i) {
    const auto v = static_cast<std::uint8_t>(i * step);
    ramp[static_cast<std::size_t>(i)] = {v, v, v, 0};
  }
  return ramp;
}

// RGB types become 24-bit BGR; grey with alpha and any grey or palette of depth 8 or 16 become
// 8-bit indices; depth 1 stays 1 bit and depths 2 and 4 both become 4 bits.
int TargetBitsPerPixel(std::uint8_t colorType, std::uint8_t depth) {
  if (colorType == kRGB || colorType == kRGBAlpha) return 24;
  if (colorType == kGreyAlpha || depth >= 8) return 8;
  return depth == 1 ? 1 : 4;
}

}  // namespace

void TPngReadStream::SetUpBitmaps() {
  const Header& h = header_;
  // Exactly one entry at 0 and 255 entries at 255 means one fully transparent index: its palette
  // colour becomes the transparent colour and no mask is made. Any other mix with fewer than 256
  // opaque entries needs a per-pixel mask, filled in Finish from the indices.
  if (h.colorType == kPalette && paletteAlphaSeen_) {
    const auto zeros = std::count(paletteAlpha_.begin(), paletteAlpha_.end(), 0);
    const auto opaque = std::count(paletteAlpha_.begin(), paletteAlpha_.end(), 255);
    if (zeros == 1 && opaque == 255) {
      const auto index =
          static_cast<std::size_t>(std::find(paletteAlpha_.begin(), paletteAlpha_.end(), 0) - paletteAlpha_.begin());
      const TRGBQuad& q = palette_[index];
      transparent_ = RGBColor(q.Red, q.Green, q.Blue);
    } else if (opaque < 256) {
      maskDue_ = paletteMask_ = true;
    }
  }
  // Colour types 4 and 6 carry an alpha sample per pixel, marked by the 4 bit of the type.
  if (h.colorType & 4) maskDue_ = true;

  const int bpp = TargetBitsPerPixel(h.colorType, h.depth);
  picture_->SetSize(0, 0, bpp);
  picture_->SetSize(static_cast<int>(h.width), static_cast<int>(h.height), bpp);
  // Grey files without PLTE get a ramp for their depth; 16-bit grey keeps its high byte, so the
  // depth is capped at 8 for 256 entries.
  if (bpp <= 8) {
    if (paletteSeen_)
      picture_->SetPalette(palette_);
    else if (h.colorType != kPalette)
      picture_->SetPalette(GreyRamp(1 << std::min<int>(h.depth, 8)));
  }
  // Mask bytes hold 255 minus alpha, shown through a grey ramp, so opaque pixels are black.
  if (maskDue_) {
    mask_->SetSize(static_cast<int>(h.width), static_cast<int>(h.height), 8);
    mask_->SetPalette(GreyRamp(256));
    mask_->Transparent = false;
  }
}

// Inflated bytes of every row of every pass, filter bytes included.
std::uint64_t TPngReadStream::RawImageBytes() const {
  std::uint64_t total = 0;
  for (const Pass& p :
       Passes(static_cast<int>(header_.width), static_cast<int>(header_.height), header_.interlace == 1))
    total += static_cast<std::uint64_t>(p.height) * (1 + RowBytes(p.width, bitsPerPixel_));
  return total;
}

void TPngReadStream::ReadImage() {
  // What is left of the file cannot inflate to more than this; a header
  // that declares more is refused before the bitmaps are allocated.
  if (!DataCanFill(RawImageBytes(), in_.Remaining(), PictureLimits::maxExpansion))
    throw EPictureDataShort(header_.width, header_.height);
  SetUpBitmaps();
  if (inflateInit(&zs_) != Z_OK) Fail(PngError::Zlib);
  inflating_ = true;
  const std::vector<Pass> passes = Passes(picture_->Width(), picture_->Height(), header_.interlace == 1);
  int totalRows = 0;
  for (const Pass& p : passes) totalRows += p.height;
  // Two row buffers for the full width in one block, current in the first half and previous in the
  // second; narrower interlaced passes fit in them too.
  rows_.assign(2 * (1 + RowBytes(picture_->Width(), bitsPerPixel_)), 0);
  int rowNumber = 0;
  for (const Pass& pass : passes) DecodePass(pass, rowNumber, totalRows);
  inflateEnd(&zs_);
  inflating_ = false;
  imageDone_ = true;
  // Records where the consumed image data ended in the stream.
  imageEnd_ = in_.Position();
}

void TPngReadStream::DecodePass(const Pass& pass, int& rowNumber, int totalRows) {
  const std::size_t length = 1 + RowBytes(pass.width, bitsPerPixel_);
  // The filter's byte distance is bitsPerPixel_ / 8, at least 1, so sub-byte depths filter against
  // the previous byte.
  const std::size_t bpp = static_cast<std::size_t>(std::max(1, bitsPerPixel_ / 8));
  std::uint8_t* current = rows_.data();
  std::uint8_t* previous = rows_.data() + rows_.size() / 2;
  // The row before each pass's first row counts as zeros for the Up, Average and Paeth filters.
  std::fill_n(previous, length, std::uint8_t{0});
  const bool everyRow = picture_->Height() < 4;
  for (int r = 0; r < pass.height; ++r) {
    if (!InflateRow({current, length})) Fail(PngError::ReadError);
    if (!Unfilter(current[0], {current + 1, length - 1}, {previous + 1, length - 1}, bpp)) Fail(PngError::ReadError);
    ConvertRow({current + 1, length - 1}, pass, pass.y0 + r * pass.dy);
    // The row just decoded becomes the previous row for the next one, without copying.
    std::swap(current, previous);
    ++rowNumber;
    // Progress runs from 29 to 97 percent over all rows of all passes, reported every fourth row
    // unless the picture is under 4 rows high.
    if (everyRow || rowNumber % 4 == 2) progress_.Running(29.0 + 68.0 * rowNumber / totalRows);
  }
}

bool TPngReadStream::InflateRow(std::span<std::uint8_t> out) {
  zs_.next_out = out.data();
  zs_.avail_out = static_cast<uInt>(out.size());
  // Keeps inflating until the whole row, filter byte included, is filled; a zlib stream that ends
  // before that fails the row.
  while (zs_.avail_out > 0) {
    if (zs_.avail_in == 0 && !FillInput()) return false;
    const int result = inflate(&zs_, Z_NO_FLUSH);
    if (result == Z_STREAM_END) return zs_.avail_out == 0;
    // Z_BUF_ERROR only means "more input, please".
    if (result != Z_OK && !(result == Z_BUF_ERROR && zs_.avail_in == 0)) return false;
  }
  return true;
}

// Feeds inflate the next piece of the IDAT run; false when the run or the
// data ends.
bool TPngReadStream::FillInput() {
  // When a chunk is used up, reads the previous chunk's CRC and the next chunk's length and type;
  // a zero-length IDAT loops on, and any other chunk type ends the run with chunkLeft_ holding its
  // length.
  while (chunkLeft_ == 0) {
    std::uint32_t crc = 0, length = 0, type = 0;
    if (!in_.ReadU32(crc) || !in_.ReadU32(length) || !in_.ReadU32(type)) return false;
    chunkLeft_ = length;
    if (type != kIDAT) return false;
  }
  const std::span<const std::uint8_t> piece =
      in_.Take(static_cast<std::size_t>(std::min<std::uint64_t>(chunkLeft_, kInputPiece)));
  // An empty piece means the data ended inside a chunk.
  if (piece.empty()) return false;
  chunkLeft_ -= piece.size();
  zs_.next_in = const_cast<Bytef*>(piece.data());
  zs_.avail_in = static_cast<uInt>(piece.size());
  return true;
}

// Writes one row of a pass at columns x0, x0 + dx, ...; m stays null for palette masks, which
// Finish builds from the indices.
void TPngReadStream::ConvertRow(std::span<const std::uint8_t> raw, const Pass& pass, int y) {
  const std::uint8_t* s = raw.data();
  std::uint8_t* d = picture_->ScanLine(y);
  std::uint8_t* m = maskDue_ && !paletteMask_ ? mask_->ScanLine(y) : nullptr;
  const int n = pass.width, x0 = pass.x0, dx = pass.dx;
  const int depth = header_.depth;
  switch (header_.colorType) {
    case kGrey:
    case kPalette:
      // 16-bit samples keep only their high byte, which comes first.
      if (depth == 16) {
        for (int i = 0; i < n; ++i) d[x0 + i * dx] = s[2 * i];
      } else if (depth == 8) {
        for (int i = 0; i < n; ++i) d[x0 + i * dx] = s[i];
      } else {
        // Depths 1, 2 and 4 are unpacked with SampleAt and packed into the 1- or 4-bit bitmap with
        // PutIndex.
        const int bits = picture_->BitsPerPixel();
        for (int i = 0; i < n; ++i) PutIndex(d, x0 + i * dx, bits, SampleAt(s, i, depth));
      }
      break;
    case kGreyAlpha: {
      // One grey and one alpha sample per pixel; the alpha's high byte sits at step / 2, offset 2
      // at 16 bits.
      const int step = depth == 16 ? 4 : 2;
      for (int i = 0, x = x0; i < n; ++i, x += dx, s += step) {
        d[x] = s[0];
        m[x] = static_cast<std::uint8_t>(255 - s[step / 2]);
      }
      break;
    }
    case kRGB:
    case kRGBAlpha: {
      if (depth == 8 && header_.colorType == kRGB) {
        // The common case, kept free of the general loop's variables.
        for (int i = 0; i < n; ++i, s += 3) {
          std::uint8_t* p = d + 3 * (x0 + i * dx);
          p[0] = s[2];
          p[1] = s[1];
          p[2] = s[0];
        }
        break;
      }
      const int c = depth / 8;  // bytes per sample; the high byte comes first
      const int step = (header_.colorType == kRGB ? 3 : 4) * c;
      for (int i = 0, x = x0; i < n; ++i, x += dx, s += step) {
        std::uint8_t* p = d + 3 * x;
        // With c = 2 the high bytes of red, green and blue sit at 0, 2 and 4, and alpha at 6.
        p[0] = s[2 * c];
        p[1] = s[c];
        p[2] = s[0];
        // m is null for plain RGB, which never sets maskDue_, so only colour type 6 writes the
        // mask here.
        if (m) m[x] = static_cast<std::uint8_t>(255 - s[3 * c]);
      }
      break;
    }
    default: break;
  }
}

void TPngReadStream::Finish() {
  // A header with no image data after it is not a picture.
  if (!imageDone_) Fail(PngError::ReadError);
  const bool alphaChannel = (header_.colorType & 4) != 0;
  // With an alpha channel the transparency lives in the mask alone; otherwise a transparent colour
  // found is marked on the bitmap and reported in the properties.
  if (!alphaChannel && transparent_ != -1) {
    picture_->Transparent = true;
    picture_->TransparentColor = transparent_;
    props_->TransparentColor = transparent_;
  }
  // Filled only now, after every row is in place, from each pixel's index: an index whose tRNS
  // alpha is 128 gives mask value 127.
  if (!alphaChannel && paletteMask_) {
    for (int y = 0; y < picture_->Height(); ++y) {
      std::uint8_t* m = mask_->ScanLine(y);
      for (int x = 0; x < picture_->Width(); ++x)
        m[x] = static_cast<std::uint8_t>(255 - paletteAlpha_[picture_->PixelIndex(x, y)]);
    }
  }
  // A background index outside the palette is ignored, leaving BackgroundColor at its reset value.
  if (backgroundIndex_ >= 0 && static_cast<std::size_t>(backgroundIndex_) < palette_.size()) {
    const TRGBQuad& q = palette_[static_cast<std::size_t>(backgroundIndex_)];
    props_->BackgroundColor = RGBColor(q.Red, q.Green, q.Blue);
  }
  props_->HasAlpha = maskDue_;
  props_->Interlaced = header_.interlace == 1;
  props_->Grayscale = header_.colorType == kGrey || header_.colorType == kGreyAlpha;
  const bool rgb = header_.colorType == kRGB || header_.colorType == kRGBAlpha;
  // RGB types report bits over three samples: 8-bit RGB gives 24, 16-bit RGBA gives 48, alpha not
  // counted.
  props_->SourceBitDepth = rgb ? 3 * header_.depth : header_.depth;
}

}  // namespace koyomaru::png
