#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/Batch.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The batch commands open no window: they must work without a display,
  // whatever platform the session names.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Until the windows exist, everything runs as a batch command; no
  // arguments print the usage.
  return koyomaru::RunBatch(args, std::cout, std::cerr);
}
