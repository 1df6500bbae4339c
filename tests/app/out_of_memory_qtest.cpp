// Draw with less memory than one more copy of the picture.  A test program
// of its own: it replaces mmap, which ThreadSanitizer must intercept itself.
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <cerrno>

#include "app/Settings.h"
#include "app/windows/MainWindow.h"
#include "app/windows/PreviewWindow.h"
#include "pictures/PixelMemory.h"
#include "tests/support/WindowTestSupport.h"

using namespace koyomaru;
using namespace koyomaru::testing;

namespace {

// Set by a test: the next anonymous map of a picture's size fails, as it
// does when memory runs short.
std::atomic<bool> failNextPictureMap{false};

}  // namespace

// Every mmap of this program comes here first; the picture memory maps its
// large blocks, so this is where a test makes one fail.
extern "C" void* mmap(void* address, std::size_t length, int protection, int flags, int fd, off_t offset) noexcept {
  if ((flags & MAP_ANONYMOUS) && length >= TPixelMemory::kMappedFrom && failNextPictureMap.exchange(false)) {
    errno = ENOMEM;
    return MAP_FAILED;
  }
  return reinterpret_cast<void*>(::syscall(SYS_mmap, address, length, protection, flags, fd, offset));
}

class OutOfMemoryTest : public QObject {
  Q_OBJECT

 private slots:
  // With less memory than one more copy of the picture, Draw is given up
  // with a message; nothing the window holds changes and the session's
  // settings are still kept at closing.
  void drawOutOfMemoryChangesNothing() {
    ScratchFolder folder;
    {
      TForm1 form(folder.Location());
      // Large enough that its pixels are mapped, not taken from the heap.
      form.LoadPicture(WriteGradientBmp(folder, "large.bmp", 1200, 1200));
      Draw(form);
      const TBitmap background = form.WorkingImage().Bitmap();
      const TBitmap drawn = form.Preview().Picture();
      Control<QSpinBox>(form, "calendarLeft")->setValue(77);
      MessageBoxRecorder boxes;
      failNextPictureMap = true;
      Draw(form);
      QVERIFY(!failNextPictureMap);
      QCOMPARE(boxes.Texts().size(), 1);
      QVERIFY2(boxes.Texts().first().contains(QStringLiteral("alloc")), qPrintable(boxes.Texts().first()));
      QCOMPARE(form.WorkingImage().Bitmap(), background);
      QCOMPARE(form.Preview().Picture(), drawn);
      AnswerMessageBox(QMessageBox::Discard);  // the drawing is not wanted
      QVERIFY(form.close());
    }
    QCOMPARE(ReadSettingsFile(folder).Left, 77);
  }
};

QTEST_MAIN(OutOfMemoryTest)
#include "out_of_memory_qtest.moc"
