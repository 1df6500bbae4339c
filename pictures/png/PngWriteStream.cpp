#include <algorithm>
#include <cstring>

#include "pictures/png/PngStreams.h"

namespace koyomaru::png {
namespace {

void PutU16(std::vector<std::uint8_t>& v, unsigned x) {
  v.push_back(static_cast<std::uint8_t>(x >> 8));
  v.push_back(static_cast<std::uint8_t>(x));
}

void PutU32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  PutU16(v, x >> 16);
  PutU16(v, x & 0xFFFF);
}

}  // namespace

TPngWriteStream::TPngWriteStream(TBufferedWriteStream& out, ProgressMeter& progress, const TPngProperties& props)
    : out_(out), progress_(progress), props_(props) {}

TPngWriteStream::~TPngWriteStream() {
  if (deflating_) deflateEnd(&zs_);
}

void TPngWriteStream::Fail(PngError error) { throw EPngError(error); }

void TPngWriteStream::Write(const TBitmap& picture, const TBitmap* mask) {
  // A PNG must have at least one pixel.
  if (picture.Empty()) Fail(PngError::WriteError);
  ChooseFormat(picture, mask);
  out_.Write(kSignature);
  HeaderStep();
  WriteHeaderChunks();
  WriteImage();
  WriteChunk(kIEND, {});
}

void TPngWriteStream::ChooseFormat(const TBitmap& picture, const TBitmap* mask) {
  picture_ = &picture;
  const int bpp = picture.BitsPerPixel();
  // 15 and 16-bit pictures are written as 24 bits, widened row by row.
  widened_ = bpp == 15 || bpp == 16;
  if (widened_) {
    wideRow_.resize(3 * static_cast<std::size_t>(picture.Width()));
    props_.SignificantBits =
        bpp == 15 ? std::array<std::uint8_t, 4>{5, 5, 5, 5} : std::array<std::uint8_t, 4>{5, 6, 5, 5};
  }
  const int source = widened_ ? 24 : bpp;
  // Palette output and grey below 8 bits have no room for alpha.
  mask_ = (source >= 24 || (source == 8 && props_.Grayscale)) ? mask : nullptr;
  if (source <= 8) {
    depth_ = static_cast<std::uint8_t>(source);
    colorType_ = !props_.Grayscale ? kPalette : (mask_ ? kGreyAlpha : kGrey);
  } else {
    depth_ = 8;
    colorType_ = mask_ ? kRGBAlpha : kRGB;
  }
  static constexpr int kChannels[8] = {1, 0, 3, 1, 2, 0, 4, 0};
  bitsPerPixel_ = depth_ * kChannels[colorType_];
}

void TPngWriteStream::WriteChunk(std::uint32_t type, std::span<const std::uint8_t> data) {
  const std::uint8_t name[4] = {static_cast<std::uint8_t>(type >> 24), static_cast<std::uint8_t>(type >> 16),
                                static_cast<std::uint8_t>(type >> 8), static_cast<std::uint8_t>(type)};
  out_.WriteU32(static_cast<std::uint32_t>(data.size()));
  out_.Write(name);
  out_.Write(data);
  uLong crc = crc32(0L, name, 4);
  // zlib answers a null buffer with the initial value, so skip empty data.
  if (!data.empty()) crc = crc32_z(crc, data.data(), data.size());
  out_.WriteU32(static_cast<std::uint32_t>(crc));
}

void TPngWriteStream::HeaderStep() {
  ++headerSteps_;
  progress_.Running(29.0 * headerSteps_ / 10);
}

void TPngWriteStream::WriteHeaderChunks() {
  std::vector<std::uint8_t> d;
  PutU32(d, static_cast<std::uint32_t>(picture_->Width()));
  PutU32(d, static_cast<std::uint32_t>(picture_->Height()));
  d.insert(d.end(), {depth_, colorType_, 0, 0, static_cast<std::uint8_t>(props_.Interlaced ? 1 : 0)});
  WriteChunk(kIHDR, d);
  HeaderStep();
  if (!props_.Comment.empty()) {
    static constexpr char kKeyword[] = "Comment";
    d.assign(kKeyword, kKeyword + sizeof kKeyword);  // with its zero byte
    d.insert(d.end(), props_.Comment.begin(), props_.Comment.end());
    WriteChunk(kTEXT, d);
  }
  HeaderStep();
  // The flag byte after "VIZ3" announces row hooks; there are none.
  d.assign(32, 0);
  std::memcpy(d.data(), "VIZ3", 4);
  WriteChunk(kTPNG, d);
  HeaderStep();
  if (props_.Gamma > 0) {
    d.clear();
    PutU32(d, static_cast<std::uint32_t>(props_.Gamma * 100000));
    WriteChunk(kGAMA, d);
  }
  HeaderStep();
  const auto& sb = props_.SignificantBits;
  const bool grey = colorType_ == kGrey || colorType_ == kGreyAlpha;
  if (!grey && std::any_of(sb.begin(), sb.end(), [](std::uint8_t b) { return b != 0; })) {
    WriteChunk(kSBIT, std::span(sb.data(), colorType_ == kRGBAlpha ? 4 : 3));
  }
  HeaderStep();
  WritePalette();
  HeaderStep();
  WriteBackground();
  HeaderStep();
  WriteTransparency();
  HeaderStep();
  WritePhysical();
}

void TPngWriteStream::WritePalette() {
  // Grey files take no palette: readers give them the grey ramp.
  if (colorType_ != kPalette) return;
  std::vector<TRGBQuad> palette = picture_->Palette();
  const std::size_t limit = std::size_t{1} << depth_;
  if (palette.size() > limit) palette.resize(limit);
  // Indices past the palette's end show black.
  if (palette.empty()) palette.resize(limit);
  std::vector<std::uint8_t> d;
  for (const TRGBQuad& q : palette) d.insert(d.end(), {q.Red, q.Green, q.Blue});
  WriteChunk(kPLTE, d);
}

void TPngWriteStream::WriteBackground() {
  const TColor c = props_.BackgroundColor;
  if (c == -1) return;
  std::vector<std::uint8_t> d;
  const std::uint8_t index = NearestPaletteIndex(picture_->Palette(), c);
  if (colorType_ == kPalette) {
    d.push_back(index);
  } else if (colorType_ == kGrey || colorType_ == kGreyAlpha) {
    PutU16(d, index);
  } else {
    PutU16(d, RedOf(c));
    PutU16(d, GreenOf(c));
    PutU16(d, BlueOf(c));
  }
  WriteChunk(kBKGD, d);
}

void TPngWriteStream::WriteTransparency() {
  // A widened picture gives only the options' colour.
  const bool transparent = picture_->Transparent && !widened_;
  const TColor c = transparent ? picture_->TransparentColor : props_.TransparentColor;
  if (c == -1 || (colorType_ & 4)) return;
  std::vector<std::uint8_t> d;
  const std::uint8_t index = NearestPaletteIndex(picture_->Palette(), c);
  if (colorType_ == kPalette) {
    d.assign(index + 1u, 255);
    d[index] = 0;
  } else if (colorType_ == kGrey) {
    PutU16(d, index);
  } else {
    PutU16(d, RedOf(c));
    PutU16(d, GreenOf(c));
    PutU16(d, BlueOf(c));
  }
  WriteChunk(kTRNS, d);
}

namespace {
constexpr double kMaxPngInteger = 2147483647.0;
}  // namespace

void TPngWriteStream::WritePhysical() {
  if (props_.PixelsPerUnitX < 1 || props_.PixelsPerUnitY < 1) return;
  std::uint32_t x = props_.PixelsPerUnitX, y = props_.PixelsPerUnitY;
  std::uint8_t unit = props_.PhysicalUnit == 1 ? 1 : 0;
  if (props_.PhysicalUnit == 2) {
    // Dots per inch become pixels per metre, kept within PNG's integer
    // range: a large density read from a file would not fit, and converting
    // an out-of-range double to an integer is undefined.
    auto perMetre = [](std::uint32_t perInch) {
      return static_cast<std::uint32_t>(std::min(perInch * 100.0 / 254.0 * 100.0, kMaxPngInteger));
    };
    x = perMetre(x);
    y = perMetre(y);
    unit = 1;
  }
  std::vector<std::uint8_t> d;
  PutU32(d, x);
  PutU32(d, y);
  d.push_back(unit);
  WriteChunk(kPHYS, d);
}

}  // namespace koyomaru::png
