/*
 * Gathers the lines ForEachLine yields into a vector of views into the caller's text.
 */
#include "engine/TextLines.h"

namespace koyomaru {

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  ForEachLine(text, [&lines](std::string_view line) { lines.push_back(line); });
  return lines;
}

}  // namespace koyomaru
