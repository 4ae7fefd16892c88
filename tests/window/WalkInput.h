// How a walk of the window in the tests' own process gives its input: QTest's
// events handed to the window as the window system hands them (on Qt's
// offscreen platform, with the Open dialog answered through the window's
// own hook), or the system's real input queue and dialog (tests/win32).
#pragma once

#include <QClipboard>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include <optional>
#include <string>

#include "Unit1.h"

namespace testing_support {

class WalkInput {
 public:
  virtual ~WalkInput() = default;

  // The pointer to a place in the window, in its logical pixels; and its
  // button pressed, let go or clicked there.
  virtual void Move(TForm1& form, QPoint inWindow) = 0;
  virtual void Press(TForm1& form, QPoint inWindow) = 0;
  virtual void Release(TForm1& form, QPoint inWindow) = 0;
  virtual void Click(TForm1& form, QPoint inWindow) = 0;
  virtual void Key(TForm1& form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) = 0;
  virtual void Type(TForm1& form, const std::string& text) = 0;
  // One wheel event where the pointer is, 120 a notch.
  virtual void Wheel(TForm1& form, QPoint inWindow, QPoint angle, bool shift) = 0;
  // Whether a sideways turn of the wheel reaches the window.
  virtual bool TurnsSideways() const { return true; }
  // Returns once the window has taken all of the input given so far.
  virtual void Settle() = 0;

  // The picture as the screen shows it, from its corner in the window.
  virtual QImage Painted(TForm1& form, QPoint corner, QSize size) = 0;

  // Whether the Open dialog is the system's own, answered as a user does;
  // else the walk answers it through the window's hook.
  virtual bool RealDialog() const = 0;
  // With the real dialog: answers the next one with path typed in, or
  // cancels it; and, once the Open is over, what went wrong with the
  // dialog (empty when nothing did) and what its name field offered.
  virtual void AnswerNextDialog(const std::optional<std::string>&) {}
  virtual std::string DialogTrouble(std::string& offered) {
    offered.clear();
    return {};
  }
  // What went wrong that no step asked about, since the last call.
  virtual std::string Trouble() { return {}; }
  // Whether the system gives the window the activation back once a
  // dialog has gone, as a desktop does.
  virtual bool GivesActivationBack() const = 0;
};

// QTest's input on Qt's offscreen platform.
class OffscreenInput : public WalkInput {
 public:
  void Move(TForm1& form, QPoint at) override { QTest::mouseMove(form.windowHandle(), at); }
  void Press(TForm1& form, QPoint at) override {
    QTest::mousePress(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
  }
  void Release(TForm1& form, QPoint at) override {
    QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
  }
  void Click(TForm1& form, QPoint at) override {
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
  }
  void Key(TForm1& form, Qt::Key key, Qt::KeyboardModifiers modifiers) override {
    QTest::keyClick(form.windowHandle(), key, modifiers);
  }
  void Type(TForm1& form, const std::string& text) override {
    for (char c : text) QTest::keyClick(form.windowHandle(), c);
  }
  void Wheel(TForm1& form, QPoint at, QPoint angle, bool shift) override {
    QWheelEvent wheel(at, form.mapToGlobal(at), QPoint(), angle, Qt::NoButton,
                      shift ? Qt::ShiftModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(form.windowHandle(), &wheel);
  }
  void Settle() override { QCoreApplication::processEvents(); }
  QImage Painted(TForm1& form, QPoint corner, QSize size) override {
    return QGuiApplication::primaryScreen()
        ->grabWindow(form.winId(), corner.x(), corner.y(), size.width(), size.height())
        .toImage();
  }
  bool RealDialog() const override { return false; }
  bool GivesActivationBack() const override { return false; }
};

}  // namespace testing_support
