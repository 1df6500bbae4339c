#pragma once
// Runs a command line through the shell, for the suites that drive the
// installed programs and the desktop's own tools.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace koyomaru::testing {

struct TShellRun {
  int status;          // the exit status; -1 when it did not exit
  std::string output;  // what it wrote to its standard output
};

inline TShellRun RunShell(const std::string& line) {
  TShellRun run{-1, {}};
  FILE* pipe = ::popen(line.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 512> chunk;
  while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe)) run.output.append(chunk.data(), n);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace koyomaru::testing
