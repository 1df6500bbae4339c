// The INI reader and the settings on arbitrary file contents: reading keeps
// the file byte for byte, a write changes only its own key, and settings
// read from any file survive being saved and read again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Settings.h"
#include "components/IniGT.h"
#include "engine/FileIO.h"

namespace {

using namespace koyomaru;
namespace fs = std::filesystem;

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string_view Trim(std::string_view s) {
  std::size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

struct Probe {
  std::string section, key;
};

// Names to look up, taken from the text itself so that they hit.
std::vector<Probe> ProbesOf(std::string_view text) {
  std::vector<Probe> probes;
  std::string section;
  std::size_t start = 0;
  while (start <= text.size() && probes.size() < 64) {
    std::size_t nl = text.find('\n', start);
    std::string_view line = Trim(text.substr(start, nl == std::string_view::npos ? text.npos : nl - start));
    if (!line.empty() && line.front() == '[') {
      section = std::string(Trim(line.substr(1, line.rfind(']') == 0 ? line.npos : line.rfind(']') - 1)));
    } else if (auto eq = line.find('='); eq != std::string_view::npos) {
      // Lines with an empty key or a leading ";" hold no key.
      std::string key(Trim(line.substr(0, eq)));
      if (!key.empty() && key.front() != ';') probes.push_back({section, key});
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  probes.push_back({"Calendar", "Font.Name"});
  return probes;
}

void CheckDocument(std::string_view text) {
  TIniDocument document(text);
  Check(document.Bytes() == text);
  std::vector<Probe> probes = ProbesOf(text);
  std::vector<std::optional<std::string>> before;
  for (const Probe& p : probes) {
    before.push_back(document.Read(p.section, p.key));
    if (before.back()) (void)ParseIniInteger(*before.back());
  }
  // Write one of the probes with a value cut from the input itself.
  const Probe& target = probes[text.size() % probes.size()];
  std::string value(text.substr(0, std::min<std::size_t>(text.size(), 40)));
  for (char& c : value)
    if (c == '\r' || c == '\n') c = ' ';
  const std::string marker = value + "\x01";
  document.Write(target.section, target.key, marker);
  TIniDocument reread(document.Bytes());
  Check(reread.Read(target.section, target.key) == marker);
  for (std::size_t i = 0; i < probes.size(); ++i) {
    auto after = reread.Read(probes[i].section, probes[i].key);
    Check(after == before[i] || after == marker);
  }
}

fs::path ScratchFolder() {
  fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  fs::path folder = base / ("ini_fuzz_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  return folder;
}

void CheckSettings(std::string_view text) {
  static const fs::path folder = ScratchFolder();
  constexpr std::chrono::year_month_day today{std::chrono::year{2026} / 12 / 12};
  WriteFileAtomically(folder / "in.ini", text);
  TIniGT in, out;
  in.SetFileName((folder / "in.ini").string());
  out.SetFileName((folder / "out.ini").string());
  fs::remove(out.Path());
  TSettings first = LoadSettings(in, today);
  for (std::uint8_t k : first.Kyureki) Check(k <= 5);
  Check(first.YearType >= -1 && first.YearType < kYearTypeCount);
  Check(first.H_Space >= 0 && first.H_Space <= kSpaceMax);
  Check(first.MemoHistory.size() <= static_cast<std::size_t>(kIniMaxListItems));
  // The first save may normalise text that CP932 cannot hold; after that,
  // saving and reading must be a fixed point.
  SaveSettings(out, first);
  TSettings second = LoadSettings(out, today);
  auto bytes = ReadFileBytes(out.Path());
  SaveSettings(out, second);
  Check(ReadFileBytes(out.Path()) == bytes);
  Check(LoadSettings(out, today) == second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckDocument(text);
  CheckSettings(text);
  return 0;
}
