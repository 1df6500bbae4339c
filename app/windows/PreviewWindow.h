#pragma once
// The preview window: the preview picture (the working image with the
// current drawing on it) at a zoom of its own, a target for dropped files,
// the double click that draws at a point, the drawing picked up and moved
// by the left button or sized by the handle at its lower right corner, and
// the progress bar of a picture load.  It knows
// nothing of the main window: what the user asks of it goes out as
// signals, every point in picture pixels.

#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <optional>

#include "app/Drawing.h"
#include "pictures/Bitmap.h"
#include "pictures/Graphic.h"

class QLabel;
class QProgressBar;
class QScrollArea;

namespace koyomaru {

class TfrmCanvas;

// The zoom runs from 1/16 to 8 times, in device pixels per picture pixel.
inline constexpr double kMinZoom = 1.0 / 16;
inline constexpr double kMaxZoom = 8.0;
// The size handle's side on the screen, in logical pixels at any zoom.
inline constexpr int kSizeHandleSide = 8;
// The steps of Zoom In and Zoom Out; a fitted zoom lies between two.
double NextZoomStep(double zoom);
double PreviousZoomStep(double zoom);

// Shows the preview picture at a zoom.  At 1 one picture pixel is one
// device pixel; smaller zooms are shrunk once into a cached image by area
// averaging, so that a paint only copies; larger ones enlarge just the
// exposed part, pixel by pixel.
class TPreviewImage : public QWidget {
  Q_OBJECT

 public:
  TPreviewImage(TfrmCanvas& canvas, QWidget* parent);
  // Shows `picture` at the current zoom.
  void SetPicture(const TBitmap& picture);
  void SetZoom(double zoom);
  double Zoom() const { return zoom_; }
  // Between a point of this widget and the picture pixel under it.
  QPoint ToPicture(QPointF point) const;
  QPointF FromPicture(QPointF point) const;
  // The drawing lifted off while it is dragged: `patch` covers `box` with
  // the pixels of the picture under it, `texts` holds just what was drawn
  // there (transparent elsewhere).  Painted over the picture, nothing more.
  void LiftDrawing(QRect box, QImage patch, QImage texts);
  void MoveLifted(QPoint offset);
  // The lifted drawing shown `factor` times its size, its top left kept.
  void ScaleLifted(double factor);
  void DropLifted();
  // The size handle, inside the corner at the picture point `corner`, or
  // none.
  void SetSizeHandle(std::optional<QPoint> corner);
  bool OnSizeHandle(QPointF point) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void Rescale();
  // The part of this widget that shows the picture rectangle `box`, and
  // the whole pixels that cover it.
  QRectF WidgetArea(const QRectF& box) const;
  QRect WidgetRect(QRect box) const;
  // Where the lifted texts are shown now, in picture pixels.
  QRectF LiftedTarget() const;
  QRect SizeHandleRect() const;

  TfrmCanvas& canvas_;
  QImage view_;    // over the bitmap's memory
  QImage scaled_;  // the shrunk picture for a zoom below 1
  double zoom_ = 1;
  QRect liftedBox_;
  QImage liftedPatch_;
  QImage liftedTexts_;
  QPoint liftedOffset_;
  double liftedFactor_ = 1;
  std::optional<QPoint> sizeHandle_;
};

class TfrmCanvas : public QWidget {
  Q_OBJECT

 public:
  TfrmCanvas();

  // Places the window beside `mainFrame`, the main window's frame, on the
  // side with more room, sized to that room.  `decoration` is the frame a
  // window manager adds, for a window not shown yet.
  void PlaceBeside(const QRect& mainFrame, const QMargins& decoration);

  // The preview picture.  Until something is drawn it is the working image
  // itself, shown from its memory: a large picture then costs no copy.
  const TBitmap& Picture() const { return *shown_; }
  // Shows `drawing`, a finished copy of the working image with something
  // drawn on it in `box`.  Taking it whole lets a failed drawing leave the
  // preview as it was.
  void ShowDrawing(TBitmap drawing, const TDrawnBox& box = {});
  // Shows the working image again, dropping the drawing (Clear).
  void ShowWorkingImage(const TBitmap& working);
  // The drawing becomes the working image (Renew).
  void RenewInto(TBitmap& working);
  // A new working image: shown fitted beside the main window's frame
  // when larger than the room there, else at 1:1.
  void FitToPicture(const TBitmap& working, const QRect& mainFrame, const QMargins& decoration);

  // The caption names the picture and, unless 100 %, the zoom.
  void SetDocumentTitle(const QString& name);

  double Zoom() const { return picture_->Zoom(); }
  // The zoom commands.  With an anchor (a point of the picture widget) the
  // picture point under it stays there.
  void ZoomToFit();
  void ZoomActualSize();
  void ZoomIn();
  void ZoomOut();
  void ZoomTo(double zoom, std::optional<QPointF> anchor = {});

  // The handler the working image reports a load's progress to.
  TProgressEvent ProgressHandler();
  void HideProgress();

  // The dropped files: the first local one is handed on.
  void DropFiles(const QList<QUrl>& urls);

  // Mouse handlers shared by the window and the picture; points in
  // picture pixels.
  void PictureMouseDown(Qt::MouseButton button, QPoint point = {});
  // A left press on the size handle.
  void SizeHandleDown(QPoint point);
  void PictureMouseMove(QPoint point);
  void PictureMouseUp(QPoint point);
  void PictureDoubleClicked();
  QPoint LastMouseUp() const { return lastMouseUp_; }
  // The box of the drawing on show, as its Draw laid it out.
  const TDrawnBox& DrawnBox() const { return drawnBox_; }

 signals:
  void fileDropped(const QString& fileName);
  // The picture point of a double click (where its first click ended).
  void pointDoubleClicked(QPoint point);
  // The right button: the main window is wanted at `screenPoint`.
  void mainWindowWanted(QPoint screenPoint);
  // The drawing was dragged by `offset` picture pixels and let go.
  void drawingMoved(QPoint offset);
  // The size handle was dragged: the drawing is wanted `factor` times its
  // size, its top left where it is.
  void drawingScaled(double factor);
  // The window's close button: the program should end.
  void closeRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PictureUpdated();
  void UpdateTitle();
  void Progress(TProgressStage stage, int percentDone);
  // The zoom that shows the picture whole in `room` (logical pixels), at
  // most 1.
  double FittingZoom(QSize room) const;
  // The picture's size on the screen at the current zoom, in logical pixels.
  QSize ShownSize() const;
  void LiftDrawing();
  // The size wanted with the handle dragged to `point`.
  double SizeFactor(QPoint point) const;

  TBitmap drawing_;
  const TBitmap* shown_ = &drawing_;
  // The working image, to lift a drawing off it.
  const TBitmap* working_ = nullptr;
  TDrawnBox drawnBox_;
  QLabel* dropHint_;
  QScrollArea* scroller_;
  TPreviewImage* picture_;
  QProgressBar* progressBar_;
  QPoint lastMouseUp_;
  // A left press on the drawing: where, and whether it has moved yet.
  std::optional<QPoint> dragStart_;
  bool dragging_ = false;
  // The press was on the size handle: the drag sizes rather than moves.
  bool sizing_ = false;
  QString documentTitle_;
  // The room beside the main window the picture was last fitted to.
  QSize room_;
  QElapsedTimer sinceRepaint_;
};

}  // namespace koyomaru
