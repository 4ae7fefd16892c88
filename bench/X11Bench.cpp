// The viewer's window against a bare Qt window with the same controls
// (BareWindow.h) on a real X server, a private Xvfb that this program
// starts, with no window manager and under openbox:
// - a step of dragging the coarse bar's thumb, as a person drags it: a
//   motion of the pointer sent through the X server (XTEST) with the
//   button held on the thumb, until the server has changed all the picture's
//   pixels (DAMAGE); at scale 1 and 2, each scale in a run of this program
//   of its own, which holds both windows and alternates them;
// - the start of each as a program of its own at scale 1, from its exec to
//   the server's mapping of its window, alternating the two.
// Every figure is the fastest of several rounds, and each line gives the
// viewer's figure over the bare window's from the same run, so that lines
// from different machines can be compared.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BareWindow.h"
#include "DisplayConversion.h"
#include "Frame.h"
#include "Openbox.h"
#include "OwnEnvironment.h"
#include "PlainFrame.h"
#include "Ratios.h"
#include "ScrollBarParts.h"
#include "ServerProcess.h"
#include "ServerWatch.h"
#include "ShownWindow.h"
#include "TApplication.h"
#include "TempDir.h"
#include "Unit1.h"
#include "ViewState.h"

extern char** environ;

namespace {

constexpr std::uint32_t kFileSize = 4u << 20;
constexpr int kRowWidth = 240;
constexpr auto kWait = std::chrono::seconds(10);

// One of the two windows as a drag step sees it.
struct Dragged {
  QWidget* window;
  QScrollBar* coarse;
  QWidget* picture;
};

// The picture that the bar's place must show, from the model of the
// drawing, in the screen's pixels at the window's scale.
QImage ExpectedPicture(const std::vector<std::uint8_t>& bytes, int position, int scale) {
  const viewer::FrameSource source{bytes.data(),
                                   {static_cast<std::uint32_t>(bytes.size()),
                                    viewer::CoarseOffset(position, kRowWidth), kRowWidth, 0}};
  testing_support::Pixels frame;
  frame.fill(viewer::kWhitePixel);
  testing_support::DrawWordByWord(source, frame);
  QImage picture(viewer::kFrameSize, viewer::kFrameSize, QImage::Format_RGB32);
  for (int y = 0; y < viewer::kFrameSize; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
    for (int x = 0; x < viewer::kFrameSize; ++x) {
      row[x] = Rgb16ToRgb32(frame[static_cast<std::size_t>(y * viewer::kFrameSize + x)]);
    }
  }
  return picture.scaled(picture.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// What this run needs of the server: the benchmark's own connection to it,
// and Qt's event loop woken by what the server says there.
struct Server {
  ServerWatch watch;
  QSocketNotifier news{watch.FileDescriptor(), QSocketNotifier::Read};
  QTimer tick;  // so that a wait sees its time run out

  Server() {
    tick.start(100);
  }

  // Lets the input sent so far reach the window, and every paint that it
  // brings reach the screen, then forgets the changes of the watched pixels
  // so far: the server has taken this connection's input, Qt has taken
  // what came of it, and the server has taken Qt's drawing and told of it.
  void Settle() {
    watch.Sync();
    QGuiApplication::sync();
    QGuiApplication::sync();
    watch.Sync();
    watch.ForgetChanges();
  }

  // Runs Qt's event loop until all of the watched pixels have changed.
  bool AwaitPixels() {
    const QDeadlineTimer deadline(kWait);
    while (!watch.PixelsChanged()) {
      if (deadline.hasExpired()) return false;
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
  }
};

// The window is raised and activated, the button goes down on the thumb,
// and each step moves the pointer a few pixels down or back up again, which
// moves the thumb, and ends once the server has changed the whole picture. The
// pointer and the picture are where the screen has them, in its pixels.
void DragStep(benchmark::State& state, Server& server, const Dragged& dragged,
              const std::vector<std::uint8_t>& bytes) {
  QWidget& window = *dragged.window;
  window.raise();
  window.activateWindow();
  server.Settle();
  if (!QTest::qWaitForWindowActive(&window)) {
    state.SkipWithError("the window was not shown and activated");
    return;
  }
  const qreal scale = window.devicePixelRatio();
  const QPoint slider = testing_support::PartOf(dragged.coarse, QStyle::SC_ScrollBarSlider);
  const QPoint thumb = (QPointF(dragged.coarse->mapToGlobal(slider)) * scale).toPoint();
  const QPoint step(0, qRound(4 * scale));
  const QRect picture(QPointF(dragged.picture->mapTo(&window, QPoint()) * scale).toPoint(),
                      QSize(viewer::kFrameSize, viewer::kFrameSize) * scale);
  if (!server.watch.WatchPixels(static_cast<std::uint32_t>(window.winId()), picture)) {
    state.SkipWithError("the window's pixels cannot be watched");
    return;
  }
  server.watch.MoveTo(thumb);
  server.watch.Press();
  server.Settle();
  server.watch.MoveTo(thumb + step);
  const bool moved = server.AwaitPixels();
  const int below = dragged.coarse->value();
  server.watch.MoveTo(thumb);
  if (!moved || !server.AwaitPixels() || dragged.coarse->value() == below) {
    state.SkipWithError("a step does not move the bar");
  }

  bool down = false;
  for (auto _ : state) {
    down = !down;
    server.watch.MoveTo(down ? thumb + step : thumb);
    if (!server.AwaitPixels()) {
      state.SkipWithError("the picture did not change");
      break;
    }
  }
  const QImage shown = server.watch.Pixels(static_cast<std::uint32_t>(window.winId()), picture);
  if (shown != ExpectedPicture(bytes, dragged.coarse->value(), qRound(scale))) {
    state.SkipWithError("the screen does not show the picture of the bar's place");
  }
  // The thumb is let go where it was taken, for the next round.
  if (down) {
    server.watch.MoveTo(thumb);
    server.AwaitPixels();
  }
  server.watch.Release();
  server.Settle();
  server.watch.StopWatchingPixels();
}

// The run for one scale: both windows, in the same place, the file open in
// each, their drag steps alternated, each on top for its own; the fastest
// of each is written to results as lines of "<name> <seconds>".
int DragRun(int argc, char** argv, int results) {
  TApplication application(argc, argv);
  Server server;
  if (!server.watch.Connected()) {
    std::fprintf(stderr, "the X server offers no XTEST or DAMAGE\n");
    return 1;
  }
  static const std::vector<std::uint8_t> bytes = testing_support::CountingBytes(kFileSize);
  testing_support::TempDir dir;
  TForm1 viewer;
  bench::ShowAndOpen(viewer, dir.Write("drag.bin", bytes));
  if (viewer.LoadedSize() != kFileSize) {
    std::fprintf(stderr, "the viewer did not open the file\n");
    return 1;
  }
  BareWindow bare;
  bare.SetData(bytes.data(), kFileSize);
  bare.show();
  const Dragged viewerWindow{&viewer, viewer.ScrollBar1, viewer.Image1};
  const Dragged bareWindow{&bare, bare.coarse, bare.picture};
  for (const auto& [name, dragged] : {std::pair{"drag-viewer", &viewerWindow}, std::pair{"drag-bare", &bareWindow}}) {
    benchmark::RegisterBenchmark(name, DragStep, std::ref(server), *dragged, bytes)
        ->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(8);
  }
  const std::optional<bench::Fastest> fastest = bench::RunBenchmarks(argc, argv);
  if (!fastest) return 1;
  FILE* out = ::fdopen(results, "w");
  if (!out) return 1;
  for (const char* name : {"drag-viewer", "drag-bare"}) {
    if (const std::optional<double> seconds = fastest->Seconds(name)) std::fprintf(out, "%s %.9g\n", name, *seconds);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}

// Runs this program again for the drag steps at scale, with the same
// arguments, and notes what it found under names ending in suffix.
bool RunDrag(const char* self, int argc, char** argv, int scale, const std::string& suffix,
             bench::Fastest& fastest) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  const std::string fd = std::to_string(fds[1]);
  const std::string factor = std::to_string(scale);
  std::vector<char*> arguments{const_cast<char*>(self), const_cast<char*>("--drag"), const_cast<char*>(fd.c_str())};
  for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
  arguments.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    ::setenv("QT_SCALE_FACTOR", factor.c_str(), 1);
    ::execv(self, arguments.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string said;
  char buffer[256];
  for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(got));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  std::istringstream lines(said);
  std::string name;
  double seconds = 0;
  while (lines >> name >> seconds) fastest.Note(name + suffix, seconds);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Starts program, waits for its window to be mapped, and ends it; the
// time from the start to the map, or nothing.
std::optional<double> StartTime(ServerWatch& watch, const char* program) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  char* const arguments[] = {const_cast<char*>(program), nullptr};
  watch.ForgetWindowsMade();
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int failed = ::posix_spawn(&pid, program, &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return std::nullopt;
  const bool mapped = watch.AwaitNewWindowMapped(kWait);
  const auto end = std::chrono::steady_clock::now();
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  // The next start finds the server, and the window manager, done with
  // this program's windows.
  if (!mapped || !watch.AwaitWindowsMadeGone(kWait)) return std::nullopt;
  return std::chrono::duration<double>(end - start).count();
}

// Each round starts both programs, the one first in one round second in
// the next, so that neither always comes after the other.
bool RunStarts(ServerWatch& watch, const std::string& suffix, bench::Fastest& fastest) {
  constexpr int kRounds = 40;
  const std::pair<const char*, const char*> programs[] = {{"start-viewer", GBAVIEW_EXECUTABLE},
                                                           {"start-bare", BARE_WINDOW_EXECUTABLE}};
  for (int round = 0; round < kRounds; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      const auto& [name, program] = programs[(round + turn) % 2];
      const std::optional<double> seconds = StartTime(watch, program);
      if (!seconds) {
        std::fprintf(stderr, "%s did not show its window\n", program);
        return false;
      }
      fastest.Note(name + suffix, *seconds);
    }
  }
  return true;
}

std::string ProcessorModel() {
  std::ifstream info("/proc/cpuinfo");
  for (std::string line; std::getline(info, line);) {
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  }
  return "an unknown processor";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--drag") {
    const int results = std::atoi(argv[2]);
    argv[2] = argv[0];
    return DragRun(argc - 2, argv + 2, results);
  }
  // Neither program reaches the user's display, bus or settings, and both
  // start alike: from the run's own environment, on its own Xvfb.
  const testing_support::OwnEnvironment surroundings;
  pid_t xvfb = -1;
  const std::string display = testing_support::StartXvfb(xvfb);
  if (display.empty()) {
    std::fprintf(stderr, "cannot start Xvfb (scripts/install-deps installs it)\n");
    return 1;
  }
  ::setenv("DISPLAY", display.c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  int result = 0;
  bench::Fastest fastest;
  {
    // Held to the end: Xvfb starts itself afresh whenever its last client
    // goes, and one that comes meanwhile is turned away.
    ServerWatch watch;
    if (!watch.Connected()) {
      std::fprintf(stderr, "the X server offers no XTEST or DAMAGE\n");
      testing_support::StopServer(xvfb);
      return 1;
    }
    watch.WatchMaps();
    QCoreApplication application(argc, argv);  // for openbox's process
    for (const std::string& manager : {std::string(), std::string("openbox")}) {
      std::optional<Openbox> openbox;
      if (!manager.empty() && !openbox.emplace().Start()) {
        std::fprintf(stderr, "openbox did not come up (scripts/install-deps installs it)\n");
        result = 1;
        break;
      }
      const std::string under = manager.empty() ? "" : "-" + manager;
      for (int scale : {1, 2}) {
        if (!RunDrag(argv[0], argc, argv, scale, "-" + std::to_string(scale) + under, fastest)) {
          std::fprintf(stderr, "the drag steps at scale %d%s did not run to their end\n", scale, under.c_str());
          result = 1;
        }
      }
      if (!RunStarts(watch, under, fastest)) result = 1;
    }
  }
  testing_support::StopServer(xvfb);
  std::printf("\nOn %s, %u cores; the fastest of each, the viewer's over the bare window's:\n",
              ProcessorModel().c_str(), std::thread::hardware_concurrency());
  std::vector<bench::Ratio> ratios;
  for (const char* under : {"", "-openbox"}) {
    const std::string words = *under ? ", openbox" : "";
    for (const char* scale : {"1", "2"}) {
      const std::string suffix = std::string("-") + scale + under;
      ratios.push_back({"drag step, scale " + std::string(scale) + words, "drag-viewer" + suffix,
                        "drag-bare" + suffix, "the bare window", false, true});
    }
    ratios.push_back({"start, exec to the window's MapNotify" + words, std::string("start-viewer") + under,
                      std::string("start-bare") + under, "the bare window", false, true});
  }
  return bench::PrintRatios(fastest, ratios) == 0 ? result : 1;
}
