// The window's tests run headless on Qt's offscreen platform unless told
// otherwise, with the program's own application object.
#include <gtest/gtest.h>

#include "TApplication.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
