#pragma once
// The batch mode's parts shared by the commands that draw text (BatchText.cpp,
// with Qt's font engine) and the rest (Batch.cpp, which the koyomaru command
// runs without loading Qt at all).

#include <chrono>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/Settings.h"
#include "engine/DayList.h"
#include "pictures/Bitmap.h"
#include "pictures/EffectBmp.h"

namespace koyomaru {

enum class Command { Help, Version, Render, Layout, Convert, Formats, Almanac };

struct Options {
  Command command = Command::Help;
  std::string in, out, settings;
  std::optional<std::string> memo;
  std::optional<std::chrono::year_month> month;
  int quality = 90;
  bool progressive = false;
  int almanacYear = 0;
  std::optional<unsigned> almanacMonth;  // none: the whole year
};

struct UsageError {
  std::string message;
};

enum class OutputType { Bmp, Jpeg, Png };
std::optional<OutputType> OutputTypeOf(const std::filesystem::path& path);

void SavePicture(const TBitmap& bitmap, const std::filesystem::path& path, const Options& o);
// Shows the load's progress on a terminal; scripts see nothing.
TProgressEvent TerminalProgress(std::ostream& err);
void LoadPicture(TEffectBitmap& image, const std::string& in, std::ostream& err);

// Everything a drawing takes from where the settings live.
struct DrawingInputs {
  TSettings settings;
  DayList holidays, schedules;
};
DrawingInputs ReadDrawingInputs(const Options& o);
std::chrono::year_month_day MonthToDraw(const TSettings& s);

// --render and --render --layout.  Defined with the font engine; the
// program part without Qt hands these commands on instead.
int RunTextCommand(const Options& o, std::ostream& out, std::ostream& err);

}  // namespace koyomaru
