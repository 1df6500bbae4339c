#pragma once
// Helpers of the widget tests: a scratch folder for the settings and the
// pictures, generated pictures, and answers to modal dialogs.

#include <sys/resource.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "app/Settings.h"
#include "app/SettingsLocation.h"
#include "components/IniGT.h"
#include "pictures/Bitmap.h"

namespace koyomaru::testing {

// A fresh folder, removed again at the end of the test.
class ScratchFolder {
 public:
  ScratchFolder() {
    static int serial = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("koyomaru_qtest_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  QString File(const std::string& name) const { return QString::fromStdString((path_ / name).string()); }
  TSettingsLocation Location() const { return TSettingsLocation{path_ / "koyomaru.ini", path_}; }

 private:
  std::filesystem::path path_;
};

// The settings as a window on `folder` reads them at start and writes
// them at closing.
inline TSettings ReadSettingsFile(const ScratchFolder& folder) {
  TIniGT ini;
  ini.SetFileName(folder.Location().IniFile.string());
  return LoadSettings(ini);
}

inline void WriteSettingsFile(const ScratchFolder& folder, const TSettings& settings) {
  TIniGT ini;
  ini.SetFileName(folder.Location().IniFile.string());
  SaveSettings(ini, settings);
}

// A 24-bit gradient, different in every pixel row and column.
inline TBitmap GradientBitmap(int width, int height) {
  TBitmap bitmap;
  bitmap.SetSize(width, height, 24);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<std::uint8_t>(x * 7);
      row[3 * x + 1] = static_cast<std::uint8_t>(y * 5);
      row[3 * x + 2] = 128;
    }
  }
  return bitmap;
}

inline QString WriteGradientBmp(const ScratchFolder& folder, const std::string& name, int width, int height) {
  GradientBitmap(width, height).SaveToFile(folder.Path() / name);
  return folder.File(name);
}

// Runs `answer` on the next modal dialog, once it shows; the test then
// calls the command that opens it.
inline void WhenModal(std::function<void(QWidget*)> answer) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    answer(modal);
  });
  timer->start();
}

// Presses `button` in the next message box and keeps its text in `text`.
inline void AnswerMessageBox(QMessageBox::StandardButton button, QString* text = nullptr, QString* title = nullptr) {
  WhenModal([button, text, title](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) return;
    if (text) *text = box->text();
    if (title) *title = box->windowTitle();
    box->button(button)->click();
  });
}

// A child control by its object name; a missing one ends the test program.
template <class T>
T* Control(QWidget& window, const char* name) {
  T* control = window.findChild<T*>(QString::fromLatin1(name));
  if (!control) qFatal("no control %s", name);
  return control;
}

// A button, tool button or check box by the caption the user sees.
template <class T = QAbstractButton>
T* Captioned(QWidget& window, const QString& caption) {
  for (T* control : window.findChildren<T*>())
    if (control->text() == caption) return control;
  qFatal("no control captioned %s", qPrintable(caption));
}

// A command of the menus and tool buttons by its caption.
inline QAction* Command(QWidget& window, const QString& caption) {
  for (QAction* action : window.findChildren<QAction*>())
    if (action->text() == caption) return action;
  qFatal("no command %s", qPrintable(caption));
}

// The main window's Draw button, pressed as the user does.
inline void Draw(QWidget& form) { Captioned(form, QStringLiteral("描画"))->click(); }

// Brings the settings page with the tab `caption` to the front.
inline void ShowPage(QWidget& form, const QString& caption) {
  auto* pages = Control<QTabWidget>(form, "pages");
  for (int i = 0; i < pages->count(); ++i)
    if (pages->tabText(i) == caption) pages->setCurrentIndex(i);
  QCOMPARE(pages->tabText(pages->currentIndex()), caption);
}

// Lets writes of more than `limit` bytes fail with EFBIG while it lives.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t limit) {
    std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~TFileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  rlimit saved_{};
};

// Answers every message box with OK while it lives and keeps their texts;
// a question without OK is left to its own answer.
class MessageBoxRecorder {
 public:
  MessageBoxRecorder() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible() || !box->button(QMessageBox::Ok)) return;
      texts_ << box->text();
      box->button(QMessageBox::Ok)->click();
    });
    timer_.start(5);
  }
  const QStringList& Texts() const { return texts_; }

 private:
  QTimer timer_;
  QStringList texts_;
};

}  // namespace koyomaru::testing
