#pragma once

#include <string_view>
#include <vector>

namespace koyomaru {

// Splits a text file's contents into lines at CR LF, CR and LF, as the
// Windows text lists do.  A final line end does not start an empty line.
std::vector<std::string_view> SplitLines(std::string_view text);

// Calls `visit` with each line of SplitLines, without keeping them.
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
