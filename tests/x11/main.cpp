// These tests run the real program on a real X server: a private Xvfb that
// lives as long as the test run. The test itself talks to the same server to
// read the screen back.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ServerProcess.h"

using testing_support::StartSessionBus;
using testing_support::StartXvfb;
using testing_support::StopServer;

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  pid_t xvfb = -1;
  const std::string display = StartXvfb(xvfb);
  // A session bus of the tests' own, on which the accessibility bus that
  // screen readers use is started when the viewer asks for it.
  pid_t bus = -1;
  const std::string busAddress = StartSessionBus(bus);
  if (display.empty() || busAddress.empty()) {
    std::fprintf(stderr, "cannot start Xvfb or dbus-daemon (scripts/install-deps installs them)\n");
    StopServer(xvfb);
    StopServer(bus);
    return 1;
  }
  ::setenv("DISPLAY", display.c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
  int result = 1;
  {
    QGuiApplication application(argc, argv);
    result = RUN_ALL_TESTS();
  }
  StopServer(bus);
  StopServer(xvfb);
  return result;
}
