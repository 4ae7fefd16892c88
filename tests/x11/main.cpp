// These tests run the real program on a real X server: a private Xvfb that
// lives as long as the test run. The test itself talks to the same server to
// read the screen back.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts Xvfb on a free display and returns its number, or -1.
int StartXvfb(pid_t& pid) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // the server goes when the tests go, however they end
    ::close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
             "-nolisten", "tcp", static_cast<char*>(nullptr));
    std::perror("Xvfb");
    ::_exit(127);
  }
  ::close(fds[1]);
  char number[16] = {};
  std::size_t got = 0;
  while (got < sizeof number - 1) {
    const ssize_t n = ::read(fds[0], number + got, sizeof number - 1 - got);
    if (n <= 0 || number[got + static_cast<std::size_t>(n) - 1] == '\n') {
      if (n > 0) got += static_cast<std::size_t>(n);
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  ::close(fds[0]);
  return got > 0 ? std::atoi(number) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  pid_t xvfb = -1;
  const int display = StartXvfb(xvfb);
  if (display < 0) {
    std::fprintf(stderr, "cannot start Xvfb (scripts/install-deps installs it)\n");
    return 1;
  }
  const std::string name = ":" + std::to_string(display);
  ::setenv("DISPLAY", name.c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  int result = 1;
  {
    QGuiApplication application(argc, argv);
    result = RUN_ALL_TESTS();
  }
  ::kill(xvfb, SIGTERM);
  ::waitpid(xvfb, nullptr, 0);
  return result;
}
