#pragma once
// The desktop program: the two windows and the message loop.

#include <string>
#include <vector>

class QApplication;

namespace koyomaru {

// True when a window can be shown: a display is named, or Qt is told which
// platform to use.
bool HasDisplay();
extern const char* const kNoDisplayMessage;

// Shows the main and the preview window, opens the first argument when it
// is an existing file, and runs until the main window closes.  SIGTERM
// closes the main window as its close box does, so the settings are saved.
int RunDesktop(QApplication& app, const std::vector<std::string>& args);

}  // namespace koyomaru
