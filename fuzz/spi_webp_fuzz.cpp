// The WEBP plug-in's decode path on arbitrary bytes.
#include "fuzz/SpiFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return koyomaru::fuzzing::DecodeWith("ifwebp.spi", "x.webp", data, size);
}
