// Input that the test sends through the X server's XTEST extension at a
// moment of its own choosing, timed by the server's news of a window: the
// click or key of a person who acts the moment a dialog has gone. It keeps
// a connection of its own, apart from Qt's, whose reader thread would take
// the events first.
#pragma once

#include <QPoint>

#include <chrono>
#include <cstdint>
#include <set>

struct xcb_connection_t;

class TimedInput {
 public:
  // Connects to the display in DISPLAY.
  TimedInput();
  ~TimedInput();
  TimedInput(const TimedInput&) = delete;
  TimedInput& operator=(const TimedInput&) = delete;

  // Whether the server answered and offers XTEST.
  bool Connected() const { return xtest_; }

  // From now on the server tells this connection when window leaves the
  // screen, and when the keyboard focus comes to it or leaves it; false
  // when there is no such window.
  bool Watch(std::uint32_t window);
  // Waits for the server to tell that window, watched, has left the screen;
  // false when it has not within the time.
  bool AwaitUnmap(std::uint32_t window, std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Waits until window, watched, has the keyboard focus; false when it has
  // not within the time.
  bool AwaitFocus(std::uint32_t window, std::chrono::milliseconds limit = std::chrono::seconds(10));

  // The pointer to a place on the screen.
  void MoveTo(QPoint at);
  // A press and release of the pointer's button where it is.
  void Click(int button = 1);
  // A press and release of the key that gives keysym (XK_Return, ...)
  // without Shift; false when the keyboard has no such key.
  bool Key(std::uint32_t keysym);

  // The pointer's button pressed, or let go, where the pointer is.
  void Button(int button, bool pressed);
  // A press and release of the key that gives keysym, itself or on its
  // shifted level (then with Shift held), with Shift and Control held
  // where asked; false when the keyboard has no such key.
  bool Key(std::uint32_t keysym, bool shift, bool control);
  // A key held down, or let go: a modifier for the input that follows.
  bool Hold(std::uint32_t keysym, bool down);
  // Returns once the server has taken in all the input sent so far.
  void Sync();
  // Waits until no client holds the pointer grabbed, as a window manager
  // does while it looks at a click before letting the window have it;
  // false when one still does after the time.
  bool AwaitNoGrab(std::chrono::milliseconds limit = std::chrono::seconds(5));

  // Lets the time go by that the person takes before the next input: the
  // delay under test, not a wait for anything.
  static void Pause(std::chrono::microseconds delay);

 private:
  void Fake(std::uint8_t type, std::uint8_t detail, QPoint at = {});
  // The key that gives keysym and whether Shift is needed for it; code 0
  // when there is none.
  struct Stroke {
    std::uint8_t code = 0;
    bool shift = false;
  };
  Stroke StrokeFor(std::uint32_t keysym);
  // Takes in the events that have come, waiting for the first of them
  // until end at most; false once the time is up or the connection broken.
  bool Read(std::chrono::steady_clock::time_point end);

  xcb_connection_t* connection_ = nullptr;
  std::uint32_t root_ = 0;
  bool xtest_ = false;
  std::set<std::uint32_t> unmapped_;  // watched windows the server said left the screen
};
