// These tests run the real program on a real X server: a private Xvfb that
// lives as long as the test run, with a session bus of its own; ctest runs
// each test alone in a run of its own, so that they run side by side. The
// test itself talks to the same server to read the screen back. Nothing of
// the environment the tests were started in reaches either.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "OwnEnvironment.h"
#include "ServerProcess.h"

using testing_support::StartSessionBus;
using testing_support::StartXvfb;
using testing_support::StopServer;

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The list of the tests, which ctest takes to run each on its own, needs
  // no server.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  const testing_support::OwnEnvironment surroundings;
  pid_t xvfb = -1;
  const std::string display = StartXvfb(xvfb);
  // A session bus of the tests' own, on which the accessibility bus that
  // screen readers use is started when the viewer asks for it. The bus
  // and what it starts see the run's own display and runtime folder alone:
  // an accessibility bus names itself on the root window of its display,
  // where its registry finds it, and puts its socket in the runtime folder.
  ::setenv("DISPLAY", display.c_str(), 1);
  pid_t bus = -1;
  const std::string busAddress = display.empty() ? std::string() : StartSessionBus(bus);
  const auto stopAll = [&] {
    StopServer(bus);
    StopServer(xvfb);
  };
  if (display.empty() || busAddress.empty()) {
    std::fprintf(stderr, "cannot start Xvfb or dbus-daemon (scripts/install-deps installs them)\n");
    stopAll();
    return 1;
  }
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
  int result = 1;
  {
    QGuiApplication application(argc, argv);
    result = RUN_ALL_TESTS();
  }
  stopAll();
  return result;
}
