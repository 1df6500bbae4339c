#pragma once

#include <string_view>
#include <vector>

namespace koyomaru {

// Splits a text file's contents into lines at CR LF, CR and LF, as the
// Windows text lists do.  A final line end does not start an empty line.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace koyomaru
