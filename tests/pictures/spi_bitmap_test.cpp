/*
 * Tests how TSPIBitmap loads pictures through Susie plug-ins, using a test plug-in for "*.tst"
 * that records what it was last handed. PluginLoad starts a TSPIs host holding only that plug-in.
 * PluginMemory then opens the same, already loaded library again and calls its record exports, so
 * the tests read the state that the host's calls left behind. The tests cover pixel and palette
 * layout, the zero-padded 2048-byte probe, the MacBinary retry, whether the BMP reader or the
 * plug-ins go first, failures that keep the previous picture, progress reports and handler
 * exceptions, a plug-in chosen without a host, and the percentage formula.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "pictures/spi/SPIBmp.h"
#include "tests/support/SpiTestSupport.h"

namespace koyomaru {
namespace {

namespace fs = std::filesystem;
using testing::TestPlugin;
using testing::TstPicture;

// What the test plug-in remembers, read through its own exports.
struct PluginMemory {
  // RTLD_NOLOAD makes dlopen return a handle only if the library is already loaded, so a null
  // handle means the host did not load that file; SetUp asserts against that.
  explicit PluginMemory(const fs::path& library) : handle(::dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD)) {}
  ~PluginMemory() {
    if (handle) ::dlclose(handle);
  }
  template <typename F>
  F Get(const char* name) const {
    // dlsym returns the export's address, which the caller casts to the function type it expects.
    return reinterpret_cast<F>(::dlsym(handle, name));
  }
  std::vector<std::uint8_t> Probe() const {
    // The plug-in's probe record is read as exactly 2048 bytes, the probe size checked by the
    // short-data test.
    const unsigned char* p = Get<const unsigned char* (*)()>("TestLastProbe")();
    return {p, p + 2048};
  }
  std::string ProbeName() const { return Get<const char* (*)()>("TestLastProbeName")(); }
  std::intptr_t Length() const { return Get<std::intptr_t (*)()>("TestLastLength")(); }
  void* handle;
};

// A host holding the "*.tst" test plug-in.
class PluginLoad : public testing::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    host_ = std::make_unique<TSPIs>();
    // The search pattern is a single file path, so exactly one plug-in is expected in the table.
    host_->Search((fs::path(KOYOMARU_TEST_PLUGINS) / "a_tst.spi").string());
    ASSERT_EQ(host_->Count(), 1);
    memory_ = std::make_unique<PluginMemory>(host_->Items(0).FileName());
    ASSERT_NE(memory_->handle, nullptr);
  }
  void TearDown() override {
    // Releases this test's library handle before the host goes, and the host before the scratch
    // folder is removed.
    memory_.reset();
    host_.reset();
    ScratchFolder::TearDown();
  }
  // Returns the message of an EPictureError, or an empty string if the load succeeds; any other
  // exception type passes through.
  static std::string ErrorOf(const std::function<void()>& load) {
    try {
      load();
    } catch (const EPictureError& e) {
      return e.what();
    }
    return "";
  }

  std::unique_ptr<TSPIs> host_;
  std::unique_ptr<PluginMemory> memory_;
};

TEST_F(PluginLoad, TwentyFourBitPictureArrivesTopDown) {
  TSPIBitmap bitmap;
  bitmap.LoadFromFile(Write("pic.tst", TstPicture{5, 3, 24}.Bytes()));
  // Row 0 of the bitmap must hold the plug-in's first row, three bytes per pixel at offset 3*x +
  // c.
  const TBitmap& b = bitmap.Bitmap();
  ASSERT_EQ(b.Width(), 5);
  ASSERT_EQ(b.Height(), 3);
  EXPECT_EQ(b.BitsPerPixel(), 24);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(b.ScanLine(y)[3 * x + c], TstPicture::Value(x, y, c)) << x << "," << y;
}

TEST_F(PluginLoad, FourBitPictureKeepsItsColourTable) {
  TSPIBitmap bitmap;
  bitmap.LoadFromFile(Write("pic.tst", TstPicture{7, 2, 4}.Bytes()));
  const TBitmap& b = bitmap.Bitmap();
  ASSERT_EQ(b.BitsPerPixel(), 4);
  ASSERT_EQ(b.Palette().size(), 16u);
  for (int i = 0; i < 16; ++i) {
    auto c = TstPicture::Colour(i);
    // Each colour the plug-in gives becomes {c[0], c[1], c[2], 0}, in the same order, with the
    // reserved byte cleared.
    EXPECT_EQ(b.Palette()[i], (TRGBQuad{c[0], c[1], c[2], 0})) << i;
  }
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(b.PixelIndex(x, y), TstPicture::Index(x, y));
}

// A file shorter than the probe is copied into a zeroed 2048-byte buffer, yet the length the
// plug-in receives is the file's true size and the name is the full path.
TEST_F(PluginLoad, ShortDataIsOfferedZeroPaddedWithItsTrueLength) {
  const std::vector<std::uint8_t> data = TstPicture{2, 2, 24}.Bytes();
  ASSERT_LT(data.size(), 2048u);
  const fs::path file = Write("short.tst", data);
  TSPIBitmap bitmap;
  bitmap.LoadFromFile(file);
  std::vector<std::uint8_t> expected(2048, 0);
  std::copy(data.begin(), data.end(), expected.begin());
  EXPECT_EQ(memory_->Probe(), expected);
  EXPECT_EQ(memory_->Length(), static_cast<std::intptr_t>(data.size()));
  EXPECT_EQ(memory_->ProbeName(), file.string());
}

TEST_F(PluginLoad, MacBinaryHeaderIsSkippedOnRetry) {
  // The file is a 128-byte header of 0x5A bytes followed by the picture. The first attempt fails,
  // and the retry hands the plug-in only the bytes after the header, so the recorded length equals
  // the picture's own size.
  std::vector<std::uint8_t> data(128, 0x5A);
  const std::vector<std::uint8_t> picture = TstPicture{3, 2, 24}.Bytes();
  data.insert(data.end(), picture.begin(), picture.end());
  const fs::path file = Write("mac.tst", data);
  TSPIBitmap bitmap;
  bitmap.LoadFromFile(file);
  EXPECT_EQ(bitmap.Width(), 3);
  EXPECT_EQ(memory_->Length(), static_cast<std::intptr_t>(picture.size()));

  TSPIBitmap strict;
  // With the check turned off, nothing is retried and the header makes the data unreadable.
  strict.MacBinaryCheck = false;
  EXPECT_EQ(ErrorOf([&] { strict.LoadFromFile(file); }), "認識できない画像形式です");
}

// Which reader goes first depends on the extension: BMP data under a BMP
// name never reaches the plug-ins, under any other name it does.
struct OrderRow {
  const char* name;
  bool pluginsAsked;
};

// Lets gtest print a row by its name rather than by its bytes.
void PrintTo(const OrderRow& row, std::ostream* os) { *os << row.name; }

class ReaderOrder : public PluginLoad, public ::testing::WithParamInterface<OrderRow> {};

// A 6 x 4 BMP loads in every case. Under .dat or .tst the plug-in is probed with the data first,
// and since the width still comes out as 6, the BMP reader reads it after the plug-in declines.
TEST_P(ReaderOrder, BmpReaderBeforeOrAfterThePlugins) {
  TBitmap picture;
  picture.SetSize(6, 4, 24);
  const fs::path file = Write(GetParam().name, picture.SaveToBytes());
  TSPIBitmap bitmap;
  bitmap.LoadFromFile(file);
  EXPECT_EQ(bitmap.Width(), 6);
  EXPECT_EQ(memory_->ProbeName() == file.string(), GetParam().pluginsAsked);
}

INSTANTIATE_TEST_SUITE_P(Rows, ReaderOrder,
                         ::testing::Values(OrderRow{"pic.bmp", false}, OrderRow{"upper.BMP", false},
                                           OrderRow{"noextension", false}, OrderRow{"pic.dat", true},
                                           OrderRow{"pic.tst", true}),
                         [](const auto& info) {
                           // gtest test names cannot contain '.', so "pic.bmp" becomes "pic_bmp".
                           std::string n = info.param.name;
                           std::replace(n.begin(), n.end(), '.', '_');
                           return n;
                         });

// A good 3 x 3 picture is loaded first. Each bad file (junk bytes, a header claiming more rows
// than the data has, or an empty file) must fail with the same message and leave width 3 in place.
TEST_F(PluginLoad, UnreadableDataFailsAndKeepsThePicture) {
  TSPIBitmap bitmap;
  bitmap.LoadFromFile(Write("good.tst", TstPicture{3, 3, 24}.Bytes()));
  const std::vector<std::uint8_t> junk(3000, 0x42);
  TstPicture liar{3, 3, 24};
  liar.lieAboutHeight = true;  // declares more rows than it hands over
  for (const auto& [name, data] : {std::pair{"junk.tst", junk}, std::pair{"liar.tst", liar.Bytes()},
                                   std::pair{"empty.tst", std::vector<std::uint8_t>{}}}) {
    EXPECT_EQ(ErrorOf([&] { bitmap.LoadFromFile(Write(name, data)); }), "認識できない画像形式です") << name;
    EXPECT_EQ(bitmap.Width(), 3) << name;
  }
}

// The handler checks that every report comes from this bitmap, that only the ending report asks
// for a redraw, that the rectangle covers the whole picture and that no message is sent. The 30
// rows leave room for several running reports.
TEST_F(PluginLoad, ProgressRunsFromOneToNinetyNine) {
  TSPIBitmap bitmap;
  std::vector<std::pair<TProgressStage, int>> seen;
  bitmap.OnProgress = [&](void* sender, TProgressStage stage, std::uint8_t percent, bool redraw, const TRect& r,
                          const std::string& msg) {
    EXPECT_EQ(sender, &bitmap);
    EXPECT_EQ(redraw, stage == TProgressStage::psEnding);
    EXPECT_EQ(r, (TRect{0, 0, bitmap.Width(), bitmap.Height()}));
    EXPECT_TRUE(msg.empty());
    seen.emplace_back(stage, percent);
  };
  bitmap.LoadFromFile(Write("tall.tst", TstPicture{2, 30, 24}.Bytes()));
  ASSERT_GE(seen.size(), 4u);
  // The expected sequence is: starting at 0, running from 1 to 99 without going down, then ending
  // at 100.
  EXPECT_EQ(seen.front(), std::make_pair(TProgressStage::psStarting, 0));
  EXPECT_EQ(seen[1], std::make_pair(TProgressStage::psRunning, 1));
  EXPECT_EQ(seen[seen.size() - 2], std::make_pair(TProgressStage::psRunning, 99));
  EXPECT_EQ(seen.back(), std::make_pair(TProgressStage::psEnding, 100));
  for (std::size_t i = 2; i + 1 < seen.size(); ++i) {
    EXPECT_EQ(seen[i].first, TProgressStage::psRunning);
    EXPECT_GE(seen[i].second, seen[i - 1].second);
  }
}

struct StopRow {
  const char* name;
  // Called from the progress handler at the first running report; what holds the exception's
  // expected message.
  std::function<void()> raise;
  std::string what;
};

void PrintTo(const StopRow& row, std::ostream* os) { *os << row.name; }

class StopRequest : public PluginLoad, public ::testing::WithParamInterface<StopRow> {};

// Whatever the handler throws leaves LoadFromFile unchanged, after an ending report, and the first
// picture's width of 3 survives.
TEST_P(StopRequest, EndsTheLoadAndKeepsThePicture) {
  TSPIBitmap bitmap;
  bitmap.LoadFromFile(Write("first.tst", TstPicture{3, 3, 24}.Bytes()));
  std::vector<TProgressStage> stages;
  bitmap.OnProgress = [&](void*, TProgressStage stage, std::uint8_t, bool, const TRect&, const std::string&) {
    stages.push_back(stage);
    if (stage == TProgressStage::psRunning) GetParam().raise();
  };
  try {
    bitmap.LoadFromFile(Write("second.tst", TstPicture{5, 40, 24}.Bytes()));
    ADD_FAILURE() << "the load went on";
  } catch (const std::exception& e) {
    EXPECT_EQ(e.what(), GetParam().what);
  }
  // One running report: the plug-in stopped at once, nothing was retried.
  EXPECT_EQ(stages, (std::vector<TProgressStage>{TProgressStage::psStarting, TProgressStage::psRunning,
                                                 TProgressStage::psEnding}));
  EXPECT_EQ(bitmap.Width(), 3);
}

INSTANTIATE_TEST_SUITE_P(Rows, StopRequest,
                         ::testing::Values(StopRow{"abort", [] { throw EAbort(); }, "Operation aborted"},
                                           StopRow{"other_error", [] { throw std::runtime_error("handler failed"); },
                                                   "handler failed"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PluginLoad, ChosenPluginWorksWithoutAHost) {
  // The plug-in is created directly and the host is destroyed, so no TSPIs instance remains.
  std::unique_ptr<TSPI> spi = TSPIs::CreatePlugin(TestPlugin("c_tst"));
  host_.reset();
  const fs::path tst = Write("pic.tst", TstPicture{4, 4, 24}.Bytes());
  TSPIBitmap plain;
  // With no host and no chosen plug-in, only the BMP reader is left: the .tst file fails, while
  // BMP data loads even under a .dat name.
  EXPECT_EQ(ErrorOf([&] { plain.LoadFromFile(tst); }), "認識できない画像形式です") << "no host: BMP only";
  TBitmap bmp;
  bmp.SetSize(2, 2, 8);
  plain.LoadFromFile(Write("pic.dat", bmp.SaveToBytes()));
  EXPECT_EQ(plain.Width(), 2);

  TSPIBitmap chosen;
  chosen.SPI = static_cast<TInSPI*>(spi.get());
  chosen.LoadFromFile(tst);
  EXPECT_EQ(chosen.Width(), 4);
  // A copy keeps the same plug-in pointer and the loaded picture.
  TSPIBitmap copy = chosen;
  EXPECT_EQ(copy.SPI, chosen.SPI);
  EXPECT_EQ(copy.Width(), 4);
}

// A plug-in's C++ exception is its failure to decode, not the program's
// end; a picture beyond the size limits is refused by its size, before the
// plug-in decodes it.
TEST_F(PluginLoad, PluginFailuresEndInAMessage) {
  // The test plug-in throws a C++ exception while decoding; the load must still end in the usual
  // message.
  TstPicture thrower{3, 2, 24};
  thrower.throws = true;
  TSPIBitmap bitmap;
  EXPECT_EQ(ErrorOf([&] { bitmap.LoadFromFile(Write("throws.tst", thrower.Bytes())); }), "認識できない画像形式です");

  // The plug-in counts its picture calls; an unchanged count shows that the 65535-pixel-wide
  // picture was refused from its header alone.
  const int callsBefore = memory_->Get<int (*)()>("TestPictureCalls")();
  TstPicture wide{65535, 1, 24};
  std::vector<std::uint8_t> header = wide.Bytes();
  header.resize(64);  // the header declares it; the data need not hold it
  const std::string message = ErrorOf([&] { bitmap.LoadFromFile(Write("wide.tst", header)); });
  EXPECT_NE(message.find("65535"), std::string::npos) << message;
  EXPECT_EQ(memory_->Get<int (*)()>("TestPictureCalls")(), callsBefore);
}

// The rows agree with 1 + 98 * num / denom, rounded to nearest: 1/3 gives 1 + 32.67, which rounds
// to 34, and 2/3 gives 1 + 65.33, which rounds to 66. Counts outside the range stay within 1 to
// 99, and a zero denominator gives 1.
TEST(PluginProgress, PercentOfTheDecode) {
  struct Row {
    int num, denom, percent;
  } rows[] = {{0, 20, 1},
              {10, 20, 50},
              {20, 20, 99},
              {1, 3, 34},
              {2, 3, 66},
              // Counts a plug-in should not send stay in range.
              {30, 20, 99},
              {-4, 20, 1},
              {5, 0, 1}};
  for (const Row& r : rows) EXPECT_EQ(PluginProgressPercent(r.num, r.denom), r.percent) << r.num << "/" << r.denom;
}

}  // namespace
}  // namespace koyomaru
