#include "app/windows/PreviewWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <array>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

#include "app/windows/WindowHelpers.h"
#include "pictures/QtImage.h"

namespace koyomaru {

namespace {

constexpr int kStartSize = 128;
constexpr int kBarHeight = 16;
constexpr int kProgressFrameMs = 50;
// Less room than this beside the main window is no room: the preview then
// scrolls in what there is.
constexpr int kLeastRoom = 64;
// A wheel notch, in eighths of a degree.
constexpr int kWheelNotch = 120;
// How far the size handle may shrink or grow a drawing in one drag.
constexpr double kLeastSizeFactor = 1.0 / 16;
constexpr double kMostSizeFactor = 16;

constexpr std::array<double, 15> kZoomSteps = {1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2, 2.0 / 3,
                                               1.0,      1.5,      2.0,     3.0,     4.0,     6.0,     8.0};
// Zooms this close count as the same step.
constexpr double kSameZoom = 1e-9;

// The rows [first, end) of a shrink by a whole `factor` in both
// directions: each target pixel the mean of the factor × factor source
// pixels it covers (fewer at the right and bottom edges).  Both layouts keep
// blue, green and red in bytes 0, 1 and 2.
template <int kBytesPerPixel>
void ShrinkRows(const QImage& source, int factor, std::uint8_t* target, qsizetype targetLine, int first, int end) {
  const int width = (source.width() + factor - 1) / factor;
  const int wholeColumns = source.width() / factor, lastColumns = source.width() % factor;
  const std::uint8_t* bits = source.constBits();
  std::vector<std::uint32_t> sums(static_cast<std::size_t>(width) * 3);
  for (int y = first; y < end; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    const int firstRow = y * factor, rows = std::min(factor, source.height() - firstRow);
    for (int r = 0; r < rows; ++r) {
      const std::uint8_t* in = bits + (firstRow + r) * source.bytesPerLine();
      std::uint32_t* sum = sums.data();
      auto add = [&in, &sum](int columns) {
        std::uint32_t b = 0, g = 0, red = 0;
        for (int c = 0; c < columns; ++c, in += kBytesPerPixel) {
          b += in[0];
          g += in[1];
          red += in[2];
        }
        sum[0] += b;
        sum[1] += g;
        sum[2] += red;
      };
      for (int x = 0; x < wholeColumns; ++x, sum += 3) add(factor);
      if (lastColumns) add(lastColumns);
    }
    auto* out = reinterpret_cast<QRgb*>(target + y * targetLine);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t count = static_cast<std::uint32_t>(rows) * (x < wholeColumns ? factor : lastColumns);
      out[x] = qRgb(static_cast<int>((sums[3 * x + 2] + count / 2) / count),
                    static_cast<int>((sums[3 * x + 1] + count / 2) / count),
                    static_cast<int>((sums[3 * x] + count / 2) / count));
    }
  }
}

// Shrinks by a whole `factor`, reading the picture's memory once and
// needing no full-size copy; the lower half of the rows on a second thread.
// Formats other than 24 and 32 bits leave the work to Qt.
QImage ShrinkByBlocks(const QImage& source, int factor) {
  const int width = (source.width() + factor - 1) / factor, height = (source.height() + factor - 1) / factor;
  auto rows = source.format() == QImage::Format_BGR888  ? &ShrinkRows<3>
              : source.format() == QImage::Format_RGB32 ? &ShrinkRows<4>
                                                        : nullptr;
  if (!rows) return source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QImage shrunk(width, height, QImage::Format_RGB32);
  std::uint8_t* target = shrunk.bits();
  const qsizetype line = shrunk.bytesPerLine();
  const int middle = height / 2;
  std::thread lower(rows, std::cref(source), factor, target, line, middle, height);
  rows(source, factor, target, line, 0, middle);
  lower.join();
  return shrunk;
}

// The picture shrunk to `size` by averaging areas: whole blocks first, then
// Qt's smooth shrink (which averages areas too) for the rest, less than
// half, on the much smaller image.
QImage ShrinkByArea(const QImage& source, QSize size) {
  const int factor = std::max(1, std::min(source.width() / size.width(), source.height() / size.height()));
  const QImage blocks = factor > 1 ? ShrinkByBlocks(source, factor) : source;
  if (blocks.size() == size) return blocks;
  return blocks.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

double NextZoomStep(double zoom) {
  for (double step : kZoomSteps)
    if (step > zoom * (1 + kSameZoom)) return step;
  return kMaxZoom;
}

double PreviousZoomStep(double zoom) {
  for (auto step = kZoomSteps.rbegin(); step != kZoomSteps.rend(); ++step)
    if (*step < zoom * (1 - kSameZoom)) return *step;
  return kMinZoom;
}

TPreviewImage::TPreviewImage(TfrmCanvas& canvas, QWidget* parent) : QWidget(parent), canvas_(canvas) {
  setObjectName(QStringLiteral("picture"));
  setAccessibleName(tr("プレビュー画像"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Moves without a button pressed, for the cursor over the size handle.
  setMouseTracking(true);
}

void TPreviewImage::SetPicture(const TBitmap& picture) {
  view_ = BitmapView(picture);
  setAccessibleDescription(QStringLiteral("%1 × %2").arg(picture.Width()).arg(picture.Height()));
  DropLifted();
  Rescale();
}

void TPreviewImage::SetZoom(double zoom) {
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  if (zoom == zoom_) return;
  zoom_ = zoom;
  Rescale();
}

void TPreviewImage::Rescale() {
  const double ratio = devicePixelRatioF();
  if (zoom_ < 1 && !view_.isNull()) {
    // Averaged areas: fine detail turns to its mean rather than to noise.
    const int w = std::max(1, static_cast<int>(std::lround(view_.width() * zoom_)));
    const int h = std::max(1, static_cast<int>(std::lround(view_.height() * zoom_)));
    scaled_ = ShrinkByArea(view_, QSize(w, h));
  } else {
    scaled_ = QImage();
  }
  // Device pixels, then as many logical ones as hold them.
  const QSizeF device = zoom_ < 1 ? QSizeF(scaled_.size()) : QSizeF(view_.size()) * zoom_;
  resize(static_cast<int>(std::ceil(device.width() / ratio - kSameZoom)),
         static_cast<int>(std::ceil(device.height() / ratio - kSameZoom)));
  update();
}

QPoint TPreviewImage::ToPicture(QPointF point) const {
  const double scale = devicePixelRatioF() / zoom_;
  return {static_cast<int>(std::floor(point.x() * scale + kSameZoom)),
          static_cast<int>(std::floor(point.y() * scale + kSameZoom))};
}

QPointF TPreviewImage::FromPicture(QPointF point) const { return point * zoom_ / devicePixelRatioF(); }

QRectF TPreviewImage::WidgetArea(const QRectF& box) const {
  return {FromPicture(box.topLeft()), FromPicture(box.bottomRight())};
}

QRect TPreviewImage::WidgetRect(QRect box) const { return WidgetArea(QRectF(box)).toAlignedRect(); }

void TPreviewImage::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect exposed = event->rect();
  const double ratio = devicePixelRatioF();
  if (zoom_ <= 1) {
    // Only the exposed part, device pixel for device pixel: a large picture
    // repaints no more than it shows, and costs a copy.
    const QImage& source = zoom_ < 1 ? scaled_ : view_;
    const QRectF from(QPointF(exposed.topLeft()) * ratio, QSizeF(exposed.size()) * ratio);
    painter.drawImage(QRectF(exposed), source, from);
  } else {
    // Whole picture pixels around the exposed part, each a block of device
    // pixels.
    const QPoint first = ToPicture(exposed.topLeft());
    const QPoint last = ToPicture(QPointF(exposed.bottomRight()) + QPointF(1, 1));
    const QRect from = QRect(first, last).intersected(view_.rect());
    painter.drawImage(WidgetArea(QRectF(from)), view_, QRectF(from));
  }
  if (liftedBox_.isNull()) {
    const QRect handle = SizeHandleRect();
    if (handle.isNull() || !handle.intersects(exposed)) return;
    // Dark edged and light inside, so that it shows on any photo.
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(handle.adjusted(0, 0, -1, -1));
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 1 || liftedFactor_ != 1);
  painter.drawImage(WidgetArea(QRectF(liftedBox_)), liftedPatch_);
  painter.drawImage(WidgetArea(LiftedTarget()), liftedTexts_);
}

QRectF TPreviewImage::LiftedTarget() const {
  const QRectF moved = QRectF(liftedBox_.translated(liftedOffset_));
  return {moved.topLeft(), moved.size() * liftedFactor_};
}

QRect TPreviewImage::SizeHandleRect() const {
  if (!sizeHandle_) return {};
  // Inside the box's corner: a press just beside the drawing stays a press
  // beside it.
  const QPointF corner = FromPicture(*sizeHandle_);
  const QPoint bottomRight(static_cast<int>(std::lround(corner.x())), static_cast<int>(std::lround(corner.y())));
  return {bottomRight - QPoint(kSizeHandleSide, kSizeHandleSide), QSize(kSizeHandleSide, kSizeHandleSide)};
}

void TPreviewImage::SetSizeHandle(std::optional<QPoint> corner) {
  if (corner == sizeHandle_) return;
  update(SizeHandleRect());
  sizeHandle_ = corner;
  update(SizeHandleRect());
  if (!sizeHandle_) unsetCursor();
}

bool TPreviewImage::OnSizeHandle(QPointF point) const {
  const QRect handle = SizeHandleRect();
  return !handle.isNull() && liftedBox_.isNull() && QRectF(handle).contains(point);
}

void TPreviewImage::LiftDrawing(QRect box, QImage patch, QImage texts) {
  liftedBox_ = box;
  liftedPatch_ = std::move(patch);
  liftedTexts_ = std::move(texts);
  liftedOffset_ = {};
  liftedFactor_ = 1;
  // The handle goes while the drawing is lifted.
  update(WidgetRect(box).united(SizeHandleRect()));
}

void TPreviewImage::MoveLifted(QPoint offset) {
  if (liftedBox_.isNull() || offset == liftedOffset_) return;
  // Only where the texts were and are now: a frame of a drag costs the
  // drawing's size, not the picture's.
  update(WidgetRect(liftedBox_.translated(liftedOffset_)).adjusted(-1, -1, 1, 1));
  liftedOffset_ = offset;
  update(WidgetRect(liftedBox_.translated(liftedOffset_)).adjusted(-1, -1, 1, 1));
}

void TPreviewImage::ScaleLifted(double factor) {
  if (liftedBox_.isNull() || factor == liftedFactor_) return;
  // As for a move: only the texts' old and new places are painted again.
  update(WidgetArea(LiftedTarget()).toAlignedRect().adjusted(-1, -1, 1, 1));
  liftedFactor_ = factor;
  update(WidgetArea(LiftedTarget()).toAlignedRect().adjusted(-1, -1, 1, 1));
}

void TPreviewImage::DropLifted() {
  if (liftedBox_.isNull()) return;
  update();
  liftedBox_ = QRect();
  liftedPatch_ = liftedTexts_ = QImage();
  liftedOffset_ = {};
  liftedFactor_ = 1;
}

void TPreviewImage::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && OnSizeHandle(event->position()))
    canvas_.SizeHandleDown(ToPicture(event->position()));
  else
    canvas_.PictureMouseDown(event->button(), ToPicture(event->position()));
}

void TPreviewImage::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() == Qt::NoButton) {
    if (OnSizeHandle(event->position()))
      setCursor(Qt::SizeFDiagCursor);
    else
      unsetCursor();
  }
  canvas_.PictureMouseMove(ToPicture(event->position()));
}

void TPreviewImage::mouseReleaseEvent(QMouseEvent* event) { canvas_.PictureMouseUp(ToPicture(event->position())); }

void TPreviewImage::mouseDoubleClickEvent(QMouseEvent*) { canvas_.PictureDoubleClicked(); }

void TPreviewImage::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) {
    QWidget::wheelEvent(event);  // the scroll area scrolls
    return;
  }
  event->accept();
  const int notches = event->angleDelta().y() / kWheelNotch;
  double zoom = zoom_;
  for (int i = 0; i < std::abs(notches); ++i) zoom = notches > 0 ? NextZoomStep(zoom) : PreviousZoomStep(zoom);
  canvas_.ZoomTo(zoom, event->position());
}

TfrmCanvas::TfrmCanvas() : QWidget(nullptr, Qt::Window) {
  // A window of its own, not a tool window: either window can be brought
  // in front of the other.
  setObjectName(QStringLiteral("preview"));
  setWindowTitle(tr("プレビュー"));
  setAcceptDrops(true);

  dropHint_ = new QLabel(tr("ここに画像ファイルをドロップしてもおっけ～だよっ"), this);
  dropHint_->setObjectName(QStringLiteral("dropHint"));
  dropHint_->setAlignment(Qt::AlignCenter);
  dropHint_->setWordWrap(true);
  scroller_ = new QScrollArea(this);
  scroller_->setObjectName(QStringLiteral("scroller"));
  scroller_->setFrameShape(QFrame::NoFrame);
  scroller_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  picture_ = new TPreviewImage(*this, scroller_);
  scroller_->setWidget(picture_);
  scroller_->hide();  // until the first picture the hint shows
  progressBar_ = new QProgressBar(this);
  progressBar_->setObjectName(QStringLiteral("progressBar"));
  progressBar_->setAccessibleName(tr("読み込みの進み具合"));
  progressBar_->setRange(0, 100);
  progressBar_->hide();
  resize(kStartSize, kStartSize);
}

void TfrmCanvas::PlaceBeside(const QRect& mainFrame, const QMargins& decoration) {
  const QScreen* target = QGuiApplication::screenAt(mainFrame.center());
  if (!target) target = screen();
  if (!target) return;
  const QRect area = target->availableGeometry();
  const QMargins own = isVisible() && FrameMargins(*this) != QMargins() ? FrameMargins(*this) : decoration;
  const QRect left(area.left(), area.top(), std::max(0, mainFrame.left() - area.left()), area.height());
  const QRect right(mainFrame.right() + 1, area.top(), std::max(0, area.right() - mainFrame.right()), area.height());
  auto roomIn = [&own](const QRect& side) {
    return side.size().shrunkBy(own).expandedTo(QSize(kLeastRoom, kLeastRoom));
  };
  // The left side first, where the preview has always been; the other
  // side when the picture fits only there, else the larger room.
  const double ratio = devicePixelRatioF();
  const QSize atActualSize = shown_->Empty() ? size()
                                             : QSize(static_cast<int>(std::ceil(shown_->Width() / ratio)),
                                                     static_cast<int>(std::ceil(shown_->Height() / ratio)));
  auto fits = [&](const QRect& side) {
    const QSize room = roomIn(side);
    return atActualSize.width() <= room.width() && atActualSize.height() <= room.height();
  };
  const bool onLeft = fits(left) || (!fits(right) && left.width() >= right.width());
  const QRect side = onLeft ? left : right;
  room_ = roomIn(side);
  if (!shown_->Empty() && !fits(side)) picture_->SetZoom(FittingZoom(room_));
  const QSize inner = (shown_->Empty() ? size() : ShownSize()).boundedTo(room_);
  const QSize outer = inner.grownBy(own);
  const int x = std::max(area.left(), onLeft ? side.right() + 1 - outer.width() : side.left());
  const int y = std::max(area.top(), std::min(mainFrame.top(), area.bottom() + 1 - outer.height()));
  // Placed by the corner inside the frame: a window not framed yet would
  // take a frame's corner for its own.
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  setGeometry(QRect(QPoint(x + own.left(), y + own.top()), inner));
  if (!shown_->Empty()) setMaximumSize(ShownSize());
  UpdateTitle();
}

double TfrmCanvas::FittingZoom(QSize room) const {
  if (shown_->Empty()) return 1;
  const double ratio = devicePixelRatioF();
  const double zoom = std::min(room.width() * ratio / shown_->Width(), room.height() * ratio / shown_->Height());
  return std::clamp(zoom, kMinZoom, 1.0);
}

QSize TfrmCanvas::ShownSize() const { return picture_->size(); }

void TfrmCanvas::ShowDrawing(TBitmap drawing, const TDrawnBox& box) {
  drawing_ = std::move(drawing);
  shown_ = &drawing_;
  drawnBox_ = box;
  PictureUpdated();
}

void TfrmCanvas::PictureUpdated() {
  picture_->SetPicture(*shown_);
  // Kept on the picture, so that a drawing that runs past its edge can
  // still be sized down.
  const QPoint corner(std::min(drawnBox_.Right, shown_->Width()), std::min(drawnBox_.Bottom, shown_->Height()));
  picture_->SetSizeHandle(drawnBox_.Empty() ? std::nullopt : std::optional(corner));
}

void TfrmCanvas::ShowWorkingImage(const TBitmap& working) {
  shown_ = &working;
  working_ = &working;
  drawing_.Clear();
  drawnBox_ = {};
  PictureUpdated();
}

void TfrmCanvas::RenewInto(TBitmap& working) {
  if (shown_ == &working) return;  // nothing drawn since: they are the same
  working = std::move(drawing_);
  ShowWorkingImage(working);
}

void TfrmCanvas::FitToPicture(const TBitmap& working, const QRect& mainFrame, const QMargins& decoration) {
  dropHint_->hide();
  scroller_->show();
  picture_->SetZoom(1);
  ShowWorkingImage(working);
  PlaceBeside(mainFrame, decoration);
}

void TfrmCanvas::SetDocumentTitle(const QString& name) {
  documentTitle_ = name;
  UpdateTitle();
}

void TfrmCanvas::UpdateTitle() {
  if (documentTitle_.isEmpty()) return;
  const double zoom = picture_->Zoom();
  const QString percent =
      zoom == 1 ? QString() : QStringLiteral(" (%1%)").arg(static_cast<int>(std::lround(zoom * 100)));
  setWindowTitle(tr("%1 - プレビュー").arg(documentTitle_ + percent));
}

void TfrmCanvas::ZoomToFit() {
  if (shown_->Empty()) return;
  ZoomTo(FittingZoom(room_.isValid() ? room_ : scroller_->viewport()->size()));
  // The window takes the fitted picture's size again.
  resize(ShownSize().boundedTo(room_.isValid() ? room_ : size()));
}

void TfrmCanvas::ZoomActualSize() { ZoomTo(1); }

void TfrmCanvas::ZoomIn() { ZoomTo(NextZoomStep(Zoom())); }

void TfrmCanvas::ZoomOut() { ZoomTo(PreviousZoomStep(Zoom())); }

void TfrmCanvas::ZoomTo(double zoom, std::optional<QPointF> anchor) {
  if (shown_->Empty()) return;
  QScrollBar* across = scroller_->horizontalScrollBar();
  QScrollBar* down = scroller_->verticalScrollBar();
  // Without a pointer the middle of what shows stays in the middle.
  const QPointF inView = anchor ? *anchor + QPointF(picture_->pos())
                                : QPointF(scroller_->viewport()->width(), scroller_->viewport()->height()) / 2;
  const QPointF pinned = (inView - QPointF(picture_->pos())) * devicePixelRatioF() / picture_->Zoom();
  picture_->SetZoom(zoom);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  setMaximumSize(ShownSize());
  const QPointF now = picture_->FromPicture(pinned);
  across->setValue(static_cast<int>(std::lround(now.x() - inView.x())));
  down->setValue(static_cast<int>(std::lround(now.y() - inView.y())));
  UpdateTitle();
}

TProgressEvent TfrmCanvas::ProgressHandler() {
  return [this](void*, TProgressStage stage, std::uint8_t percent, bool, const TRect&, const std::string&) {
    Progress(stage, percent);
  };
}

void TfrmCanvas::Progress(TProgressStage stage, int percentDone) {
  switch (stage) {
    case TProgressStage::psStarting:
      progressBar_->setGeometry(8, (height() - kBarHeight) / 2, width() - 16, kBarHeight);
      progressBar_->setValue(0);
      progressBar_->show();
      progressBar_->raise();
      sinceRepaint_.invalidate();
      break;
    case TProgressStage::psRunning:
      // The bar repaints itself on every new value, and a repaint per
      // percent would cost more than the decoding: a few frames a second
      // are all the eye needs.
      if (sinceRepaint_.isValid() && sinceRepaint_.elapsed() < kProgressFrameMs) return;
      progressBar_->setValue(percentDone);
      sinceRepaint_.start();
      break;
    case TProgressStage::psEnding: progressBar_->hide(); return;
  }
  // The load runs on this thread: paint the bar now, without handling
  // events that could start another command in the middle of it.
  progressBar_->repaint();
}

void TfrmCanvas::HideProgress() { progressBar_->hide(); }

void TfrmCanvas::DropFiles(const QList<QUrl>& urls) {
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  emit fileDropped(urls.first().toLocalFile());
}

void TfrmCanvas::PictureMouseDown(Qt::MouseButton button, QPoint point) {
  if (button == Qt::RightButton) emit mainWindowWanted(QCursor::pos());
  if (button == Qt::LeftButton && drawnBox_.Contains(point.x(), point.y())) dragStart_ = point;
  sizing_ = false;
}

void TfrmCanvas::SizeHandleDown(QPoint point) {
  if (drawnBox_.Empty()) return;
  dragStart_ = point;
  sizing_ = true;
}

// The handle's corner follows the pointer; the factor is how far along the
// box's diagonal it went, so that the drawing keeps its proportions.
double TfrmCanvas::SizeFactor(QPoint point) const {
  const QPoint offset = dragStart_ ? point - *dragStart_ : QPoint();
  const double w = drawnBox_.Right - drawnBox_.Left, h = drawnBox_.Bottom - drawnBox_.Top;
  const double along = (w + offset.x()) * w + (h + offset.y()) * h;
  return std::clamp(along / (w * w + h * h), kLeastSizeFactor, kMostSizeFactor);
}

void TfrmCanvas::PictureMouseMove(QPoint point) {
  if (!dragStart_) return;
  const QPoint offset = point - *dragStart_;
  if (!dragging_) {
    // A click, or the first half of a double click, moves nothing.
    const QPointF onScreen = picture_->FromPicture(offset);
    if (std::abs(onScreen.x()) + std::abs(onScreen.y()) < QApplication::startDragDistance()) return;
    LiftDrawing();
    dragging_ = true;
  }
  if (sizing_)
    picture_->ScaleLifted(SizeFactor(point));
  else
    picture_->MoveLifted(offset);
}

void TfrmCanvas::LiftDrawing() {
  const QRect whole(0, 0, shown_->Width(), shown_->Height());
  const QRect box = QRect(QPoint(drawnBox_.Left, drawnBox_.Top), QPoint(drawnBox_.Right - 1, drawnBox_.Bottom - 1))
                        .intersected(whole);
  if (box.isEmpty() || !working_ || working_->Width() != shown_->Width() || working_->Height() != shown_->Height())
    return;
  // Only the box is compared and copied: what the drawing changed there
  // are the texts, the rest shows through.
  QImage patch = BitmapView(*working_).copy(box).convertToFormat(QImage::Format_RGB32);
  QImage texts = BitmapView(*shown_).copy(box).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < box.height(); ++y) {
    const auto* under = reinterpret_cast<const QRgb*>(patch.constScanLine(y));
    auto* over = reinterpret_cast<QRgb*>(texts.scanLine(y));
    for (int x = 0; x < box.width(); ++x)
      if ((over[x] & RGB_MASK) == (under[x] & RGB_MASK)) over[x] = 0;
  }
  picture_->LiftDrawing(box, std::move(patch), std::move(texts));
}

void TfrmCanvas::PictureMouseUp(QPoint point) {
  lastMouseUp_ = point;
  const bool moved = dragging_;
  const QPoint offset = dragStart_ ? point - *dragStart_ : QPoint();
  const double factor = SizeFactor(point);
  const bool sized = std::exchange(sizing_, false);
  dragStart_.reset();
  dragging_ = false;
  if (!moved) return;
  if (sized)
    emit drawingScaled(factor);
  else
    emit drawingMoved(offset);
  picture_->DropLifted();
}

void TfrmCanvas::PictureDoubleClicked() { emit pointDoubleClicked(lastMouseUp_); }

void TfrmCanvas::closeEvent(QCloseEvent* event) {
  // Closing the preview ends the program: the main window saves the
  // settings and hides this window, or stays open when it cannot.
  event->ignore();
  emit closeRequested();
}

void TfrmCanvas::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TfrmCanvas::dropEvent(QDropEvent* event) {
  event->acceptProposedAction();
  // Loaded once the drop has finished, so that an error box does not hold
  // up the program the file came from.
  const QList<QUrl> urls = event->mimeData()->urls();
  QMetaObject::invokeMethod(
      this, [this, urls] { DropFiles(urls); }, Qt::QueuedConnection);
}

void TfrmCanvas::mousePressEvent(QMouseEvent* event) { PictureMouseDown(event->button(), {-1, -1}); }

void TfrmCanvas::mouseReleaseEvent(QMouseEvent* event) { PictureMouseUp(event->position().toPoint()); }

void TfrmCanvas::mouseDoubleClickEvent(QMouseEvent*) { PictureDoubleClicked(); }

void TfrmCanvas::resizeEvent(QResizeEvent* event) {
  dropHint_->setGeometry(rect());
  scroller_->setGeometry(rect());
  QWidget::resizeEvent(event);
}

}  // namespace koyomaru
