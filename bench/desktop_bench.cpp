// The desktop program with a 6000 x 4000 picture: opening a JPEG until the
// preview shows it (against the bare decode), Draw, Clear and Renew until
// the preview shows the result, and the peak memory against the decoded
// picture.  Runs on the offscreen platform unless QT_QPA_PLATFORM says
// otherwise.
//
//   desktop_bench
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "app/windows/MainWindow.h"
#include "app/windows/PreviewWindow.h"
#include "engine/FileIO.h"
#include "pictures/Jpeg.h"

namespace {

namespace fs = std::filesystem;
using namespace koyomaru;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 6000, kHeight = 4000, kRuns = 5;

// A photograph-like picture: smooth gradients with noise.
TBitmap MakePicture() {
  TBitmap bitmap;
  bitmap.SetSize(kWidth, kHeight, 24);
  std::mt19937 rng(7);
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < kWidth; ++x) {
      const int n = static_cast<int>(rng() % 24);
      row[3 * x] = static_cast<std::uint8_t>(x * 255 / kWidth + n);
      row[3 * x + 1] = static_cast<std::uint8_t>(y * 255 / kHeight + n);
      row[3 * x + 2] = static_cast<std::uint8_t>((x + y) * 127 / kWidth + n);
    }
  }
  return bitmap;
}

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

template <class F>
double MedianMilliseconds(F run, int runs = kRuns) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    run();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Until the preview shows it: the pending paint is done now.
void ShowNow(TForm1& form) { form.Preview().repaint(); }

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const fs::path folder = fs::temp_directory_path() / ("desktop_bench_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path jpeg = folder / "big.jpg";
  // Made by a child process, so that the picture made here does not count
  // in this process's peak memory.
  if (const pid_t child = fork(); child == 0) {
    WriteFileAtomically(jpeg, EncodeJpeg(MakePicture(), 90, false));
    _exit(0);
  } else {
    int status = 0;
    waitpid(child, &status, 0);
  }
  const QString jpegName = QString::fromStdString(jpeg.string());

  TForm1 form(TSettingsLocation{folder / "koyomaru.ini", folder});
  form.show();
  form.Preview().show();
  QCoreApplication::processEvents();
  auto* draw = form.findChild<QToolButton*>(QStringLiteral("btnDraw"));
  auto* clear = form.findChild<QToolButton*>(QStringLiteral("btnClear"));
  auto* renew = form.findChild<QToolButton*>(QStringLiteral("btnRenewal"));

  // Memory first: open and draw once, before anything else holds a picture.
  const long baseline = PeakKilobytes();
  form.LoadPicture(jpegName);
  draw->click();
  ShowNow(form);
  const double peakMB = static_cast<double>(PeakKilobytes() - baseline) / 1024.0;

  // The bare decode and the open take turns, so both see the same machine.
  std::vector<double> decodes, opens;
  for (int i = 0; i < kRuns; ++i) {
    decodes.push_back(MedianMilliseconds(
        [&] {
          TJPEGImage image;
          image.LoadFromFile(jpeg);
        },
        1));
    opens.push_back(MedianMilliseconds(
        [&] {
          form.LoadPicture(jpegName);
          ShowNow(form);
        },
        1));
  }
  std::sort(decodes.begin(), decodes.end());
  std::sort(opens.begin(), opens.end());
  const double decode = decodes[kRuns / 2], open = opens[kRuns / 2];
  const double drawn = MedianMilliseconds([&] {
    draw->click();
    ShowNow(form);
  });
  const double cleared = MedianMilliseconds([&] {
    clear->click();
    ShowNow(form);
  });
  std::vector<double> renewals;
  for (int i = 0; i < kRuns; ++i) {
    draw->click();  // something to commit each time
    renewals.push_back(MedianMilliseconds(
        [&] {
          renew->click();
          ShowNow(form);
        },
        1));
  }
  std::sort(renewals.begin(), renewals.end());
  const double renewed = renewals[kRuns / 2];
  const double decodedMB = static_cast<double>(kWidth) * kHeight * 3 / (1024.0 * 1024.0);

  std::printf("picture %d x %d, decoded %.1f MB, median of %d runs\n", kWidth, kHeight, decodedMB, kRuns);
  std::printf("bare JPEG decode      %8.1f ms\n", decode);
  std::printf("open until shown      %8.1f ms  (%.2f x decode, target 1.3)\n", open, open / decode);
  std::printf("draw until shown      %8.1f ms  (target 150)\n", drawn);
  std::printf("clear until shown     %8.1f ms\n", cleared);
  std::printf("renew until shown     %8.1f ms\n", renewed);
  std::printf("peak memory above start %6.1f MB  (%.2f x decoded, target 3.5)\n", peakMB, peakMB / decodedMB);
  form.close();
  fs::remove_all(folder);
  return 0;
}
