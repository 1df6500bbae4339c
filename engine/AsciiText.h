#pragma once
// Case and blank handling for names that are ASCII by definition (file
// extensions, registry keys, plug-in patterns).  Bytes from 0x80 up pass
// through, so UTF-8 text is safe; CP932 is not (its second bytes include
// ASCII letters), which is why the INI store compares its names itself.

#include <string>
#include <string_view>

namespace koyomaru {

inline constexpr std::string_view kAsciiBlanks = " \t\r\n";

constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string LowerAscii(std::string_view text);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
// `text` without the `blanks` at either end.
std::string_view TrimAscii(std::string_view text, std::string_view blanks = kAsciiBlanks);

}  // namespace koyomaru
