#pragma once
// The preview window: the preview picture (the working image with the
// current drawing on it), a target for dropped files, the double click
// that draws at a point, and the progress bar of a picture load.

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

class TForm1;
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
  explicit TfrmCanvas(TForm1& form);

  // The preview picture.  Until something is drawn it is the working image
  // itself, shown from its memory: a large picture then costs no copy.
  const TBitmap& Picture() const { return *shown_; }
  // A fresh copy of the working image to draw on; call PictureUpdated after
  // drawing.
  TBitmap& StartDrawing(const TBitmap& working);
  void PictureUpdated();
  // Shows the working image again, dropping the drawing (Clear).
  void ShowWorkingImage(const TBitmap& working);
  // The drawing becomes the working image (Renew).
  void RenewInto(TBitmap& working);
  // A new working image: shown, with the window fitted to it.
  void FitToPicture(const TBitmap& working);

  // The handler the working image reports a load's progress to.
  TProgressEvent ProgressHandler();
  void HideProgress();

  // The dropped files (WM_DROPFILES): the first local one loads.
  void DropFiles(const QList<QUrl>& urls);

  // Mouse handlers shared by the window and the picture.
  void Image1MouseDown(Qt::MouseButton button);
  void Image1MouseUp(QPoint point);
  void Image1DblClick();
  QPoint LastMouseUp() const { return lastMouseUp_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Progress(TProgressStage stage, int percentDone);
  void KeepOnScreen();

  TForm1& form_;
  TBitmap drawing_;
  const TBitmap* shown_ = &drawing_;
  QLabel* Label1;
  QScrollArea* scroller_;
  TPreviewImage* Image1;
  QProgressBar* ProgressBar1;
  QPoint lastMouseUp_;
  QElapsedTimer sinceRepaint_;
};

}  // namespace koyomaru
