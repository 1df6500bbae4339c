#pragma once
// Helpers shared by the tests: the PngSuite reference pixels and file paths.

#include <cstdint>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace koyomaru::testing {

inline std::filesystem::path PngSuite() { return std::filesystem::path(KOYOMARU_TESTDATA) / "pngsuite"; }

// The suite's JSON files are one flat array of R, G, B, A bytes.
inline std::vector<std::uint8_t> ReadReferenceRGBA(const std::string& name) {
  std::ifstream in(PngSuite() / "json" / (name + ".json"));
  std::vector<std::uint8_t> values;
  std::string token;
  char c;
  while (in.get(c)) {
    if (c >= '0' && c <= '9') {
      token += c;
    } else if (!token.empty()) {
      values.push_back(static_cast<std::uint8_t>(std::stoi(token)));
      token.clear();
    }
  }
  return values;
}

inline std::vector<std::string> SuiteNames(const std::string& folder, const std::string& extension) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(PngSuite() / folder))
    if (entry.path().extension() == extension) names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace koyomaru::testing
