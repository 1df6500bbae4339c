/*
 * Decodes a PNG stream chunk by chunk. Read checks the signature, then ChunkLoop reads each
 * chunk's length and type, hands it to HandleChunk, skips whatever the handler left along with the
 * CRC, and reports progress, until IEND, the end of the data, or an abort. IHDR fills header_ and
 * sets headerSeen_, and the palette, transparency, background, gamma, sBIT and pHYs chunks count
 * only between it and the end of the image data. IDAT goes to ReadImage, and Read calls Finish
 * once the loop ends. Every error leaves by throwing EPngError through Fail.
 */
#include <algorithm>
#include <cstring>

#include "pictures/ByteCursor.h"
#include "pictures/SizeLimits.h"
#include "pictures/png/PngStreams.h"

namespace koyomaru::png {
TPngReadStream::TPngReadStream(TBufferedReadStream& in, ProgressMeter& progress) : in_(in), progress_(progress) {
  // Every palette entry starts opaque, so entries past the end of a short tRNS table keep alpha
  // 255.
  paletteAlpha_.fill(255);
}

TPngReadStream::~TPngReadStream() {
  if (inflating_) inflateEnd(&zs_);
}

// Read has no error return; every failure leaves through this exception.
void TPngReadStream::Fail(PngError error) { throw EPngError(error); }

void TPngReadStream::Read(TBitmap& picture, TBitmap& mask, TPngProperties& props) {
  // These are kept as pointers so the chunk handlers can fill them while the loop runs; they are
  // only meaningful during Read.
  picture_ = &picture;
  mask_ = &mask;
  props_ = &props;
  std::array<std::uint8_t, 8> signature{};
  if (!in_.Read(signature) || signature != kSignature) Fail(PngError::NotPng);
  ChunkLoop();
  Finish();
}

void TPngReadStream::ChunkLoop() {
  while (!endSeen_ && !in_.Aborted()) {
    std::uint32_t length = 0, type = 0, crc = 0;
    // A stream that ends before a full chunk header ends the loop quietly, and Read still goes on
    // to Finish.
    if (!in_.ReadU32(length) || !in_.ReadU32(type)) return;
    // ChunkData takes exactly this many bytes and then sets it to zero; a handler that takes
    // nothing leaves it for the skip below.
    chunkLeft_ = length;
    HandleChunk(type);
    // Whatever the handler left of the chunk, then its CRC, which is not
    // checked.
    if (!in_.Skip(chunkLeft_) || !in_.ReadU32(crc)) return;
    chunkLeft_ = 0;
    if (!imageDone_) {
      // Up to the end of the image, progress runs from 0 to 29 by file position: position 500 of
      // 1000 gives 14.5, which is reported as 14.
      progress_.Running(29.0 * static_cast<double>(in_.Position()) / static_cast<double>(in_.Size()));
    } else {
      // After the image, progress runs from 97 to 99 over the bytes that follow it: imageEnd_ 900,
      // size 1000, position 950 gives 97 + 2*50/100 = 98. The max keeps the divisor at least 1
      // when the image data ends at the end of the stream.
      const double rest = static_cast<double>(std::max<std::uint64_t>(in_.Size() - imageEnd_, 1));
      progress_.Running(97.0 + 2.0 * static_cast<double>(in_.Position() - imageEnd_) / rest);
    }
  }
}

// The chunk's data, consumed; empty when the data ends inside the chunk (the
// loop then stops at the skip that follows).
std::vector<std::uint8_t> TPngReadStream::ChunkData() {
  // A length larger than what remains is refused before anything is allocated; chunkLeft_ is left
  // as it is, so the skip in ChunkLoop fails and the loop ends.
  if (chunkLeft_ > in_.Remaining()) return {};
  std::vector<std::uint8_t> data(static_cast<std::size_t>(chunkLeft_));
  if (!in_.Read(data)) return {};
  chunkLeft_ = 0;
  return data;
}

void TPngReadStream::HandleChunk(std::uint32_t type) {
  switch (type) {
    case kIHDR:
      if (headerSeen_) Fail(PngError::TwoHeaders);
      ReadHeader(ChunkData());
      return;
    case kIDAT:
      // Image data before a header cannot be decoded; later runs are extra.
      if (headerSeen_ && !imageDone_) ReadImage();
      return;
    // The loop stops after this chunk's CRC is read.
    case kIEND: endSeen_ = true; return;
    // tEXt is taken wherever it appears, even before the header or after the image.
    case kTEXT: ReadText(ChunkData()); return;
    default: break;
  }
  // The other chunks count only between the header and the image data.
  if (!headerSeen_ || imageDone_) return;
  switch (type) {
    case kPLTE:
      // Only the first PLTE is used.
      if (!paletteSeen_) ReadPalette(ChunkData());
      return;
    case kTRNS:
      // The colour types with the value 4 set (grey with alpha, and RGB with alpha) ignore tRNS.
      if ((header_.colorType & 4) == 0) ReadTransparency(ChunkData());
      return;
    case kBKGD: ReadBackground(ChunkData()); return;
    case kGAMA: {
      const std::vector<std::uint8_t> data = ChunkData();
      ByteCursor c(data);
      std::uint32_t gamma = 0;
      // The stored value is gamma times 100000, so 45455 becomes 0.45455. If the chunk is too
      // short, Gamma is left unchanged.
      if (!paletteSeen_ && c.U32BE(gamma)) props_->Gamma = gamma / 100000.0;
      return;
    }
    case kSBIT:
      if (!paletteSeen_) ReadSignificantBits(ChunkData());
      return;
    case kPHYS: ReadPhysical(ChunkData()); return;
    case kTPNG:
      // Announces per-row hooks, which this program never sets.
      tpngSeen_ = true;
      return;
    default: return;
  }
}

void TPngReadStream::ReadHeader(std::span<const std::uint8_t> data) {
  ByteCursor c(data);
  Header& h = header_;
  // Any field missing from a short IHDR fails with BadHeader.
  if (!c.U32BE(h.width) || !c.U32BE(h.height) || !c.U8(h.depth) || !c.U8(h.colorType) || !c.U8(h.compression) ||
      !c.U8(h.filter) || !c.U8(h.interlace))
    Fail(PngError::BadHeader);
  // Reducing the type modulo 8 keeps the kChannels lookup in range; for example, 10 is taken as 2.
  h.colorType %= 8;
  headerSeen_ = true;
  CheckHeader();
  static constexpr int kChannels[8] = {1, 0, 3, 1, 2, 0, 4, 0};
  // For example, RGB with alpha at depth 16 gives 16*4 = 64 bits, and a palette at depth 4 gives
  // 4. The zero entries belong to types that CheckHeader has already rejected.
  bitsPerPixel_ = h.depth * kChannels[h.colorType];
}

void TPngReadStream::CheckHeader() const {
  const Header& h = header_;
  const int d = h.depth;
  switch (h.colorType) {
    case kGrey:
      if (d != 1 && d != 2 && d != 4 && d != 8 && d != 16) Fail(PngError::GreyBitDepth);
      break;
    case kGreyAlpha:
      // Grey with alpha below depth 8 reports AlphaBitDepth rather than GreyBitDepth.
      if (d < 8) Fail(PngError::AlphaBitDepth);
      if (d != 8 && d != 16) Fail(PngError::GreyBitDepth);
      break;
    case kRGB:
    case kRGBAlpha:
      if (d != 8 && d != 16) Fail(PngError::BitDepth);
      break;
    case kPalette:
      if (d != 1 && d != 2 && d != 4 && d != 8) Fail(PngError::BitDepth);
      break;
    default: Fail(PngError::ColorType);
  }
  // Only 0 and 1 pass for each of the three methods.
  if (h.compression >= 2) Fail(PngError::CompressionMethod);
  if (h.filter >= 2) Fail(PngError::FilterMethod);
  if (h.interlace >= 2) Fail(PngError::InterlaceMethod);
  // An empty picture would load as "nothing" and a huge one would exhaust
  // memory; both are refused before anything is allocated.
  if (h.width == 0 || h.height == 0) Fail(PngError::ImageSize);
  CheckPictureSize(h.width, h.height);
}

void TPngReadStream::ReadPalette(std::span<const std::uint8_t> data) {
  // More than 256 entries are cut to 256, and a trailing partial entry is dropped: 770 bytes give
  // 256 entries.
  const std::size_t n = std::min<std::size_t>(data.size() / 3, 256);
  palette_.resize(n);
  // The file's red, green, blue become blue, green, red, 0.
  for (std::size_t i = 0; i < n; ++i) palette_[i] = {data[3 * i + 2], data[3 * i + 1], data[3 * i], 0};
  paletteSeen_ = true;
}

// A grey sample as the colour it shows: low depths are spread over the grey
// ramp, so the colour matches the palette entry the pixels get.
TColor TPngReadStream::GreySampleColor(std::uint16_t sample) const {
  int v = 0;
  if (header_.depth == 16) {
    // At depth 16 only the high byte is used.
    v = sample >> 8;
  } else if (header_.depth == 8) {
    v = sample & 0xFF;
  } else {
    const int max = (1 << header_.depth) - 1;
    // The factor stretches the top sample to 255: depth 2 gives 3*85, depth 4 gives 15*17, and
    // depth 1 gives 1*255. So at depth 2, sample 2 gives grey 170.
    v = (sample & max) * (255 / max);
  }
  const auto g = static_cast<std::uint8_t>(v);
  return RGBColor(g, g, g);
}

TColor TPngReadStream::RGBSampleColor(std::span<const std::uint8_t> d) const {
  // Each sample is two bytes, big-endian. Depth 16 takes the high bytes at 0, 2 and 4, and depth 8
  // takes the low bytes at 1, 3 and 5. Callers make sure there are 6 bytes.
  const std::size_t o = header_.depth == 16 ? 0 : 1;
  return RGBColor(d[o], d[2 + o], d[4 + o]);
}

void TPngReadStream::ReadTransparency(std::span<const std::uint8_t> data) {
  ByteCursor c(data);
  std::uint16_t sample = 0;
  switch (header_.colorType) {
    case kGrey:
      if (c.U16BE(sample)) transparent_ = GreySampleColor(sample);
      break;
    case kRGB:
      if (data.size() >= 6) transparent_ = RGBSampleColor(data);
      break;
    case kPalette:
      // A palette tRNS that arrives before PLTE is ignored.
      if (!paletteSeen_) break;
      // Alpha bytes past the palette's size are ignored.
      for (std::size_t i = 0; i < std::min(data.size(), palette_.size()); ++i) paletteAlpha_[i] = data[i];
      paletteAlphaSeen_ = true;
      break;
    default: break;
  }
}

void TPngReadStream::ReadBackground(std::span<const std::uint8_t> data) {
  ByteCursor c(data);
  std::uint16_t sample = 0;
  std::uint8_t index = 0;
  switch (header_.colorType) {
    case kGrey:
    case kGreyAlpha:
      if (c.U16BE(sample)) props_->BackgroundColor = GreySampleColor(sample);
      break;
    case kRGB:
    case kRGBAlpha:
      if (data.size() >= 6) props_->BackgroundColor = RGBSampleColor(data);
      break;
    case kPalette:
      // For palette images the background is kept as an index, not a colour.
      if (c.U8(index)) backgroundIndex_ = index;
      break;
    default: break;
  }
}

void TPngReadStream::ReadSignificantBits(std::span<const std::uint8_t> data) {
  const std::uint8_t ct = header_.colorType;
  // The grey types leave SignificantBits unchanged.
  if (ct != kRGB && ct != kPalette && ct != kRGBAlpha) return;
  const std::size_t n = ct == kRGBAlpha ? 4 : 3;
  if (data.size() < n) return;
  for (std::size_t i = 0; i < n; ++i) props_->SignificantBits[i] = data[i];
}

void TPngReadStream::ReadPhysical(std::span<const std::uint8_t> data) {
  ByteCursor c(data);
  std::uint32_t x = 0, y = 0;
  std::uint8_t unit = 0;
  // If pHYs is too short, all three properties stay unchanged.
  if (!c.U32BE(x) || !c.U32BE(y) || !c.U8(unit)) return;
  props_->PixelsPerUnitX = x;
  props_->PixelsPerUnitY = y;
  props_->PhysicalUnit = unit;
}

void TPngReadStream::ReadText(std::span<const std::uint8_t> data) {
  if (data.empty()) return;
  const auto zero = std::find(data.begin(), data.end(), std::uint8_t{0});
  std::string& comment = props_->Comment;
  // Each chunk adds a keyword line and a text line, and a further line break separates it from
  // earlier chunks. For example, "Title\0Cat" appends "Title\r\nCat\r\n", while data with no zero
  // byte becomes the keyword followed by an empty line.
  if (!comment.empty()) comment += "\r\n";
  comment.append(data.begin(), zero);
  comment += "\r\n";
  if (zero != data.end()) comment.append(zero + 1, data.end());
  comment += "\r\n";
}

}  // namespace koyomaru::png
