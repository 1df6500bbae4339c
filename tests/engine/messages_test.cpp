/*
 * Tests how the interface language is picked from the locale variables and from a stored setting,
 * how numbered placeholders are filled in, and how texts are translated by context. LanguageOf
 * hands LocaleLanguage a lookup into a map instead of the real environment, while
 * ChooseLanguageTest sets the real environment through testing::LocaleEnvironment. TranslateTest
 * changes the shared interface language and puts it back to Japanese after each test.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/Messages.h"
#include "tests/support/LocaleEnvironment.h"

namespace koyomaru {
namespace {

using Environment = std::map<std::string, std::string>;

TLanguage LanguageOf(const Environment& env) {
  return LocaleLanguage([&](const char* name) -> const char* {
    auto it = env.find(name);
    // nullptr stands for an unset variable, which is kept apart from one set to "": the cases show
    // empty values are skipped like unset ones.
    return it == env.end() ? nullptr : it->second.c_str();
  });
}

TEST(LocaleLanguageTest, FirstNonEmptyOfLcAllLcMessagesLangDecides) {
  // The cases show Japanese is chosen only when the language part is exactly "ja", followed by the
  // end, "_", "." or "@"; "jam" and "jaJP" both give English.
  constexpr auto ja = TLanguage::Japanese, en = TLanguage::English;
  const struct {
    const char* name;
    Environment env;
    TLanguage expected;
  } cases[] = {
      {"nothing set", {}, en},
      {"LANG=ja", {{"LANG", "ja"}}, ja},
      {"LANG=ja_JP.UTF-8", {{"LANG", "ja_JP.UTF-8"}}, ja},
      {"LANG=ja_JP@x", {{"LANG", "ja_JP@x"}}, ja},
      {"LANG=ja.UTF-8", {{"LANG", "ja.UTF-8"}}, ja},
      {"LANG=jam (Jamaican, not Japanese)", {{"LANG", "jam"}}, en},
      {"LANG=jaJP", {{"LANG", "jaJP"}}, en},
      {"LANG=C", {{"LANG", "C"}}, en},
      {"LANG=POSIX", {{"LANG", "POSIX"}}, en},
      {"LANG=en_US.UTF-8", {{"LANG", "en_US.UTF-8"}}, en},
      {"LANG=de_DE.UTF-8", {{"LANG", "de_DE.UTF-8"}}, en},
      {"LC_MESSAGES over LANG", {{"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "ja_JP.UTF-8"}}, en},
      {"LC_ALL over LC_MESSAGES", {{"LC_ALL", "ja_JP.UTF-8"}, {"LC_MESSAGES", "C"}, {"LANG", "C"}}, ja},
      {"LC_ALL=C over a Japanese LANG", {{"LC_ALL", "C"}, {"LANG", "ja_JP.UTF-8"}}, en},
      {"empty LC_ALL skipped", {{"LC_ALL", ""}, {"LC_MESSAGES", "ja_JP.UTF-8"}, {"LANG", "C"}}, ja},
      {"empty LC_ALL and LC_MESSAGES skipped", {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "ja_JP.UTF-8"}}, ja},
      {"all empty", {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", ""}}, en},
      {"other categories ignored", {{"LC_CTYPE", "ja_JP.UTF-8"}, {"LC_TIME", "ja_JP.UTF-8"}}, en},
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageOf(c.env), c.expected) << c.name;
}

TEST(ChooseLanguageTest, SettingWinsOverTheLocaleAndAnythingElseFollowsIt) {
  constexpr auto ja = TLanguage::Japanese, en = TLanguage::English;
  const struct {
    const char* setting;
    const char* lang;
    TLanguage expected;
  } cases[] = {
      {"en", "ja_JP.UTF-8", en}, {"ja", "en_US.UTF-8", ja}, {"ja", "C", ja},           {"", "ja_JP.UTF-8", ja},
      {"", "en_US.UTF-8", en},   {"fr", "ja_JP.UTF-8", ja}, {"EN", "ja_JP.UTF-8", ja},  // the file stores lower case;
                                                                                        // others are unknown
  };
  for (const auto& c : cases) {
    // A fresh LocaleEnvironment is made for each case and destroyed at the end of its iteration.
    testing::LocaleEnvironment env(c.lang);
    EXPECT_EQ(ChooseLanguage(c.setting), c.expected) << "setting '" << c.setting << "' under " << c.lang;
  }
}

TEST(FormatTextTest, ReplacesNumberedPlaceholders) {
  const struct {
    const char* name;
    const char* format;
    std::initializer_list<std::string_view> args;
    const char* expected;
  } cases[] = {
      {"in order", "%1 × %2 ピクセル", {"640", "480"}, "640 × 480 ピクセル"},
      {"reordered and repeated", "%2, %1, %2", {"a", "b"}, "b, a, b"},
      {"ninth", "%9", {"1", "2", "3", "4", "5", "6", "7", "8", "nine"}, "nine"},
      {"missing argument kept as written", "%1 and %3", {"a", "b"}, "a and %3"},
      {"no arguments", "%1 に書き込めません", {}, "%1 に書き込めません"},
      {"literal percent", "100% done, %1%", {"50"}, "100% done, 50%"},
      {"percent at the end", "50%", {"x"}, "50%"},
      {"%0 is not a placeholder", "%0%1", {"x"}, "%0x"},
      {"an argument's own %1 is not replaced again", "%1 %2", {"%2", "b"}, "%2 b"},
      {"empty format", "", {"x"}, ""},
  };
  // Only %1 to %9 are placeholders, filled in one pass: a number without an argument stays as
  // written, and text brought in by an argument is not scanned again.
  for (const auto& c : cases) EXPECT_EQ(FormatText(c.format, c.args), c.expected) << c.name;
}

class TranslateTest : public ::testing::Test {
 protected:
  // Restores Japanese, which the first expectation of the next test relies on as the starting
  // language.
  void TearDown() override { SetInterfaceLanguage(TLanguage::Japanese); }
};

TEST_F(TranslateTest, EnglishComesFromTheTranslationFileByContextAndText) {
  constexpr const char* kUnknownFormat = "認識できない画像形式です";
  EXPECT_EQ(InterfaceLanguage(), TLanguage::Japanese);
  EXPECT_EQ(Translate("Pictures", kUnknownFormat), kUnknownFormat);
  SetInterfaceLanguage(TLanguage::English);
  // The translation is looked up by context and text together, so the same text under "Batch"
  // below is left as written.
  EXPECT_EQ(Translate("Pictures", kUnknownFormat), "Unrecognized picture format");
  // The same text in another context, or a text the file lacks, stays as
  // written.
  EXPECT_EQ(Translate("Batch", kUnknownFormat), kUnknownFormat);
  EXPECT_EQ(Translate("Pictures", "未知の文"), "未知の文");
}

}  // namespace
}  // namespace koyomaru
