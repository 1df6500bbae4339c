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

// Registers the batch mode's parts that need Qt: the commands that draw
// text and the readers through Qt.  koyomaru-qt's main calls it before
// RunBatch; it lives in the `app` library, which koyomaru does not link.
void RegisterQtBatch();

// Runs the batch command in `args` (without the program name) and returns
// the exit status.  Results go to `out`, messages to `err`.
int RunBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char* const kBatchUsage;

}  // namespace koyomaru
