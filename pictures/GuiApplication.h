#pragma once

namespace koyomaru {

// Qt's font engine needs an application object.  The desktop program makes
// its own; batch mode and tests get one here, on the offscreen platform
// unless QT_QPA_PLATFORM says otherwise.
void EnsureGuiApplication();

}  // namespace koyomaru
