#include "pictures/Q0Bmp.h"

#include <limits>
#include <string>
#include <vector>

#include "engine/FileIO.h"
#include "engine/Messages.h"
#include "engine/TextLines.h"
#include "pictures/EffectBmp.h"
#include "pictures/SizeLimits.h"

namespace koyomaru {
namespace {

// Rows of pictures without a side file: 640 pixels, packed.
constexpr int kFallbackWidth = 640;

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// A whole token of decimal digits (an optional '+' first) that fits an int;
// anything else, negative numbers included, is 0.
int ToSize(std::string_view token) {
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  if (token.empty()) return 0;
  long long value = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    if (value > std::numeric_limits<int>::max()) return 0;
  }
  return static_cast<int>(value);
}

std::size_t SkipBlanks(std::string_view text, std::size_t i) {
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i;
}

// The widest picture whose rows of `height` fit in `fileSize` bytes.
int WidthForHeight(std::size_t fileSize, int height) {
  const std::size_t perRow = fileSize / static_cast<std::size_t>(height);
  std::size_t width = std::min<std::size_t>(perRow / 3, static_cast<std::size_t>(PictureLimits::maxSide));
  while (width > 0 && AlignedRowBytes(static_cast<std::int64_t>(width), 24) > perRow) --width;
  return static_cast<int>(width);
}

std::optional<std::string> ReadSideText(const std::filesystem::path& picture, TQ0SideKind kind) {
  if (kind == TQ0SideKind::None) return std::nullopt;
  // The side file shares the picture's name; on a file system that heeds
  // case its extension may be written either way.
  const char* lower = kind == TQ0SideKind::Fal ? ".fal" : ".ipr";
  const char* upper = kind == TQ0SideKind::Fal ? ".FAL" : ".IPR";
  for (const char* ext : {lower, upper}) {
    std::filesystem::path side = picture;
    side.replace_extension(ext);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(side, ec)) continue;
    try {
      std::vector<std::uint8_t> bytes = ReadFileBytes(side);
      return std::string(bytes.begin(), bytes.end());
    } catch (const EFileError&) {
      return std::nullopt;  // unreadable: the fallback size applies
    }
  }
  return std::nullopt;
}

}  // namespace

const char* toText(TQ0Fault fault) {
  switch (fault) {
    case TQ0Fault::InvalidFal: return KOYOMARU_TRANSLATABLE("Pictures", "FAL ファイルが不正です");
    case TQ0Fault::NoRows: return "Q0 image error:the file holds no picture row.";
  }
  return "Q0 image error:unknown fault.";
}

EQ0Error::EQ0Error(TQ0Fault fault) : EPictureError(Translate("Pictures", toText(fault))), fault_(fault) {}

TQ0SideKind Q0SideKindFor(const std::filesystem::path& picture) {
  const std::string ext = LowerExtension(picture);
  if (ext == ".q0") return TQ0SideKind::Fal;
  if (ext == ".rgb") return TQ0SideKind::Ipr;
  return TQ0SideKind::None;
}

TQ0Size ParseQ0SizeText(std::string_view text) {
  TQ0Size size;
  std::size_t i = SkipBlanks(text, 0);
  std::size_t space = text.find(' ', i);
  if (space == std::string_view::npos) return size;
  size.Width = ToSize(text.substr(i, space - i));
  i = SkipBlanks(text, space + 1);
  space = text.find(' ', i);
  if (space != std::string_view::npos) size.Height = ToSize(text.substr(i, space - i));
  return size;
}

TQ0Size Q0SizeFromSideText(TQ0SideKind kind, std::string_view text) {
  switch (kind) {
    case TQ0SideKind::None: return {};
    case TQ0SideKind::Fal: {
      // Only the first two lines count; the rest are not kept, however many.
      std::vector<std::string_view> lines;
      ForEachLine(text, [&lines](std::string_view line) {
        if (lines.size() < 2) lines.push_back(line);
      });
      // An empty file has no "F_ALL" line either.
      if (lines.empty() || !lines[0].starts_with("F_ALL")) throw EQ0Error(TQ0Fault::InvalidFal);
      return lines.size() < 2 ? TQ0Size{} : ParseQ0SizeText(lines[1]);
    }
    case TQ0SideKind::Ipr: {
      // The whole text, each line ended by a line break: a height at the
      // end of a line is not followed by a space and so counts as 0.
      std::string joined;
      joined.reserve(2 * text.size() + 2);
      ForEachLine(text, [&joined](std::string_view line) { joined.append(line).append("\r\n"); });
      return ParseQ0SizeText(joined);
    }
  }
  return {};
}

// Missing dimensions come from the file size.  Both missing: 640 pixels
// wide, packed rows.  One missing: the other is as large as the file allows
// with rows of the known width (or, for a known height, the widest rows that
// fit), so the row length always matches 3-byte pixels.
TQ0Layout Q0Layout(TQ0Size size, std::size_t fileSize) {
  TQ0Layout layout{size.Width, size.Height, 0};
  if (layout.Width == 0 && layout.Height == 0) {
    layout.Width = kFallbackWidth;
    layout.Height = static_cast<int>(std::min<std::size_t>(fileSize / 3 / kFallbackWidth, PictureLimits::maxSide + 1));
  } else if (layout.Height == 0) {
    // Rows this wide cannot be held; name the size the data would give.
    if (layout.Width > PictureLimits::maxSide)
      throw EPictureTooLarge(layout.Width, static_cast<std::int64_t>(std::max<std::size_t>(
                                               1, fileSize / 3 / static_cast<std::size_t>(layout.Width))));
    const std::size_t row = AlignedRowBytes(layout.Width, 24);
    layout.Height = static_cast<int>(std::min<std::size_t>(fileSize / row, PictureLimits::maxSide + 1));
  } else if (layout.Width == 0) {
    layout.Width = WidthForHeight(fileSize, layout.Height);
  }
  if (layout.Width == 0 || layout.Height == 0) throw EQ0Error(TQ0Fault::NoRows);
  CheckPictureSize(layout.Width, layout.Height);
  layout.RowBytes = AlignedRowBytes(layout.Width, 24);
  return layout;
}

void TQ0Bitmap::LoadFromFile(const std::filesystem::path& path) {
  const TQ0SideKind kind = Q0SideKindFor(path);
  const std::optional<std::string> side = ReadSideText(path, kind);
  // The side file is judged before the picture is read, so a bad .fal
  // fails the same way whatever the picture file holds.
  const TQ0Size size = side ? Q0SizeFromSideText(kind, *side) : TQ0Size{};
  // The size is judged from the file's length before any of it is read,
  // and as rows count back from the end, only the last rows are read.
  TFileReader file(path);
  const TQ0Layout layout = Q0Layout(size, static_cast<std::size_t>(file.Size()));
  const std::uint64_t used =
      std::min(file.Size(), static_cast<std::uint64_t>(layout.RowBytes) * static_cast<std::uint64_t>(layout.Height));
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(used));
  tail.resize(file.ReadAt(file.Size() - used, tail));
  Fill(tail, layout);
}

void TQ0Bitmap::LoadFromBytes(std::span<const std::uint8_t> bytes) { Fill(bytes, Q0Layout({}, bytes.size())); }

void TQ0Bitmap::LoadFromParts(std::span<const std::uint8_t> data, TQ0SideKind kind,
                              std::optional<std::string_view> sideText) {
  const TQ0Size size = sideText ? Q0SizeFromSideText(kind, *sideText) : TQ0Size{};
  Fill(data, Q0Layout(size, data.size()));
}

// Rows are counted back from the end of the file.  A pixel whose bytes are
// not all inside the data repeats the previous one (black at first).
void TQ0Bitmap::Fill(std::span<const std::uint8_t> data, const TQ0Layout& layout) {
  // A file a little short still loads, its missing pixels repeated; one
  // that holds less than half the declared picture is refused before the
  // picture is allocated, so a few bytes cannot claim a gigabyte.
  const std::uint64_t declared =
      static_cast<std::uint64_t>(layout.RowBytes) * static_cast<std::uint64_t>(layout.Height);
  if (!DataCanFill(declared, data.size(), 2)) throw EPictureDataShort(layout.Width, layout.Height);
  Progress(TProgressStage::psStarting, 0);
  TBitmap picture;
  picture.SetSize(layout.Width, layout.Height, 24);
  const std::int64_t size = static_cast<std::int64_t>(data.size());
  const std::int64_t rowBytes = static_cast<std::int64_t>(layout.RowBytes);
  std::uint8_t red = 0, green = 0, blue = 0;
  int lastPercent = 0;
  for (int r = 0; r < layout.Height; ++r) {
    const std::int64_t start = size - rowBytes * (layout.Height - r);
    std::uint8_t* dst = picture.ScanLine(r);
    for (int x = 0; x < layout.Width; ++x, dst += 3) {
      const std::int64_t at = start + 3 * static_cast<std::int64_t>(x);
      if (at >= 0 && at + 3 <= size) {
        const std::span<const std::uint8_t> px = data.subspan(static_cast<std::size_t>(at), 3);
        red = px[0];
        green = px[1];
        blue = px[2];
      }
      dst[0] = blue;
      dst[1] = green;
      dst[2] = red;
    }
    const int percent = static_cast<int>((static_cast<std::int64_t>(r) + 1) * 100 / layout.Height);
    if (percent != lastPercent && percent < 100) {
      lastPercent = percent;
      Progress(TProgressStage::psRunning, static_cast<std::uint8_t>(percent));
    }
  }
  bitmap_ = std::move(picture);
  Progress(TProgressStage::psEnding, 100);
}

}  // namespace koyomaru
