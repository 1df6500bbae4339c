#pragma once
// Qt's font engine and image plug-ins need the application object.  Only a
// program's main (or a test's) creates it, once, before anything draws:
// the library never does, so the kind of application and its platform are
// main's choice alone.

#include <stdexcept>

namespace koyomaru {

class ENoGuiApplication : public std::logic_error {
 public:
  ENoGuiApplication();
};

// Throws ENoGuiApplication unless a QGuiApplication (or QApplication) exists.
void RequireGuiApplication();

// Drops Qt's warning about a missing runtime folder, which sessions
// without a login (scripts, CI) always get and nothing here needs.
void QuietenRuntimeFolderWarning();

}  // namespace koyomaru
