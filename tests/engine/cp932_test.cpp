/*
 * Checks Cp932ToUtf8 against a table of byte strings with their expected UTF-8, and checks that
 * Utf8ToCp932 round-trips Japanese text and replaces what CP932 cannot hold.
 */
#include <gtest/gtest.h>

#include "engine/Cp932.h"

namespace koyomaru {
namespace {

struct Case {
  const char* name;
  std::string cp932;
  std::string utf8;
};

class Cp932 : public ::testing::TestWithParam<Case> {};

TEST_P(Cp932, DecodesAsExpected) { EXPECT_EQ(Cp932ToUtf8(GetParam().cp932), GetParam().utf8); }

// A stray lead byte must yield one replacement sequence and must not swallow the ASCII digit after
// it; a lead byte at the end is replaced the same way.
INSTANTIATE_TEST_SUITE_P(
    Cases, Cp932,
    ::testing::Values(Case{"ascii", "abc 123", "abc 123"},
                      Case{"kanji_with_backslash_trail", "\x95\x5C\x8E\xA6", "表示"},  // 0x5C as a trail byte
                      Case{"half_width_katakana", "\xB1\xB2", "ｱｲ"},
                      Case{"stray_lead_before_digit_keeps_it",
                           "\x81"
                           "1",
                           "\xEF\xBF\xBD"
                           "1"},
                      Case{"lead_byte_at_the_end", "a\x82", "a\xEF\xBF\xBD"}, Case{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cp932Encode, RoundTripsJapaneseAndReplacesWhatItCannotHold) {
  const std::string text = "ＭＳ Ｐゴシック 令和 ①";
  EXPECT_EQ(Cp932ToUtf8(Utf8ToCp932(text)), text);
  // A character CP932 cannot hold and a truncated UTF-8 sequence each become a single '?'.
  EXPECT_EQ(Utf8ToCp932("a😀b"), "a?b");
  EXPECT_EQ(Utf8ToCp932("a\xC3"), "a?") << "a cut UTF-8 sequence";
}

}  // namespace
}  // namespace koyomaru
