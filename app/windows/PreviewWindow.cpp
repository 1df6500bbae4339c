#include "app/windows/PreviewWindow.h"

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
#include <QUrl>

#include "pictures/QtImage.h"

namespace koyomaru {

namespace {

constexpr int kStartSize = 128;
constexpr int kBarHeight = 16;
constexpr int kProgressFrameMs = 50;

}  // namespace

TPreviewImage::TPreviewImage(TfrmCanvas& canvas, QWidget* parent) : QWidget(parent), canvas_(canvas) {
  setObjectName(QStringLiteral("picture"));
  setAccessibleName(QStringLiteral("プレビュー画像"));
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPreviewImage::SetPicture(const TBitmap& picture) {
  view_ = BitmapView(picture);
  setAccessibleDescription(QStringLiteral("%1 × %2").arg(picture.Width()).arg(picture.Height()));
  resize(view_.size());
  update();
}

void TPreviewImage::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Only the exposed part: a large picture repaints no more than it shows.
  painter.drawImage(event->rect(), view_, event->rect());
}

void TPreviewImage::mousePressEvent(QMouseEvent* event) { canvas_.PictureMouseDown(event->button()); }

void TPreviewImage::mouseReleaseEvent(QMouseEvent* event) { canvas_.PictureMouseUp(event->position().toPoint()); }

void TPreviewImage::mouseDoubleClickEvent(QMouseEvent*) { canvas_.PictureDoubleClicked(); }

TfrmCanvas::TfrmCanvas() : QWidget(nullptr, Qt::Tool) {
  setObjectName(QStringLiteral("preview"));
  setWindowTitle(QStringLiteral("プレビュー"));
  setAcceptDrops(true);

  dropHint_ = new QLabel(QStringLiteral("ここに画像ファイルをドロップしてもおっけ～だよっ"), this);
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
  progressBar_->setAccessibleName(QStringLiteral("読み込みの進み具合"));
  progressBar_->setRange(0, 100);
  progressBar_->hide();
  resize(kStartSize, kStartSize);
}

void TfrmCanvas::PlaceBeside(QPoint mainTopLeft) { move(std::max(0, mainTopLeft.x() - kStartSize), mainTopLeft.y()); }

void TfrmCanvas::ShowDrawing(TBitmap drawing) {
  drawing_ = std::move(drawing);
  shown_ = &drawing_;
  PictureUpdated();
}

void TfrmCanvas::PictureUpdated() { picture_->SetPicture(*shown_); }

void TfrmCanvas::ShowWorkingImage(const TBitmap& working) {
  shown_ = &working;
  drawing_.Clear();
  PictureUpdated();
}

void TfrmCanvas::RenewInto(TBitmap& working) {
  if (shown_ == &working) return;  // nothing drawn since: they are the same
  working = std::move(drawing_);
  ShowWorkingImage(working);
}

void TfrmCanvas::FitToPicture(const TBitmap& working) {
  shown_ = &working;
  drawing_.Clear();
  const QSize size(working.Width(), working.Height());
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  picture_->resize(0, 0);
  dropHint_->hide();
  scroller_->show();
  // A window larger than the screen could not be reached to be closed.
  const QScreen* shown = screen();
  resize(shown ? size.boundedTo(shown->availableGeometry().size()) : size);
  // Smaller than the picture scrolls; larger would show nothing more.
  setMaximumSize(size);
  KeepOnScreen();
  PictureUpdated();
}

void TfrmCanvas::KeepOnScreen() {
  const QScreen* shown = screen();
  if (!shown) return;
  const QRect area = shown->availableGeometry();
  QRect frame = frameGeometry();
  if (frame.left() < area.left()) frame.moveLeft(area.left());
  if (frame.right() > area.right()) frame.moveRight(area.right());
  if (frame.top() < area.top()) frame.moveTop(area.top());
  if (frame.bottom() > area.bottom()) frame.moveBottom(area.bottom());
  move(frame.topLeft());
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

void TfrmCanvas::PictureMouseDown(Qt::MouseButton button) {
  if (button == Qt::RightButton) emit mainWindowWanted(QCursor::pos());
}

void TfrmCanvas::PictureMouseUp(QPoint point) { lastMouseUp_ = point; }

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

void TfrmCanvas::mousePressEvent(QMouseEvent* event) { PictureMouseDown(event->button()); }

void TfrmCanvas::mouseReleaseEvent(QMouseEvent* event) { PictureMouseUp(event->position().toPoint()); }

void TfrmCanvas::mouseDoubleClickEvent(QMouseEvent*) { PictureDoubleClicked(); }

void TfrmCanvas::resizeEvent(QResizeEvent* event) {
  dropHint_->setGeometry(rect());
  scroller_->setGeometry(rect());
  QWidget::resizeEvent(event);
}

}  // namespace koyomaru
