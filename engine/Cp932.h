#pragma once
// Conversion between the CP932 (Shift-JIS) bytes of files on disk and the
// UTF-8 text used inside the program.

#include <string>
#include <string_view>

namespace koyomaru {

// Bytes that are not valid CP932 become U+FFFD.
std::string Cp932ToUtf8(std::string_view cp932);
// Characters that CP932 cannot hold become '?'; invalid UTF-8 likewise.
std::string Utf8ToCp932(std::string_view utf8);

}  // namespace koyomaru
