#pragma once
// Shared by the plug-in host's suites: a scratch folder, a private registry
// file, the test plug-ins and "KTST" pictures for them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/FileIO.h"

namespace koyomaru::testing {

namespace fs = std::filesystem;

inline fs::path TestPlugin(const std::string& name) { return fs::path(KOYOMARU_TEST_PLUGINS) / (name + ".spi"); }

// A scratch folder, and XDG_CONFIG_HOME pointing into it so that no real
// registry file of the user takes part.
class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = fs::temp_directory_path() / ("spi_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "config");
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfig_ = old;
    ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    oldCwd_ = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(oldCwd_);
    if (oldConfig_)
      ::setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(dir_);
  }

  // Writes the registry file with the plug-in folder value.
  void SetSusieFolder(const fs::path& folder, const std::string& section = "Software\\Quilmora\\Susie\\Plug-in") {
    fs::create_directories(dir_ / "config" / "koyomaru");
    std::ofstream(dir_ / "config" / "koyomaru" / "registry.ini")
        << "[Other]\nPath=/nowhere\n\n[" << section << "]\nPath=" << folder.string() << "\n";
  }
  fs::path Folder(const std::string& name) {
    fs::create_directories(dir_ / name);
    return dir_ / name;
  }
  // Copies a test plug-in into a folder, under another name if given.
  fs::path Install(const std::string& plugin, const fs::path& folder, const std::string& as = {}) {
    fs::path target = folder / (as.empty() ? plugin + ".spi" : as);
    fs::copy_file(TestPlugin(plugin), target, fs::copy_options::overwrite_existing);
    return target;
  }
  fs::path Write(const std::string& name, std::span<const std::uint8_t> bytes) {
    WriteFileAtomically(dir_ / name, bytes);
    return dir_ / name;
  }

  fs::path dir_;
  std::optional<std::string> oldConfig_;
  fs::path oldCwd_;
};

// A "KTST" picture for the test plug-ins; pixel (x, y) from the top has
// colour or index Value(x, y).
struct TstPicture {
  int width = 4, height = 3, bits = 24;
  bool lieAboutHeight = false;
  bool throws = false;  // the plug-in throws a C++ exception at it
  static std::uint8_t Value(int x, int y, int channel) {
    return static_cast<std::uint8_t>(x * 40 + y * 7 + channel * 90);
  }
  static std::uint8_t Index(int x, int y) { return static_cast<std::uint8_t>((x + 3 * y) % 16); }
  static std::array<std::uint8_t, 4> Colour(int i) {
    return {static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i * 9), static_cast<std::uint8_t>(i * 5),
            0};
  }

  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> b = {'K',
                                   'T',
                                   'S',
                                   'T',
                                   static_cast<std::uint8_t>(width),
                                   static_cast<std::uint8_t>(width >> 8),
                                   static_cast<std::uint8_t>(height),
                                   static_cast<std::uint8_t>(height >> 8),
                                   static_cast<std::uint8_t>(bits),
                                   static_cast<std::uint8_t>((lieAboutHeight ? 1 : 0) | (throws ? 2 : 0))};
    if (bits == 4)
      for (int i = 0; i < 16; ++i)
        for (std::uint8_t c : Colour(i)) b.push_back(c);
    const std::size_t rowBytes = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    for (int y = height - 1; y >= 0; --y) {
      std::vector<std::uint8_t> row(rowBytes, 0);
      for (int x = 0; x < width; ++x) {
        if (bits == 24) {
          for (int c = 0; c < 3; ++c) row[3 * x + c] = Value(x, y, c);
        } else {
          row[x / 2] |= static_cast<std::uint8_t>(x % 2 ? Index(x, y) : Index(x, y) << 4);
        }
      }
      b.insert(b.end(), row.begin(), row.end());
    }
    return b;
  }
};

}  // namespace koyomaru::testing
