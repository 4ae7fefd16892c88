// The application object: it reports a failure that escapes an event
// handler in a message box and lets the program carry on.
#pragma once

#include <QApplication>
#include <QWidget>

#include <exception>
#include <utility>

class TApplication : public QApplication {
  Q_OBJECT
 public:
  TApplication(int& argc, char** argv);

  // Shows a failure in its box (FailureBox.h) over window, with the
  // failure's text and a full stop where it needs one.
  void ShowException(QWidget* window, const char* message);

  // The program's title, from its executable's file name.
  QString Title() const;
};

// Once a dialog of the window's has gone, the window asks for the keyboard
// again. A window manager hands it back to the window itself; on an X server
// with none, the keyboard went back to the screen's root with the dialog,
// and the window stayed inactive: no control showed the focus, and no
// tooltip came up, until the next click on it.
void TakeTheKeyboardBack(QWidget* window);

// Shows a failure through the running TApplication, if there is one.
void ReportFailure(QWidget* window, const char* message) noexcept;

// While one of these lives, as it does while a load takes events, no
// handler runs: those events (its progress dialog's, the painting, a
// close) may bring a timer, a shortcut or a queued call due, and its
// command would run inside the load.
class HandlersHeld {
 public:
  HandlersHeld() { ++holds_; }
  ~HandlersHeld() { --holds_; }
  HandlersHeld(const HandlersHeld&) = delete;
  HandlersHeld& operator=(const HandlersHeld&) = delete;
  static bool Holding() { return holds_ > 0; }

 private:
  static inline int holds_ = 0;
};

// Runs an event handler of window, unless handlers are held, when it is
// dropped; a failure it lets out is shown over window by the application
// instead of crossing Qt's event loop.
template <typename Handler>
void RunHandler(QWidget* window, Handler&& handler) noexcept {
  if (HandlersHeld::Holding()) return;
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception& failure) {
    ReportFailure(window, failure.what());
  } catch (...) {
    ReportFailure(window, "Unknown failure");
  }
}

// A slot that runs object->handler() through RunHandler, in object's window.
template <typename Object>
auto Handler(Object* object, void (Object::*handler)()) {
  return [object, handler] { RunHandler(object->window(), [&] { (object->*handler)(); }); };
}
