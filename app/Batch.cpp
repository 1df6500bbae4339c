/*
 * Parses the batch command line into Options and runs the commands that need no font engine:
 * conversion, the format list, the almanac, the wallpaper timer, help and version. Rendering,
 * layout and wallpaper go to the TextCommands hook of TBatchParts. RunBatch parses first, takes
 * the message language from the settings file, checks OUT's extension, then dispatches. A
 * UsageError prints the usage text and gives exit 2, and any std::exception gives exit 1. The
 * shared helpers name the file in load and save errors through NamingFile, read the drawing inputs
 * without writing them, and turn a %Y/%m pattern into each month's file name.
 */
#include "app/Batch.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "app/Almanac.h"
#include "app/BatchCommands.h"
#include "app/BuildInfo.h"
#include "app/Drawing.h"
#include "app/Settings.h"
#include "app/SettingsLocation.h"
#include "app/SettingsStore.h"
#include "app/Wallpaper.h"
#include "app/WallpaperTimer.h"
#include "engine/FileIO.h"
#include "engine/LunarCalendar.h"
#include "engine/Messages.h"
#include "pictures/EffectBmp.h"
#include "pictures/Jpeg.h"
#include "pictures/PictureError.h"
#include "pictures/PictureFormats.h"
#include "pictures/png/PngGraphic.h"

namespace koyomaru {

namespace fs = std::filesystem;

// Printed for --help and after every usage error, both while parsing and while running.
const char* const kBatchUsage =
    "usage: koyomaru [PICTURE]\n"
    "       koyomaru --render IN -o OUT [--settings FILE] [--month YYYY-MM] [--memo TEXT]\n"
    "                [--quality N] [--progressive]\n"
    "       koyomaru --render IN -o OUT --months YYYY-MM..YYYY-MM [--settings FILE] [--quality N]\n"
    "                [--progressive]    (OUT names each month's file with %Y and %m)\n"
    "       koyomaru --render --layout [IN] [--settings FILE] [--month YYYY-MM]\n"
    "       koyomaru --wallpaper IN [--settings FILE] [--month YYYY-MM|now] [--quality N]\n"
    "       koyomaru --convert IN OUT [--quality N] [--progressive]\n"
    "       koyomaru --formats\n"
    "       koyomaru --almanac YYYY-MM|YYYY\n"
    "       koyomaru --wallpaper-timer on IN [--settings FILE]|off|status\n"
    "       koyomaru --version\n"
    "       koyomaru --help\n"
    "OUT is written as BMP, JPEG or PNG by its extension (.bmp, .jpg, .jpeg, .png).\n"
    "--wallpaper draws the calendar as --render does, writes it as JPEG (quality 92\n"
    "unless told) into $XDG_DATA_HOME/koyomaru/wallpaper and sets it on the desktop.\n"
    "-- ends the options, for names that begin with -.\n";

namespace {

// Accepts only text that is wholly a decimal number: from_chars stops at the first non-digit, so
// "12x" leaves end short and fails, and empty text fails with an error code.
std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Splits at the first dash, so "2024-07" gives July 2024. Text without a dash, or with one at the
// start as in "-5-01", leaves a part unparsed and throws. `option` names the option in the
// message.
std::chrono::year_month ParseMonth(const std::string& text, const std::string& option = "--month") {
  auto dash = text.find('-');
  std::optional<int> y, m;
  if (dash != std::string::npos) {
    y = ParseInt(std::string_view(text).substr(0, dash));
    m = ParseInt(std::string_view(text).substr(dash + 1));
  }
  if (!y || !m || *y < 1 || *y > 9999 || *m < 1 || *m > 12)
    throw UsageError{option + " takes YYYY-MM with a year from 1 to 9999: " + text};
  return std::chrono::year{*y} / std::chrono::month{static_cast<unsigned>(*m)};
}

// A hundred years of months at most: a longer range is more likely a typo
// than a wish for thousands of files.
constexpr int kMostMonths = 1200;

std::pair<std::chrono::year_month, std::chrono::year_month> ParseMonths(const std::string& text) {
  const auto dots = text.find("..");
  if (dots == std::string::npos) throw UsageError{"--months takes YYYY-MM..YYYY-MM: " + text};
  // Each end is checked as a month on its own before the range is.
  const auto first = ParseMonth(text.substr(0, dots), "--months"), last = ParseMonth(text.substr(dots + 2), "--months");
  // Counts both ends: 2024-11..2025-02 gives 3 + 1 = 4 months, and a backward range gives 0 or
  // less.
  const auto count = (last - first).count() + 1;
  if (count < 1 || count > kMostMonths)
    throw UsageError{"--months takes a forward range of 1 to " + std::to_string(kMostMonths) + " months: " + text};
  return {first, last};
}

// The wallpaper's month may be "now", for a timer that runs it every month
// whatever month the settings hold.
std::chrono::year_month ParseWallpaperMonth(const std::string& text) {
  if (text != "now") return ParseMonth(text);
  // Resolved once at parse time from the local date, so the run draws the month it starts in.
  const std::chrono::year_month_day today = LocalToday();
  return today.year() / today.month();
}

// YYYY-MM or YYYY, within the years the old calendar is computed for.
Options ParseAlmanac(const std::vector<std::string>& args) {
  // A wrong argument count leaves the text empty, and the check below then throws. Without a dash,
  // substr(0, npos) takes the whole text, so "2024" means the whole year while "2024-13" throws.
  const std::string text = args.size() == 2 ? args[1] : std::string();
  const auto dash = text.find('-');
  const std::optional<int> y = ParseInt(std::string_view(text).substr(0, dash));
  std::optional<int> m;
  if (dash != std::string::npos) m = ParseInt(std::string_view(text).substr(dash + 1));
  if (args.size() != 2 || !y || *y < kLunarFirstYear || *y > kLunarLastYear ||
      (dash != std::string::npos && (!m || *m < 1 || *m > 12)))
    throw UsageError{"--almanac takes YYYY-MM or YYYY with a year from 1900 to 2100"};
  Options o;
  o.command = Command::Almanac;
  o.almanacYear = *y;
  if (m) o.almanacMonth = static_cast<unsigned>(*m);
  return o;
}

// on IN [--settings FILE], off or status.
Options ParseWallpaperTimer(const std::vector<std::string>& args) {
  Options o;
  o.command = Command::WallpaperTimer;
  o.timerAction = args.size() > 1 ? args[1] : std::string();
  const bool on = o.timerAction == "on";
  // The forms with a settings file put --settings before or after IN. For on --settings s.ini
  // p.jpg, IN is args[4] and the file args[3]; for on p.jpg --settings s.ini, IN is args[2] and
  // the file args[4].
  if (on && args.size() == 3) {
    o.in = args[2];
  } else if (on && args.size() == 5 && (args[2] == "--settings" || args[3] == "--settings")) {
    o.in = args[2] == "--settings" ? args[4] : args[2];
    o.settings = args[2] == "--settings" ? args[3] : args[4];
  } else if (on || args.size() != 2 || (o.timerAction != "off" && o.timerAction != "status")) {
    // Any other shape of on is rejected, and off or status must stand alone.
    throw UsageError{"--wallpaper-timer takes on IN [--settings FILE], off or status"};
  }
  return o;
}

// The first argument picks the command; an empty list, --help or -h give the default Options,
// whose command is Help. The rest are scanned once, each option accepted only for its commands,
// then the positional count is checked per command.
Options Parse(const std::vector<std::string>& args) {
  Options o;
  if (args.empty()) return o;
  std::vector<std::string> positional;
  bool layout = false, hasOut = false;
  // Moves `i` onto the value, so the loop's own ++i then steps past it; throws when the option is
  // last.
  auto value = [&](std::size_t& i) -> const std::string& {
    if (i + 1 >= args.size()) throw UsageError{args[i] + " needs a value"};
    return args[++i];
  };
  const std::string& first = args[0];
  if (first == "--help" || first == "-h") return o;
  if (first == "--version") {
    if (args.size() != 1) throw UsageError{"--version takes no arguments"};
    o.command = Command::Version;
    return o;
  }
  if (first == "--almanac") return ParseAlmanac(args);
  if (first == "--wallpaper-timer") return ParseWallpaperTimer(args);
  if (first == "--render")
    o.command = Command::Render;
  else if (first == "--convert")
    o.command = Command::Convert;
  else if (first == "--formats")
    o.command = Command::Formats;
  else if (first == "--wallpaper")
    o.command = Command::Wallpaper;
  else
    throw UsageError{"unknown command: " + first};
  // Set before the scan so that a --quality given later overrides it.
  if (o.command == Command::Wallpaper) o.quality = kWallpaperQuality;
  bool optionsEnded = false;  // after "--", a name may begin with "-"
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool render = o.command == Command::Render;
    const bool wallpaper = o.command == Command::Wallpaper;
    if (optionsEnded) {
      positional.push_back(a);
    } else if (a == "--") {
      optionsEnded = true;
    } else if (a == "-o" && render) {
      o.out = value(i);
      hasOut = true;
    } else if (a == "--layout" && render) {
      layout = true;
    } else if (a == "--settings" && (render || wallpaper)) {
      o.settings = value(i);
    } else if (a == "--month" && render) {
      o.month = ParseMonth(value(i));
    } else if (a == "--months" && render) {
      o.months = ParseMonths(value(i));
    } else if (a == "--month" && wallpaper) {
      // For --wallpaper, --month also accepts now; --render takes only YYYY-MM.
      o.month = ParseWallpaperMonth(value(i));
    } else if (a == "--memo" && render) {
      o.memo = value(i);
    } else if (a == "--quality" && o.command != Command::Formats) {
      // --quality is accepted by --render, --convert and --wallpaper.
      std::optional<int> q = ParseInt(value(i));
      if (!q || *q < 0 || *q > 100) throw UsageError{"--quality takes a number from 0 to 100"};
      o.quality = *q;
    } else if (a == "--progressive" && o.command != Command::Formats && !wallpaper) {
      // --progressive is accepted by --render and --convert only.
      o.progressive = true;
    } else if (a.size() > 1 && a[0] == '-') {
      // An option not meant for this command lands here too; a lone "-" is taken as a name.
      throw UsageError{"unknown option: " + a};
    } else {
      positional.push_back(a);
    }
  }
  switch (o.command) {
    case Command::Formats:
      if (!positional.empty()) throw UsageError{"--formats takes no arguments"};
      break;
    case Command::Convert:
      if (positional.size() != 2) throw UsageError{"--convert needs IN and OUT"};
      o.in = positional[0];
      o.out = positional[1];
      break;
    case Command::Render:
      if (positional.size() > 1) throw UsageError{"--render takes one picture"};
      if (!positional.empty()) o.in = positional[0];
      // IN is optional here, any output option is refused, and the command becomes Layout.
      if (layout) {
        if (hasOut || o.memo || o.months)
          throw UsageError{"--layout prints the calendar's texts; it takes no -o, --memo or --months"};
        o.command = Command::Layout;
      } else if (o.in.empty() || !hasOut) {
        throw UsageError{"--render needs IN and -o OUT"};
      } else if (o.months && o.month) {
        throw UsageError{"--months and --month: give one of them"};
      } else if (o.months && (o.out.find("%Y") == std::string::npos || o.out.find("%m") == std::string::npos)) {
        // Without both patterns, months of one year would share a file name.
        throw UsageError{"--months needs an OUT with %Y and %m, to name each month's file: " + o.out};
      }
      break;
    case Command::Wallpaper:
      if (positional.size() != 1) throw UsageError{"--wallpaper needs one picture"};
      o.in = positional[0];
      break;
    default: break;
  }
  return o;
}

// OUT's extension was checked in RunBatch before this runs, which SavePicture relies on.
int Convert(const Options& o, std::ostream& err) {
  TEffectBitmap image(UserWorkingImageOptions());
  LoadPicture(image, o.in, err);
  SavePicture(image.Bitmap(), o.out, o);
  return kBatchOk;
}

int WallpaperTimer(const Options& o, std::ostream& out) {
  if (o.timerAction == "off") {
    out << TurnWallpaperTimerOff();
  } else if (o.timerAction == "status") {
    out << DescribeWallpaperTimer(WallpaperTimerStatus());
  } else {
    const fs::path settings = o.settings.empty() ? DefaultSettingsLocation().IniFile : fs::path(o.settings);
    // Each run reads the settings file: one that is not there yet would
    // fail every month.
    std::error_code ec;
    // A named file that is surely missing is a usage error; when existence cannot be checked (ec
    // set), the command goes on.
    if (!o.settings.empty() && !fs::exists(settings, ec) && !ec)
      throw UsageError{o.settings + ": no such settings file"};
    // A missing default file is reported as a file error that tells how to create it.
    if (o.settings.empty() && !fs::exists(settings, ec))
      throw EFileError(settings.string() +
                       ": no settings saved yet; save them in the window or name a file with --settings");
    out << TurnWallpaperTimerOn(o.in, settings);
  }
  return kBatchOk;
}

// The messages' language: the settings file's choice, else the locale's.
// A named settings file that cannot be read is reported by the command;
// until then the default file's choice stands.
TLanguage BatchLanguage(const Options& o) {
  std::error_code ec;
  // The named file counts only when it is a regular file this process can read; otherwise the
  // default location's language is used.
  const bool named =
      !o.settings.empty() && fs::is_regular_file(o.settings, ec) && ::access(o.settings.c_str(), R_OK) == 0;
  return TSettingsStore(named ? SettingsLocationOf(o.settings) : DefaultSettingsLocation()).ReadLanguage();
}

int Formats(std::ostream& out) {
  TEffectBitmap image(UserWorkingImageOptions());
  // One line per format: extension, TAB, description.
  for (const TPictureFormat& f : image.Formats()) out << f.Extension << '\t' << f.Description << '\n';
  return kBatchOk;
}

}  // namespace

// Anything but the three extensions gives nullopt, which RunBatch turns into a usage error for
// --convert and --render.
std::optional<OutputType> OutputTypeOf(const fs::path& path) {
  std::string ext = LowerExtension(path);
  if (ext == ".bmp") return OutputType::Bmp;
  if (ext == ".jpg" || ext == ".jpeg") return OutputType::Jpeg;
  if (ext == ".png") return OutputType::Png;
  return std::nullopt;
}

// An EFileError passes through unchanged so the name is not given twice. Any other std::exception
// is rethrown as EFileError with "file: " before its text, and anything else, such as UsageError,
// passes through untouched.
void NamingFile(const std::string& file, const std::function<void()>& step) {
  try {
    step();
  } catch (const EFileError&) {
    throw;
  } catch (const std::exception& e) {
    throw EFileError(file + ": " + e.what());
  }
}

void SavePicture(const TBitmap& bitmap, const fs::path& path, const Options& o) {
  NamingFile(path.string(), [&] {
    // Dereferenced without a check: the path must end in one of the three extensions.
    switch (*OutputTypeOf(path)) {
      case OutputType::Bmp: bitmap.SaveToFile(path); break;
      case OutputType::Jpeg: SaveJpegFile(bitmap, path, o.quality, o.progressive); break;
      case OutputType::Png: TPngGraphic().SaveToFile(bitmap, path); break;
    }
  });
}

// Shows the load's progress on a terminal; scripts see nothing.
TProgressEvent TerminalProgress(std::ostream& err) {
  if (!::isatty(STDERR_FILENO)) return {};
  // The callback keeps a reference to `err`, which must outlive the load; \r rewrites one line,
  // and the end stage closes it with a newline.
  return [&err](void*, TProgressStage stage, std::uint8_t percent, bool, const TRect&, const std::string&) {
    err << "\rloading " << static_cast<int>(percent) << "%" << (stage == TProgressStage::psEnding ? "\n" : "")
        << std::flush;
  };
}

void LoadPicture(TEffectBitmap& image, const std::string& in, std::ostream& err) {
  // Checked first, so a missing or unreadable file is reported before the decoder runs.
  RequireReadableFile(in);
  image.OnProgress = TerminalProgress(err);
  NamingFile(in, [&] { image.LoadFromFile(in); });
}

DrawingInputs ReadDrawingInputs(const Options& o) {
  // Taken once and passed to ReadSettings, so one run sees one date.
  const auto today = LocalToday();
  TSettingsLocation location = DefaultSettingsLocation();
  if (!o.settings.empty()) {
    std::error_code ec;
    // Same rule as the timer: only a file surely missing is a usage error.
    if (!fs::exists(o.settings, ec) && !ec) throw UsageError{o.settings + ": no such settings file"};
    location = SettingsLocationOf(o.settings);
  }
  // Read only: the batch mode never writes the settings or the lists.
  TSettingsStore store(location);
  DrawingInputs in;
  in.settings = store.ReadSettings(today);
  in.holidays = store.ReadDayListEntries(TDayListKind::Holiday);
  in.schedules = store.ReadDayListEntries(TDayListKind::Schedule);
  // --month overrides whatever month the settings file picks.
  if (o.month) SetMonthToDraw(in.settings, *o.month);
  return in;
}

void SetMonthToDraw(TSettings& s, std::chrono::year_month month) {
  s.UseToday = true;
  s.Year = static_cast<int>(month.year());
  s.Month = static_cast<int>(static_cast<unsigned>(month.month()));
}

std::string MonthFileName(const std::string& pattern, std::chrono::year_month month) {
  // Eight bytes hold a four-digit year and its NUL; four hold the two-digit month.
  char year[8], number[4];
  std::snprintf(year, sizeof year, "%04d", static_cast<int>(month.year()));
  std::snprintf(number, sizeof number, "%02u", static_cast<unsigned>(month.month()));
  std::string name;
  // For pattern cal-%Y-%m.jpg and March 2024 this gives cal-2024-03.jpg; other % sequences are
  // copied, so %%Y gives %2024.
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const std::string_view rest = std::string_view(pattern).substr(i);
    if (rest.starts_with("%Y") || rest.starts_with("%m")) {
      name += rest[1] == 'Y' ? year : number;
      // Skips the letter just replaced.
      ++i;
    } else {
      name += pattern[i];
    }
  }
  return name;
}

// The first day of the month the settings choose for today's date.
std::chrono::year_month_day MonthToDraw(const TSettings& s) { return s.MonthToDraw(LocalToday()) / 1; }

bool IsBatchCommand(const std::vector<std::string>& args) {
  // A lone "-" or a first argument without a dash, such as a picture to open, keeps the windows.
  return !args.empty() && args[0].size() > 1 && args[0][0] == '-';
}

bool BatchNeedsQt(const std::vector<std::string>& args) {
  // Parses as RunBatch will; usage errors answer false so that the path without Qt reports them.
  try {
    const Options o = Parse(args);
    if (o.command == Command::Render || o.command == Command::Layout || o.command == Command::Wallpaper) return true;
    // --convert needs Qt only when IN's reader format says so; an unknown format gives nullptr and
    // false.
    const TReaderFormat* format = o.command == Command::Convert ? ReaderFormatOf(o.in) : nullptr;
    return format && format->NeedsQt;
  } catch (const UsageError&) {
    return false;
  }
}

// Runs in two stages. The first try covers parsing, the language and the output-extension check,
// where only usage errors are expected; the second runs the command, mapping UsageError to exit 2
// and any std::exception to exit 1.
int RunBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const TBatchParts& parts) {
  Options o;
  try {
    // The usage errors are English in either language.
    o = Parse(args);
    const TLanguage language = BatchLanguage(o);
    // Set before any command runs, so its messages come in that language.
    SetInterfaceLanguage(language);
    // The C library's texts (strerror) follow the locale, which Qt has
    // taken up in koyomaru-qt: under English they must not be Japanese.
    if (language == TLanguage::English) std::setlocale(LC_MESSAGES, "C");
    if ((o.command == Command::Convert || o.command == Command::Render) && !OutputTypeOf(o.out))
      throw UsageError{"OUT must end in .bmp, .jpg, .jpeg or .png: " + o.out};
  } catch (const UsageError& e) {
    err << "koyomaru: " << e.message << "\n" << kBatchUsage;
    return kBatchUsageError;
  }
  try {
    switch (o.command) {
      case Command::Help: out << kBatchUsage; return kBatchOk;
      case Command::Version: out << "koyomaru " << kVersion << "\n"; return kBatchOk;
      case Command::Convert: return Convert(o, err);
      case Command::Formats: return Formats(out);
      case Command::Render:
      case Command::Layout:
      case Command::Wallpaper:
        // koyomaru hands these on (BatchNeedsQt) before it gets here.
        if (!parts.TextCommands) throw std::logic_error("--render is run by koyomaru-qt");
        return parts.TextCommands(o, out, err);
      case Command::Almanac: WriteAlmanac(out, o.almanacYear, o.almanacMonth); return kBatchOk;
      case Command::WallpaperTimer: return WallpaperTimer(o, out);
    }
  } catch (const UsageError& e) {
    err << "koyomaru: " << e.message << "\n" << kBatchUsage;
    return kBatchUsageError;
  } catch (const std::exception& e) {
    err << "koyomaru: " << e.what() << "\n";
    return kBatchPictureError;
  }
  return kBatchOk;
}

}  // namespace koyomaru
