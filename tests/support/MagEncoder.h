#pragma once
// A small MAG writer for tests, benchmarks and fuzz seeds.  It lays a file
// out the way the format is documented (signature block, comment, header,
// palette, flag A, flag B, pixel units) and can pick copy codes itself or
// take them from the caller, including codes no real encoder would write.

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace koyomaru::testing {

struct MagGeometry {
  bool colors256 = true;
  bool line200 = false;
  std::uint16_t leftX = 0, topY = 0, rightX = 7, bottomY = 0;

  int Alignment() const { return colors256 ? 4 : 8; }
  int Width() const { return rightX / Alignment() * Alignment() + Alignment() - leftX / Alignment() * Alignment(); }
  int Height() const { return bottomY - topY + 1; }
  // One unit is 2 bytes: 2 pixels at 256 colours, 4 at 16.
  int UnitsPerLine() const { return colors256 ? Width() / 2 : Width() / 4; }
  int RowBytes() const { return colors256 ? Width() : Width() / 2; }
};

struct MagStreams {
  std::vector<std::uint8_t> flagA, flagB, pixels;
};

// Where the parts of an assembled file lie, so tests can damage them.
struct MagFile {
  std::vector<std::uint8_t> bytes;
  std::size_t header = 0;  // the header's first byte, also the stream base
  std::size_t flagA = 0, flagB = 0, pixels = 0;
};

struct MagVector {
  int dx, dy;
};
// Written out here on its own so that a wrong entry in the reader's table
// shows as a mismatch instead of being shared.
inline constexpr std::array<MagVector, 16> kMagVectors = {{{0, 0},
                                                           {1, 0},
                                                           {2, 0},
                                                           {4, 0},
                                                           {0, 1},
                                                           {1, 1},
                                                           {0, 2},
                                                           {1, 2},
                                                           {2, 2},
                                                           {0, 4},
                                                           {1, 4},
                                                           {2, 4},
                                                           {0, 8},
                                                           {1, 8},
                                                           {2, 8},
                                                           {0, 16}}};

// Rows of unit bytes (RowBytes() each) from a flat picture.
using MagUnit = std::array<std::uint8_t, 2>;

inline MagUnit UnitAt(const std::vector<std::uint8_t>& rows, const MagGeometry& g, int y, int u) {
  const std::size_t at = static_cast<std::size_t>(y) * g.RowBytes() + 2 * static_cast<std::size_t>(u);
  return {rows[at], rows[at + 1]};
}

// Code per unit, line by line: the first copy vector whose source lies
// inside the picture and equals the unit, or 0.
inline std::vector<std::uint8_t> ChooseMagCodes(const std::vector<std::uint8_t>& rows, const MagGeometry& g) {
  std::vector<std::uint8_t> codes;
  for (int y = 0; y < g.Height(); ++y)
    for (int u = 0; u < g.UnitsPerLine(); ++u) {
      std::uint8_t chosen = 0;
      for (int c = 1; c < 16 && chosen == 0; ++c) {
        const MagVector v = kMagVectors[static_cast<std::size_t>(c)];
        if (v.dy <= y && v.dx <= u && UnitAt(rows, g, y - v.dy, u - v.dx) == UnitAt(rows, g, y, u))
          chosen = static_cast<std::uint8_t>(c);
      }
      codes.push_back(chosen);
    }
  return codes;
}

// Streams for a code grid (one code per unit, line by line) and the units
// that code 0 takes, in order.  Flag B carries the XOR of each flag byte
// with the one above; a flag A bit is 1 only where they differ.
inline MagStreams EncodeMagCodes(const MagGeometry& g, const std::vector<std::uint8_t>& codes,
                                 const std::vector<MagUnit>& newUnits) {
  MagStreams s;
  const int flagBytes = g.UnitsPerLine() / 2;
  std::vector<std::uint8_t> line(static_cast<std::size_t>(flagBytes), 0);
  int bit = 0;
  for (int y = 0; y < g.Height(); ++y)
    for (int x = 0; x < flagBytes; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * g.UnitsPerLine() + 2 * static_cast<std::size_t>(x);
      const std::uint8_t flag = static_cast<std::uint8_t>(codes.at(at) << 4 | codes.at(at + 1));
      if (bit % 8 == 0) s.flagA.push_back(0);
      const std::uint8_t delta = flag ^ line[static_cast<std::size_t>(x)];
      if (delta != 0) {
        s.flagA.back() |= static_cast<std::uint8_t>(0x80 >> (bit % 8));
        s.flagB.push_back(delta);
      }
      line[static_cast<std::size_t>(x)] = flag;
      ++bit;
    }
  for (const MagUnit& unit : newUnits) s.pixels.insert(s.pixels.end(), unit.begin(), unit.end());
  return s;
}

// Streams for a whole picture with the given codes; each copy code must
// name an equal unit, or the file would not decode to `rows`.
inline MagStreams EncodeMagPicture(const std::vector<std::uint8_t>& rows, const MagGeometry& g,
                                   const std::vector<std::uint8_t>& codes) {
  std::vector<MagUnit> units;
  for (int y = 0; y < g.Height(); ++y)
    for (int u = 0; u < g.UnitsPerLine(); ++u) {
      const std::uint8_t c = codes.at(static_cast<std::size_t>(y) * g.UnitsPerLine() + u);
      if (c == 0) {
        units.push_back(UnitAt(rows, g, y, u));
        continue;
      }
      const MagVector v = kMagVectors[c];
      if (v.dy > y || v.dx > u || UnitAt(rows, g, y - v.dy, u - v.dx) != UnitAt(rows, g, y, u))
        throw std::logic_error("copy code does not match the picture");
    }
  return EncodeMagCodes(g, codes, units);
}

struct MagTexts {
  std::string comment = "test picture";
  std::string userName = "tester";  // padded with spaces to 18 bytes
};

inline void PutLE(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The palette is written as given: 3 bytes per entry, green, red, blue.
inline MagFile AssembleMag(const MagGeometry& g, const std::vector<std::uint8_t>& palette, const MagStreams& s,
                           const MagTexts& texts = {}) {
  MagFile f;
  std::vector<std::uint8_t>& b = f.bytes;
  const char* signature = "MAKI02  ";
  b.assign(signature, signature + 8);
  for (char c : std::string("PC98 ")) b.push_back(static_cast<std::uint8_t>(c));  // machine code, flag
  std::string user = texts.userName;
  user.resize(18, ' ');
  b.insert(b.end(), user.begin(), user.end());
  b.push_back(' ');
  b.insert(b.end(), texts.comment.begin(), texts.comment.end());
  b.push_back(0x1A);
  f.header = b.size();
  b.resize(b.size() + 32, 0);
  b.insert(b.end(), palette.begin(), palette.end());
  f.flagA = b.size();
  b.insert(b.end(), s.flagA.begin(), s.flagA.end());
  f.flagB = b.size();
  b.insert(b.end(), s.flagB.begin(), s.flagB.end());
  f.pixels = b.size();
  b.insert(b.end(), s.pixels.begin(), s.pixels.end());

  const std::size_t h = f.header;
  b[h + 3] = static_cast<std::uint8_t>((g.colors256 ? 0x80 : 0) | (g.line200 ? 1 : 0));
  PutLE(b, h + 4, g.leftX, 2);
  PutLE(b, h + 6, g.topY, 2);
  PutLE(b, h + 8, g.rightX, 2);
  PutLE(b, h + 10, g.bottomY, 2);
  PutLE(b, h + 12, static_cast<std::uint32_t>(f.flagA - h), 4);
  PutLE(b, h + 16, static_cast<std::uint32_t>(f.flagB - h), 4);
  PutLE(b, h + 20, static_cast<std::uint32_t>(s.flagB.size()), 4);
  PutLE(b, h + 24, static_cast<std::uint32_t>(f.pixels - h), 4);
  PutLE(b, h + 28, static_cast<std::uint32_t>(s.pixels.size()), 4);
  return f;
}

// A palette of distinct colours in file order (green, red, blue).
inline std::vector<std::uint8_t> MagTestPalette(int entries) {
  std::vector<std::uint8_t> p;
  for (int i = 0; i < entries; ++i) {
    p.push_back(static_cast<std::uint8_t>(i));
    p.push_back(static_cast<std::uint8_t>(255 - i));
    p.push_back(static_cast<std::uint8_t>(i * 7));
  }
  return p;
}

// A whole file for `rows`, with codes chosen by ChooseMagCodes.
inline MagFile EncodeMag(const std::vector<std::uint8_t>& rows, const MagGeometry& g, const MagTexts& texts = {}) {
  const MagStreams s = EncodeMagPicture(rows, g, ChooseMagCodes(rows, g));
  return AssembleMag(g, MagTestPalette(g.colors256 ? 256 : 16), s, texts);
}

}  // namespace koyomaru::testing
