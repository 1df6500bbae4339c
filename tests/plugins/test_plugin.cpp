// A plug-in for the host's tests.  Its information texts come from a
// generated header and its exports from a linker script, so one source
// gives plug-ins of every API version, with functions missing at will.
//
// It reads "KTST" pictures:
//   "KTST", width (u16 LE), height (u16 LE), bits per pixel (4 or 24),
//   flags (bit 0: declare 64 times the height it delivers; bit 1: throw a
//   C++ exception out of GetPicture, as a careless plug-in may),
//   for 4 bits: 16 colours (blue, green, red, 0),
//   then the rows bottom-up, each padded to four bytes.
// It remembers what the host showed it, for the tests to read back.
#include <array>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "plugins/common/PluginSupport.h"
#include "test_plugin_info.h"

namespace {

constexpr std::size_t kHeader = 10;
constexpr std::uint8_t kLieAboutHeight = 1;
constexpr std::uint8_t kThrow = 2;

std::array<unsigned char, 2048> g_probe{};
std::string g_probeName;
std::intptr_t g_length = -1;
int g_calls = 0;

bool IsTest(const unsigned char* d) { return std::memcmp(d, "KTST", 4) == 0; }

struct Header {
  int width = 0, height = 0, bits = 0, flags = 0;
};

bool ReadHeader(const unsigned char* d, std::intptr_t len, Header& h) {
  if (len < static_cast<std::intptr_t>(kHeader) || !IsTest(d)) return false;
  h.width = d[4] | (d[5] << 8);
  h.height = d[6] | (d[7] << 8);
  h.bits = d[8];
  h.flags = d[9];
  return h.width > 0 && h.height > 0 && (h.bits == 4 || h.bits == 24);
}

int Decode(const unsigned char* d, std::intptr_t len, void** info, void** bits, KoyomaruSpiProgress progress,
           std::intptr_t user) {
  Header h;
  if (!ReadHeader(d, len, h)) return SPI_UNKNOWN_FORMAT;
  if (h.flags & kThrow) throw std::runtime_error("a plug-in's own failure");
  const std::size_t colours = h.bits == 4 ? 16 : 0;
  const std::size_t rowBytes = koyomaru::AlignedRowBytes(h.width, h.bits);
  const std::size_t pixels = rowBytes * static_cast<std::size_t>(h.height);
  if (static_cast<std::size_t>(len) < kHeader + colours * 4 + pixels) return SPI_BROKEN_DATA;
  auto* header =
      static_cast<KoyomaruSpiBitmapInfoHeader*>(std::calloc(1, sizeof(KoyomaruSpiBitmapInfoHeader) + colours * 4));
  auto* rows = static_cast<unsigned char*>(std::malloc(pixels));
  if (!header || !rows) {
    std::free(header);
    std::free(rows);
    return SPI_NO_MEMORY;
  }
  header->size = 40;
  header->width = h.width;
  header->height = (h.flags & kLieAboutHeight) ? h.height * 64 : h.height;
  header->planes = 1;
  header->bit_count = static_cast<std::uint16_t>(h.bits);
  std::memcpy(header + 1, d + kHeader, colours * 4);
  std::memcpy(rows, d + kHeader + colours * 4, pixels);
  for (int y = 0; y <= h.height; ++y) {
    if (progress && progress(y, h.height, user) != 0) {
      std::free(header);
      std::free(rows);
      return SPI_ABORTED;
    }
  }
  *info = header;
  *bits = rows;
  return SPI_SUCCESS;
}

}  // namespace

extern "C" {

int GetPluginInfo(int info, char* buf, int buflen) { return koyomaru::plugin::CopyInfo(kInfo, info, buf, buflen); }

int IsSupported(const char* fileName, const void* data) {
  std::memcpy(g_probe.data(), data, g_probe.size());
  g_probeName = fileName ? fileName : "";
  return IsTest(static_cast<const unsigned char*>(data)) ? 1 : 0;
}

int GetPictureInfo(const char* buf, std::intptr_t len, unsigned int, KoyomaruSpiPictureInfo* info) {
  g_length = len;
  Header h;
  if (!ReadHeader(reinterpret_cast<const unsigned char*>(buf), len, h)) return SPI_UNKNOWN_FORMAT;
  *info = KoyomaruSpiPictureInfo{};
  info->width = h.width;
  info->height = h.height;
  info->colour_depth = static_cast<std::int16_t>(h.bits);
  return SPI_SUCCESS;
}

int GetPicture(const char* buf, std::intptr_t len, unsigned int, void** info, void** bits, KoyomaruSpiProgress progress,
               std::intptr_t user) {
  ++g_calls;
  return Decode(reinterpret_cast<const unsigned char*>(buf), len, info, bits, progress, user);
}

int GetArchiveInfo(const char*, std::intptr_t, unsigned int, void**) { return SPI_NOT_IMPLEMENTED; }
int GetFileInfo(const char*, std::intptr_t, const char*, unsigned int, void*) { return SPI_NOT_IMPLEMENTED; }
int GetFile(const char*, std::intptr_t, char*, unsigned int, KoyomaruSpiProgress, std::intptr_t) {
  return SPI_NOT_IMPLEMENTED;
}

// For the tests: what IsSupported last saw, the length GetPictureInfo last
// got, and how often GetPicture ran.
const unsigned char* TestLastProbe() { return g_probe.data(); }
const char* TestLastProbeName() { return g_probeName.c_str(); }
std::intptr_t TestLastLength() { return g_length; }
int TestPictureCalls() { return g_calls; }

}  // extern "C"
