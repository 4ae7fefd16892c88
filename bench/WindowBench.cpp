// A redraw through the window, from a move of the coarse bar to the
// finished repaint, against the same in a bare Qt window with the same
// controls (BareWindow.h); the widening of the frame for the screen alone
// against memcpy of one frame; and the program's peak memory with a 32 MiB
// file open, against the file plus an empty window.
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "BareWindow.h"
#include "Ratios.h"
#include "DisplayConversion.h"
#include "Frame.h"
#include "OwnEnvironment.h"
#include "ShownWindow.h"
#include "TApplication.h"
#include "TempDir.h"
#include "Unit1.h"

namespace {

using bench::ShowAndOpen;

constexpr std::size_t kBigFile = 32u << 20;

// A move of the coarse bar and a round of the event loop, which paints
// whatever is left waiting: the viewer's window redraws the picture and
// repaints it with the bar and the label, and so does the bare window, the
// bar being a bare Qt scroll bar there. With barFocused, the viewer's bar
// has the focus, as while its thumb is dragged, and is repainted with its
// focus mark; the bare window's bar takes no focus.
template <typename Window>
void Redraw(benchmark::State& state, Window& window, QScrollBar* bar, bool barFocused) {
  if (barFocused) {
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) state.SkipWithError("the window was not activated");
    bar->setFocus();
  }
  QCoreApplication::processEvents();
  int position = 0;
  for (auto _ : state) {
    position = position == 1 ? 2 : 1;
    bar->setValue(position);
    QCoreApplication::processEvents();
  }
  if (barFocused && !bar->hasFocus()) state.SkipWithError("the bar had no focus");
  bar->clearFocus();
}
BENCHMARK(bench::MemcpyFrame)->Name("memcpy")->Repetitions(5);

// Both windows, shown with the same file's bytes, and their redraws.
void RegisterRedraws(TForm1& viewer, BareWindow& bare) {
  benchmark::RegisterBenchmark("redraw-viewer", Redraw<TForm1>, std::ref(viewer), viewer.ScrollBar1, false)
      ->Repetitions(8);
  benchmark::RegisterBenchmark("redraw-viewer-focused-bar", Redraw<TForm1>, std::ref(viewer), viewer.ScrollBar1,
                               true)
      ->Repetitions(8);
  benchmark::RegisterBenchmark("redraw-bare", Redraw<BareWindow>, std::ref(bare), bare.coarse, false)
      ->Repetitions(8);
}

// The picture's 5-6-5 frame widened to the screen's 32-bit pixels, row by
// row, as each paint of the picture does it.
void Conversion(benchmark::State& state) {
  QImage frame(viewer::kFrameSize, viewer::kFrameSize, QImage::Format_RGB16);
  for (int y = 0; y < frame.height(); ++y) {
    auto* row = reinterpret_cast<std::uint16_t*>(frame.scanLine(y));
    for (int x = 0; x < frame.width(); ++x) row[x] = static_cast<std::uint16_t>(y * 256 + x);
  }
  QImage shown(frame.size(), QImage::Format_RGB32);
  for (auto _ : state) {
    for (int y = 0; y < frame.height(); ++y) {
      ConvertRgb16ToRgb32(reinterpret_cast<const std::uint16_t*>(frame.constScanLine(y)),
                          reinterpret_cast<std::uint32_t*>(shown.scanLine(y)), frame.width());
    }
    benchmark::DoNotOptimize(shown.constBits());
    benchmark::ClobberMemory();
  }
  if (shown != frame.convertToFormat(QImage::Format_RGB32)) state.SkipWithError("converted wrongly");
}
BENCHMARK(Conversion)->Name("rgb16-to-rgb32")->Repetitions(5);

void PrintConversion(const bench::Fastest& fastest) {
  const std::optional<double> seconds = fastest.Seconds("rgb16-to-rgb32");
  const std::optional<double> ratio = fastest.Ratio("rgb16-to-rgb32", "memcpy");
  if (!seconds || !ratio) {
    std::printf("RGB16 to RGB32 conversion, 256 x 256: not measured\n");
    return;
  }
  std::printf("RGB16 to RGB32 conversion, 256 x 256: %.1f µs, %.2f x memcpy\n", *seconds * 1e6, *ratio);
}

long PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Runs this program again as a window with path open (or none), and returns
// its peak resident memory in KiB.
long ChildPeakKiB(const char* self, const std::string& path) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::execl(self, self, "--peak-memory", path.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  char text[64] = {};
  const ssize_t got = ::read(fds[0], text, sizeof text - 1);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::atol(text) : -1;
}

int PeakMemoryChild(int argc, char** argv, const std::string& path) {
  TApplication application(argc, argv);
  TForm1 form;
  ShowAndOpen(form, path);
  form.Button2->click();
  QTest::qWait(50);
  std::printf("%ld\n", PeakResidentKiB());
  return 0;
}

void ReportPeakMemory(const char* self) {
  testing_support::TempDir dir;
  const std::string path = dir.Write("big.bin", testing_support::CountingBytes(kBigFile));
  const long empty = ChildPeakKiB(self, "");
  const long withFile = ChildPeakKiB(self, path);
  if (empty <= 0 || withFile <= 0) {
    std::printf("memory 32MiB: not measured\n");
    return;
  }
  const double fileKiB = static_cast<double>(kBigFile) / 1024.0;
  std::printf("memory 32MiB: %.2f x (file + empty window)   [empty %ld KiB, with file %ld KiB]\n",
              static_cast<double>(withFile) / (fileKiB + static_cast<double>(empty)), empty, withFile);
}

}  // namespace

int main(int argc, char** argv) {
  const testing_support::OwnEnvironment surroundings;  // nothing of the user's session
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc == 3 && std::string(argv[1]) == "--peak-memory") return PeakMemoryChild(argc, argv, argv[2]);

  int result = 0;
  {
    TApplication application(argc, argv);
    const testing_support::TempDir dir;
    const std::vector<std::uint8_t> bytes = testing_support::CountingBytes(4u << 20);
    TForm1 viewer;
    ShowAndOpen(viewer, dir.Write("redraw.bin", bytes));
    if (viewer.LoadedSize() != bytes.size()) {
      std::fprintf(stderr, "the viewer did not open the file\n");
      return 1;
    }
    BareWindow bare;
    bare.SetData(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    bare.show();
    if (!QTest::qWaitForWindowExposed(&bare)) std::fprintf(stderr, "the bare window was not shown\n");
    RegisterRedraws(viewer, bare);
    const std::optional<bench::Fastest> fastest = bench::RunBenchmarks(argc, argv);
    if (!fastest) return 1;
    result = bench::PrintRatios(
        *fastest,
        {{"redraw of the picture, the bar and the label, and a round of the event loop", "redraw-viewer",
          "redraw-bare", "the bare window", false, true},
         {"the same with the bar focused and marked", "redraw-viewer-focused-bar", "redraw-bare",
          "the bare window", false, true}});
    PrintConversion(*fastest);
  }
  ReportPeakMemory(argv[0]);
  return result;
}
