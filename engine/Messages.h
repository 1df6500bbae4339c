#pragma once
// The language of the program's own texts: Japanese, or English for those
// who do not read it.  What is drawn on a picture is always Japanese; only
// the interface and the messages follow the language.  The Qt-free parts
// translate through here, from the same translation file the windows load.

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace koyomaru {

enum class TLanguage { Japanese, English };

// "ja" and "en", as the setting stores them; anything else, the locale.
std::optional<TLanguage> LanguageNamed(std::string_view name);
const char* LanguageName(TLanguage language);

// The messages' locale as POSIX orders it (LC_ALL, LC_MESSAGES, LANG):
// Japanese when its language is "ja", English for any other, C included.
using TEnvironmentLookup = std::function<const char*(const char*)>;
TLanguage LocaleLanguage(const TEnvironmentLookup& lookup);
TLanguage LocaleLanguage();

// The setting wins over the locale.
TLanguage ChooseLanguage(std::string_view setting);

// Set once at start, before any thread is started.  Japanese until then.
void SetInterfaceLanguage(TLanguage language);
TLanguage InterfaceLanguage();

// `source`, written in Japanese, in the interface's language.  A text the
// translation file does not have stays Japanese.
std::string Translate(const char* context, const char* source);

// Marks a text for the translation file where it is kept, not shown (in a
// table); whoever shows it passes it through Translate.
#define KOYOMARU_TRANSLATABLE(context, text) text

// `format` with %1 to %9 replaced by `args`, as QString::arg numbers them.
std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args);

}  // namespace koyomaru
