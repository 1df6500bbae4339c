/*
 * Holds what the decoder and encoder share: message texts for PngError, the geometry of the Adam7
 * passes, the reversal and application of the five PNG row filters, and the progress meter.
 * Unfilter and ApplyFilter mirror each other: for each type they use the same predictor from the
 * left byte, the byte above and the upper-left byte, and one adds it while the other subtracts it
 * modulo 256. Paeth reversal has a scalar form and, where SSE2 is available, a vector form that
 * works one pixel at a time. ProgressMeter clamps values and reports only rises.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "pictures/png/PngStreams.h"

namespace koyomaru {

const char* toText(PngError error) {
  switch (error) {
    case PngError::NotPng: return "PNG LoadStream: Not PNG Format";
    case PngError::TwoHeaders: return "Read Header(PNG): appear two IHDR";
    case PngError::ColorType: return "Read Header(PNG): Error ColorType";
    case PngError::GreyBitDepth: return "Read Header(PNG): Error Bitdepth";
    case PngError::AlphaBitDepth: return "Read Header(PNG): not Use AlphaChannel";
    case PngError::BitDepth: return "Read Header(PNG): Error BitDepth";
    case PngError::CompressionMethod: return "Read Header(PNG): not support Compression";
    case PngError::FilterMethod: return "Read Header(PNG): not supprt Filter";
    case PngError::InterlaceMethod: return "Read Header(PNG): not interlace type";
    case PngError::BadHeader: return "Read Header(PNG): Error Header";
    case PngError::ImageSize: return "Read Header(PNG): Error Image Size";
    case PngError::Zlib: return "PNG LoadStream: Error ZLIB";
    case PngError::ReadError: return "Read Image (PNG): Read Error";
    case PngError::IdatSize: return "Write PNG Param: Err IDAT Size(min:256  max:100000)";
    case PngError::WriteError: return "Write Image (PNG): Write Error";
  }
  // This is reached only for a value outside the enumerators.
  return "PNG: unknown error";
}

namespace png {

std::vector<Pass> Passes(int width, int height, bool interlaced) {
  if (!interlaced) return {Pass{0, 0, 1, 1, width, height}};
  // Each entry holds the start x, start y, x step and y step of one pass.
  static constexpr int kAdam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  std::vector<Pass> passes;
  for (const auto& p : kAdam7) {
    // This is a ceiling division of the pixels from the start: width 10 in the second pass (start
    // 4, step 8) gives (10-4+7)/8 = 1 column, and width 4 gives 0, so that pass is dropped.
    const int w = width > p[0] ? (width - p[0] + p[2] - 1) / p[2] : 0;
    const int h = height > p[1] ? (height - p[1] + p[3] - 1) / p[3] : 0;
    // Passes without pixels have no rows in the data at all.
    if (w > 0 && h > 0) passes.push_back(Pass{p[0], p[1], p[2], p[3], w, h});
  }
  return passes;
}

namespace {

// a is left, b is above and c is upper left. Each distance is measured from a+b-c, and ties prefer
// a, then b. For example, a=10, b=20, c=15 gives pa=5, pb=5, pc=0, so c is chosen.
inline std::uint8_t PaethPredictor(int a, int b, int c) {
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// Sub and Average: each byte depends on the one a pixel to its left, so the
// left pixel is kept in registers rather than read back from memory just
// after it was stored.  B is the pixel's size in bytes.
template <std::size_t B, bool Average>
void UnfilterLeft(std::uint8_t* r, const std::uint8_t* p, std::size_t n) {
  // The zeros stand in for the missing left neighbour of the first pixel.
  unsigned left[B] = {};
  std::size_t i = 0;
  for (; i + B <= n; i += B) {
#pragma GCC unroll 8
    for (std::size_t k = 0; k < B; ++k) {
      // Masking keeps left[k] equal to the stored byte, so the next pixel adds the wrapped value.
      // In unsigned arithmetic the Average sum cannot overflow before the shift.
      const unsigned v = (r[i + k] + (Average ? (left[k] + p[i + k]) >> 1 : left[k])) & 0xFF;
      r[i + k] = static_cast<std::uint8_t>(v);
      left[k] = v;
    }
  }
  // These are the bytes past the last whole pixel, if n is not a multiple of B; the same channel
  // of the previous pixel is still in left[k].
  for (std::size_t k = 0; i < n; ++i, ++k)
    r[i] = static_cast<std::uint8_t>(r[i] + (Average ? (left[k] + p[i]) >> 1 : left[k]));
}

template <bool Average>
void UnfilterLeft(std::uint8_t* r, const std::uint8_t* p, std::size_t n, std::size_t bpp) {
  // The fixed sizes keep the left pixel in registers; any other distance reads it back from the
  // row.
  switch (bpp) {
    case 1: return UnfilterLeft<1, Average>(r, p, n);
    case 2: return UnfilterLeft<2, Average>(r, p, n);
    case 3: return UnfilterLeft<3, Average>(r, p, n);
    case 4: return UnfilterLeft<4, Average>(r, p, n);
    case 6: return UnfilterLeft<6, Average>(r, p, n);
    case 8: return UnfilterLeft<8, Average>(r, p, n);
    default: break;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const int a = i >= bpp ? r[i - bpp] : 0;
    r[i] = static_cast<std::uint8_t>(r[i] + (Average ? (a + p[i]) >> 1 : a));
  }
}

}  // namespace

void UnfilterPaethPortable(std::span<std::uint8_t> row, std::span<const std::uint8_t> prev, std::size_t bpp) {
  const std::size_t n = row.size();
  std::uint8_t* r = row.data();
  const std::uint8_t* p = prev.data();
  // The first pixel has no left or upper-left neighbour, and Paeth(0, b, 0) is b, so only the byte
  // above is added.
  for (std::size_t i = 0; i < std::min(bpp, n); ++i) r[i] = static_cast<std::uint8_t>(r[i] + p[i]);
  for (std::size_t i = bpp; i < n; ++i)
    r[i] = static_cast<std::uint8_t>(r[i] + PaethPredictor(r[i - bpp], p[i], p[i - bpp]));
}

#if defined(__SSE2__)
namespace {

// One pixel at a time, its bytes side by side in 16-bit lanes: the choice
// between left, above and upper left is made for all of them at once.
template <std::size_t B>
void UnfilterPaethSse2(std::uint8_t* r, const std::uint8_t* p, std::size_t n) {
  // Sixteen-bit lanes hold the differences, which range over plus or minus 510, without overflow.
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = _mm_set1_epi16(0xFF);
  // Eight bytes are read where the row has them: a load of exactly B bytes
  // would be put together in memory and stall.  Lanes past B are never stored.
  auto load = [zero, n](const std::uint8_t* row, std::size_t at) {
    // The 8-byte load is used only if the row has 8 bytes from this point; otherwise B bytes are
    // copied into a zeroed word.
    if (at + 8 <= n) return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + at)), zero);
    std::uint64_t v = 0;
    std::memcpy(&v, row + at, B);
    return _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(v)), zero);
  };
  // The absolute value is taken as max(v, -v).
  auto abs16 = [zero](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
  // Left and upper left of the first pixel are zero, which makes the
  // predictor pick the byte above, as the format wants.
  __m128i a = zero, c = zero;
  std::size_t i = 0;
  for (; i + B <= n; i += B) {
    const __m128i b = load(p, i);
    const __m128i x = load(r, i);
    // |b-c| is pa, |a-c| is pb and |a+b-2c| is pc, the same as PaethPredictor.
    const __m128i towardB = _mm_sub_epi16(b, c), towardA = _mm_sub_epi16(a, c);
    const __m128i pa = abs16(towardB), pb = abs16(towardA), pc = abs16(_mm_add_epi16(towardB, towardA));
    // a where pa <= pb and pa <= pc; else b where pb <= pc; else c.
    const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i notB = _mm_cmpgt_epi16(pb, pc);
    const __m128i bOrC = _mm_or_si128(_mm_andnot_si128(notB, b), _mm_and_si128(notB, c));
    const __m128i predicted = _mm_or_si128(_mm_andnot_si128(notA, a), _mm_and_si128(notA, bOrC));
    // The reconstructed pixel becomes the next left neighbour, and this pixel's byte above becomes
    // the next upper left.
    a = _mm_and_si128(_mm_add_epi16(x, predicted), low);
    // After the mask every lane is 0 to 255, so the saturating pack does not change them.
    const auto out = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(a, a)));
    std::memcpy(r + i, &out, B);
    c = b;
  }
  // The bytes of a trailing partial pixel fall back to the scalar predictor.
  for (; i < n; ++i)
    r[i] = static_cast<std::uint8_t>(r[i] + (i >= B ? PaethPredictor(r[i - B], p[i], p[i - B]) : p[i]));
}

}  // namespace

void UnfilterPaethSse2(std::span<std::uint8_t> row, std::span<const std::uint8_t> prev, std::size_t bpp) {
  std::uint8_t* r = row.data();
  const std::uint8_t* p = prev.data();
  const std::size_t n = row.size();
  // Pixels of up to 8 bytes fit in one register of eight 16-bit lanes; larger ones use the
  // portable loop.
  switch (bpp) {
    case 1: return UnfilterPaethSse2<1>(r, p, n);
    case 2: return UnfilterPaethSse2<2>(r, p, n);
    case 3: return UnfilterPaethSse2<3>(r, p, n);
    case 4: return UnfilterPaethSse2<4>(r, p, n);
    case 5: return UnfilterPaethSse2<5>(r, p, n);
    case 6: return UnfilterPaethSse2<6>(r, p, n);
    case 7: return UnfilterPaethSse2<7>(r, p, n);
    case 8: return UnfilterPaethSse2<8>(r, p, n);
    default: return UnfilterPaethPortable(row, prev, bpp);
  }
}
#endif

// An unknown type returns false and leaves the row unchanged.
bool Unfilter(std::uint8_t type, std::span<std::uint8_t> row, std::span<const std::uint8_t> prev, std::size_t bpp) {
  const std::size_t n = row.size();
  std::uint8_t* r = row.data();
  const std::uint8_t* p = prev.data();
  switch (type) {
    case kNone: return true;
    case kSub: UnfilterLeft<false>(r, p, n, bpp); return true;
    case kUp:
      for (std::size_t i = 0; i < n; ++i) r[i] = static_cast<std::uint8_t>(r[i] + p[i]);
      return true;
    case kAverage: UnfilterLeft<true>(r, p, n, bpp); return true;
    case kPaeth:
#if defined(__SSE2__)
      UnfilterPaethSse2(row, prev, bpp);
#else
      UnfilterPaethPortable(row, prev, bpp);
#endif
      return true;
    default: return false;
  }
}

// The output is a separate buffer, so the left neighbours are read unfiltered, as the reversal
// expects. A type without a case predicts 0, so out is a copy of row.
void ApplyFilter(std::uint8_t type, std::span<const std::uint8_t> row, std::span<const std::uint8_t> prev,
                 std::size_t bpp, std::span<std::uint8_t> out) {
  const std::size_t n = row.size();
  const std::uint8_t* r = row.data();
  const std::uint8_t* p = prev.data();
  std::uint8_t* o = out.data();
  for (std::size_t i = 0; i < n; ++i) {
    const int a = i >= bpp ? r[i - bpp] : 0;
    const int c = i >= bpp ? p[i - bpp] : 0;
    int predicted = 0;
    switch (type) {
      case kSub: predicted = a; break;
      case kUp: predicted = p[i]; break;
      case kAverage: predicted = (a + p[i]) / 2; break;
      case kPaeth: predicted = PaethPredictor(a, p[i], c); break;
      default: break;
    }
    // The subtraction wraps: raw 5 with prediction 10 stores 251, and Unfilter then gives 251+10 =
    // 261, which wraps to 5.
    o[i] = static_cast<std::uint8_t>(r[i] - predicted);
  }
}

void ProgressMeter::Start() {
  // Resetting here lets a meter be reused for another run.
  last_ = 0;
  ended_ = false;
  if (report_) report_(TProgressStage::psStarting, 0);
}

void ProgressMeter::Running(double percent) {
  // The value is truncated and then clamped: 14.9 gives 14, 130 gives 100, and a negative value
  // gives 0.
  const int value = std::clamp(static_cast<int>(percent), 0, 100);
  // Only strictly rising values are reported, none after End, and nothing is called when report_
  // is empty.
  if (value <= last_ || ended_) return;
  last_ = value;
  if (report_) report_(TProgressStage::psRunning, static_cast<std::uint8_t>(value));
}

void ProgressMeter::End() {
  // End reports 100 at most once.
  if (ended_) return;
  ended_ = true;
  if (report_) report_(TProgressStage::psEnding, 100);
}

}  // namespace png
}  // namespace koyomaru
