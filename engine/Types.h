#pragma once
// Values shared by the engine, the pictures and the windows.

#include <cstdint>
#include <string>

namespace koyomaru {

// A colour as stored in settings: 0x00BBGGRR, red in the low byte.  Values
// with the top bit set name a system colour (see ResolveSystemColor).
using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clWindowText = static_cast<TColor>(0x80000008u);

constexpr std::uint8_t RedOf(TColor c) { return static_cast<std::uint8_t>(c & 0xFF); }
constexpr std::uint8_t GreenOf(TColor c) { return static_cast<std::uint8_t>((c >> 8) & 0xFF); }
constexpr std::uint8_t BlueOf(TColor c) { return static_cast<std::uint8_t>((c >> 16) & 0xFF); }
constexpr TColor RGBColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<TColor>(r | (g << 8) | (b << 16));
}

// There is no platform palette here: the few system colours a settings file
// can name map to the classic Windows defaults, all other ones to black.
TColor ResolveSystemColor(TColor c);

// Font style bits, as the settings file stores them.
enum TFontStyle : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

constexpr int DEFAULT_CHARSET = 1;

struct TFont {
  std::string Name = "ＭＳ Ｐゴシック";  // UTF-8
  int Size = 9;                          // points
  TColor Color = clWindowText;
  int Style = 0;  // TFontStyle bits
  int Charset = DEFAULT_CHARSET;
  int Pitch = 0;  // 0 default, 1 variable, 2 fixed
  bool operator==(const TFont&) const = default;
};

}  // namespace koyomaru
