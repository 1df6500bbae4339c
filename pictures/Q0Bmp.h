#pragma once
// Headerless full-colour pictures: raw red, green, blue bytes whose size is
// kept in a small text file beside them (name.q0 with name.fal, name.rgb
// with name.ipr).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "pictures/Graphic.h"
#include "pictures/PictureError.h"

namespace koyomaru {

enum class TQ0Fault {
  InvalidFal,  // the .fal file's first line does not begin with "F_ALL"
  NoRows,      // the size leaves no whole pixel to read
};

const char* toText(TQ0Fault fault);

class EQ0Error : public EPictureError {
 public:
  explicit EQ0Error(TQ0Fault fault);
  TQ0Fault Fault() const { return fault_; }

 private:
  TQ0Fault fault_;
};

// Which side file a picture has, by the picture's extension (any case).
enum class TQ0SideKind { None, Fal, Ipr };
TQ0SideKind Q0SideKindFor(const std::filesystem::path& picture);

struct TQ0Size {
  int Width = 0;
  int Height = 0;
  bool operator==(const TQ0Size&) const = default;
};

// Width and height from a size text: blanks skipped, each number ends at a
// space; a number that does not convert or has no space after it is 0.
TQ0Size ParseQ0SizeText(std::string_view text);

// The size a side file's text gives: for .fal the second line, for .ipr the
// whole text.  Throws EQ0Error(InvalidFal) for a .fal without "F_ALL".
TQ0Size Q0SizeFromSideText(TQ0SideKind kind, std::string_view text);

// The size and row length in bytes actually used for a file of
// `fileSize` bytes, after the fallbacks for missing dimensions.
struct TQ0Layout {
  int Width = 0;
  int Height = 0;
  std::size_t RowBytes = 0;
};
TQ0Layout Q0Layout(TQ0Size size, std::size_t fileSize);

class TQ0Bitmap : public TBitmapGraphic {
 public:
  // Finds the side file next to `path`; a missing or unreadable one means
  // the fallback size.  A .fal side file without "F_ALL" raises EQ0Error
  // and keeps the previous picture.
  void LoadFromFile(const std::filesystem::path& path) override;
  // Raw pixels without a side file: the fallback size.
  void LoadFromBytes(std::span<const std::uint8_t> bytes) override;
  // The pixels and the side file's text (nothing when there is none).
  void LoadFromParts(std::span<const std::uint8_t> data, TQ0SideKind kind, std::optional<std::string_view> sideText);

 private:
  void Fill(std::span<const std::uint8_t> data, const TQ0Layout& layout);
};

}  // namespace koyomaru
