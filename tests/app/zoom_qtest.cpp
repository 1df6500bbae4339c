// The preview's zoom, its placement beside the main window, the mapping of
// its points to picture pixels, and the drawing moved by dragging it.  Runs
// twice: as it is and at a device pixel ratio of 2 (QT_SCALE_FACTOR=2), so
// every expectation is written in device pixels.  That run has a larger
// screen, so that the main window leaves room beside it.
#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QWindow>
#include <cmath>

#include "app/Drawing.h"
#include "app/windows/MainWindow.h"
#include "app/windows/PreviewWindow.h"
#include "pictures/BitmapCanvas.h"
#include "tests/support/WindowTestSupport.h"

using namespace koyomaru;
using namespace koyomaru::testing;

namespace {

// The preview's picture widget, found as its first child of that type; the reference is only valid
// when the preview holds one.
TPreviewImage& Image(TfrmCanvas& preview) { return *preview.findChild<TPreviewImage*>(); }

// Mouse events sent straight to the picture, at points of the widget that
// may fall between logical pixels at a device pixel ratio of 2.
void Mouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
  // A release reports no buttons still held, while a press, a double click or a move reports the
  // given button as held, so a move between press and release reads as a drag.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  // Qt gives a move no button that changed state, so only presses, double clicks and releases
  // carry the button. The global point is mapped from the same local point, keeping both in step.
  QMouseEvent event(type, at, widget.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                    Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

// Press, a move halfway, a move to the end and a release at the end; the middle step gives the
// widget a move before the last one, as a real drag would.
void Drag(QWidget& widget, QPointF from, QPointF to) {
  Mouse(widget, QEvent::MouseButtonPress, from);
  Mouse(widget, QEvent::MouseMove, (from + to) / 2);
  Mouse(widget, QEvent::MouseMove, to);
  Mouse(widget, QEvent::MouseButtonRelease, to);
}

// Either 1 or 2 in the two runs; every device-pixel expectation below is scaled by it.
double Ratio(const QWidget& widget) { return widget.devicePixelRatioF(); }

// The picture pixel under a point of the picture widget.
QPoint Expected(QPointF at, double zoom, double ratio) {
  // The logical point times the ratio gives device pixels, and dividing by the zoom gives picture
  // pixels. The 1e-9 keeps a quotient such as 2.9999999 from flooring to 2. Example: at 200 % and
  // ratio 2, x 137.5 gives 137.5 * 2 / 2 = 137.5, so pixel 137; at 25 % and ratio 1, (37, 21)
  // gives (148, 84).
  return {static_cast<int>(std::floor(at.x() * ratio / zoom + 1e-9)),
          static_cast<int>(std::floor(at.y() * ratio / zoom + 1e-9))};
}

// One picture pixel white, the next black, in both directions.
TBitmap Checkerboard(int width, int height) {
  // A 24-bit bitmap, three bytes to a pixel, so pixel x starts at byte 3 * x of its row.
  TBitmap bitmap;
  bitmap.SetSize(width, height, 24);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = bitmap.ScanLine(y);
    // All three bytes are 255 where x + y is even and 0 where it is odd, so (0, 0) and (800, 798)
    // are white and (11, 10) is black.
    for (int x = 0; x < width; ++x) std::fill_n(row + 3 * x, 3, (x + y) % 2 ? 0 : 255);
  }
  return bitmap;
}

// The main window stands at the right edge; the preview has the rest.
QRect MainFrameAtRight(const QWidget& window) {
  // QRect's right is left + width - 1, so a left of area.right() - 99 with width 100 puts the
  // rectangle's right edge exactly on the area's right edge.
  const QRect area = window.screen()->availableGeometry();
  return {area.right() - 99, area.top(), 100, 100};
}

}  // namespace

class ZoomTest : public QObject {
  Q_OBJECT

 private slots:
  // From 1 the steps are 1.5 up and 2/3 down; at either limit the step returns the limit itself. A
  // zoom between steps, such as 0.3, moves to 1/3 going up and 0.25 going down.
  void zoomStepsRunFromOneSixteenthToEight() {
    QCOMPARE(NextZoomStep(1), 1.5);
    QCOMPARE(PreviousZoomStep(1), 2.0 / 3);
    QCOMPARE(NextZoomStep(kMaxZoom), kMaxZoom);
    QCOMPARE(PreviousZoomStep(kMinZoom), kMinZoom);
    // A fitted zoom lies between two steps and goes to the nearer one.
    QCOMPARE(NextZoomStep(0.3), 1.0 / 3);
    QCOMPARE(PreviousZoomStep(0.3), 0.25);
  }

  // Two rows too large for the room beside the main window, one in width and height and one only
  // in height, and one small enough to open at 1:1.
  void largePictureOpensFittedBesideTheMainWindow_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("fitted");
    QTest::newRow("larger than the room") << 2400 << 1600 << true;
    QTest::newRow("taller than the room") << 100 << 3000 << true;
    QTest::newRow("fits at 1:1") << 120 << 80 << false;
  }
  void largePictureOpensFittedBesideTheMainWindow() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, fitted);
    ScratchFolder folder;
    TForm1 form(folder.Location());
    form.show();
    form.LoadPicture(WriteGradientBmp(folder, "photo.bmp", width, height));
    TfrmCanvas& preview = form.Preview();
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    // A window of its own, so that either window can come to the front.
    QCOMPARE(preview.windowType(), Qt::Window);
    // No transient parent, so the window manager does not tie the preview to the main window.
    QVERIFY(!preview.windowHandle()->transientParent());
    // Never over the main window, always on the screen.
    QVERIFY(!preview.frameGeometry().intersects(form.frameGeometry()));
    QVERIFY(form.screen()->availableGeometry().contains(preview.frameGeometry()));
    const double ratio = Ratio(preview);
    if (!fitted) {
      QCOMPARE(preview.Zoom(), 1.0);
      QCOMPARE(preview.windowTitle(), QStringLiteral("photo.bmp - プレビュー"));
      // At 1:1 one picture pixel is one device pixel, so the widget's logical size is the picture
      // size over the ratio: 120 × 80 at ratio 2 is 60 × 40.
      QCOMPARE(Image(preview).size(), (QSizeF(width, height) / ratio).toSize());
      return;
    }
    QVERIFY(preview.Zoom() < 1);
    // The whole picture shows, and fills the room in one direction.
    const QSize shown = Image(preview).size();
    // The fitted window is exactly the size of the picture widget, so no scrolling area is left
    // over.
    QCOMPARE(preview.size(), shown);
    const QRect area = form.screen()->availableGeometry();
    const QRect frame = preview.frameGeometry();
    // Fitting fills one direction: either the frame reaches the room's right edge or it takes the
    // screen's whole available height.
    QVERIFY(frame.right() == area.right() || frame.height() == area.height());
    // The title shows the zoom rounded to a whole percent.
    const int percent = static_cast<int>(std::lround(preview.Zoom() * 100));
    QCOMPARE(preview.windowTitle(), QStringLiteral("photo.bmp (%1%) - プレビュー").arg(percent));
  }

  // A negative zoom in a row means the expected value is the zoom the picture had when first
  // loaded, read as fitted below.
  void zoomCommandsWorkFromBothWindows_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<double>("zoom");
    // The zoom-in and zoom-out rows expect the steps next to 0.25, since each trigger starts from
    // ZoomTo(0.25).
    QTest::newRow("actual size") << QStringLiteral("等倍(&1)") << QKeySequence(Qt::CTRL | Qt::Key_1) << 1.0;
    QTest::newRow("zoom in") << QStringLiteral("拡大(&I)") << QKeySequence(Qt::CTRL | Qt::Key_Plus) << 1.0 / 3;
    QTest::newRow("zoom out") << QStringLiteral("縮小(&O)") << QKeySequence(Qt::CTRL | Qt::Key_Minus) << 1.0 / 6;
    QTest::newRow("fit") << QStringLiteral("全体表示(&F)") << QKeySequence(Qt::CTRL | Qt::Key_0) << -1.0;
  }
  void zoomCommandsWorkFromBothWindows() {
    QFETCH(QString, caption);
    QFETCH(QKeySequence, keys);
    QFETCH(double, zoom);
    ScratchFolder folder;
    TForm1 form(folder.Location());
    form.show();
    // 1/4 fits the 2000 × 1600 picture into a room of 500 × 400 at any ratio.
    form.LoadPicture(
        WriteGradientBmp(folder, "p.bmp", static_cast<int>(2000 * Ratio(form)), static_cast<int>(1600 * Ratio(form))));
    TfrmCanvas& preview = form.Preview();
    // Read right after loading, when the preview holds its fitted zoom; the fit command must
    // return to this value.
    const double fitted = preview.Zoom();
    QAction* action = Command(form, caption);
    QCOMPARE(action->shortcut(), keys);
    auto* viewMenu = form.menuBar()->findChild<QMenu*>(QStringLiteral("viewMenu"));
    QVERIFY(viewMenu->actions().contains(action));
    // The action is shared by the preview's own action list, which is what lets its shortcut fire
    // while the preview has focus.
    QVERIFY(preview.actions().contains(action));  // its keys work there too
    // Each trial starts from the same zoom so that the expected step is the same for the menu
    // trigger and the key press.
    preview.ZoomTo(0.25);
    action->trigger();
    QCOMPARE(preview.Zoom(), zoom < 0 ? fitted : zoom);
    // Pressed in the preview.
    preview.ZoomTo(0.25);
    preview.show();
    preview.activateWindow();
    // The key sequence reaches the action's shortcut only once the preview is the active window.
    QVERIFY(QTest::qWaitForWindowActive(&preview));
    QTest::keySequence(&preview, keys);
    QCOMPARE(preview.Zoom(), zoom < 0 ? fitted : zoom);
  }

  void zoomIsLimitedAndShownInTheCaption() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 64, 48));
    TfrmCanvas& preview = form.Preview();
    // Twenty steps up is more than enough to reach the limit from the loaded zoom; further steps
    // leave it at kMaxZoom.
    for (int i = 0; i < 20; ++i) Command(form, QStringLiteral("拡大(&I)"))->trigger();
    QCOMPARE(preview.Zoom(), kMaxZoom);
    QCOMPARE(preview.windowTitle(), QStringLiteral("p.bmp (800%) - プレビュー"));
    for (int i = 0; i < 20; ++i) Command(form, QStringLiteral("縮小(&O)"))->trigger();
    QCOMPARE(preview.Zoom(), kMinZoom);
    // kMinZoom, 1/16 or 6.25 %, is shown rounded to 6 %; at 1:1 the title carries no percent at
    // all.
    QCOMPARE(preview.windowTitle(), QStringLiteral("p.bmp (6%) - プレビュー"));
    Command(form, QStringLiteral("等倍(&1)"))->trigger();
    QCOMPARE(preview.windowTitle(), QStringLiteral("p.bmp - プレビュー"));
  }

  // Before any picture is loaded the zoom commands are disabled; loading one enables them.
  void zoomCommandsWaitForAPicture() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    QVERIFY(!Command(form, QStringLiteral("拡大(&I)"))->isEnabled());
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 64, 48));
    QVERIFY(Command(form, QStringLiteral("拡大(&I)"))->isEnabled());
  }

  // Each notch is 120 wheel units and moves one zoom step from 1: one up to 1.5, two up to 2, one
  // down to 2/3.
  void ctrlWheelZoomsAroundThePointer_data() {
    QTest::addColumn<int>("notches");
    QTest::addColumn<double>("zoom");
    QTest::newRow("one notch in") << 1 << 1.5;
    QTest::newRow("two notches in") << 2 << 2.0;
    QTest::newRow("one notch out") << -1 << 2.0 / 3;
  }
  void ctrlWheelZoomsAroundThePointer() {
    QFETCH(int, notches);
    QFETCH(double, zoom);
    // A preview on its own, fitted and then forced to 1:1 and shrunk to 400 × 300, so the 2000 ×
    // 1500 picture can scroll in both directions.
    TfrmCanvas preview;
    const TBitmap picture = Checkerboard(2000, 1500);
    preview.FitToPicture(picture, MainFrameAtRight(preview), {});
    preview.ZoomTo(1);
    preview.resize(400, 300);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    TPreviewImage& image = Image(preview);
    // Scrolled into the middle, so that the point can stay put either way.
    preview.findChild<QScrollArea*>()->horizontalScrollBar()->setValue(300);
    preview.findChild<QScrollArea*>()->verticalScrollBar()->setValue(200);
    // A half-pixel x, so the mapping is tested at a point between logical pixels.
    const QPointF at(450.5, 300);
    // The picture pixel under the pointer and the pointer's place in the window, both taken before
    // the zoom, to be compared after it.
    const QPoint under = image.ToPicture(at);
    const QPoint inWindow = image.mapTo(&preview, at.toPoint());
    QWheelEvent wheel(at, image.mapToGlobal(at), {}, QPoint(0, 120 * notches), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&image, &wheel);
    QCOMPARE(preview.Zoom(), zoom);
    // The same picture pixel stays under the pointer, to a device pixel.
    const QPointF now = image.FromPicture(under);
    const QPoint back = image.mapTo(&preview, now.toPoint());
    // The allowed distance grows with the zoom per logical pixel: at zoom 2 and ratio 1 it is 2 +
    // 2 * 2 = 6, at 1.5 and ratio 2 it is 2 + 0 = 2.
    QVERIFY2(
        (back - inWindow).manhattanLength() <= 2 + static_cast<int>(zoom / Ratio(preview)) * 2,
        qPrintable(QStringLiteral("%1,%2 vs %3,%4").arg(back.x()).arg(back.y()).arg(inWindow.x()).arg(inWindow.y())));
    // Without Ctrl the wheel scrolls and the zoom stays.
    QWheelEvent plain(at, image.mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    // One notch back without a modifier must scroll only, leaving the zoom reached by the Ctrl
    // wheel.
    QApplication::sendEvent(&image, &plain);
    QCOMPARE(preview.Zoom(), zoom);
  }

  void pointsReachTheMainWindowInPicturePixels_data() {
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPointF>("at");
    QTest::newRow("25 %") << 0.25 << QPointF(37, 21);
    QTest::newRow("100 %") << 1.0 << QPointF(137, 61);
    // At 200 % the x of 137.5 falls between logical pixels, testing fractional points.
    QTest::newRow("200 %") << 2.0 << QPointF(137.5, 61);
  }
  void pointsReachTheMainWindowInPicturePixels() {
    QFETCH(double, zoom);
    QFETCH(QPointF, at);
    TfrmCanvas preview;
    const TBitmap picture = Checkerboard(1200, 800);
    preview.FitToPicture(picture, MainFrameAtRight(preview), {});
    preview.ZoomTo(zoom);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    TPreviewImage& image = Image(preview);
    const QPoint expected = Expected(at, zoom, Ratio(preview));
    QCOMPARE(image.ToPicture(at), expected);
    QSignalSpy doubleClicked(&preview, &TfrmCanvas::pointDoubleClicked);
    // Press, release and double click in the order Qt delivers a real double click; the signal
    // must fire once, carrying the picture pixel under the point.
    Mouse(image, QEvent::MouseButtonPress, at);
    Mouse(image, QEvent::MouseButtonRelease, at);
    Mouse(image, QEvent::MouseButtonDblClick, at);
    QCOMPARE(doubleClicked.count(), 1);
    QCOMPARE(doubleClicked.first().first().toPoint(), expected);

    // A drag of the drawing: its offset in picture pixels.
    TBitmap drawing = picture;
    // The drawing's box covers the whole picture, so the press at any point lands on the drawing
    // and starts a drag.
    preview.ShowDrawing(std::move(drawing), TDrawnBox{0, 0, 1200, 800});
    QSignalSpy moved(&preview, &TfrmCanvas::drawingMoved);
    const QPointF to = at + QPointF(40, 24);
    Drag(image, at, to);
    QCOMPARE(moved.count(), 1);
    // The offset is the pixel under the end minus the pixel under the start: at 100 % and ratio 1,
    // (177, 85) - (137, 61) = (40, 24).
    QCOMPARE(moved.first().first().toPoint(), Expected(to, zoom, Ratio(preview)) - expected);
  }

  // The 801 × 799 picture does not divide evenly by these zooms, so each row checks blocks of
  // uneven size and a remainder at the edges.
  void shrinkAveragesThePixels_data() {
    QTest::addColumn<double>("zoom");
    QTest::newRow("1/4, whole blocks") << 0.25;
    QTest::newRow("1/3, blocks of odd size") << 1.0 / 3;
    QTest::newRow("0.3, blocks and the rest") << 0.3;
    QTest::newRow("2/3, less than half") << 2.0 / 3;
    QTest::newRow("1/16") << kMinZoom;
  }
  void shrinkAveragesThePixels() {
    QFETCH(double, zoom);
    TfrmCanvas preview;
    const TBitmap picture = Checkerboard(801, 799);
    preview.FitToPicture(picture, MainFrameAtRight(preview), {});
    preview.ZoomTo(zoom);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    const double ratio = Ratio(preview);
    // The widget holds the shrunk picture in whole logical pixels.
    auto held = [ratio](int device) { return static_cast<int>(std::ceil(device / ratio) * ratio); };
    // The shrunk size in device pixels is rounded: at 1/3, 801 gives 267 and 799 gives 266.33, so
    // 266.
    const QSize device(static_cast<int>(std::lround(801 * zoom)), static_cast<int>(std::lround(799 * zoom)));
    const QImage shown = Image(preview).grab().toImage();
    // At ratio 2, held rounds the device size up to whole logical pixels: 267 becomes ceil(133.5)
    // * 2 = 268.
    QCOMPARE(shown.size(), QSize(held(device.width()), held(device.height())));
    // Every shown pixel is a mix of black and white, not either of them,
    // up to the right and bottom edges: no pixel is picked and the others
    // dropped.
    auto mixed = [&shown](int x, int y) {
      const int gray = qGray(shown.pixel(x, y));
      return gray > 32 && gray < 224;
    };
    // Sampled every fifth column and seventh row to keep the test short.
    for (int y = 0; y < device.height(); y += 7)
      for (int x = 0; x < device.width(); x += 5)
        QVERIFY2(mixed(x, y), qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(qGray(shown.pixel(x, y)))));
    // The last pixel is checked on its own, since the stride can step past the right and bottom
    // edges.
    QVERIFY(mixed(device.width() - 1, device.height() - 1));
    // At 1:1 one picture pixel is one device pixel.
    preview.ZoomTo(1);
    const QImage actual = Image(preview).grab().toImage();
    // At 1:1 and ratio 2, the 801 device pixels take 401 logical ones, so the grab is 802 wide.
    QCOMPARE(actual.size(), QSize(held(801), held(799)));
    QCOMPARE(qGray(actual.pixel(10, 10)), 255);
    QCOMPARE(qGray(actual.pixel(11, 10)), 0);
    QCOMPARE(qGray(actual.pixel(800, 798)), 255);
  }

  void dragMovesTheDrawingAndItsFields_data() {
    QTest::addColumn<bool>("memo");
    QTest::addColumn<double>("zoom");
    QTest::newRow("calendar at 100 %") << false << 1.0;
    QTest::newRow("calendar at 50 %") << false << 0.5;
    QTest::newRow("memo at 100 %") << true << 1.0;
    QTest::newRow("memo at 200 %") << true << 2.0;
  }
  void dragMovesTheDrawingAndItsFields() {
    QFETCH(bool, memo);
    QFETCH(double, zoom);
    ScratchFolder folder;
    TForm1 form(folder.Location());
    // The window is resized to the picture widget, so the whole picture is visible at every zoom.
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 640, 480));
    TfrmCanvas& preview = form.Preview();
    preview.ZoomTo(zoom);
    preview.resize(Image(preview).size());
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    // The calendar and the memo have their own place fields; the row picks which pair the drag
    // must update.
    const char* left = memo ? "memoLeft" : "calendarLeft";
    const char* top = memo ? "memoTop" : "calendarTop";
    if (memo) {
      auto* pages = form.findChild<QTabWidget*>();
      // The memo's page is the last tab; it is given text so the draw command has something to
      // draw.
      pages->setCurrentIndex(pages->count() - 1);
      form.findChild<QComboBox*>(QStringLiteral("memoText"))->setEditText(QStringLiteral("Memo"));
    }
    Control<QSpinBox>(form, left)->setValue(100);
    Control<QSpinBox>(form, top)->setValue(90);
    Command(form, QStringLiteral("描画"))->trigger();
    const TDrawnBox box = preview.DrawnBox();
    QVERIFY(!box.Empty());
    QVERIFY(box.Contains(100, 90));
    TPreviewImage& image = Image(preview);
    // A point two pixels inside the drawing's top-left corner, mapped into widget coordinates at
    // the current zoom and ratio.
    const QPointF inside = image.FromPicture(QPointF(box.Left + 2, box.Top + 2));
    const QPointF to = inside + QPointF(30, 20);
    // The offset is measured through ToPicture, so it is in picture pixels whatever the zoom and
    // ratio.
    const QPoint offset = image.ToPicture(to) - image.ToPicture(inside);

    // While dragging nothing is drawn anew: the fields wait for the release.
    Mouse(image, QEvent::MouseButtonPress, inside);
    Mouse(image, QEvent::MouseMove, to);
    QCOMPARE(Control<QSpinBox>(form, left)->value(), 100);
    QCOMPARE(preview.DrawnBox(), box);
    Mouse(image, QEvent::MouseButtonRelease, to);
    QCOMPARE(Control<QSpinBox>(form, left)->value(), 100 + offset.x());
    QCOMPARE(Control<QSpinBox>(form, top)->value(), 90 + offset.y());
    const TDrawnBox after = preview.DrawnBox();
    QCOMPARE(after.Left, box.Left + offset.x());
    QCOMPARE(after.Top, box.Top + offset.y());

    // Dragged past the picture's edge: the fields keep to their range.
    const QPointF corner = image.FromPicture(QPointF(after.Left + 1, after.Top + 1));
    // A drag far past the picture's size; the fields stop at the picture's width and height, 640
    // and 480.
    Drag(image, corner, corner + image.FromPicture(QPointF(2000, 2000)));
    QCOMPARE(Control<QSpinBox>(form, left)->value(), 640);
    QCOMPARE(Control<QSpinBox>(form, top)->value(), 480);

    // A press beside the drawing moves nothing.
    Control<QSpinBox>(form, left)->setValue(100);
    Control<QSpinBox>(form, top)->setValue(90);
    Command(form, QStringLiteral("描画"))->trigger();
    const TDrawnBox last = preview.DrawnBox();
    // Five pixels beyond the box's right and bottom, so the press misses the drawing.
    const QPointF outside = image.FromPicture(QPointF(last.Right + 5, last.Bottom + 5));
    Drag(image, outside, outside + QPointF(30, 30));
    QCOMPARE(Control<QSpinBox>(form, left)->value(), 100);
    QCOMPARE(preview.DrawnBox(), last);
  }

  void clickOnTheDrawingMovesNothingAndDoubleClickStillDraws() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 400, 300));
    TfrmCanvas& preview = form.Preview();
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    Command(form, QStringLiteral("描画"))->trigger();
    const TDrawnBox box = preview.DrawnBox();
    TPreviewImage& image = Image(preview);
    const QPoint pixel(box.Left + 20, box.Top + 20);
    // The middle of the pixel, so mapping back does not fall on a boundary between two picture
    // pixels.
    const QPointF at = image.FromPicture(QPointF(pixel) + QPointF(0.5, 0.5));
    Mouse(image, QEvent::MouseButtonPress, at);
    Mouse(image, QEvent::MouseButtonRelease, at);
    Mouse(image, QEvent::MouseButtonDblClick, at);
    Mouse(image, QEvent::MouseButtonRelease, at);
    // The single click left the fields alone and the double click set them to the pixel under the
    // pointer.
    QCOMPARE(Control<QSpinBox>(form, "calendarLeft")->value(), pixel.x());
    QCOMPARE(Control<QSpinBox>(form, "calendarTop")->value(), pixel.y());
  }

  void drawnBoxHoldsEverythingDrawn_data() {
    QTest::addColumn<bool>("memo");
    QTest::addColumn<int>("shadowX");
    QTest::addColumn<int>("shadowY");
    QTest::addColumn<bool>("backdrop");
    QTest::newRow("calendar, shadow down right") << false << 4 << 3 << false;
    QTest::newRow("calendar, shadow up left") << false << -6 << -5 << false;
    QTest::newRow("calendar, backdrop") << false << 4 << 3 << true;
    QTest::newRow("memo, shadow down right") << true << 3 << 3 << false;
    QTest::newRow("memo, shadow up left") << true << -4 << -7 << false;
    QTest::newRow("memo, backdrop") << true << -4 << -7 << true;
  }
  void drawnBoxHoldsEverythingDrawn() {
    QFETCH(bool, memo);
    QFETCH(int, shadowX);
    QFETCH(int, shadowY);
    QFETCH(bool, backdrop);
    // A fixed date, so the calendar drawn does not depend on the day the test runs.
    TSettings s = TSettings::Defaults(std::chrono::year{2026} / 12 / 13);
    // The band is picked up with the texts, as it moves with them.
    s.Backdrop = s.MemoBackdrop = backdrop;
    s.BackdropColor = s.MemoBackdropColor = 0x2040C0;
    s.Left = s.MemoLeft = 60;
    s.Top = s.MemoTop = 50;
    s.Shadow = s.MemoShadow = true;
    s.OffsetLeft = s.MemoOffsetLeft = shadowX;
    s.OffsetTop = s.MemoOffsetTop = shadowY;
    TBitmap blank;
    blank.SetSize(640, 480, 24);
    // Grey, so that neither black nor white texts vanish into it.
    for (int y = 0; y < 480; ++y) std::fill_n(blank.ScanLine(y), 640 * 3, 0x80);
    // The drawing goes onto a copy, so each pixel can be compared with the untouched grey one.
    TBitmap drawn = blank;
    TBitmapCanvas canvas(drawn);
    const TDrawnBox box = GrabBox(memo ? DrawMemo(canvas, s, "Memo 日記")
                                       : DrawCalendar(canvas, s, std::chrono::year{2026} / 12 / 1, {}, {}));
    int changed = 0;
    // Every pixel the drawing changed, shadow and band included, must lie inside the box it
    // reports.
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (drawn.PixelColor(x, y) != blank.PixelColor(x, y)) {
          ++changed;
          QVERIFY2(box.Contains(x, y), qPrintable(QStringLiteral("%1,%2 outside").arg(x).arg(y)));
        }
    QVERIFY(changed > 0);
    // The box reaches at least as far left and up as the text or its shadow: with a shadow of (-6,
    // -5) the left must be at most 54 and the top at most 45.
    QVERIFY(box.Left <= std::min(60, 60 + shadowX));
    QVERIFY(box.Top <= std::min(50, 50 + shadowY));
  }

  void mainWindowStaysWholeOnTheScreen() {
    ScratchFolder folder;
    TSettings s = TSettings::Defaults(LocalToday());
    // A place far off any screen; the window must still open wholly on the screen.
    s.FormLeft = 5000;
    s.FormTop = 4000;
    WriteSettingsFile(folder, s);
    TForm1 form(folder.Location());
    form.show();
    const QRect area = form.screen()->availableGeometry();
    // Read before the window has a frame, so placed by its inside.
    QVERIFY(area.contains(form.geometry()));
    // The right button near the lower right corner.
    QCursor::setPos(area.bottomRight() - QPoint(5, 5));
    form.Preview().show();
    QTest::mousePress(&form.Preview(), Qt::RightButton, {}, QPoint(5, 5));
    QVERIFY(area.contains(form.frameGeometry()));
    QCOMPARE(form.frameGeometry().bottomRight(), area.bottomRight());
    // Where it is, in the terms it was read.
    const QPoint at = form.geometry().topLeft();
    QVERIFY(form.close());
    const TSettings saved = ReadSettingsFile(folder);
    // The place written back is the top-left of the inside, matching how the settings were read.
    QCOMPARE(QPoint(saved.FormLeft, saved.FormTop), at);
  }
};

// Creates the application and runs every private slot of ZoomTest in order.
QTEST_MAIN(ZoomTest)
#include "zoom_qtest.moc"
