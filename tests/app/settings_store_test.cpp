// The one store of every file the program writes: folders made before the
// first write, the settings and the recent files in one file, and a file it
// could not read never replaced.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "app/SettingsStore.h"
#include "engine/FileIO.h"

namespace koyomaru {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

constexpr year_month_day kToday = year{2026} / December / 12;

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("settings_store_test_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Bytes(const fs::path& file) const {
    auto bytes = ReadFileBytes(file);
    return std::string(bytes.begin(), bytes.end());
  }

  fs::path dir_;
};

// A new account has no configuration folder yet; whichever file is written
// first must find it made.
struct FirstWriteCase {
  const char* name;
  std::function<void(TSettingsStore&)> write;
  const char* file;
};

class FirstWriteTest : public SettingsStoreTest, public ::testing::WithParamInterface<FirstWriteCase> {};

TEST_P(FirstWriteTest, MakesTheMissingFolder) {
  const fs::path folder = dir_ / "config" / "koyomaru";
  TSettingsStore store({folder / "koyomaru.ini", folder});
  GetParam().write(store);
  EXPECT_TRUE(fs::is_regular_file(folder / GetParam().file));
}

INSTANTIATE_TEST_SUITE_P(
    Files, FirstWriteTest,
    ::testing::Values(
        FirstWriteCase{"Holidays",
                       [](TSettingsStore& s) { s.WriteDayList(TDayListKind::Holiday, DayList{{"0101元日"}}); },
                       "holiday.txt"},
        FirstWriteCase{"Schedules",
                       [](TSettingsStore& s) { s.WriteDayList(TDayListKind::Schedule, DayList{{"0214会議"}}); },
                       "schedule.txt"},
        FirstWriteCase{"Settings",
                       [](TSettingsStore& s) { s.WriteSettings(TSettings::Defaults(kToday), {"/p/a.jpg"}); },
                       "koyomaru.ini"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, SettingsAndRecentFilesRoundTripInOneFile) {
  TSettingsStore store({dir_ / "koyomaru.ini", dir_});
  TSettings settings = store.ReadSettings(kToday);
  EXPECT_EQ(settings, TSettings::Defaults(kToday));
  EXPECT_TRUE(store.ReadRecentFiles().empty());
  settings.Left = 123;
  store.WriteSettings(settings, {"/p/新しい.jpg", "/p/old & dear.png"});
  TSettingsStore again({dir_ / "koyomaru.ini", dir_});
  EXPECT_EQ(again.ReadSettings(kToday), settings);
  EXPECT_EQ(again.ReadRecentFiles(), (std::vector<std::string>{"/p/新しい.jpg", "/p/old & dear.png"}));
  // The recent files follow every setting, as the section the file ends with.
  EXPECT_TRUE(Bytes(dir_ / "koyomaru.ini")
                  .ends_with("[History]\r\nCount=2\r\nH0=/p/\x90\x56\x82\xb5\x82\xa2.jpg\r\n"
                             "H1=/p/old & dear.png\r\n"));
}

TEST_F(SettingsStoreTest, DayListsRoundTrip) {
  TSettingsStore store({dir_ / "koyomaru.ini", dir_});
  EXPECT_EQ(store.ReadDayList(TDayListKind::Holiday), DayList{});
  store.WriteDayList(TDayListKind::Holiday, DayList{{"0101元日", "junk"}});
  EXPECT_EQ(store.ReadDayList(TDayListKind::Holiday), (DayList{{"0101元日", "junk"}}));
  EXPECT_EQ(store.ReadDayList(TDayListKind::Schedule), DayList{});
}

// Writing the defaults over a file that could not be read would lose it.
TEST_F(SettingsStoreTest, AFileItCouldNotReadIsNeverReplaced) {
  fs::create_directories(dir_ / "koyomaru.ini");  // a folder where the file should be
  TSettingsStore store({dir_ / "koyomaru.ini", dir_});
  EXPECT_THROW(store.ReadSettings(kToday), EFileError);
  EXPECT_FALSE(store.WritesSettings());
  EXPECT_NO_THROW(store.WriteSettings(TSettings::Defaults(kToday), {"/p/a.jpg"}));
  EXPECT_TRUE(fs::is_directory(dir_ / "koyomaru.ini"));
}

TEST_F(SettingsStoreTest, AMonthThatFormsNoDateWritesNothing) {
  TSettingsStore store({dir_ / "koyomaru.ini", dir_});
  TSettings settings = TSettings::Defaults(kToday);
  settings.Year = 10000;
  EXPECT_THROW(store.WriteSettings(settings, {}), ESettingsError);
  EXPECT_FALSE(fs::exists(dir_ / "koyomaru.ini"));
}

}  // namespace
}  // namespace koyomaru
