// The application object: it reports a failure that escapes an event
// handler in a message box and lets the program carry on.
#pragma once

#include <QApplication>

#include <exception>
#include <utility>

class TApplication : public QApplication {
  Q_OBJECT
 public:
  TApplication(int& argc, char** argv);

  // The message box that a failure is shown in: the failure's text (with a
  // full stop where it needs one), the program's title, OK and a stop icon.
  // It stands centred over the main window, and its text breaks into lines
  // that fit the screen, however long a path it names.
  void ShowException(const char* message);

  // The program's title, from its executable's file name.
  QString Title() const;

 private:
  // The program's form on screen; failing that, the active window, if any.
  QWidget* MainWindow() const;
};

// Once a dialog of the window's has gone, the window asks for the keyboard
// again. A window manager hands it back to the window itself; on an X server
// with none, the keyboard went back to the screen's root with the dialog,
// and the window stayed inactive: no control showed the focus, and no
// tooltip came up, until the next click on it.
void TakeTheKeyboardBack(QWidget* window);

// Shows a failure through the running TApplication, if there is one.
void ReportFailure(const char* message) noexcept;

// Runs an event handler; a failure it lets out is shown by the application
// instead of crossing Qt's event loop.
template <typename Handler>
void RunHandler(Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception& failure) {
    ReportFailure(failure.what());
  } catch (...) {
    ReportFailure("Unknown failure");
  }
}

// A slot that runs object->handler() through RunHandler.
template <typename Object>
auto Handler(Object* object, void (Object::*handler)()) {
  return [object, handler] { RunHandler([&] { (object->*handler)(); }); };
}
