#pragma once
// The preview window: the preview picture (the working image with the
// current drawing on it), a target for dropped files, the double click
// that draws at a point, and the progress bar of a picture load.  It knows
// nothing of the main window: what the user asks of it goes out as signals.

#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include "pictures/Bitmap.h"
#include "pictures/Graphic.h"

class QLabel;
class QProgressBar;
class QScrollArea;

namespace koyomaru {

class TfrmCanvas;

// Shows the preview picture from the bitmap's own memory; its coordinates
// are picture pixels.
class TPreviewImage : public QWidget {
  Q_OBJECT

 public:
  TPreviewImage(TfrmCanvas& canvas, QWidget* parent);
  // Shows `picture` at its full size.
  void SetPicture(const TBitmap& picture);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  TfrmCanvas& canvas_;
  QImage view_;
};

class TfrmCanvas : public QWidget {
  Q_OBJECT

 public:
  TfrmCanvas();

  // Places the window to the left of the main window's top left corner.
  void PlaceBeside(QPoint mainTopLeft);

  // The preview picture.  Until something is drawn it is the working image
  // itself, shown from its memory: a large picture then costs no copy.
  const TBitmap& Picture() const { return *shown_; }
  // Shows `drawing`, a finished copy of the working image with something
  // drawn on it.  Taking it whole lets a failed drawing leave the preview
  // as it was.
  void ShowDrawing(TBitmap drawing);
  // Shows the working image again, dropping the drawing (Clear).
  void ShowWorkingImage(const TBitmap& working);
  // The drawing becomes the working image (Renew).
  void RenewInto(TBitmap& working);
  // A new working image: shown, with the window fitted to it.
  void FitToPicture(const TBitmap& working);

  // The handler the working image reports a load's progress to.
  TProgressEvent ProgressHandler();
  void HideProgress();

  // The dropped files: the first local one is handed on.
  void DropFiles(const QList<QUrl>& urls);

  // Mouse handlers shared by the window and the picture.
  void PictureMouseDown(Qt::MouseButton button);
  void PictureMouseUp(QPoint point);
  void PictureDoubleClicked();
  QPoint LastMouseUp() const { return lastMouseUp_; }

 signals:
  void fileDropped(const QString& fileName);
  // The picture point of a double click (where its first click ended).
  void pointDoubleClicked(QPoint point);
  // The right button: the main window is wanted at `screenPoint`.
  void mainWindowWanted(QPoint screenPoint);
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
  void Progress(TProgressStage stage, int percentDone);
  void KeepOnScreen();

  TBitmap drawing_;
  const TBitmap* shown_ = &drawing_;
  QLabel* dropHint_;
  QScrollArea* scroller_;
  TPreviewImage* picture_;
  QProgressBar* progressBar_;
  QPoint lastMouseUp_;
  QElapsedTimer sinceRepaint_;
};

}  // namespace koyomaru
