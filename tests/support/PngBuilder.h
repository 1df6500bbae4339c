/*
 * Builds a PNG byte stream in memory: the constructor lays down the eight-byte signature, and each
 * call appends one chunk as length, type, data and a zlib CRC-32 over type and data. Calls chain
 * and return the builder, so chunks appear in the file in exactly the order they were added;
 * nothing here checks that IHDR comes first or that End is called. Image compresses raw scanlines
 * with zlib and passes them to ImageData, which splits them into IDAT chunks.
 */
#pragma once
// Builds small PNG files chunk by chunk, so a test can make exactly the file
// whose fault it shows.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace koyomaru::testing {

using Bytes = std::vector<std::uint8_t>;

// Big-endian, most significant byte first, as PNG needs for lengths, sizes and CRCs.
inline void PutU32(Bytes& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

class PngBuilder {
 public:
  PngBuilder() : bytes_{137, 80, 78, 71, 13, 10, 26, 10} {}

  PngBuilder& Chunk(const std::string& type, const Bytes& data) {
    PutU32(bytes_, static_cast<std::uint32_t>(data.size()));
    // start marks the type field, so the CRC covers type and data but not the length before them.
    const std::size_t start = bytes_.size();
    bytes_.insert(bytes_.end(), type.begin(), type.end());
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    PutU32(bytes_,
           static_cast<std::uint32_t>(crc32(0, bytes_.data() + start, static_cast<uInt>(bytes_.size() - start))));
    return *this;
  }
  PngBuilder& Header(std::uint32_t w, std::uint32_t h, int depth, int colorType, int interlace = 0, int compression = 0,
                     int filter = 0) {
    Bytes d;
    PutU32(d, w);
    PutU32(d, h);
    // The IHDR bytes go in the order depth, colour type, compression, filter, interlace, which
    // differs from the parameter order.
    for (int v : {depth, colorType, compression, filter, interlace}) d.push_back(static_cast<std::uint8_t>(v));
    return Chunk("IHDR", d);
  }
  // Compressed `raw` (rows with their filter bytes), cut into IDAT chunks of
  // `piece` bytes.
  PngBuilder& Image(const Bytes& raw, std::size_t piece = 1 << 20) { return ImageData(Compress(raw), piece); }
  PngBuilder& ImageData(const Bytes& compressed, std::size_t piece = 1 << 20) {
    // The last piece may be shorter: 2500 bytes with piece 1000 give IDATs of 1000, 1000 and 500.
    // Empty compressed data writes no IDAT at all.
    for (std::size_t i = 0; i < compressed.size(); i += piece)
      Chunk("IDAT", Bytes(compressed.begin() + static_cast<std::ptrdiff_t>(i),
                          compressed.begin() + static_cast<std::ptrdiff_t>(std::min(compressed.size(), i + piece))));
    return *this;
  }
  PngBuilder& End() { return Chunk("IEND", {}); }
  const Bytes& bytes() const { return bytes_; }

  static Bytes Compress(const Bytes& raw) {
    // compressBound gives the largest possible output; compress then sets size to the bytes
    // actually written, and the vector is cut to that.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    out.resize(size);
    return out;
  }

 private:
  Bytes bytes_;
};

}  // namespace koyomaru::testing
