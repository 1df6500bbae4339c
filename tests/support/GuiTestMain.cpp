// The main of every GoogleTest suite: the application object that text
// drawing and icon reading need, on the offscreen platform, made before any
// test runs, and the readers through Qt registered, as the program's own
// main does.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>

#include "pictures/GuiApplication.h"
#include "pictures/QtReaders.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  koyomaru::QuietenRuntimeFolderWarning();
  koyomaru::RegisterQtReaders();
  QGuiApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
