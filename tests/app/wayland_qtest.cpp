// The two windows as a client of a real Wayland compositor (Weston, started
// by tests/support/with-weston): they show, a dropped file opens, the
// clipboard carries the picture to and from another client, the right
// button brings the main window without a warning, and a drawing saves
// through the save dialog.  Any warning Qt prints fails the case.
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QUrl>
#include <cstdlib>

#include "app/Settings.h"
#include "app/windows/MainWindow.h"
#include "app/windows/PictureDialogs.h"
#include "app/windows/PreviewWindow.h"
#include "pictures/QtImage.h"
#include "tests/support/WindowTestSupport.h"

using namespace koyomaru;
using namespace koyomaru::testing;

namespace {

// The helper's roles, run as a second client of the same compositor.
constexpr const char* kCopyVariable = "KOYOMARU_TEST_COPY";
constexpr const char* kPasteVariable = "KOYOMARU_TEST_PASTE";
constexpr int kClipboardWaitMs = 20000;

QStringList warnings;

void RecordWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtDebugMsg && type != QtInfoMsg)
    warnings << QStringLiteral("%1: %2").arg(QLatin1String(context.category ? context.category : "?"), text);
}

// Qt lists no input devices of a Wayland seat: the wrapper tells, naming
// the X display whose keyboard is the seat's.
bool HasSeat() { return std::getenv("KOYOMARU_WAYLAND_SEAT") != nullptr; }

// Shift pressed and let go on the seat's keyboard.  A compositor takes a
// new clipboard only from a client that has had input since the last one
// was set, as a real Ctrl+C would give.
bool PressShift() {
  QProcess xdotool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), QString::fromLocal8Bit(std::getenv("KOYOMARU_WAYLAND_SEAT")));
  xdotool.setProcessEnvironment(environment);
  xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("shift")});
  return xdotool.waitForFinished() && xdotool.exitCode() == 0;
}

// Whether a key was let go in this program since it was made.
class KeyReleaseSeen : public QObject {
 public:
  KeyReleaseSeen() { QCoreApplication::instance()->installEventFilter(this); }
  bool Seen() const { return seen_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyRelease) seen_ = true;
    return false;
  }

 private:
  bool seen_ = false;
};

// Puts the picture file named by the environment on the clipboard and
// keeps offering it until it is killed.
int RunCopyHelper(int argc, char** argv) {
  QApplication app(argc, argv);
  QGuiApplication::clipboard()->setImage(QImage(QString::fromLocal8Bit(std::getenv(kCopyVariable))));
  std::fputs("copied\n", stdout);
  std::fflush(stdout);
  return app.exec();
}

// Shows a window (the compositor hands the clipboard to the focused
// client), waits for a picture on the clipboard and writes it to the PNG
// file named by the environment.
int RunPasteHelper(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(100, 100);
  window.show();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [] {
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull()) return;
    QCoreApplication::exit(image.save(QString::fromLocal8Bit(std::getenv(kPasteVariable))) ? 0 : 1);
  });
  poll.start(50);
  QTimer::singleShot(kClipboardWaitMs, [] { QCoreApplication::exit(2); });
  return app.exec();
}

void AnswerSaveDialog(const QString& file) {
  WhenModal([file](QWidget* modal) {
    auto* dialog = qobject_cast<TSavePictureDialog*>(modal);
    QVERIFY(dialog);
    dialog->selectNameFilter(dialog->nameFilters().value(0));  // BMP
    dialog->selectFile(file);
    static_cast<QDialog*>(dialog)->accept();
  });
}

}  // namespace

class WaylandTest : public QObject {
  Q_OBJECT

 private:
  static void Paste(TForm1& form) { Command(form, QStringLiteral("イメージの貼り付け(&P)"))->trigger(); }
  static void Copy(TForm1& form) { Command(form, QStringLiteral("イメージのコピー(&C)"))->trigger(); }

  // Both windows up, as the program starts them.
  static void Show(TForm1& form) {
    form.show();
    form.PlacePreview();
    form.Preview().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(QTest::qWaitForWindowExposed(&form.Preview()));
  }

 private slots:
  void initTestCase() {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
      QSKIP("needs a Wayland compositor: tests/support/with-weston runs one");
    qInstallMessageHandler(RecordWarnings);
  }

  void init() { warnings.clear(); }

  void cleanup() { QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n')))); }

  // The compositor places the windows; their sizes still follow the
  // program: a large picture is shown shrunk to the room, inside the screen.
  void windowsShowAndFitThePicture() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    Show(form);
    const QSize mainSize = form.size();
    form.LoadPicture(WriteGradientBmp(folder, "large.bmp", 4000, 3000));
    QCOMPARE(form.WorkingImage().Width(), 4000);
    QVERIFY2(form.Preview().windowTitle().contains(QStringLiteral("%) - プレビュー")),
             qPrintable(form.Preview().windowTitle()));
    QVERIFY(form.Preview().Zoom() < 1);
    const QRect area = form.Preview().screen()->availableGeometry();
    QVERIFY(form.Preview().width() <= area.width() && form.Preview().height() <= area.height());
    QCOMPARE(form.size(), mainSize);
  }

  // Wayland tells no window its place: the one read is written back, for
  // the next X11 session, instead of the made-up one Qt reports.
  void storedPlaceOutlivesTheSession() {
    ScratchFolder folder;
    TSettings settings = TSettings::Defaults(LocalToday());
    settings.FormLeft = 1350;
    settings.FormTop = 40;
    WriteSettingsFile(folder, settings);
    {
      TForm1 form(folder.Location());
      Show(form);
      form.CloseAtLogout();
    }
    const TSettings saved = ReadSettingsFile(folder);
    QCOMPARE(QPoint(saved.FormLeft, saved.FormTop), QPoint(1350, 40));
  }

  void dropOnThePreviewOpensThePicture() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    Show(form);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(WriteGradientBmp(folder, "dropped.bmp", 40, 30))});
    const QPoint middle = form.Preview().rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form.Preview(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form.Preview(), &drop);
    QTRY_COMPARE(form.WorkingImage().Width(), 40);
    QCOMPARE(form.Preview().windowTitle(), QStringLiteral("dropped.bmp - プレビュー"));
  }

  // Weston has no activation protocol: Qt's request is refused there,
  // which must not show as a warning.  The window is not moved either.
  void rightButtonBringsTheMainWindowQuietly() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    Show(form);
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 60, 40));
    const QPoint place = form.pos();
    QTest::mousePress(form.Preview().findChild<QWidget*>(QStringLiteral("picture")), Qt::RightButton, {},
                      QPoint(10, 10));
    QTest::qWait(100);
    QCOMPARE(form.pos(), place);
    QVERIFY(form.isVisible());
  }

  // A picture another client copied is pasted: it comes through the
  // compositor, not from this program's own clipboard.
  void pasteTakesThePictureOfAnotherClient() {
    if (!HasSeat()) QSKIP("the compositor has no seat, and without one no clipboard");
    ScratchFolder folder;
    TForm1 form(folder.Location());
    Show(form);
    const QString copied = folder.File("copied.png");
    QVERIFY(ToQImage(GradientBitmap(50, 20)).save(copied));
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kCopyVariable), copied);
    helper.setProcessEnvironment(environment);
    helper.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(helper.waitForReadyRead(kClipboardWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::clipboard()->mimeData()->hasImage(), kClipboardWaitMs);
    Paste(form);
    QCOMPARE(form.WorkingImage().Width(), 50);
    QCOMPARE(BitmapView(form.WorkingImage().Bitmap()).convertToFormat(QImage::Format_RGB888),
             ToQImage(GradientBitmap(50, 20)).convertToFormat(QImage::Format_RGB888));
    // Its offer goes with it, and the next copy is taken.
    helper.kill();
    QVERIFY(helper.waitForFinished(kClipboardWaitMs));
  }

  // The drawing copied is what another client pastes.
  void copyOffersTheDrawingToAnotherClient() {
    if (!HasSeat()) QSKIP("the compositor has no seat, and without one no clipboard");
    ScratchFolder folder;
    TForm1 form(folder.Location());
    Show(form);
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 300, 200));
    Draw(form);
    // The key goes where the compositor's keyboard focus is.
    QTRY_VERIFY(QApplication::activeWindow());
    KeyReleaseSeen key;
    QVERIFY(PressShift());
    QTRY_VERIFY(key.Seen());
    Copy(form);
    const QString pasted = folder.File("pasted.png");
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kPasteVariable), pasted);
    helper.setProcessEnvironment(environment);
    helper.setProcessChannelMode(QProcess::ForwardedChannels);
    helper.start(QCoreApplication::applicationFilePath(), {});
    // This program answers the helper's request from its own loop.
    QTRY_COMPARE_WITH_TIMEOUT(helper.state(), QProcess::NotRunning, kClipboardWaitMs + 5000);
    QCOMPARE(helper.exitCode(), 0);
    QCOMPARE(QImage(pasted).convertToFormat(QImage::Format_RGB888),
             BitmapView(form.Preview().Picture()).convertToFormat(QImage::Format_RGB888));
  }

  void drawingSavesThroughTheDialog() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    Show(form);
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 300, 200));
    Draw(form);
    const QImage drawn = BitmapView(form.Preview().Picture()).convertToFormat(QImage::Format_RGB888);
    QVERIFY(drawn != ToQImage(GradientBitmap(300, 200)).convertToFormat(QImage::Format_RGB888));
    AnswerSaveDialog(folder.File("saved.bmp"));
    Command(form, QStringLiteral("名前を付けて保存(&A)..."))->trigger();
    QCOMPARE(QImage(folder.File("saved.bmp")).convertToFormat(QImage::Format_RGB888), drawn);
  }
};

int main(int argc, char** argv) {
  if (std::getenv(kCopyVariable)) return RunCopyHelper(argc, argv);
  if (std::getenv(kPasteVariable)) return RunPasteHelper(argc, argv);
  QApplication app(argc, argv);
  WaylandTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "wayland_qtest.moc"
