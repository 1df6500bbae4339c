#include <QApplication>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/Batch.h"
#include "app/windows/Desktop.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (koyomaru::IsBatchCommand(args)) {
    // The batch commands open no window: they must work without a display,
    // whatever platform the session names.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return koyomaru::RunBatch(args, std::cout, std::cerr);
  }
  // Without a display QApplication would abort; say what works instead.
  if (!koyomaru::HasDisplay()) {
    std::cerr << koyomaru::kNoDisplayMessage;
    return 1;
  }
  QApplication app(argc, argv);
  return koyomaru::RunDesktop(app, args);
}
