// The desktop program with a 6000 x 4000 picture: opening a JPEG until the
// preview shows it fitted (against the bare decode), a zoom change, one
// frame of dragging the drawn calendar and of dragging its size handle,
// Draw, Clear and Renew until the preview shows the result, and the peak
// memory against the decoded picture.  Runs on the offscreen platform unless QT_QPA_PLATFORM says
// otherwise.
//
//   desktop_bench
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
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

void Mouse(QWidget& widget, QEvent::Type type, QPointF at) {
  QMouseEvent event(type, at, widget.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

enum class TDragOf { Drawing, SizeHandle };

// Frames of a drag of the drawn calendar or of its size handle, each until
// the preview shows it.
std::vector<double> DragFrames(TForm1& form, int frames, TDragOf what = TDragOf::Drawing) {
  TfrmCanvas& preview = form.Preview();
  auto& image = *preview.findChild<TPreviewImage*>();
  const TDrawnBox box = preview.DrawnBox();
  // The handle lies inside the box's corner, a few screen pixels across.
  const QPointF start = what == TDragOf::Drawing ? image.FromPicture(QPointF(box.Left + 4, box.Top + 4))
                                                 : image.FromPicture(QPointF(box.Right, box.Bottom)) - QPointF(2, 2);
  Mouse(image, QEvent::MouseButtonPress, start);
  std::vector<double> times;
  for (int i = 1; i <= frames; ++i) {
    const auto begin = Clock::now();
    Mouse(image, QEvent::MouseMove, start + QPointF(3 * i, 2 * i));
    ShowNow(form);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
  }
  Mouse(image, QEvent::MouseButtonRelease, start + QPointF(3 * frames, 2 * frames));
  std::sort(times.begin(), times.end());
  return times;
}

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
  auto* draw = form.findChild<QToolButton*>(QStringLiteral("drawButton"));
  auto* clear = form.findChild<QToolButton*>(QStringLiteral("clearButton"));
  auto* renew = form.findChild<QToolButton*>(QStringLiteral("renewButton"));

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
  const double fitted = form.Preview().Zoom();
  // A zoom step and back: each shrinks the whole picture once.
  bool in = true;
  const double zoomed = MedianMilliseconds([&] {
    form.Preview().ZoomTo(in ? NextZoomStep(fitted) : fitted);
    in = !in;
    ShowNow(form);
  });
  form.Preview().ZoomTo(fitted);
  draw->click();
  const std::vector<double> frames = DragFrames(form, 40);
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
  // After a Draw, a change of a setting redraws by itself: from the change
  // until the new drawing is shown, the wait that gathers changes included.
  auto* left = form.findChild<QSpinBox*>(QStringLiteral("calendarLeft"));
  draw->click();
  int step = 0;
  const double live = MedianMilliseconds([&] {
    bool redrawn = false;
    const auto connection = QObject::connect(&form, &TForm1::drawn, [&redrawn] { redrawn = true; });
    left->setValue(left->value() + (++step % 2 ? 1 : -1));
    while (!redrawn) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(connection);
    ShowNow(form);
  });
  // Last, as the handle leaves the calendar larger for what follows.
  draw->click();
  const int fittedFrom = form.CurrentSettings().CalendarFont.Size;
  const std::vector<double> sizeFrames = DragFrames(form, 40, TDragOf::SizeHandle);
  const int fittedTo = form.CurrentSettings().CalendarFont.Size;
  // At 1:1 with the calendar a quarter of the picture wide: the most
  // pixels a frame of the handle's drag scales.
  form.findChild<QAction*>(QStringLiteral("fitSizeAction"))->trigger();
  form.Preview().ZoomTo(1);
  draw->click();
  const int largeFrom = form.CurrentSettings().CalendarFont.Size;
  const std::vector<double> largeSizeFrames = DragFrames(form, 40, TDragOf::SizeHandle);
  const int largeTo = form.CurrentSettings().CalendarFont.Size;
  const double decodedMB = static_cast<double>(kWidth) * kHeight * 3 / (1024.0 * 1024.0);

  std::printf("picture %d x %d, decoded %.1f MB, median of %d runs\n", kWidth, kHeight, decodedMB, kRuns);
  std::printf("bare JPEG decode      %8.1f ms\n", decode);
  std::printf("open until shown fitted %6.1f ms  (%.2f x decode, target 1.3; zoom %.0f %%)\n", open, open / decode,
              fitted * 100);
  std::printf("zoom change until shown %6.1f ms  (target 150)\n", zoomed);
  std::printf("drag frame median     %8.1f ms  (target 33)\n", frames[frames.size() / 2]);
  std::printf("drag frame 95th %%     %8.1f ms  (target 50)\n", frames[frames.size() * 95 / 100]);
  auto perSecond = [](const std::vector<double>& times) { return 1000.0 / times[times.size() / 2]; };
  // The slowest frame is the first: it lifts the drawing off the picture.
  auto sizeLine = [&perSecond](const std::vector<double>& times, const char* where, int from, int to) {
    std::printf(
        "size handle frame median %5.1f ms, 95th %% %.1f ms, slowest %.1f ms, %.0f per second  (target 30 per "
        "second; %s, font %d to %d pt)\n",
        times[times.size() / 2], times[times.size() * 95 / 100], times.back(), perSecond(times), where, from, to);
  };
  const std::string fittedZoom = "zoom " + std::to_string(static_cast<int>(std::lround(fitted * 100))) + " %";
  sizeLine(sizeFrames, fittedZoom.c_str(), fittedFrom, fittedTo);
  sizeLine(largeSizeFrames, "zoom 100 %, calendar a quarter of the picture", largeFrom, largeTo);
  std::printf("draw until shown      %8.1f ms  (target 150)\n", drawn);
  std::printf("clear until shown     %8.1f ms\n", cleared);
  std::printf("renew until shown     %8.1f ms\n", renewed);
  std::printf("live redraw until shown %6.1f ms  (target 100, from the change)\n", live);
  std::printf("peak memory above start %6.1f MB  (%.2f x decoded, target 2.5)\n", peakMB, peakMB / decodedMB);
  form.CloseAtLogout();  // nothing to ask: the drawing is the benchmark's own
  fs::remove_all(folder);
  return 0;
}
