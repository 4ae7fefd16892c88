// A step of dragging the coarse bar's thumb on a real X server, a private
// Xvfb that this program starts: the mouse moves with the button held on the
// thumb, the bar moves, the offset label and the picture are redrawn, and
// the step ends once the X server has put all of it on its screen.
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "ViewState.h"
#include "Frame.h"
#include "Ratios.h"
#include "ScrollBarParts.h"
#include "ServerProcess.h"
#include "ShownWindow.h"
#include "TApplication.h"
#include "TempDir.h"
#include "Unit1.h"

namespace {

// What the X server's screen shows of the picture, against the frame.
bool ScreenShowsTheFrame(TForm1& form) {
  const QPoint at = form.Image1->mapToGlobal(QPoint(0, 0));
  const QImage shown = QGuiApplication::primaryScreen()
                           ->grabWindow(0, at.x(), at.y(), viewer::kFrameSize, viewer::kFrameSize)
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
  return shown == form.Image1->Bitmap().convertToFormat(QImage::Format_RGB32);
}

// With the window active, the button goes down on the thumb and the thumb
// is dragged up and down by a few pixels, each move a step. The events enter
// Qt where those read from the X server do. Each step takes the round of the
// event loop that paints what waits to be painted, then waits for the X
// server to have done everything asked of it. A press gives the bar the
// focus; barFocused false takes it away again at once, so that the bar is
// repainted without its focus mark.
void DragStep(benchmark::State& state, bool barFocused) {
  static testing_support::TempDir dir;
  static const std::string path = dir.Write("drag.bin", testing_support::CountingBytes(4u << 20));
  TForm1 form;
  bench::ShowAndOpen(form, path);
  form.activateWindow();
  if (!QTest::qWaitForWindowActive(&form)) state.SkipWithError("the window was not activated");
  TScrollBar* bar = form.ScrollBar1;
  QWindow* window = form.windowHandle();
  const QPoint thumb = bar->mapTo(&form, testing_support::PartOf(bar, QStyle::SC_ScrollBarSlider));
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, thumb);
  if (!barFocused) bar->clearFocus();
  constexpr QPoint kStep(0, 4);
  QTest::mouseMove(window, thumb + kStep);
  const int below = bar->value();
  QTest::mouseMove(window, thumb);
  if (bar->value() == below) state.SkipWithError("a step does not move the bar");
  QGuiApplication::sync();

  bool down = false;
  for (auto _ : state) {
    down = !down;
    QTest::mouseMove(window, down ? thumb + kStep : thumb);
    QGuiApplication::sync();
  }
  const std::uint32_t offset = viewer::CoarseOffset(bar->value(), form.ViewRowWidth());
  const bool exact = ScreenShowsTheFrame(form) && form.ViewOffset() == offset &&
                     form.Label1->text().toStdString() == viewer::OffsetLabel(offset);
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, down ? thumb + kStep : thumb);
  if (!exact) state.SkipWithError("the window does not show the bar's place");
  if (bar->hasFocus() != barFocused) state.SkipWithError("the bar's focus was not as meant");
}
BENCHMARK_CAPTURE(DragStep, unfocused, false)
    ->Name("drag-step-x11")->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK_CAPTURE(DragStep, focused, true)
    ->Name("drag-step-x11-focused-bar")->Unit(benchmark::kMicrosecond)->Repetitions(5);

void PrintDragStep(const bench::Fastest& fastest) {
  const std::optional<double> unfocused = fastest.Seconds("drag-step-x11");
  const std::optional<double> focused = fastest.Seconds("drag-step-x11-focused-bar");
  if (!unfocused || !focused) {
    std::printf("drag step on X11: not measured\n");
    return;
  }
  std::printf("drag step on X11: %.0f µs, with the bar focused and marked %.0f µs (%.2f x)\n",
              *unfocused * 1e6, *focused * 1e6, *focused / *unfocused);
}

}  // namespace

int main(int argc, char** argv) {
  pid_t xvfb = -1;
  const std::string display = testing_support::StartXvfb(xvfb);
  if (display.empty()) {
    std::fprintf(stderr, "cannot start Xvfb (scripts/install-deps installs it)\n");
    std::printf("drag step on X11: not measured\n");
    return 1;
  }
  ::setenv("DISPLAY", display.c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  int result = 1;
  {
    TApplication application(argc, argv);
    if (const std::optional<bench::Fastest> fastest = bench::RunBenchmarks(argc, argv)) {
      PrintDragStep(*fastest);
      result = 0;
    }
  }
  testing_support::StopServer(xvfb);
  return result;
}
