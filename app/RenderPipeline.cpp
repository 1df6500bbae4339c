#include "app/RenderPipeline.h"

#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QFontMetrics>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <future>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/Drawing.h"
#include "app/SettingsLocation.h"
#include "engine/FileIO.h"
#include "engine/Messages.h"
#include "pictures/BitmapCanvas.h"
#include "pictures/EffectBmp.h"
#include "pictures/GuiApplication.h"
#include "pictures/Jpeg.h"
#include "pictures/PictureFormats.h"

namespace koyomaru {
namespace {

// Decoding a large picture and starting the font machinery (fontconfig,
// the font files) are independent, so they run side by side.  main made
// the application object before the second thread starts.
void LoadPictureWhileFontsStart(TEffectBitmap& image, const std::string& in, const TFont& font, std::ostream& err) {
  RequireGuiApplication();
  auto loading = std::async(std::launch::async, [&] { LoadPicture(image, in, err); });
  QFontMetrics(MakeQFont(font)).height();
  loading.get();
}

// One call the drawing made on its canvas, made again on the picture.  A
// text or a backdrop touches only rows top to bottom - 1, a text's solid
// brush included.
struct CanvasStep {
  std::function<void(Canvas&)> apply;
  int top = 0, bottom = 0;  // clipped to the picture; equal for a setting
};

// Measures as the picture's canvas measures, and records every call instead
// of drawing.  The same calls made in the same order on a fresh canvas
// draw what the drawing would have drawn.
class TRecordingCanvas : public Canvas {
 public:
  TRecordingCanvas(Canvas& measure, int height) : measure_(measure), height_(height) {}

  void SetFont(const TFont& font) override {
    measure_.SetFont(font);
    Record([font](Canvas& c) { c.SetFont(font); });
  }
  const TFont& Font() const override { return measure_.Font(); }
  void SetFontSize(int points) override {
    measure_.SetFontSize(points);
    Record([points](Canvas& c) { c.SetFontSize(points); });
  }
  void SetFontColor(TColor color) override {
    measure_.SetFontColor(color);
    Record([color](Canvas& c) { c.SetFontColor(color); });
  }
  void SetFontStyle(int style) override {
    measure_.SetFontStyle(style);
    Record([style](Canvas& c) { c.SetFontStyle(style); });
  }
  void SetBrushStyle(TBrushStyle style) override {
    measure_.SetBrushStyle(style);
    Record([style](Canvas& c) { c.SetBrushStyle(style); });
  }
  void SetBrushColor(TColor color) override {
    measure_.SetBrushColor(color);
    Record([color](Canvas& c) { c.SetBrushColor(color); });
  }
  int TextWidth(std::string_view text) override { return measure_.TextWidth(text); }
  int TextHeight(std::string_view text) override { return measure_.TextHeight(text); }
  void TextOut(int x, int y, std::string_view text) override {
    if (text.empty()) return;
    const long long top = y, bottom = top + measure_.TextHeight(text);
    auto clip = [this](long long row) { return static_cast<int>(std::clamp<long long>(row, 0, height_)); };
    steps_.push_back({[x, y, s = std::string(text)](Canvas& c) { c.TextOut(x, y, s); }, clip(top), clip(bottom)});
  }
  void FillRoundRect(const TBox& box, int radius, TColor color, int alpha) override {
    auto clip = [this](int row) { return std::clamp(row, 0, height_); };
    steps_.push_back({[=](Canvas& c) { c.FillRoundRect(box, radius, color, alpha); }, clip(box.Top),
                      std::max(clip(box.Top), clip(box.Bottom))});
  }

  std::vector<CanvasStep> TakeSteps() { return std::move(steps_); }

 private:
  void Record(std::function<void(Canvas&)> apply) { steps_.push_back({std::move(apply), 0, 0}); }

  Canvas& measure_;
  int height_;
  std::vector<CanvasStep> steps_;
};

// What the three threads tell each other.  The decoder publishes how many
// rows are decoded, the drawing how many steps are done; a row is final
// once decoded and drawn on by every step that touches it.
class TPipeline {
 public:
  // The decoder's side; nothing here throws.
  void Started(int height) noexcept {
    {
      const std::lock_guard lock(mutex_);
      height_ = height;
      started_ = true;
    }
    changed_.notify_all();
  }
  void Decoded(int rows) noexcept {
    decoded_.store(rows, std::memory_order_release);
    // Waking the others at every row would cost more than it saves; a
    // waiter hears of its rows at most sixteen rows late.
    if (rows % 16 == 0 || rows == height_) Wake();
  }
  void DecoderDone(bool failed) noexcept {
    {
      const std::lock_guard lock(mutex_);
      over_ = true;
      if (failed) decodeFailed_.store(true);
    }
    changed_.notify_all();
  }

  // False when the decoder finished without sizing a picture whose rows
  // stay in place: it failed, or the picture was turned.
  bool WaitForSize() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return started_ || over_; });
    return started_;
  }

  // For each row, how many steps must be done before it is final.
  void SetSteps(const std::vector<CanvasStep>& steps) {
    needs_.assign(static_cast<std::size_t>(height_), 0);
    for (std::size_t i = 0; i < steps.size(); ++i)
      for (int y = steps[i].top; y < steps[i].bottom; ++y) needs_[static_cast<std::size_t>(y)] = i + 1;
  }

  // The drawing's side.  False when the decoder failed.
  bool WaitForRows(int rows) {
    auto ready = [&] { return decoded_.load(std::memory_order_acquire) >= rows; };
    if (!ready()) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return ready() || decodeFailed_.load(); });
    }
    return !decodeFailed_.load();
  }
  void StepsDone(std::size_t steps) noexcept {
    drawn_.store(steps, std::memory_order_release);
    Wake();
  }
  void DrawingFailed() noexcept {
    {
      const std::lock_guard lock(mutex_);
      drawFailed_.store(true);
    }
    changed_.notify_all();
  }

  // The encoder's side.  False when the decoder or the drawing failed.
  bool WaitForFinalRow(int y) {
    const std::size_t needs = needs_[static_cast<std::size_t>(y)];
    auto ready = [&] {
      return decoded_.load(std::memory_order_acquire) > y && drawn_.load(std::memory_order_acquire) >= needs;
    };
    auto failed = [this] { return decodeFailed_.load() || drawFailed_.load(); };
    if (!ready()) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return ready() || failed(); });
    }
    return !failed();
  }

 private:
  // Taking the lock orders the change before any waiter's next look.
  void Wake() noexcept {
    { const std::lock_guard lock(mutex_); }
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  int height_ = 0;
  bool started_ = false, over_ = false;
  std::atomic<int> decoded_{0};
  std::atomic<std::size_t> drawn_{0};
  std::atomic<bool> decodeFailed_{false}, drawFailed_{false};
  std::vector<std::size_t> needs_;
};

// Hands the pages of rows the encoder is done with back to the system:
// nothing reads them again.  Where the picture's memory is not filled in
// advance, pages not yet decoded into cost nothing either, and the whole
// picture is never in memory at once.
class TSpentRows {
 public:
  explicit TSpentRows(TBitmap& picture)
      : base_(reinterpret_cast<std::uintptr_t>(picture.Pixels().data())), rowBytes_(picture.RowBytes()) {}

  // Rows 0 to y - 1 are encoded.
  void Before(int y) {
    // A call per megabyte or so, never per row.
    const std::uintptr_t end = base_ + static_cast<std::uintptr_t>(y) * rowBytes_;
    if (end - released_ < kStep) return;
    const std::uintptr_t from = (released_ + page_ - 1) / page_ * page_, to = end / page_ * page_;
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
    released_ = std::max(released_, to);
  }

 private:
  static constexpr std::uintptr_t kStep = std::uintptr_t{1} << 20;
  std::uintptr_t base_;
  std::size_t rowBytes_;
  std::uintptr_t released_ = base_;
  std::uintptr_t page_ = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
};

// A picture whose reader decodes it a row at a time (DecodeJpegFile).
bool Streams(const std::string& path) {
  const TReaderFormat* format = ReaderFormatOf(path);
  return format && format->CanStream;
}

}  // namespace

TPictureDrawing RenderDrawing(const Options& o, DrawingInputs& in, int& textsOutside) {
  return [&o, &in, &textsOutside](Canvas& canvas, int width, int height) {
    LimitPositions(in.settings, width, height);
    const TDrawing drawn = o.memo
                               ? DrawMemo(canvas, in.settings, *o.memo)
                               : DrawCalendar(canvas, in.settings, MonthToDraw(in.settings), in.holidays, in.schedules);
    textsOutside = TextsOutside(drawn.texts, width, height);
  };
}

void WarnTextsOutside(int textsOutside, std::ostream& err, const std::string& file) {
  if (textsOutside <= 0) return;
  err << "koyomaru: " << (file.empty() ? "" : file + ": ")
      << FormatText(Translate("Batch", "警告: カレンダーの一部が画像の外にあります (%1 個の文字)"),
                    {std::to_string(textsOutside)})
      << "\n";
}

TFont RenderFont(const Options& o, const DrawingInputs& in) {
  return o.memo ? in.settings.MemoFont : in.settings.CalendarFont;
}

void RenderInTurn(const Options& o, const TFont& font, const TPictureDrawing& draw, std::ostream& err) {
  TEffectBitmap image(UserWorkingImageOptions());
  LoadPictureWhileFontsStart(image, o.in, font, err);
  TBitmapCanvas canvas(image.Bitmap());
  draw(canvas, image.Width(), image.Height());
  SavePicture(image.Bitmap(), o.out, o);
}

void RenderPipelined(const Options& o, const TFont& font, const TPictureDrawing& draw, std::ostream& err) {
  if (!Streams(o.in)) return RenderInTurn(o, font, draw, err);
  RequireGuiApplication();
  RequireReadableFile(o.in);

  TBitmap picture;
  TPipeline pipe;
  // Reported as doing it in turn would: the picture's error first, then
  // the drawing's, then the saving's.
  std::exception_ptr decodeFailure, drawFailure, saveFailure;
  std::optional<TAtomicFileWriter> file;
  bool inPlace = false;
  const bool streamJpeg = OutputTypeOf(o.out) == OutputType::Jpeg;

  const TJpegRowWatch watch{[&pipe](TBitmap& p) { pipe.Started(p.Height()); },
                            [&pipe](int rows) { pipe.Decoded(rows); }};
  std::thread decoder([&] {
    try {
      NamingFile(o.in, [&] { DecodeJpegFile(o.in, picture, watch, TerminalProgress(err)); });
    } catch (...) {
      decodeFailure = std::current_exception();
    }
    pipe.DecoderDone(decodeFailure != nullptr);
  });
  std::thread encoder;
  try {
    QFontMetrics(MakeQFont(font)).height();
    inPlace = pipe.WaitForSize();
    if (inPlace) {
      std::vector<CanvasStep> steps;
      {
        TBitmapCanvas measure(picture);
        TRecordingCanvas recorder(measure, picture.Height());
        draw(recorder, picture.Width(), picture.Height());
        steps = recorder.TakeSteps();
      }
      pipe.SetSteps(steps);
      if (streamJpeg) {
        encoder = std::thread([&] {
          try {
            NamingFile(o.out, [&] {
              file.emplace(o.out);
              TSpentRows spent(picture);
              EncodeJpeg(
                  picture, o.quality, o.progressive,
                  [&file](std::span<const std::uint8_t> bytes) { file->Write(bytes); },
                  [&](int y) {
                    spent.Before(y);
                    return pipe.WaitForFinalRow(y);
                  });
            });
          } catch (...) {
            saveFailure = std::current_exception();
          }
        });
      }
      TBitmapCanvas canvas(picture);
      for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].bottom > steps[i].top && !pipe.WaitForRows(steps[i].bottom)) break;
        steps[i].apply(canvas);
        pipe.StepsDone(i + 1);
      }
    }
  } catch (...) {
    drawFailure = std::current_exception();
    pipe.DrawingFailed();
  }
  decoder.join();
  if (encoder.joinable()) encoder.join();
  if (decodeFailure) std::rethrow_exception(decodeFailure);
  if (drawFailure) std::rethrow_exception(drawFailure);
  if (!inPlace) {
    // A turned picture is whole only once decoded: drawn and saved in turn.
    TBitmapCanvas canvas(picture);
    draw(canvas, picture.Width(), picture.Height());
    SavePicture(picture, o.out, o);
    return;
  }
  if (!streamJpeg) {
    SavePicture(picture, o.out, o);
    return;
  }
  if (saveFailure) std::rethrow_exception(saveFailure);
  NamingFile(o.out, [&] { file->Commit(); });
}

namespace {

// The cores this process may run on, which a container or taskset can make
// fewer than the machine has.
unsigned AvailableCores() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

void RenderMonths(const Options& o, const DrawingInputs& inputs, std::ostream& err) {
  const auto [first, last] = *o.months;
  struct Month {
    Options options;
    int textsOutside = 0;
    std::exception_ptr failure;
  };
  std::vector<Month> months;
  for (auto ym = first; ym <= last; ym += std::chrono::months{1}) {
    Month& m = months.emplace_back();
    m.options = o;
    m.options.months.reset();
    m.options.month = ym;
    m.options.out = MonthFileName(o.out, ym);
  }

  TEffectBitmap image(UserWorkingImageOptions());
  LoadPictureWhileFontsStart(image, o.in, RenderFont(o, inputs), err);
  const TBitmap& picture = image.Bitmap();

  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  // Each thread keeps one copy of the picture, so the copies in memory are
  // never more than the threads.  A month's drawing touches only the rows
  // its steps name: putting those back readies the copy for the next month
  // at a fraction of copying the picture again.  A canvas makes its own
  // fonts.
  auto drawMonths = [&] {
    std::optional<TBitmap> work;
    int dirtyTop = 0, dirtyBottom = 0;
    for (std::size_t i; !failed.load() && (i = next++) < months.size();) {
      Month& m = months[i];
      try {
        NamingFile(m.options.out, [&] {
          if (!work) work.emplace(picture);
          for (int y = dirtyTop; y < dirtyBottom; ++y)
            std::copy_n(picture.ScanLine(y), picture.RowBytes(), work->ScanLine(y));
          DrawingInputs in = inputs;
          SetMonthToDraw(in.settings, *m.options.month);
          std::vector<CanvasStep> steps;
          {
            TBitmapCanvas measure(*work);
            TRecordingCanvas recorder(measure, work->Height());
            RenderDrawing(m.options, in, m.textsOutside)(recorder, work->Width(), work->Height());
            steps = recorder.TakeSteps();
          }
          dirtyTop = work->Height();
          dirtyBottom = 0;
          for (const CanvasStep& step : steps)
            if (step.bottom > step.top) {
              dirtyTop = std::min(dirtyTop, step.top);
              dirtyBottom = std::max(dirtyBottom, step.bottom);
            }
          TBitmapCanvas canvas(*work);
          for (const CanvasStep& step : steps) step.apply(canvas);
          SavePicture(*work, m.options.out, m.options);
        });
      } catch (...) {
        m.failure = std::current_exception();
        failed.store(true);
      }
    }
  };
  const std::size_t threads = std::min<std::size_t>(AvailableCores(), months.size());
  {
    std::vector<std::jthread> helpers;
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(drawMonths);
    drawMonths();
  }
  for (const Month& m : months)
    if (m.failure) std::rethrow_exception(m.failure);
  for (const Month& m : months) WarnTextsOutside(m.textsOutside, err, m.options.out);
}

}  // namespace koyomaru
