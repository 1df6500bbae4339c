#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/Batch.h"
#include "engine/FileIO.h"
#include "pictures/Bitmap.h"
#include "pictures/Jpeg.h"

namespace koyomaru {
namespace {

namespace fs = std::filesystem;

struct BatchRun {
  int status;
  std::string out, err;
};

BatchRun Batch(std::vector<std::string> args) {
  std::ostringstream out, err;
  int status = RunBatch(args, out, err);
  return {status, out.str(), err.str()};
}

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("batch_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string WriteBmp(const std::string& name, int bpp) {
    TBitmap b;
    b.SetSize(30, 20, bpp);
    for (std::size_t i = 0; i < b.Pixels().size(); ++i) b.Pixels()[i] = static_cast<std::uint8_t>(i * 7);
    if (bpp <= 8) b.SetPalette(std::vector<TRGBQuad>(std::size_t{1} << bpp, TRGBQuad{10, 200, 30, 0}));
    b.SaveToFile(Path(name));
    return Path(name);
  }
  void WriteSentinel(const std::string& path) { WriteFileAtomically(path, std::string_view("keep me")); }
  std::string Contents(const std::string& path) {
    auto bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
  }

  fs::path dir_;
};

TEST_F(BatchTest, ConvertsBetweenBmpAndJpeg) {
  std::string in = WriteBmp("in.bmp", 8);
  BatchRun r = Batch({"--convert", in, Path("out.jpg"), "--quality", "75", "--progressive"});
  ASSERT_EQ(r.status, 0) << r.err;
  r = Batch({"--convert", Path("out.jpg"), Path("back.BMP")});
  ASSERT_EQ(r.status, 0) << r.err;
  TBitmap back;
  back.LoadFromFile(Path("back.BMP"));
  EXPECT_EQ(back.Width(), 30);
  EXPECT_EQ(back.BitsPerPixel(), 24);
}

TEST_F(BatchTest, FailuresLeaveOutAsItWas) {
  std::string good = WriteBmp("good.bmp", 24);
  TBitmap picture;
  picture.LoadFromFile(good);
  std::vector<std::uint8_t> cut = EncodeJpeg(picture, 90, false);
  cut.resize(cut.size() * 2 / 3);
  WriteFileAtomically(Path("cut.jpg"), cut);
  WriteSentinel(Path("out.bmp"));

  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"missing input", {"--convert", Path("nothing.bmp"), Path("out.bmp")}},
      {"truncated jpeg", {"--convert", Path("cut.jpg"), Path("out.bmp")}},
      {"unwritable output", {"--convert", good, Path("no/such/folder/out.bmp")}},
  };
  for (const Case& c : cases) {
    BatchRun r = Batch(c.args);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_FALSE(r.err.empty()) << c.name;
    EXPECT_EQ(Contents(Path("out.bmp")), "keep me") << c.name;
  }
  EXPECT_NE(Batch({"--convert", Path("nothing.bmp"), Path("out.bmp")}).err.find("no such file"), std::string::npos);
}

TEST_F(BatchTest, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"--convert", "a.bmp"},
      {"--convert", "a.bmp", "b.gif"},
      {"--convert", "a.bmp", "b.bmp", "--quality", "101"},
      {"--convert", "a.bmp", "b.bmp", "--quality", "x"},
      {"--render", "a.bmp"},
      {"--render", "a.bmp", "-o"},
      {"--render", "a.bmp", "-o", "b.bmp", "--month", "2024-13"},
      {"--render", "a.bmp", "-o", "b.bmp", "--month", "0-01"},
      {"--render", "--layout", "-o", "b.bmp"},
      {"--formats", "x"},
  };
  for (const auto& args : cases) {
    BatchRun r = Batch(args);
    EXPECT_EQ(r.status, 2) << args[0] << " " << args.size();
    EXPECT_NE(r.err.find("usage:"), std::string::npos);
  }
}

TEST_F(BatchTest, HelpAndNoArgumentsPrintUsage) {
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"--help"}}) {
    BatchRun r = Batch(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--render"), std::string::npos);
  }
}

}  // namespace
}  // namespace koyomaru
