// These tests run the real program on a real Wayland compositor: a private
// headless sway that lives as long as the test run. The tests reach the
// same compositor to read the screen back, type keys and move a pointer.
// Nothing of the environment the tests were started in reaches either.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "OwnEnvironment.h"
#include "ServerProcess.h"
#include "Sway.h"
#include "TempDir.h"
#include "VirtualInput.h"

using testing_support::StartSessionBus;
using testing_support::StopServer;

VirtualInput& TheInput() {
  static VirtualInput pointer;
  return pointer;
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const testing_support::OwnEnvironment surroundings;
  const testing_support::TempDir busRuntime;
  pid_t bus = -1;
  const std::string busAddress = StartSessionBus(bus, busRuntime.path());
  if (busAddress.empty()) {
    std::fprintf(stderr, "cannot start dbus-daemon (scripts/install-deps installs it)\n");
    return 1;
  }
  int result = 1;
  {
    Sway sway;
    std::string error;
    if (!sway.Start(error)) {
      std::fprintf(stderr, "cannot start the compositor: %s\n", error.c_str());
      StopServer(bus);
      return 1;
    }
    if (!TheInput().Connect(sway.Socket(), Sway::kScreen)) {
      std::fprintf(stderr, "the compositor offers no virtual pointer or keyboard\n");
      StopServer(bus);
      return 1;
    }
    // The tools and the viewer find the compositor here.
    ::setenv("WAYLAND_DISPLAY", sway.Socket().c_str(), 1);
    ::setenv("SWAYSOCK", sway.ControlSocket().c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
    QCoreApplication application(argc, argv);
    result = RUN_ALL_TESTS();
  }
  StopServer(bus);
  return result;
}
