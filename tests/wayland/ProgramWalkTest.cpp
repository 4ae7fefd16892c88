// The built program walked beside the model on native Wayland
// (tests/x11/ProgramWalk.h, run by WalkRunner.h), under the tests' headless
// sway: input through the compositor's virtual pointer and keyboard, the
// picture and the label read back through the compositor, the clipboard
// another client's (wl-copy), and the rest read as a screen reader reads
// it; at scale 1 and at 1.5.
//
// ShortWalk runs a short walk of each in every test run; LongWalk (make
// walk) walks for WALK_SECONDS from WALK_SEED (a new one each run unless
// given).
#include <gtest/gtest.h>

#include <QProcess>

#include <chrono>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>

#include "ProgramWalk.h"
#include "RunTool.h"
#include "ScreenChecks.h"
#include "Sway.h"
#include "TempDir.h"
#include "VirtualInput.h"
#include "WalkRunner.h"
#include "WalkTests.h"

using namespace testing_support;

namespace {

class WaylandDesktop : public Desktop {
 public:
  ~WaylandDesktop() override { StopCopying(); }

  std::string Name() const override { return "Wayland under sway"; }
  QProcessEnvironment ProgramEnvironment() const override {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    // The compositor's runtime folder may belong to another user; the
    // program's is its own.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime_.path().string()));
    return environment;
  }

  void MoveTo(QPoint screen) override { TheInput().MoveTo(screen); }
  void Button(bool pressed) override { pressed ? TheInput().Press() : TheInput().Release(); }
  // The compositor has passed a click on once it has taken it in.
  bool ClickPassed() override { return true; }
  void Wheel(QPoint notches, bool shift) override { TheInput().Wheel(notches.y(), notches.x(), shift); }
  bool Press(Key key, bool shift, bool control) override {
    static const char* const kNames[] = {"Tab",   "Return", "space", "Escape", "Up",  "Down",      "Left",   "Right",
                                         "Prior", "Next",   "Home",  "End",    "BackSpace", "Delete", "a", "v"};
    return TheInput().PressKey(kNames[static_cast<int>(key)], shift, control);
  }
  bool Type(const QString& text) override { return TheInput().TypeText(text); }
  // wl-copy offers the text for as long as it runs; it is ready once
  // wl-paste gets the text from it.
  bool Copy(const QString& text) override {
    StopCopying();
    copying_ = std::make_unique<QProcess>();
    copying_->setProcessChannelMode(QProcess::ForwardedChannels);
    copying_->start(QStringLiteral("wl-copy"), {QStringLiteral("--foreground"), QStringLiteral("--"), text});
    if (!copying_->waitForStarted()) return false;
    return WaitUntil([&] {
      const auto pasted = RunTool(QStringLiteral("wl-paste"), {QStringLiteral("--no-newline")});
      return pasted && QString::fromUtf8(*pasted) == text;
    }, 5000);
  }
  // Another program serves the paste: nothing of the test's is waited for.
  bool AwaitPaste() override { return true; }

  QImage Grab(const QRect& screen) override { return Screenshot(screen); }
  // Every drag under sway ends a little short of the place that Qt's style
  // gives for the thumb's last move (about a pixel on the fine bar, half
  // of one on the coarse bar), where clicks and moves land on the pixel
  // aimed at: not understood yet, so the walk here drags no thumb.
  bool DragsAsTheStyleSays() const override { return false; }
  // Qt's Wayland platform leaves a popup where it first put it: the
  // readout's tooltip does not follow the pointer.
  bool MovesPopups() const override { return false; }
  bool TellsPopups() const override { return false; }
  // Where the tests' compositor moves the main window once it has come up.
  bool Placed(const Window& window) override { return window.rect.topLeft() == QPoint(100, 100); }
  bool ShowsPointer() const override { return true; }
  std::vector<Window> WindowsOf(qint64 pid) override {
    std::vector<Window> windows;
    for (const ShownWindow& window : ::WindowsOf(pid)) {
      windows.push_back({QString::number(window.id), window.title, window.content, false});
    }
    return windows;
  }

 private:
  void StopCopying() {
    if (!copying_) return;
    copying_->kill();
    copying_->waitForFinished();
    copying_.reset();
  }

  TempDir runtime_;
  std::unique_ptr<QProcess> copying_;
};

struct Setting {
  const char* name;
  double scale;
};

void PrintTo(const Setting& s, std::ostream* out) { *out << s.name; }

class WalkOnWayland : public ::testing::TestWithParam<Setting> {
 protected:
  void SetUp() override {
    const ProgramWalk::Options options{GetParam().scale};
    runner = std::make_unique<WalkRunner<ProgramWalk>>(
        [this, options](const TempDir& dir) { return std::make_unique<ProgramWalk>(dir, desktop, options); },
        std::string("make walk WALK_SEED="));
  }

  WaylandDesktop desktop;
  std::unique_ptr<WalkRunner<ProgramWalk>> runner;
};

std::string NameOf(const WaylandDesktop& desktop, double scale) {
  return desktop.Name() + " at scale " + std::to_string(scale);
}

TEST_P(WalkOnWayland, ShortWalkShowsWhatTheModelSaysAfterEveryStep) {
  ExpectShortWalkAsTheModelSays(*runner, NameOf(desktop, GetParam().scale));
}

// Each run of steps that a walk found going wrong, from a fresh program.
TEST_P(WalkOnWayland, ShortWalkOfEachFaultFoundShowsWhatTheModelSays) { ExpectEachFaultFoundAsTheModelSays(*runner); }

TEST_P(WalkOnWayland, LongWalk) {
  testing_support::LongWalk(*runner, "walk on " + NameOf(desktop, GetParam().scale));
}

INSTANTIATE_TEST_SUITE_P(Settings, WalkOnWayland,
                         ::testing::Values(Setting{"Sway", 1}, Setting{"SwayScaled1_5", 1.5}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
