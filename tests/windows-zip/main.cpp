// The zip's program runs under wine on a private Xvfb that lives as long as
// the test run; the test reads the screen back from the same server.
// Nothing of the environment the tests were started in reaches either.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "OwnEnvironment.h"
#include "ServerProcess.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const testing_support::OwnEnvironment surroundings;
  pid_t xvfb = -1;
  const std::string display = testing_support::StartXvfb(xvfb);
  if (display.empty()) {
    std::fprintf(stderr, "cannot start Xvfb (scripts/install-deps installs it)\n");
    return 1;
  }
  ::setenv("DISPLAY", display.c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  int result = 1;
  {
    QGuiApplication application(argc, argv);
    result = RUN_ALL_TESTS();
  }
  testing_support::StopServer(xvfb);
  return result;
}
