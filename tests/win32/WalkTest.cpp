// The window walked beside the model on Windows itself, under wine
// (tests/window/WindowWalk.h, run by WalkRunner.h): every step through the
// system's input queue (SendInput), the Open answered in the system's own
// dialog, the picture read back from the screen, and the readout as the
// window's tooltip and its accessible description tell it; at the
// display scale of 100 % and, in a session of its own, 150 %.
//
// ShortWalk runs a short walk in every test run; LongWalk (make walk)
// walks for WALK_SECONDS from WALK_SEED (a new one each run unless given).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <windows.h>

#include "SystemFileDialog.h"
#include "WalkInput.h"
#include "WalkRunner.h"
#include "WalkTests.h"
#include "WindowWalk.h"
#include "WindowsInput.h"

using namespace testing_support;

namespace {

// Input as the user gives it: through the system's queue, to whatever
// window is under the pointer or has the keyboard.
class SystemInput : public WalkInput {
 public:
  // A file dialog that comes up with no step awaiting it would hold the
  // window's thread in its own loop for good: it is told, and taken down
  // with Escape from Qt's timers, which the dialog's loop runs too.
  SystemInput() {
    watchdog_.setInterval(500);
    QObject::connect(&watchdog_, &QTimer::timeout, [this] {
      if ((dialog_ && dialog_->Trouble() == "still waiting") || !windows_input::SystemDialogUp()) return;
      trouble_ += "a file dialog came up that no Open awaited; ";
      windows_input::Key(VK_ESCAPE);
    });
    watchdog_.start();
  }
  std::string Trouble() override { return std::exchange(trouble_, std::string()); }

  void Move(TForm1& form, QPoint at) override { windows_input::MoveTo(OnScreen(form, at)); }
  void Press(TForm1& form, QPoint at) override { windows_input::Press(OnScreen(form, at)); }
  void Release(TForm1& form, QPoint at) override { windows_input::Release(OnScreen(form, at)); }
  void Click(TForm1& form, QPoint at) override { windows_input::Click(OnScreen(form, at)); }
  void Key(TForm1&, Qt::Key key, Qt::KeyboardModifiers modifiers) override {
    const bool shift = modifiers & Qt::ShiftModifier || key == Qt::Key_Backtab;
    windows_input::Key(VirtualKey(key), shift, modifiers & Qt::ControlModifier);
  }
  void Type(TForm1&, const std::string& text) override {
    windows_input::Type(QString::fromStdString(text).toStdWString());
  }
  void Wheel(TForm1& form, QPoint at, QPoint angle, bool shift) override {
    windows_input::MoveTo(OnScreen(form, at));
    if (shift) windows_input::Hold(VK_SHIFT, true);
    if (angle.y() != 0) windows_input::Wheel(angle.y());
    if (angle.x() != 0) windows_input::SidewaysWheel(-angle.x());  // the system's is positive to the right
    if (shift) windows_input::Hold(VK_SHIFT, false);
  }
  // Wine takes no sideways turn through the input queue: none reaches a
  // window (a vertical one does, Shift held or not).
  bool TurnsSideways() const override { return false; }
  // The input sent is in the window's queue as SendInput returns; it has
  // been taken once the queue holds no input any more.
  void Settle() override {
    QElapsedTimer clock;
    clock.start();
    int empty = 0;
    while (empty < 3 && clock.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      empty = HIWORD(::GetQueueStatus(QS_INPUT)) == 0 ? empty + 1 : 0;
    }
  }
  QImage Painted(TForm1& form, QPoint corner, QSize size) override {
    const QPoint first = windows_input::OnScreen(&form, corner);
    const QPoint end = windows_input::OnScreen(&form, corner + QPoint(size.width(), size.height()));
    return windows_input::Screen(QRect(first, end - QPoint(1, 1)));
  }

  bool RealDialog() const override { return true; }
  void AnswerNextDialog(const std::optional<std::string>& path) override {
    dialog_ = path ? std::make_unique<windows_input::SystemFileDialog>(QString::fromStdString(*path).toStdWString())
                   : windows_input::SystemFileDialog::Pressing(VK_ESCAPE);
  }
  std::string DialogTrouble(std::string& offered) override {
    offered.clear();
    if (!dialog_) return "no dialog was awaited";
    // It gives up within 30 s.
    const bool over = QTest::qWaitFor([&] { return dialog_->Trouble() != "still waiting"; }, 40000);
    const std::string trouble = over ? dialog_->Trouble() : "the dialog never came up and went";
    offered = QString::fromStdWString(dialog_->NameOffered()).toStdString();
    if (over) dialog_.reset();  // its thread has ended
    return trouble;
  }
  bool GivesActivationBack() const override { return true; }

 private:
  // The screen pixel at the middle of the window's logical pixel: at a
  // display scale of 150 % a logical pixel's corner can be on the screen
  // pixel that mostly shows the one before it.
  static QPoint OnScreen(TForm1& form, QPoint inWindow) {
    return windows_input::OnScreen(&form, QPointF(inWindow) + QPointF(0.5, 0.5));
  }
  static WORD VirtualKey(Qt::Key key) {
    switch (key) {
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
        return VK_TAB;
      case Qt::Key_Return:
        return VK_RETURN;
      case Qt::Key_Space:
        return VK_SPACE;
      case Qt::Key_Escape:
        return VK_ESCAPE;
      case Qt::Key_Up:
        return VK_UP;
      case Qt::Key_Down:
        return VK_DOWN;
      case Qt::Key_Left:
        return VK_LEFT;
      case Qt::Key_Right:
        return VK_RIGHT;
      case Qt::Key_PageUp:
        return VK_PRIOR;
      case Qt::Key_PageDown:
        return VK_NEXT;
      case Qt::Key_Home:
        return VK_HOME;
      case Qt::Key_End:
        return VK_END;
      case Qt::Key_Delete:
        return VK_DELETE;
      case Qt::Key_Backspace:
        return VK_BACK;
      default:
        return static_cast<WORD>(key);  // letters: their own code
    }
  }

  std::unique_ptr<windows_input::SystemFileDialog> dialog_;
  QTimer watchdog_;
  std::string trouble_;
};

class WalkOnWindows : public ::testing::Test {
 protected:
  SystemInput input;
  const WalkRunner<WindowWalk> runner{[this](const TempDir& dir) { return std::make_unique<WindowWalk>(dir, &input); },
                                      "make walk WALK_SEED="};
};

std::string Name() { return "Windows under wine at scale " + std::to_string(qApp->devicePixelRatio()); }

TEST_F(WalkOnWindows, ShortWalkShowsWhatTheModelSaysAfterEveryStep) { ExpectShortWalkAsTheModelSays(runner, Name()); }

// Each run of steps that a walk found going wrong, from a fresh window.
TEST_F(WalkOnWindows, ShortWalkOfEachFaultFoundShowsWhatTheModelSays) { ExpectEachFaultFoundAsTheModelSays(runner); }

TEST_F(WalkOnWindows, LongWalk) { testing_support::LongWalk(runner, "walk on " + Name()); }

}  // namespace
