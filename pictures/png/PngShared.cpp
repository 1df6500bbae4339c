#include <algorithm>
#include <cstdlib>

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
  return "PNG: unknown error";
}

namespace png {

std::vector<Pass> Passes(int width, int height, bool interlaced) {
  if (!interlaced) return {Pass{0, 0, 1, 1, width, height}};
  static constexpr int kAdam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  std::vector<Pass> passes;
  for (const auto& p : kAdam7) {
    const int w = width > p[0] ? (width - p[0] + p[2] - 1) / p[2] : 0;
    const int h = height > p[1] ? (height - p[1] + p[3] - 1) / p[3] : 0;
    // Passes without pixels have no rows in the data at all.
    if (w > 0 && h > 0) passes.push_back(Pass{p[0], p[1], p[2], p[3], w, h});
  }
  return passes;
}

namespace {

inline std::uint8_t PaethPredictor(int a, int b, int c) {
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

}  // namespace

bool Unfilter(std::uint8_t type, std::span<std::uint8_t> row, std::span<const std::uint8_t> prev,
              std::size_t bpp) {
  const std::size_t n = row.size();
  std::uint8_t* r = row.data();
  const std::uint8_t* p = prev.data();
  switch (type) {
    case kNone: return true;
    case kSub:
      for (std::size_t i = bpp; i < n; ++i) r[i] = static_cast<std::uint8_t>(r[i] + r[i - bpp]);
      return true;
    case kUp:
      for (std::size_t i = 0; i < n; ++i) r[i] = static_cast<std::uint8_t>(r[i] + p[i]);
      return true;
    case kAverage:
      for (std::size_t i = 0; i < std::min(bpp, n); ++i) r[i] = static_cast<std::uint8_t>(r[i] + p[i] / 2);
      for (std::size_t i = bpp; i < n; ++i) r[i] = static_cast<std::uint8_t>(r[i] + (r[i - bpp] + p[i]) / 2);
      return true;
    case kPaeth:
      for (std::size_t i = 0; i < std::min(bpp, n); ++i) r[i] = static_cast<std::uint8_t>(r[i] + p[i]);
      for (std::size_t i = bpp; i < n; ++i)
        r[i] = static_cast<std::uint8_t>(r[i] + PaethPredictor(r[i - bpp], p[i], p[i - bpp]));
      return true;
    default: return false;
  }
}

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
    o[i] = static_cast<std::uint8_t>(r[i] - predicted);
  }
}

void ProgressMeter::Start() {
  last_ = 0;
  ended_ = false;
  if (report_) report_(TProgressStage::psStarting, 0);
}

void ProgressMeter::Running(double percent) {
  const int value = std::clamp(static_cast<int>(percent), 0, 100);
  if (value <= last_ || ended_) return;
  last_ = value;
  if (report_) report_(TProgressStage::psRunning, static_cast<std::uint8_t>(value));
}

void ProgressMeter::End() {
  if (ended_) return;
  ended_ = true;
  if (report_) report_(TProgressStage::psEnding, 100);
}

}  // namespace png
}  // namespace koyomaru
