/*
 * Lowers, compares and trims ASCII names byte by byte; only 'A'..'Z' change, so bytes from 0x80 up
 * pass through unchanged.
 */
#include "engine/AsciiText.h"

#include <algorithm>

namespace koyomaru {

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerAscii(c);
  return lower;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// Returns a view into `text`, valid only while it lives; all-blank or empty input gives an empty
// view.
std::string_view TrimAscii(std::string_view text, std::string_view blanks) {
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

}  // namespace koyomaru
