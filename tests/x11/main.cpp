// These tests run the real program on a real X server: a private Xvfb that
// lives as long as the test run, with a session bus of its own; ctest runs
// each test alone in a run of its own, so that they run side by side. The
// test itself talks to the same server to read the screen back.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ServerProcess.h"

using testing_support::StartSessionBus;
using testing_support::StartXvfb;
using testing_support::StopServer;

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The list of the tests, which ctest takes to run each on its own, needs
  // no server.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  pid_t xvfb = -1;
  const std::string display = StartXvfb(xvfb);
  // A session bus of the tests' own, on which the accessibility bus that
  // screen readers use is started when the viewer asks for it. That bus
  // puts its socket in the runtime folder, or else at one fixed place in
  // the home folder, where test runs side by side would take each other's:
  // a runtime folder of the run's own keeps it apart.
  char runtime[] = "/tmp/gbaview-x11-XXXXXX";
  const bool runtimeMade = ::mkdtemp(runtime) != nullptr;
  if (runtimeMade) ::setenv("XDG_RUNTIME_DIR", runtime, 1);
  pid_t bus = -1;
  const std::string busAddress = StartSessionBus(bus);
  const auto stopAll = [&] {
    StopServer(bus);
    StopServer(xvfb);
    std::error_code ignored;
    if (runtimeMade) std::filesystem::remove_all(runtime, ignored);
  };
  if (display.empty() || busAddress.empty()) {
    std::fprintf(stderr, "cannot start Xvfb or dbus-daemon (scripts/install-deps installs them)\n");
    stopAll();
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
  stopAll();
  return result;
}
