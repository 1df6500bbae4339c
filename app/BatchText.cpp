#include <iostream>

#include "app/Batch.h"
#include "app/BatchCommands.h"
#include "app/Drawing.h"
#include "app/RenderPipeline.h"
#include "app/SettingsLocation.h"
#include "app/Wallpaper.h"
#include "engine/Messages.h"
#include "pictures/BitmapCanvas.h"
#include "pictures/QtReaders.h"

namespace koyomaru {
namespace {

// Records every text a drawing puts on the canvas, as the layout listing
// prints it; draws nothing itself.
class TLayoutCanvas : public TForwardingCanvas {
 public:
  TLayoutCanvas(Canvas& measure, std::ostream& out) : TForwardingCanvas(measure), out_(out) {}
  void TextOut(int x, int y, std::string_view text) override {
    if (text.empty()) return;
    out_ << x << '\t' << y << '\t' << Font().Size << '\t' << Font().Color << '\t' << TextWidth(text) << '\t'
         << TextHeight(text) << '\t' << text << '\n';
  }
  // A line of its own kind, so that readers of the text lines skip it.
  void FillRoundRect(const TBox& box, int radius, TColor color, int alpha) override {
    out_ << "# backdrop left=" << box.Left << " top=" << box.Top << " right=" << box.Right << " bottom=" << box.Bottom
         << " radius=" << radius << " color=" << color << " alpha=" << alpha << '\n';
  }

 private:
  std::ostream& out_;
};

void PrintMeasures(std::ostream& out, const TCalendarMeasures& m) {
  out << "# cellWidth=" << m.cellWidth << " dayHeight=" << m.dayHeight << " headingHeight=" << m.headingHeight
      << " weekdayHeight=" << m.weekdayHeight << " smallHeight=" << m.smallHeight << " rowHeight=" << m.rowHeight
      << " calendarWidth=" << m.calendarWidth << " gridTop=" << m.gridTop << '\n';
}

int Render(const Options& o, std::ostream& err) {
  if (o.memo && o.memo->empty()) throw UsageError{Translate("Batch", "メモがありません")};
  DrawingInputs in = ReadDrawingInputs(o);
  if (o.months) {
    RenderMonths(o, in, err);
    return kBatchOk;
  }
  // Told after the picture is written, never while the decoder's progress
  // is still being shown on `err`.
  int outside = 0;
  RenderPipelined(o, RenderFont(o, in), RenderDrawing(o, in, outside), err);
  WarnTextsOutside(outside, err);
  return kBatchOk;
}

int Layout(const Options& o, std::ostream& out, std::ostream& err) {
  DrawingInputs in = ReadDrawingInputs(o);
  TEffectBitmap image(UserWorkingImageOptions());
  if (!o.in.empty()) {
    LoadPicture(image, o.in, err);
    LimitPositions(in.settings, image.Width(), image.Height());
  } else {
    image.Bitmap().SetSize(1, 1, 24);  // text is measured, never drawn
  }
  TBitmapCanvas measure(image.Bitmap());
  TLayoutCanvas canvas(measure, out);
  DrawCalendar(canvas, in.settings, MonthToDraw(in.settings), in.holidays, in.schedules,
               [&out](const TCalendarMeasures& m) { PrintMeasures(out, m); });
  return kBatchOk;
}

// Drawn as --render draws, into the wallpaper folder's file for the month
// drawn.  Not set: the file is kept, and the message says where it is.
int Wallpaper(const Options& o, std::ostream& err) {
  DrawingInputs in = ReadDrawingInputs(o);
  const std::chrono::year_month_day month = MonthToDraw(in.settings);
  int outside = 0;
  const TWallpaperReport report = PutWallpaper(month.year() / month.month(), [&](const std::filesystem::path& file) {
    Options render = o;
    render.command = Command::Render;
    render.out = file.string();
    RenderPipelined(render, RenderFont(render, in), RenderDrawing(render, in, outside), err);
  });
  WarnTextsOutside(outside, err);
  if (report.set) return kBatchOk;
  err << "koyomaru: " << report.message << "\n";
  return kBatchPictureError;
}

int RunTextCommand(const Options& o, std::ostream& out, std::ostream& err) {
  switch (o.command) {
    case Command::Layout: return Layout(o, out, err);
    case Command::Wallpaper: return Wallpaper(o, err);
    default: return Render(o, err);
  }
}

}  // namespace

int RunBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  RegisterQtReaders();
  return RunBatch(args, out, err, TBatchParts{.TextCommands = RunTextCommand});
}

}  // namespace koyomaru
