#pragma once
// The batch mode: render a calendar or a memo onto a picture, print the
// calendar's layout, or convert a picture, without a window.

#include <iosfwd>
#include <string>
#include <vector>

namespace koyomaru {

enum BatchExit { kBatchOk = 0, kBatchPictureError = 1, kBatchUsageError = 2 };

// True when the arguments ask for the batch mode rather than the windows.
bool IsBatchCommand(const std::vector<std::string>& args);

// True when the command draws or measures text, or reads a picture in a
// format that needs Qt (ReaderFormats); the rest run without loading Qt.
bool BatchNeedsQt(const std::vector<std::string>& args);

struct Options;

// What a program brings to the batch mode besides the commands without Qt.
struct TBatchParts {
  // --render and --render --layout, which draw text with Qt's font engine.
  // koyomaru has none: it hands these commands to koyomaru-qt.
  int (*TextCommands)(const Options& o, std::ostream& out, std::ostream& err) = nullptr;
};

// Runs the batch command in `args` (without the program name) with the
// program's parts and returns the exit status.  Results go to `out`,
// messages to `err`.
int RunBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const TBatchParts& parts);

// koyomaru-qt's batch mode: every command, and the readers through Qt
// registered.  In the `app` library, which koyomaru does not link.
int RunBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char* const kBatchUsage;

}  // namespace koyomaru
