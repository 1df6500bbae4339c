#include <QApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/Batch.h"
#include "app/windows/Desktop.h"
#include "pictures/GuiApplication.h"
#include "pictures/QtReaders.h"

namespace {

// Batch commands open no window: they must work without a display, whatever
// platform the session names, and need only the font engine.
int RunBatchCommand(int argc, char** argv, const std::vector<std::string>& args) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication application(argc, argv);
  return koyomaru::RunBatch(args, std::cout, std::cerr);
}

int RunWindows(int argc, char** argv, const std::vector<std::string>& args) {
  // Without a display QApplication would abort; say what works instead.
  if (!koyomaru::HasDisplay()) {
    std::cerr << koyomaru::kNoDisplayMessage;
    return 1;
  }
  // The readers through Qt; the batch mode's RunBatch registers its own.
  koyomaru::RegisterQtReaders();
  QApplication application(argc, argv);
  return koyomaru::RunDesktop(application, args);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  koyomaru::QuietenRuntimeFolderWarning();
  if (koyomaru::IsBatchCommand(args)) return RunBatchCommand(argc, argv, args);
  return RunWindows(argc, argv, args);
}
