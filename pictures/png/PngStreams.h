#pragma once
// The PNG decoder and encoder behind TPngGraphic, and what they share: chunk
// names, the Adam7 passes, the row filters and the progress meter.

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "pictures/Bitmap.h"
#include "pictures/Graphic.h"
#include "pictures/png/BufferedStream.h"
#include "pictures/png/PngGraphic.h"

namespace koyomaru::png {

constexpr std::array<std::uint8_t, 8> kSignature = {137, 80, 78, 71, 13, 10, 26, 10};

constexpr std::uint32_t ChunkName(const char (&s)[5]) {
  return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16) |
         (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint32_t(std::uint8_t(s[3]));
}
constexpr std::uint32_t kIHDR = ChunkName("IHDR");
constexpr std::uint32_t kPLTE = ChunkName("PLTE");
constexpr std::uint32_t kTRNS = ChunkName("tRNS");
constexpr std::uint32_t kBKGD = ChunkName("bKGD");
constexpr std::uint32_t kGAMA = ChunkName("gAMA");
constexpr std::uint32_t kSBIT = ChunkName("sBIT");
constexpr std::uint32_t kPHYS = ChunkName("pHYs");
constexpr std::uint32_t kTEXT = ChunkName("tEXt");
constexpr std::uint32_t kTPNG = ChunkName("tpNg");
constexpr std::uint32_t kIDAT = ChunkName("IDAT");
constexpr std::uint32_t kIEND = ChunkName("IEND");

enum ColorType : std::uint8_t { kGrey = 0, kRGB = 2, kPalette = 3, kGreyAlpha = 4, kRGBAlpha = 6 };
enum FilterType : std::uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

// One pass of an image: every picture is one pass, or seven under Adam7.
struct Pass {
  int x0, y0, dx, dy;
  int width, height;  // of this pass for a given picture; 0 when empty
};
std::vector<Pass> Passes(int width, int height, bool interlaced);

// Bytes of a pass row without its filter byte.
inline std::size_t RowBytes(int width, int bitsPerPixel) {
  return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel) + 7) / 8;
}

// Sample i of a row of `bits`-bit samples (1, 2, 4 or 8).
inline int SampleAt(const std::uint8_t* raw, int i, int bits) {
  switch (bits) {
    case 1: return (raw[i >> 3] >> (7 - (i & 7))) & 1;
    case 2: return (raw[i >> 2] >> (6 - 2 * (i & 3))) & 3;
    case 4: return (raw[i >> 1] >> ((i & 1) ? 0 : 4)) & 15;
    default: return raw[i];
  }
}

// Stores v as pixel x of a 1, 4 or 8-bit bitmap row.
inline void PutIndex(std::uint8_t* row, int x, int bits, int v) {
  switch (bits) {
    case 1: {
      const int shift = 7 - (x & 7);
      row[x >> 3] = static_cast<std::uint8_t>((row[x >> 3] & ~(1 << shift)) | (v << shift));
      break;
    }
    case 4: {
      const int shift = (x & 1) ? 0 : 4;
      row[x >> 1] = static_cast<std::uint8_t>((row[x >> 1] & ~(15 << shift)) | (v << shift));
      break;
    }
    default: row[x] = static_cast<std::uint8_t>(v);
  }
}

// Reverses filter `type` on `row` in place, with `prev` the previous
// unfiltered row (zeros for the first); `bpp` is the left neighbour's
// distance in bytes.  False for an unknown type.
bool Unfilter(std::uint8_t type, std::span<std::uint8_t> row, std::span<const std::uint8_t> prev, std::size_t bpp);
// The Paeth reversal inside Unfilter: the portable one, and one with SSE2
// where the build has it.  They give the same bytes.
void UnfilterPaethPortable(std::span<std::uint8_t> row, std::span<const std::uint8_t> prev, std::size_t bpp);
#if defined(__SSE2__)
void UnfilterPaethSse2(std::span<std::uint8_t> row, std::span<const std::uint8_t> prev, std::size_t bpp);
#endif
// Writes `row` filtered with `type` into `out` (same length).
void ApplyFilter(std::uint8_t type, std::span<const std::uint8_t> row, std::span<const std::uint8_t> prev,
                 std::size_t bpp, std::span<std::uint8_t> out);

// Reports starting, a growing running value, and ending; never the same
// running value twice.
class ProgressMeter {
 public:
  using Report = std::function<void(TProgressStage, std::uint8_t)>;
  explicit ProgressMeter(Report report) : report_(std::move(report)) {}
  void Start();
  void Running(double percent);
  void End();

 private:
  Report report_;
  int last_ = 0;
  bool ended_ = false;
};

// Decodes one PNG from the stream.  Throws EPngError; on success `picture`,
// `mask` and `props` hold the result.
class TPngReadStream {
 public:
  TPngReadStream(TBufferedReadStream& in, ProgressMeter& progress);
  ~TPngReadStream();
  TPngReadStream(const TPngReadStream&) = delete;
  TPngReadStream& operator=(const TPngReadStream&) = delete;

  void Read(TBitmap& picture, TBitmap& mask, TPngProperties& props);

 private:
  struct Header {
    std::uint32_t width = 0, height = 0;
    std::uint8_t depth = 0, colorType = 0, compression = 0, filter = 0, interlace = 0;
  };

  void ChunkLoop();
  void HandleChunk(std::uint32_t type);
  std::vector<std::uint8_t> ChunkData();
  void ReadHeader(std::span<const std::uint8_t> data);
  void CheckHeader() const;
  void ReadPalette(std::span<const std::uint8_t> data);
  void ReadTransparency(std::span<const std::uint8_t> data);
  void ReadBackground(std::span<const std::uint8_t> data);
  void ReadSignificantBits(std::span<const std::uint8_t> data);
  void ReadPhysical(std::span<const std::uint8_t> data);
  void ReadText(std::span<const std::uint8_t> data);
  TColor GreySampleColor(std::uint16_t sample) const;
  TColor RGBSampleColor(std::span<const std::uint8_t> data) const;

  std::uint64_t RawImageBytes() const;
  void ReadImage();
  void SetUpBitmaps();
  void DecodePass(const Pass& pass, int& rowNumber, int totalRows);
  bool InflateRow(std::span<std::uint8_t> out);
  bool FillInput();
  void ConvertRow(std::span<const std::uint8_t> raw, const Pass& pass, int y);
  void Finish();
  [[noreturn]] static void Fail(PngError error);

  TBufferedReadStream& in_;
  ProgressMeter& progress_;
  TBitmap* picture_ = nullptr;
  TBitmap* mask_ = nullptr;
  TPngProperties* props_ = nullptr;

  Header header_;
  int bitsPerPixel_ = 0;  // of the file's pixels, alpha included
  bool headerSeen_ = false, paletteSeen_ = false, imageDone_ = false, endSeen_ = false, tpngSeen_ = false;
  std::uint64_t chunkLeft_ = 0;  // data bytes of the current chunk not yet consumed
  std::uint64_t imageEnd_ = 0;   // stream position where the image data ended

  std::vector<TRGBQuad> palette_;
  std::array<std::uint8_t, 256> paletteAlpha_{};
  bool paletteAlphaSeen_ = false;
  TColor transparent_ = -1;
  int backgroundIndex_ = -1;
  bool maskDue_ = false;      // alpha channel, or partial palette alpha
  bool paletteMask_ = false;  // the mask comes from the palette alpha table

  z_stream zs_{};
  bool inflating_ = false;
  std::vector<std::uint8_t> rows_;  // two rows, each with its filter byte
};

// Encodes `picture` (and `mask` as alpha, when given) as one PNG.
class TPngWriteStream {
 public:
  TPngWriteStream(TBufferedWriteStream& out, ProgressMeter& progress, const TPngProperties& props);
  ~TPngWriteStream();
  TPngWriteStream(const TPngWriteStream&) = delete;
  TPngWriteStream& operator=(const TPngWriteStream&) = delete;

  void Write(const TBitmap& picture, const TBitmap* mask);

 private:
  void ChooseFormat(const TBitmap& picture, const TBitmap* mask);
  void WriteChunk(std::uint32_t type, std::span<const std::uint8_t> data);
  void WriteHeaderChunks();
  void WritePalette();
  void WriteBackground();
  void WriteTransparency();
  void WritePhysical();
  void WriteImage();
  void EncodeRow(int y, const Pass& pass, std::span<std::uint8_t> raw);
  std::uint8_t ChooseFilter(std::span<const std::uint8_t> raw, std::span<const std::uint8_t> prev);
  void Deflate(std::span<const std::uint8_t> bytes, int flush);
  void HeaderStep();
  std::size_t FilterDistance() const { return static_cast<std::size_t>(std::max(1, bitsPerPixel_ / 8)); }
  [[noreturn]] static void Fail(PngError error);

  TBufferedWriteStream& out_;
  ProgressMeter& progress_;
  TPngProperties props_;
  const TBitmap* picture_ = nullptr;
  const TBitmap* mask_ = nullptr;      // null when no alpha is written
  bool widened_ = false;               // a 15 or 16-bit picture written as 24 bits
  std::vector<std::uint8_t> wideRow_;  // its current row, blue, green, red
  std::uint8_t depth_ = 8, colorType_ = kRGB;
  int bitsPerPixel_ = 24;  // of the file's pixels
  int headerSteps_ = 0;

  z_stream zs_{};
  bool deflating_ = false;
  std::vector<std::uint8_t> idat_;
  std::vector<std::uint8_t> filtered_[5];  // one candidate row per filter type
};

}  // namespace koyomaru::png
