/*
 * Picks the interface language from a stored setting or, failing that, the POSIX locale variables,
 * and keeps it in one process-wide atomic that Translate reads on each call. Translate maps a
 * Japanese source text to English through a built-in table only while English is chosen.
 */
#include "engine/Messages.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace koyomaru {
namespace {

struct TTranslation {
  const char* Context;
  const char* Source;
  const char* English;
};

// Generated from translations/koyomaru_en.ts at build time.
constexpr TTranslation kEnglish[] = {
#include "engine/EnglishTexts.inc"
};

std::atomic<TLanguage> interfaceLanguage{TLanguage::Japanese};

}  // namespace

std::optional<TLanguage> LanguageNamed(std::string_view name) {
  if (name == "ja") return TLanguage::Japanese;
  if (name == "en") return TLanguage::English;
  return std::nullopt;
}

const char* LanguageName(TLanguage language) { return language == TLanguage::Japanese ? "ja" : "en"; }

TLanguage LocaleLanguage(const TEnvironmentLookup& lookup) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = lookup(name);
    // An unset or empty variable defers to the next one, and the first non-empty one decides
    // alone, so LC_ALL=en_US with LANG=ja_JP gives English.
    if (!value || !*value) continue;
    const std::string_view locale(value);
    // ja, ja_JP.UTF-8 and ja@x count as Japanese; jav does not, because the third character must
    // end the language code.
    const bool japanese = locale.starts_with("ja") && (locale.size() == 2 || std::strchr("_.@", locale[2]));
    return japanese ? TLanguage::Japanese : TLanguage::English;
  }
  return TLanguage::English;
}

TLanguage LocaleLanguage() {
  return LocaleLanguage([](const char* name) { return std::getenv(name); });
}

TLanguage ChooseLanguage(std::string_view setting) {
  if (auto named = LanguageNamed(setting)) return *named;
  return LocaleLanguage();
}

void SetInterfaceLanguage(TLanguage language) { interfaceLanguage = language; }
TLanguage InterfaceLanguage() { return interfaceLanguage; }

std::string Translate(const char* context, const char* source) {
  // Japanese needs no lookup. In English, a text matches only when both its context and its source
  // are equal, found by a linear scan.
  if (InterfaceLanguage() == TLanguage::English) {
    for (const TTranslation& t : kEnglish)
      if (std::strcmp(t.Source, source) == 0 && std::strcmp(t.Context, context) == 0) return t.English;
  }
  return source;
}

std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args) {
  std::string text;
  text.reserve(format.size());
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    // Only one digit is read. With args a and b, "%2-%1" gives "b-a", "%10" gives "a0", and "%3"
    // or a lone % stays as written.
    if (c == '%' && i + 1 < format.size() && format[i + 1] >= '1' && format[i + 1] <= '9') {
      const auto n = static_cast<std::size_t>(format[i + 1] - '1');
      if (n < args.size()) {
        text += args.begin()[n];
        ++i;
        continue;
      }
    }
    text += c;
  }
  return text;
}

}  // namespace koyomaru
