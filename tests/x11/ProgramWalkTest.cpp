// The built program walked beside the model on the tests' X server
// (ProgramWalk.h, run by WalkRunner.h): with no window manager, as on a
// bare X server, and under openbox; at scale 1 and at 1.5. Input goes
// through XTEST, the picture and the label are read back from the server,
// the clipboard is the test's own, and the rest is read as a screen reader
// reads it.
//
// ShortWalk runs a short walk of each in every test run; LongWalk (make
// walk) walks for WALK_SECONDS from WALK_SEED (a new one each run unless
// given).
#include <gtest/gtest.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QPixmap>
#include <QScreen>

#include <X11/keysym.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>

#include "Openbox.h"
#include "ProgramWalk.h"
#include "TimedInput.h"
#include "WalkRunner.h"
#include "WalkTests.h"
#include "X11Windows.h"

using namespace testing_support;

namespace {

// Text on the clipboard that notes when it is taken.
class Copied : public QMimeData {
 public:
  std::shared_ptr<bool> served = std::make_shared<bool>(false);

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
    *served = true;
    return QMimeData::retrieveData(mimeType, type);
  }
};

class X11Desktop : public Desktop {
 public:
  explicit X11Desktop(bool managed) : managed_(managed) {}

  bool Connected() const { return input_.Connected(); }
  std::string Name() const override { return managed_ ? "X11 under openbox" : "X11 with no window manager"; }
  QProcessEnvironment ProgramEnvironment() const override {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
  }

  void MoveTo(QPoint screen) override { input_.MoveTo(screen); }
  void Button(bool pressed) override { input_.Button(1, pressed); }
  // Openbox holds each click on a window (grabbing the pointer) until it
  // has given the window the keyboard, and lets it through then; input
  // sent meanwhile can overtake it, or be lost.
  bool ClickPassed() override { return !managed_ || input_.AwaitNoGrab(); }
  // Buttons 4 and 5 turn the wheel away from the user and toward them, 6
  // and 7 to the left and right: one notch each, one axis at a time.
  void Wheel(QPoint notches, bool shift) override {
    if (shift) input_.Hold(XK_Shift_L, true);
    if (notches.y() != 0) input_.Click(notches.y() > 0 ? 4 : 5);
    if (notches.x() != 0) input_.Click(notches.x() > 0 ? 6 : 7);
    if (shift) input_.Hold(XK_Shift_L, false);
  }
  bool Press(Key key, bool shift, bool control) override {
    static const std::uint32_t kKeysyms[] = {XK_Tab,   XK_Return, XK_space, XK_Escape,    XK_Up,     XK_Down,
                                             XK_Left,  XK_Right,  XK_Prior, XK_Next,      XK_Home,   XK_End,
                                             XK_BackSpace, XK_Delete, XK_a, XK_v};
    return input_.Key(kKeysyms[static_cast<int>(key)], shift, control);
  }
  // Each character of Latin-1 is its own keysym.
  bool Type(const QString& text) override {
    for (const QChar c : text) {
      if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    }
    for (const QChar c : text) {
      if (!input_.Key(c.unicode(), false, false)) return false;
    }
    return true;
  }
  // The test owns the clipboard, and serves the program's paste from its
  // own events: until then it makes no call that the program, waiting for
  // the clipboard, would have to answer.
  bool Copy(const QString& text) override {
    auto* copied = new Copied;
    copied->setText(text);
    served_ = copied->served;
    QGuiApplication::clipboard()->setMimeData(copied);
    return QGuiApplication::clipboard()->ownsClipboard();
  }
  bool AwaitPaste() override {
    QElapsedTimer clock;
    clock.start();
    while (!*served_ && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return *served_;
  }

  QImage Grab(const QRect& screen) override {
    input_.Sync();
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, screen.x(), screen.y(), screen.width(), screen.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
  bool DragsAsTheStyleSays() const override { return true; }
  bool MovesPopups() const override { return true; }
  bool TellsPopups() const override { return true; }
  // Once openbox has framed the window and given it the keyboard: a click
  // before that may be lost to it.
  bool Placed(const Window& window) override {
    return !managed_ || (Openbox::FrameOf(window.id.toUInt()) != 0 && HasKeyboardIn(window.id));
  }
  bool ShowsPointer() const override { return false; }
  std::vector<Window> WindowsOf(qint64 pid) override {
    std::vector<Window> windows;
    for (const QString& id : ViewableWindowsOf(pid)) windows.push_back({id, TitleOf(id), Geometry(id), OverridesRedirect(id)});
    return windows;
  }

 private:
  bool managed_;
  TimedInput input_;
  std::shared_ptr<bool> served_ = std::make_shared<bool>(false);
};

struct Setting {
  const char* name;
  bool openbox;
  double scale;
};

void PrintTo(const Setting& s, std::ostream* out) { *out << s.name; }

// The walk's runner for a setting, on the one X server of the test run.
class WalkOnX11 : public ::testing::TestWithParam<Setting> {
 protected:
  void SetUp() override {
    desktop = std::make_unique<X11Desktop>(GetParam().openbox);
    ASSERT_TRUE(desktop->Connected()) << "no XTEST on the tests' X server";
    if (GetParam().openbox) {
      openbox = std::make_unique<Openbox>();
      ASSERT_TRUE(openbox->Start()) << "openbox did not come up (scripts/install-deps installs it)";
    }
    const ProgramWalk::Options options{GetParam().scale};
    runner = std::make_unique<WalkRunner<ProgramWalk>>(
        [this, options](const TempDir& dir) { return std::make_unique<ProgramWalk>(dir, *desktop, options); },
        std::string("make walk WALK_SEED="));
  }

  std::unique_ptr<X11Desktop> desktop;
  std::unique_ptr<Openbox> openbox;
  std::unique_ptr<WalkRunner<ProgramWalk>> runner;
};

std::string NameOf(const X11Desktop& desktop, double scale) {
  return desktop.Name() + " at scale " + std::to_string(scale);
}

TEST_P(WalkOnX11, ShortWalkShowsWhatTheModelSaysAfterEveryStep) {
  ExpectShortWalkAsTheModelSays(*runner, NameOf(*desktop, GetParam().scale));
}

// Each run of steps that a walk found going wrong, from a fresh program.
TEST_P(WalkOnX11, ShortWalkOfEachFaultFoundShowsWhatTheModelSays) { ExpectEachFaultFoundAsTheModelSays(*runner); }

TEST_P(WalkOnX11, LongWalk) { testing_support::LongWalk(*runner, "walk on " + NameOf(*desktop, GetParam().scale)); }

INSTANTIATE_TEST_SUITE_P(Settings, WalkOnX11,
                         ::testing::Values(Setting{"Bare", false, 1}, Setting{"Openbox", true, 1},
                                           Setting{"BareScaled1_5", false, 1.5},
                                           Setting{"OpenboxScaled1_5", true, 1.5}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
