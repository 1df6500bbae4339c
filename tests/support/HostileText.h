#pragma once
// Settings and list files made of junk, as an attacker would hand them to
// the program.  Shared by the tests and the benchmark.

#include <string>

namespace koyomaru::testing {

// A settings file whose memo list follows `junk` keys of no meaning.
inline std::string IniWithJunkBeforeMemo(int junk, int entries) {
  std::string text = "[Memo]\r\n";
  for (int i = 0; i < junk; ++i) text += "Junk" + std::to_string(i) + "=x\r\n";
  text += "Memo.Count=" + std::to_string(entries) + "\r\n";
  for (int i = 0; i < entries; ++i) text += "Memo." + std::to_string(i) + "=memo " + std::to_string(i) + "\r\n";
  return text;
}

}  // namespace koyomaru::testing
