/*
 * Sets the desktop wallpaper through GSettings for the GNOME family, Cinnamon and MATE, and picks
 * the setters to try for the running desktop from the colon-separated entries of its desktop name.
 * The GSettings setters go through SetGSettingsKeys, which looks the schema up first and reports a
 * TWallpaperOutcome naming what was tried. The three deleters let unique_ptr free the GLib string,
 * settings object and schema on every return.
 */
#include "app/DesktopWallpaper.h"

#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <memory>
#include <utility>

namespace koyomaru {

namespace fs = std::filesystem;

namespace {

struct TGFree {
  void operator()(gchar* text) const { g_free(text); }
};
struct TGObjectUnref {
  void operator()(GSettings* settings) const { g_object_unref(settings); }
};
struct TGSchemaUnref {
  void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};

// Sets string keys of one schema.  A schema that is not installed means the
// desktop is not there: GSettings would abort on it rather than fail.
TWallpaperOutcome SetGSettingsKeys(const char* schemaId,
                                   std::initializer_list<std::pair<const char*, std::string>> keys) {
  TWallpaperOutcome outcome;
  outcome.tried = std::string("GSettings ") + schemaId;
  // No default source counts the same as a missing schema; TRUE also searches the parent sources.
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  std::unique_ptr<GSettingsSchema, TGSchemaUnref> schema(
      source ? g_settings_schema_source_lookup(source, schemaId, TRUE) : nullptr);
  if (!schema) {
    outcome.detail = "schema not installed";
    return outcome;
  }
  std::unique_ptr<GSettings, TGObjectUnref> settings(g_settings_new_full(schema.get(), nullptr, nullptr));
  for (const auto& [key, value] : keys) {
    // picture-uri-dark came with GNOME 42; an older desktop has one picture.
    if (!g_settings_schema_has_key(schema.get(), key)) continue;
    // A key the schema lacks is skipped above. The first key that cannot be written stops the loop
    // with Failed, and keys set before it stay set.
    if (!g_settings_is_writable(settings.get(), key) || !g_settings_set_string(settings.get(), key, value.c_str())) {
      outcome.result = TWallpaperOutcome::Result::Failed;
      outcome.detail = std::string("cannot write ") + key;
      return outcome;
    }
  }
  // The backend writes later by itself; a batch command ends before that.
  g_settings_sync();
  outcome.result = TWallpaperOutcome::Result::Set;
  return outcome;
}

// file:// URI of the absolute path, escaped as GIO does.
std::string FileUri(const fs::path& picture) {
  std::unique_ptr<gchar, TGFree> uri(g_filename_to_uri(fs::absolute(picture).c_str(), nullptr, nullptr));
  // Empty when GLib cannot convert the path.
  return uri ? std::string(uri.get()) : std::string();
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

TWallpaperSetter SetterForDesktop(const std::string& entry) {
  // Compared in lower case, so GNOME and X-Cinnamon match.
  const std::string name = Lower(entry);
  if (name == "gnome" || name == "unity" || name == "budgie" || name == "pantheon") return SetGnomeWallpaper;
  if (name == "cinnamon" || name == "x-cinnamon") return SetCinnamonWallpaper;
  if (name == "mate") return SetMateWallpaper;
  if (name == "kde") return SetPlasmaWallpaper;
  if (name == "xfce") return SetXfceWallpaper;
  if (name == "lxqt") return SetLxqtWallpaper;
  return nullptr;
}

}  // namespace

TWallpaperOutcome SetGnomeWallpaper(const fs::path& picture) {
  const std::string uri = FileUri(picture);
  return SetGSettingsKeys("org.gnome.desktop.background",
                          {{"picture-uri", uri}, {"picture-uri-dark", uri}, {"picture-options", "zoom"}});
}

TWallpaperOutcome SetCinnamonWallpaper(const fs::path& picture) {
  return SetGSettingsKeys("org.cinnamon.desktop.background", {{"picture-uri", FileUri(picture)}});
}

TWallpaperOutcome SetMateWallpaper(const fs::path& picture) {
  // MATE takes a plain absolute path rather than a URI.
  return SetGSettingsKeys("org.mate.background", {{"picture-filename", fs::absolute(picture).string()}});
}

std::vector<TWallpaperSetter> WallpaperSettersFor(const std::string& currentDesktop, bool haveSwaySocket) {
  std::vector<TWallpaperSetter> setters;
  auto add = [&setters](TWallpaperSetter setter) {
    // "Unity:GNOME" names one way twice.
    if (setter && std::find(setters.begin(), setters.end(), setter) == setters.end()) setters.push_back(setter);
  };
  std::size_t start = 0;
  // `<=` lets the text after the last colon, or an empty name, be read once: "ubuntu:GNOME" gives
  // ubuntu, which maps to nothing, then gnome.
  while (start <= currentDesktop.size()) {
    std::size_t colon = currentDesktop.find(':', start);
    if (colon == std::string::npos) colon = currentDesktop.size();
    add(SetterForDesktop(currentDesktop.substr(start, colon - start)));
    start = colon + 1;
  }
  // sway comes after every desktop entry.
  if (haveSwaySocket) add(SetSwayWallpaper);
  return setters;
}

}  // namespace koyomaru
