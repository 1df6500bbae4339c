#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/Batch.h"
#include "app/BuildInfo.h"
#include "engine/Paths.h"

// The koyomaru command.  Converting pictures, listing formats and the
// almanac run here, without Qt, so they start in a moment; the windows, the
// commands that draw text and the formats read through Qt run in
// koyomaru-qt, which this program becomes through exec, under its own name
// and with its own arguments.  It brings no parts of its own to the batch
// mode (TBatchParts): the batch library knows what needs Qt (BatchNeedsQt)
// and that is handed on.

namespace koyomaru {

namespace {

namespace fs = std::filesystem;

// Installed, koyomaru-qt lives in the private program folder; in a build
// tree, beside this program.
fs::path QtProgram(const fs::path& self) {
  const fs::path folder = self.parent_path();
  const fs::path installed = (folder / kQtProgramFromExecutable).lexically_normal();
  std::error_code ec;
  if (fs::is_regular_file(installed, ec)) return installed;
  return folder / "koyomaru-qt";
}

int RunQtProgram(char** argv) {
  const fs::path self = ExecutablePath();
  const fs::path program = QtProgram(self);
  // Settings, history and plug-ins are found from the command's place.
  ::setenv(kExecutableVariable, self.c_str(), 1);
  ::execv(program.c_str(), argv);
  std::cerr << "koyomaru: cannot start " << program.string() << ": " << std::strerror(errno) << "\n";
  return 127;
}

}  // namespace
}  // namespace koyomaru

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (koyomaru::IsBatchCommand(args) && !koyomaru::BatchNeedsQt(args))
    return koyomaru::RunBatch(args, std::cout, std::cerr, koyomaru::TBatchParts{});
  return koyomaru::RunQtProgram(argv);
}
