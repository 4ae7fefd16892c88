// Display servers and buses that a test run starts for itself: each says on
// a pipe when it is ready, and goes when the tests go, however they end.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

// Starts a server that writes one line to a file descriptor once it is
// ready, the descriptor's number being passed in its arguments as "{fd}";
// returns that line, or nothing when the server did not come up. inChild
// runs in the new process before the server is started there, given the
// descriptor, to change the process's user or environment; when it fails,
// the server is not started.
inline std::string StartServer(pid_t& pid, std::vector<std::string> arguments,
                               const std::function<bool(int readyFd)>& inChild = {}) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  for (std::string& argument : arguments) {
    if (const auto at = argument.find("{fd}"); at != std::string::npos) {
      argument.replace(at, 4, std::to_string(fds[1]));
    }
  }
  const pid_t parent = ::getpid();
  pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    if (inChild && !inChild(fds[1])) {
      std::perror(arguments[0].c_str());
      ::_exit(127);
    }
    // Set after any change of user, which clears it; the parent may be gone
    // already.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(1);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    std::perror(argv[0]);
    ::_exit(127);
  }
  ::close(fds[1]);
  // A server that neither says it is ready nor ends within the time will
  // not come up: it is ended, and the run says so instead of waiting.
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (char c = 0;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{fds[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
      std::fprintf(stderr, "%s did not say it was ready within 30 s\n", arguments[0].c_str());
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      pid = -1;
      line.clear();
      break;
    }
    if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
    line += c;
  }
  ::close(fds[0]);
  return line;
}

inline void StopServer(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

// A session bus of the tests' own, on which the accessibility bus that
// screen readers use is started when the viewer asks for it; returns its
// address, or nothing. That accessibility bus puts its socket in the
// runtime folder, or else at one fixed place in the home folder, where test
// runs side by side take each other's; given a runtime folder, the bus and
// what it starts use that one. What the bus starts is told its address by
// the bus itself, never another bus's.
inline std::string StartSessionBus(pid_t& pid, const std::filesystem::path& runtime = {}) {
  const auto inChild = [&](int) {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    return runtime.empty() || ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1) == 0;
  };
  return StartServer(pid, {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address={fd}"},
                     inChild);
}

}  // namespace testing_support

namespace testing_support {

// The tests' private Xvfb, as scripts/with-xvfb starts it (GBAVIEW_WITH_XVFB
// names that script), reached by no network; returns its display's name
// (":<n>"), or nothing when it did not come up.
inline std::string StartXvfb(pid_t& pid) {
  const std::string display = StartServer(pid, {GBAVIEW_WITH_XVFB, "--server", "{fd}"});
  return display.empty() ? std::string() : ":" + display;
}

}  // namespace testing_support
