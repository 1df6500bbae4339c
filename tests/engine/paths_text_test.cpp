/*
 * Checks the ASCII text helpers and the path lookups: folding and comparison change only A–Z,
 * trimming removes a default or given set of blanks from both ends, and the config home comes from
 * the two values passed in.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/AsciiText.h"
#include "engine/Paths.h"

namespace koyomaru {
namespace {

namespace fs = std::filesystem;

TEST(AsciiText, FoldsOnlyAsciiLetters) {
  EXPECT_EQ(LowerAscii(".JPEG"), ".jpeg");
  EXPECT_EQ(LowerAscii("ÄÖ"), "ÄÖ") << "UTF-8 bytes untouched";
  EXPECT_TRUE(EqualsIgnoringAsciiCase("Software\\Quilmora", "SOFTWARE\\quilmora"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("abc", "abcd"));
}

TEST(AsciiText, TrimsTheGivenBlanks) {
  EXPECT_EQ(TrimAscii(" \t a b \r\n"), "a b");
  EXPECT_EQ(TrimAscii(" \t "), "");
  EXPECT_EQ(TrimAscii(""), "");
  // With only space and tab as blanks, the trailing carriage return is kept.
  EXPECT_EQ(TrimAscii(" a\r", " \t"), "a\r");
}

TEST(UserConfigHome, FollowsTheXdgRules) {
  struct Row {
    const char* name;
    const char* xdg;
    const char* home;
    std::optional<fs::path> expected;
  };
  // An XDG value is used only when absolute; otherwise .config under an absolute home, and without
  // one there is no result.
  for (const Row& row : {Row{"Xdg", "/x/cfg", "/home/u", fs::path("/x/cfg")},
                         Row{"HomeWithoutXdg", "", "/home/u", fs::path("/home/u/.config")},
                         Row{"RelativeXdgIgnored", "cfg", "/home/u", fs::path("/home/u/.config")},
                         Row{"NoHome", "", "", std::nullopt}, Row{"RelativeHome", "", "home", std::nullopt}}) {
    EXPECT_EQ(UserConfigHome(row.xdg, row.home), row.expected) << row.name;
  }
}

TEST(ExecutablePath, IsThisTestProgram) { EXPECT_EQ(ExecutablePath().filename(), "paths_text_test"); }

}  // namespace
}  // namespace koyomaru
