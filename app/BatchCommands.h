#pragma once
// The batch mode's parts shared by the commands that draw text (BatchText.cpp,
// with Qt's font engine) and the rest (Batch.cpp, which the koyomaru command
// runs without loading Qt at all).

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>

#include "app/Settings.h"
#include "engine/DayList.h"
#include "pictures/Bitmap.h"
#include "pictures/EffectBmp.h"

namespace koyomaru {

enum class Command { Help, Version, Render, Layout, Convert, Formats, Almanac, Wallpaper, WallpaperTimer };

struct Options {
  Command command = Command::Help;
  std::string in, out, settings;
  std::optional<std::string> memo;
  std::optional<std::chrono::year_month> month;
  // --months: every month from the first to the last, each into `out` with
  // %Y and %m replaced.
  std::optional<std::pair<std::chrono::year_month, std::chrono::year_month>> months;
  int quality = 90;
  bool progressive = false;
  int almanacYear = 0;
  std::optional<unsigned> almanacMonth;  // none: the whole year
  std::string timerAction;               // --wallpaper-timer's on, off or status
};

struct UsageError {
  std::string message;
};

enum class OutputType { Bmp, Jpeg, Png };
std::optional<OutputType> OutputTypeOf(const std::filesystem::path& path);

// Runs `step`, which reads or writes `file`, and names the file in its
// error: every message of the batch mode says which file it is about.  An
// EFileError names it already.
void NamingFile(const std::string& file, const std::function<void()>& step);

// Both name the file in their errors.
void SavePicture(const TBitmap& bitmap, const std::filesystem::path& path, const Options& o);
void LoadPicture(TEffectBitmap& image, const std::string& in, std::ostream& err);
// Shows the load's progress on a terminal; scripts see nothing.
TProgressEvent TerminalProgress(std::ostream& err);

// Everything a drawing takes from where the settings live.
struct DrawingInputs {
  TSettings settings;
  DayList holidays, schedules;
};
DrawingInputs ReadDrawingInputs(const Options& o);
// Makes `s` draw `month` whatever day it is, as --month does.
void SetMonthToDraw(TSettings& s, std::chrono::year_month month);
// `pattern` with every %Y and %m replaced by the month's year and month.
std::string MonthFileName(const std::string& pattern, std::chrono::year_month month);
std::chrono::year_month_day MonthToDraw(const TSettings& s);

}  // namespace koyomaru
