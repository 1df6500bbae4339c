// The image data half of the encoder: rows in PNG sample order, the filter
// choice and deflate into IDAT chunks of a fixed size.
#include <algorithm>
#include <cstring>

#include "pictures/png/PngStreams.h"

namespace koyomaru::png {
namespace {

struct RowScore {
  bool plain = false;
  long score = 0;
};

// Rows with few distinct byte values compress well whatever the filter;
// among the others, fewer distinct values and a heavier top count win.
RowScore Score(std::span<const std::uint8_t> row, bool lowDepth) {
  std::array<int, 256> counts{};
  for (std::uint8_t b : row) ++counts[b];
  std::array<int, 3> top{};
  int distinct = 0;
  for (int c : counts) {
    if (c == 0) continue;
    ++distinct;
    if (c > top[0])
      top = {c, top[0], top[1]};
    else if (c > top[1])
      top = {top[0], c, top[1]};
    else if (c > top[2])
      top[2] = c;
  }
  const double x = static_cast<double>(row.size());
  RowScore s;
  s.plain = distinct <= 8 || top[0] * 10.0 >= x * 9.0;
  if (s.plain) return s;
  const double spread = x / 1.5 / distinct;
  s.score = lowDepth ? static_cast<long>(spread * 1500 + (top[0] + top[1]) / x * 1000)
                     : static_cast<long>(spread * 1000 + (top[0] + top[1] + top[2]) / x * 1000);
  return s;
}

int ZlibLevel(int compression) {
  switch (compression) {
    case 0: return 0;
    case 2: return 1;
    case 3: return 9;
    default: return Z_DEFAULT_COMPRESSION;
  }
}

}  // namespace

void TPngWriteStream::WriteImage() {
  if (deflateInit2(&zs_, ZlibLevel(props_.Compression), Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    Fail(PngError::WriteError);
  deflating_ = true;
  idat_.resize(static_cast<std::size_t>(props_.IDATSize));
  zs_.next_out = idat_.data();
  zs_.avail_out = static_cast<uInt>(idat_.size());

  const int width = picture_->Width(), height = picture_->Height();
  const std::size_t length = 1 + RowBytes(width, bitsPerPixel_);
  // Two raw rows (each with its filter byte in front) that swap roles.
  std::vector<std::uint8_t> rows(2 * length);
  for (auto& f : filtered_) f.resize(length);
  const std::vector<Pass> passes = Passes(width, height, props_.Interlaced);
  int totalRows = 0;
  for (const Pass& p : passes) totalRows += p.height;
  int rowNumber = 0;
  for (const Pass& pass : passes) {
    const std::size_t n = 1 + RowBytes(pass.width, bitsPerPixel_);
    std::uint8_t* current = rows.data();
    std::uint8_t* previous = rows.data() + length;
    std::fill_n(previous, n, std::uint8_t{0});
    for (int r = 0; r < pass.height; ++r) {
      EncodeRow(pass.y0 + r * pass.dy, pass, {current + 1, n - 1});
      const std::uint8_t type = ChooseFilter({current + 1, n - 1}, {previous + 1, n - 1});
      current[0] = kNone;
      if (type == kNone) {
        Deflate({current, n}, Z_NO_FLUSH);
      } else {
        // Scoring may have filtered it already; doing it again is cheap.
        filtered_[type][0] = type;
        ApplyFilter(type, {current + 1, n - 1}, {previous + 1, n - 1}, FilterDistance(),
                    {filtered_[type].data() + 1, n - 1});
        Deflate({filtered_[type].data(), n}, Z_NO_FLUSH);
      }
      std::swap(current, previous);
      ++rowNumber;
      if (height < 4 || rowNumber % 4 == 2) progress_.Running(29.0 + 68.0 * rowNumber / totalRows);
    }
  }
  Deflate({}, Z_FINISH);
  deflateEnd(&zs_);
  deflating_ = false;
}

// Runs deflate over `bytes`; every full output buffer becomes one IDAT chunk,
// and finishing writes what is left as the last one.
void TPngWriteStream::Deflate(std::span<const std::uint8_t> bytes, int flush) {
  zs_.next_in = const_cast<Bytef*>(bytes.data());
  zs_.avail_in = static_cast<uInt>(bytes.size());
  for (;;) {
    const int result = deflate(&zs_, flush);
    if (result == Z_STREAM_ERROR) Fail(PngError::WriteError);
    if (zs_.avail_out == 0) {
      WriteChunk(kIDAT, idat_);
      zs_.next_out = idat_.data();
      zs_.avail_out = static_cast<uInt>(idat_.size());
      continue;
    }
    if (flush == Z_FINISH ? result == Z_STREAM_END : zs_.avail_in == 0) break;
  }
  if (flush == Z_FINISH) {
    const std::size_t left = idat_.size() - zs_.avail_out;
    if (left > 0) WriteChunk(kIDAT, {idat_.data(), left});
  }
}

// Row y of the picture as PNG samples: indices as they are, colours as red,
// green, blue, and alpha = 255 - mask.
void TPngWriteStream::EncodeRow(int y, const Pass& pass, std::span<std::uint8_t> raw) {
  const std::uint8_t* s = picture_->ScanLine(y);
  const std::uint8_t* m = mask_ ? mask_->ScanLine(y) : nullptr;
  std::uint8_t* d = raw.data();
  const int n = pass.width, x0 = pass.x0, dx = pass.dx;
  int bpp = picture_->BitsPerPixel();
  if (widened_) {
    picture_->RowToRGB(y, wideRow_.data());
    for (std::size_t i = 0; i < wideRow_.size(); i += 3) std::swap(wideRow_[i], wideRow_[i + 2]);
    s = wideRow_.data();
    bpp = 24;
  }
  if (bpp <= 8) {
    if (m) {
      for (int i = 0, x = x0; i < n; ++i, x += dx, d += 2) {
        d[0] = s[x];
        d[1] = static_cast<std::uint8_t>(255 - m[x]);
      }
    } else if (dx == 1) {
      std::memcpy(d, s, raw.size());
    } else {
      std::fill(raw.begin(), raw.end(), std::uint8_t{0});
      for (int i = 0; i < n; ++i) PutIndex(d, i, bpp, picture_->PixelIndex(x0 + i * dx, y));
    }
    return;
  }
  const int step = bpp / 8;
  for (int i = 0, x = x0; i < n; ++i, x += dx) {
    const std::uint8_t* p = s + step * x;
    d[0] = p[2];
    d[1] = p[1];
    d[2] = p[0];
    if (m) {
      d[3] = static_cast<std::uint8_t>(255 - m[x]);
      d += 4;
    } else {
      d += 3;
    }
  }
}

std::uint8_t TPngWriteStream::ChooseFilter(std::span<const std::uint8_t> raw, std::span<const std::uint8_t> prev) {
  const int choice = props_.Filter;
  if (choice >= 2 && choice <= 5) return static_cast<std::uint8_t>(choice - 1);
  if (choice != 0) return kNone;
  // The candidates are scored with their type byte in front.
  std::vector<std::uint8_t>& none = filtered_[kNone];
  none[0] = kNone;
  std::copy(raw.begin(), raw.end(), none.begin() + 1);
  const bool lowDepth = bitsPerPixel_ < 8;
  const RowScore plain = Score({none.data(), raw.size() + 1}, lowDepth);
  if (plain.plain || bitsPerPixel_ == 4) return kNone;
  long best = plain.score * ((bitsPerPixel_ == 1 || bitsPerPixel_ == 8) ? 2 : 1);
  std::uint8_t bestType = kNone;
  for (std::uint8_t type : {kSub, kUp, kAverage, kPaeth}) {
    std::vector<std::uint8_t>& candidate = filtered_[type];
    candidate[0] = type;
    ApplyFilter(type, raw, prev, FilterDistance(), {candidate.data() + 1, raw.size()});
    const RowScore s = Score({candidate.data(), raw.size() + 1}, lowDepth);
    if (s.plain) return type;
    if (s.score > best) {
      best = s.score;
      bestType = type;
    }
  }
  return bestType;
}

}  // namespace koyomaru::png
