// The preview window: double click, right button, drops, scroll bars,
// progress bar and closing.
#include <QComboBox>
#include <QCursor>
#include <QMimeData>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

#include "app/windows/MainWindow.h"
#include "app/windows/PreviewWindow.h"
#include "tests/support/WindowTestSupport.h"

using namespace koyomaru;
using namespace koyomaru::testing;

class PreviewTest : public QObject {
  Q_OBJECT

 private:
  // Reads a spin box of the main window by its object name, so the checks follow the control and
  // not its place in the layout.
  static int Value(TForm1& form, const char* name) {
    return form.findChild<QSpinBox*>(QString::fromLatin1(name))->value();
  }
  // Finds the picture widget by its accessible name rather than by type, and stops the whole run
  // with qFatal when no child carries that name.
  static QWidget& Image(TfrmCanvas& preview) {
    for (QWidget* child : preview.findChildren<QWidget*>())
      if (child->accessibleName() == QStringLiteral("プレビュー画像")) return *child;
    qFatal("no preview picture");
  }
  // What a drop on the window hands over, in the order dropped.
  static void Drop(TfrmCanvas& preview, const QList<QUrl>& urls) { preview.DropFiles(urls); }

 private slots:
  // A double click on the picture must set both the calendar's and the memo's positions to the
  // clicked point and draw; on the memo page it also takes the typed memo into the list.
  void doubleClickMovesBothPositionsAndDraws() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 300, 200));
    form.Preview().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.Preview()));
    // The picture widget takes the bitmap's own size, so the widget points clicked below map one
    // to one onto picture pixels.
    QCOMPARE(Image(form.Preview()).size(), QSize(300, 200));
    // A double click: the first click's release, then the double click.
    QTest::mouseClick(&Image(form.Preview()), Qt::LeftButton, {}, QPoint(120, 45));
    QTest::mouseDClick(&Image(form.Preview()), Qt::LeftButton, {}, QPoint(120, 45));
    // The preview keeps the release point, and both pairs of spin boxes below take its coordinates
    // unchanged: (120, 45) gives left 120 and top 45.
    QCOMPARE(form.Preview().LastMouseUp(), QPoint(120, 45));
    for (const char* name : {"calendarLeft", "memoLeft"}) QCOMPARE(Value(form, name), 120);
    for (const char* name : {"calendarTop", "memoTop"}) QCOMPARE(Value(form, name), 45);
    // Once the double click has drawn, the preview's picture no longer matches the working image's
    // bitmap.
    QVERIFY(form.Preview().Picture() != form.WorkingImage().Bitmap());

    // On the memo page the double click draws the memo line.
    auto* pages = form.findChild<QTabWidget*>();
    // The memo page is the last tab; the next line checks its title, so a reordered tab list fails
    // here rather than in the memo checks.
    pages->setCurrentIndex(pages->count() - 1);
    QCOMPARE(pages->tabText(pages->currentIndex()), QStringLiteral("メモ"));
    auto* memo = form.findChild<QComboBox*>(QStringLiteral("memoText"));
    memo->setEditText(QStringLiteral("here"));
    QTest::mouseClick(&Image(form.Preview()), Qt::LeftButton, {}, QPoint(10, 20));
    QTest::mouseDClick(&Image(form.Preview()), Qt::LeftButton, {}, QPoint(10, 20));
    // The text typed into the editable combo box joins its list as one entry, and the top position
    // still follows the click.
    QCOMPARE(memo->count(), 1);
    QCOMPARE(Value(form, "memoTop"), 20);
  }

  // Alone, the preview only tells what the user asked of it.
  void previewSignalsWhatTheUserAsks() {
    TfrmCanvas preview;
    QSignalSpy dropped(&preview, &TfrmCanvas::fileDropped);
    QSignalSpy doubleClicked(&preview, &TfrmCanvas::pointDoubleClicked);
    QSignalSpy wanted(&preview, &TfrmCanvas::mainWindowWanted);
    QSignalSpy closing(&preview, &TfrmCanvas::closeRequested);
    // With a web address first, the local file behind it is ignored as well, and the drop gives no
    // signal at all.
    preview.DropFiles({QUrl(QStringLiteral("https://example.org/a.bmp")), QUrl::fromLocalFile("/p/b.bmp")});
    QCOMPARE(dropped.count(), 0);  // only a first local file counts
    preview.DropFiles({QUrl::fromLocalFile("/p/a b.bmp"), QUrl::fromLocalFile("/p/c.bmp")});
    QCOMPARE(dropped.count(), 1);
    // The signal carries the plain local path with its space, not a file URL.
    QCOMPARE(dropped.first().first().toString(), QStringLiteral("/p/a b.bmp"));
    preview.show();
    QTest::mouseClick(&preview, Qt::LeftButton, {}, QPoint(7, 9));
    // Only the double click is signalled, once, with the widget point it happened at.
    QTest::mouseDClick(&preview, Qt::LeftButton, {}, QPoint(7, 9));
    QCOMPARE(doubleClicked.count(), 1);
    QCOMPARE(doubleClicked.first().first().toPoint(), QPoint(7, 9));
    // A right press alone asks for the main window.
    QTest::mousePress(&preview, Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(wanted.count(), 1);
    // close() returns false: the preview turns the close into closeRequested and stays shown,
    // leaving it to its owner to end.
    QVERIFY(!preview.close());
    QCOMPARE(closing.count(), 1);
    QVERIFY(preview.isVisible());
  }

  // A right press on the preview moves the main window's top-left corner to the pointer; a left
  // press leaves the window where it is.
  void rightButtonBringsTheMainWindowToThePointer() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    form.show();
    form.Preview().show();
    QCursor::setPos(QPoint(210, 130));
    QTest::mousePress(&form.Preview(), Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(form.pos(), QCursor::pos());
    const QPoint before = form.pos();
    QTest::mousePress(&form.Preview(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(form.pos(), before);
  }

  // Only the first dropped URL decides: a missing first file loads nothing and says nothing, the
  // later URLs are never tried, a web address is passed over, and a folder is reported.
  void dropLoadsTheFirstLocalFileOnly() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    const QString first = WriteGradientBmp(folder, "first.bmp", 30, 20);
    const QString second = WriteGradientBmp(folder, "second.bmp", 60, 40);
    Drop(form.Preview(), {QUrl::fromLocalFile(folder.File("sub")), QUrl::fromLocalFile(second)});
    QVERIFY(form.WorkingImage().Empty());  // a missing first file: nothing, no message
    // The second file follows the first twice; a width of 30 shows that the first one won.
    Drop(form.Preview(), {QUrl::fromLocalFile(first), QUrl::fromLocalFile(second), QUrl::fromLocalFile(second)});
    QCOMPARE(form.WorkingImage().Width(), 30);
    // The title names the loaded file's base name, not its full path.
    QCOMPARE(form.Preview().windowTitle(), QStringLiteral("first.bmp - プレビュー"));
    Drop(form.Preview(), {QUrl(QStringLiteral("https://example.org/a.bmp"))});
    QCOMPARE(form.WorkingImage().Width(), 30);
    // Only a file that vanished is passed over: a folder dropped is reported.
    std::filesystem::create_directory(folder.Path() / "folder.bmp");
    QString text;
    // Answers the next message box with Ok and copies its text into text, so the drop does not
    // wait on the box.
    AnswerMessageBox(QMessageBox::Ok, &text);
    Drop(form.Preview(), {QUrl::fromLocalFile(folder.File("folder.bmp"))});
    QVERIFY2(text.contains(QStringLiteral("is a folder")), qPrintable(text));
    QCOMPARE(form.WorkingImage().Width(), 30);

    // Longer than the 255 characters of old: any path the system allows.
    std::filesystem::path deep = folder.Path();
    // Six folders of 60 letters each give a path over 360 characters long before the file name is
    // added.
    for (int i = 0; i < 6; ++i) deep /= std::string(60, static_cast<char>('a' + i));
    std::filesystem::create_directories(deep);
    GradientBitmap(12, 10).SaveToFile(deep / "long.bmp");
    Drop(form.Preview(), {QUrl::fromLocalFile(QString::fromStdString((deep / "long.bmp").string()))});
    QCOMPARE(form.WorkingImage().Width(), 12);
  }

  // Goes through real drag events: the enter must be accepted for the drop to be offered, and the
  // file loads only after the drop event has returned.
  void dropEventLoadsOnceTheDropHasFinished() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    form.Preview().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.Preview()));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(WriteGradientBmp(folder, "dropped.bmp", 30, 20))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form.Preview(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form.Preview(), &drop);
    // Right after sendEvent returns nothing is loaded yet; QTRY_COMPARE spins the event loop until
    // the queued load has run.
    QVERIFY(form.WorkingImage().Empty());
    QTRY_COMPARE(form.WorkingImage().Width(), 30);
  }

  // The horizontal bar shows only while the window is narrower than the 300 by 200 picture, and
  // the window cannot grow past the picture.
  void scrollBarsShowOnlyWhenSmallerThanThePicture() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 300, 200));
    TfrmCanvas& preview = form.Preview();
    preview.show();
    auto* scroller = preview.findChild<QScrollArea*>();
    QVERIFY(!scroller->horizontalScrollBar()->isVisible());
    preview.resize(150, 200);
    // QTRY_ because the scroll area lays itself out again from the event loop after a resize.
    QTRY_VERIFY(scroller->horizontalScrollBar()->isVisible());
    preview.resize(400, 300);
    QCOMPARE(preview.size(), QSize(300, 200));  // never larger than the picture
    QTRY_VERIFY(!scroller->horizontalScrollBar()->isVisible());
  }

  // The progress handler shows the bar at psStarting, follows the percentage at psRunning and
  // hides the bar at psEnding.
  void progressBarShowsWhileLoading() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    TfrmCanvas& preview = form.Preview();
    preview.show();
    auto* bar = preview.findChild<QProgressBar*>();
    QCOMPARE(bar->accessibleName(), QStringLiteral("読み込みの進み具合"));
    const TProgressEvent progress = preview.ProgressHandler();
    progress(nullptr, TProgressStage::psStarting, 0, false, TRect{}, {});
    QVERIFY(bar->isVisible());
    // The bar spans the window with 8 pixels on each side and is 16 high, centred: in a 300 by 200
    // window it sits at (8, 92) and is 284 wide.
    QCOMPARE(bar->geometry(), QRect(8, (preview.height() - 16) / 2, preview.width() - 16, 16));
    progress(nullptr, TProgressStage::psRunning, 42, false, TRect{}, {});
    QCOMPARE(bar->value(), 42);
    progress(nullptr, TProgressStage::psEnding, 100, false, TRect{}, {});
    QVERIFY(!bar->isVisible());
  }

  // Closing the preview ends everything: Closed is emitted, both windows hide, and the settings
  // file is written.
  void closingThePreviewSavesAndEnds() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    bool ended = false;
    connect(&form, &TForm1::Closed, this, [&ended] { ended = true; });
    form.show();
    form.Preview().show();
    form.Preview().close();
    QVERIFY(ended);
    QVERIFY(!form.isVisible());
    QVERIFY(!form.Preview().isVisible());
    QVERIFY(std::filesystem::exists(folder.Location().IniFile));
  }
};

QTEST_MAIN(PreviewTest)
#include "preview_qtest.moc"
