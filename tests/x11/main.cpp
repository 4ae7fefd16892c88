// These tests run the real program on a real X server: a private Xvfb that
// lives as long as the test run. The test itself talks to the same server to
// read the screen back.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts a server that writes one line to a file descriptor once it is
// ready, the descriptor's number being passed in its arguments as "{fd}";
// returns that line, or nothing when the server did not come up.
std::string StartServer(pid_t& pid, std::vector<std::string> arguments) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  for (std::string& argument : arguments) {
    if (const auto at = argument.find("{fd}"); at != std::string::npos) {
      argument.replace(at, 4, std::to_string(fds[1]));
    }
  }
  pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // the server goes when the tests go, however they end
    ::close(fds[0]);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    std::perror(argv[0]);
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string line;
  char c = 0;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(fds[0]);
  return line;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  pid_t xvfb = -1;
  const std::string display = StartServer(xvfb, {"Xvfb", "-displayfd", "{fd}", "-screen", "0",
                                                 "1024x768x24", "-nolisten", "tcp"});
  // A session bus of the tests' own, on which the accessibility bus that
  // screen readers use is started when the viewer asks for it. That bus
  // puts its socket in the runtime folder, or else at one fixed place in
  // the home folder, where test runs side by side would take each other's:
  // a runtime folder of the run's own keeps it apart.
  char runtime[] = "/tmp/gbaview-x11-XXXXXX";
  const bool runtimeMade = ::mkdtemp(runtime) != nullptr;
  if (runtimeMade) ::setenv("XDG_RUNTIME_DIR", runtime, 1);
  pid_t bus = -1;
  const std::string busAddress =
      StartServer(bus, {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address={fd}"});
  const auto stopAll = [&] {
    Stop(bus);
    Stop(xvfb);
    std::error_code ignored;
    if (runtimeMade) std::filesystem::remove_all(runtime, ignored);
  };
  if (display.empty() || busAddress.empty()) {
    std::fprintf(stderr, "cannot start Xvfb or dbus-daemon (scripts/install-deps installs them)\n");
    stopAll();
    return 1;
  }
  const std::string name = ":" + display;
  ::setenv("DISPLAY", name.c_str(), 1);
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
