#pragma once

#include <cstddef>
#include <string_view>

namespace koyomaru {

// Calls `visit` with each line of a text file's contents, split at CR LF, CR
// and LF, as the Windows text lists do; a final line end does not start an
// empty line.  No line is kept: a file of a million empty lines costs no
// more memory than one of none.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      visit(text.substr(start));
      return;
    }
    visit(text.substr(start, end - start));
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
}

}  // namespace koyomaru
