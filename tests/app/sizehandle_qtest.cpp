// The size handle at the drawn box's lower right corner: dragging it scales
// the calendar or the memo by one factor and draws once on release.  Runs
// twice, as it is and at a device pixel ratio of 2 (QT_SCALE_FACTOR=2), so
// points are taken from the picture and mapped to the widget.
#include <QComboBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <cmath>

#include "app/Drawing.h"
#include "app/windows/MainWindow.h"
#include "app/windows/PreviewWindow.h"
#include "tests/support/WindowTestSupport.h"

using namespace koyomaru;
using namespace koyomaru::testing;

namespace {

TPreviewImage& Image(TfrmCanvas& preview) { return *preview.findChild<TPreviewImage*>(); }

void Mouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButtons held = Qt::LeftButton) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  if (type == QEvent::MouseButtonRelease) held = Qt::NoButton;
  QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

// Sizes that show whether each of them was scaled, and by how much.
TSettings SizedSettings() {
  TSettings s = TSettings::Defaults(std::chrono::year{2026} / 12 / 13);
  s.Left = s.MemoLeft = 40;
  s.Top = s.MemoTop = 30;
  s.CalendarFont.Size = s.MemoFont.Size = 20;
  s.H_Space = 6;
  s.V_Space = 4;
  s.OffsetLeft = s.MemoOffsetLeft = 4;
  s.OffsetTop = s.MemoOffsetTop = -2;
  return s;
}

// A window on a 1200 × 900 picture with the calendar or the memo drawn,
// the preview at `zoom`.
struct DrawnWindow {
  ScratchFolder folder;
  std::unique_ptr<TForm1> form;

  DrawnWindow(bool memo, double zoom, int left = 40) {
    TSettings s = SizedSettings();
    s.Left = s.MemoLeft = left;
    WriteSettingsFile(folder, s);
    form = std::make_unique<TForm1>(folder.Location());
    form->LoadPicture(WriteGradientBmp(folder, "p.bmp", 1200, 900));
    TfrmCanvas& preview = form->Preview();
    preview.ZoomTo(zoom);
    preview.resize(Image(preview).size());
    preview.show();
    if (memo) {
      auto* pages = form->findChild<QTabWidget*>();
      pages->setCurrentIndex(pages->count() - 1);
      form->findChild<QComboBox*>(QStringLiteral("memoText"))->setEditText(QStringLiteral("Memo 日記"));
    }
    plain = Image(preview).grab().toImage();
    Command(*form, QStringLiteral("描画"))->trigger();
  }

  // The preview before the Draw.
  QImage plain;
};

// A point of the picture widget over the middle of picture pixel `pixel`.
QPointF Over(TPreviewImage& image, QPointF pixel) { return image.FromPicture(pixel + QPointF(0.5, 0.5)); }

// On the handle at any zoom: a few picture pixels inside the corner.
QPointF OnHandle(TPreviewImage& image, const TDrawnBox& box) {
  return Over(image, QPointF(box.Right - 6, box.Bottom - 6));
}

// How many device pixels of the picture rectangle `box` differ clearly
// between two grabs of the picture widget: by more than the ways of
// shrinking a picture differ, by as much as a text differs from a photo.
int Changed(const TPreviewImage& image, const QImage& one, const QImage& other, QRectF box) {
  const double ratio = image.devicePixelRatioF();
  const QRect device = QRectF(image.FromPicture(box.topLeft()) * ratio, image.FromPicture(box.bottomRight()) * ratio)
                           .toAlignedRect()
                           .intersected(one.rect());
  int changed = 0;
  for (int y = device.top(); y <= device.bottom(); ++y)
    for (int x = device.left(); x <= device.right(); ++x)
      changed += std::abs(qGray(one.pixel(x, y)) - qGray(other.pixel(x, y))) > 48;
  return changed;
}

}  // namespace

class SizeHandleTest : public QObject {
  Q_OBJECT

 private slots:
  void handleScalesTheDrawingAndItsFields_data() {
    QTest::addColumn<bool>("memo");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("factor");
    QTest::newRow("calendar at 25 %, twice") << false << 0.25 << 2.0;
    QTest::newRow("calendar at 100 %, half") << false << 1.0 << 0.5;
    QTest::newRow("memo at 25 %, half") << true << 0.25 << 0.5;
    QTest::newRow("memo at 100 %, twice") << true << 1.0 << 2.0;
  }
  void handleScalesTheDrawingAndItsFields() {
    QFETCH(bool, memo);
    QFETCH(double, zoom);
    QFETCH(double, factor);
    DrawnWindow window(memo, zoom);
    TForm1& form = *window.form;
    TfrmCanvas& preview = form.Preview();
    TPreviewImage& image = Image(preview);
    const TDrawnBox box = preview.DrawnBox();
    QVERIFY(!box.Empty());
    const QPointF from = OnHandle(image, box);
    // The corner dragged along the diagonal to `factor` times the box.
    const QPointF grow((box.Right - box.Left) * (factor - 1), (box.Bottom - box.Top) * (factor - 1));
    const QPointF to = Over(image, QPointF(box.Right - 6, box.Bottom - 6) + grow);
    QSignalSpy drawn(&form, &TForm1::drawn);
    QSignalSpy moved(&preview, &TfrmCanvas::drawingMoved);

    const QImage before = image.grab().toImage();
    Mouse(image, QEvent::MouseButtonPress, from);
    Mouse(image, QEvent::MouseMove, (from + to) / 2);
    Mouse(image, QEvent::MouseMove, to);
    // While dragging only the overlay changes: nothing is drawn, no field moves.
    QCOMPARE(drawn.count(), 0);
    QCOMPARE(preview.DrawnBox(), box);
    QCOMPARE(Control<QSpinBox>(form, "columnGap")->value(), 6);
    // The overlay shows the texts at their new size: between the old right
    // edge and the new one they came, or went and left the photo bare.
    const QImage during = image.grab().toImage();
    const double w = box.Right - box.Left, h = box.Bottom - box.Top;
    const double right = box.Right, near = std::min(right, box.Left + w * factor),
                 far = std::max(right, box.Left + w * factor);
    const QRectF between(QPointF(near + 1, box.Top), QPointF(far - 1, box.Top + h / 2));
    if (factor > 1) {
      QVERIFY(Changed(image, window.plain, during, between) > 0);
    } else {
      QVERIFY(Changed(image, window.plain, before, between) > 0);
      QCOMPARE(Changed(image, window.plain, during, between), 0);
    }
    Mouse(image, QEvent::MouseButtonRelease, to);
    QCOMPARE(drawn.count(), 1);
    QCOMPARE(moved.count(), 0);

    // Every size by the same factor; the place stays.
    auto times = [factor](int value) { return static_cast<int>(std::lround(value * factor)); };
    const TSettings s = form.CurrentSettings();
    if (memo) {
      QCOMPARE(s.MemoFont.Size, times(20));
      QCOMPARE(Control<QSpinBox>(form, "memoShadowX")->value(), times(4));
      QCOMPARE(Control<QSpinBox>(form, "memoShadowY")->value(), times(-2));
      QCOMPARE(s.CalendarFont.Size, 20);
      QCOMPARE(Control<QSpinBox>(form, "memoLeft")->value(), 40);
    } else {
      QCOMPARE(s.CalendarFont.Size, times(20));
      QCOMPARE(Control<QSpinBox>(form, "columnGap")->value(), times(6));
      QCOMPARE(Control<QSpinBox>(form, "rowGap")->value(), times(4));
      QCOMPARE(Control<QSpinBox>(form, "calendarShadowX")->value(), times(4));
      QCOMPARE(Control<QSpinBox>(form, "calendarShadowY")->value(), times(-2));
      QCOMPARE(s.MemoFont.Size, 20);
      QCOMPARE(Control<QSpinBox>(form, "calendarLeft")->value(), 40);
    }
    // The drawing on show is the new size, near enough for glyphs that do
    // not scale exactly with their point size.
    const TDrawnBox after = preview.DrawnBox();
    const double width = (box.Right - box.Left) * factor;
    QVERIFY2(std::abs((after.Right - after.Left) - width) < width / 5,
             qPrintable(QStringLiteral("%1 wide, wanted %2").arg(after.Right - after.Left).arg(width)));
  }

  void handleStaysOnThePictureForADrawingPastItsEdge() {
    DrawnWindow window(false, 1.0, 1100);
    TForm1& form = *window.form;
    TfrmCanvas& preview = form.Preview();
    TPreviewImage& image = Image(preview);
    const TDrawnBox box = preview.DrawnBox();
    QVERIFY(box.Right > 1200);
    // Its handle sits at the picture's right edge, where it can be taken.
    const QPointF from = Over(image, QPointF(1200 - 6, box.Bottom - 6));
    Mouse(image, QEvent::MouseMove, from, Qt::NoButton);
    QCOMPARE(image.cursor().shape(), Qt::SizeFDiagCursor);
    const QPointF to = from - image.FromPicture(QPointF(box.Right - box.Left, box.Bottom - box.Top) / 2);
    Mouse(image, QEvent::MouseButtonPress, from);
    Mouse(image, QEvent::MouseMove, to);
    Mouse(image, QEvent::MouseButtonRelease, to);
    QCOMPARE(form.CurrentSettings().CalendarFont.Size, 10);
    QCOMPARE(Control<QSpinBox>(form, "calendarLeft")->value(), 1100);
  }

  void pressesAwayFromTheHandleKeepTheirMeaning_data() {
    QTest::addColumn<double>("zoom");
    QTest::newRow("25 %") << 0.25;
    QTest::newRow("100 %") << 1.0;
  }
  void pressesAwayFromTheHandleKeepTheirMeaning() {
    QFETCH(double, zoom);
    DrawnWindow window(false, zoom);
    TForm1& form = *window.form;
    TfrmCanvas& preview = form.Preview();
    TPreviewImage& image = Image(preview);
    const TDrawnBox box = preview.DrawnBox();
    QSignalSpy scaled(&preview, &TfrmCanvas::drawingScaled);
    QSignalSpy moved(&preview, &TfrmCanvas::drawingMoved);

    // The cursor tells the handle from the rest.
    Mouse(image, QEvent::MouseMove, OnHandle(image, box), Qt::NoButton);
    QCOMPARE(image.cursor().shape(), Qt::SizeFDiagCursor);
    Mouse(image, QEvent::MouseMove, Over(image, QPointF(box.Left + 2, box.Top + 2)), Qt::NoButton);
    QCOMPARE(image.cursor().shape(), Qt::ArrowCursor);

    // A click on the handle sizes nothing.
    Mouse(image, QEvent::MouseButtonPress, OnHandle(image, box));
    Mouse(image, QEvent::MouseButtonRelease, OnHandle(image, box));
    QCOMPARE(scaled.count(), 0);

    // Inside the box, away from the handle, a drag still moves.
    const QPointF inside = Over(image, QPointF(box.Left + 2, box.Top + 2));
    const QPointF to = inside + QPointF(30, 20);
    Mouse(image, QEvent::MouseButtonPress, inside);
    Mouse(image, QEvent::MouseMove, to);
    Mouse(image, QEvent::MouseButtonRelease, to);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(scaled.count(), 0);
    QCOMPARE(form.CurrentSettings().CalendarFont.Size, 20);

    // Just beside the moved box's corner, nothing at all.
    const TDrawnBox now = preview.DrawnBox();
    const QPointF beside = image.FromPicture(QPointF(now.Right, now.Bottom)) + QPointF(3, 3);
    Mouse(image, QEvent::MouseButtonPress, beside);
    Mouse(image, QEvent::MouseMove, beside + QPointF(40, 40));
    Mouse(image, QEvent::MouseButtonRelease, beside + QPointF(40, 40));
    QCOMPARE(moved.count(), 1);
    QCOMPARE(scaled.count(), 0);
    QCOMPARE(preview.DrawnBox(), now);

    // No drawing, no handle.
    Command(form, QStringLiteral("消去"))->trigger();
    Mouse(image, QEvent::MouseMove, OnHandle(image, now), Qt::NoButton);
    QCOMPARE(image.cursor().shape(), Qt::ArrowCursor);
  }
};

QTEST_MAIN(SizeHandleTest)
#include "sizehandle_qtest.moc"
