#include <iostream>
#include <string>
#include <vector>

#include "app/Batch.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Until the windows exist, everything runs as a batch command; no
  // arguments print the usage.
  return koyomaru::RunBatch(args, std::cout, std::cerr);
}
