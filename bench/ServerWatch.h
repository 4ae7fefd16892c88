// A connection of the benchmark's own to the X server, apart from Qt's: it
// sends input through XTEST, as a person's mouse comes, and hears the
// server tell when a new window is mapped and when a window's pixels are
// changed (DAMAGE), as a person sees them.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include <chrono>
#include <cstdint>
#include <set>

struct xcb_connection_t;

class ServerWatch {
 public:
  // Connects to the display in DISPLAY.
  ServerWatch();
  ~ServerWatch();
  ServerWatch(const ServerWatch&) = delete;
  ServerWatch& operator=(const ServerWatch&) = delete;

  // Whether the server answered and offers XTEST and DAMAGE.
  bool Connected() const { return ready_; }
  // Readable when the server has news, for an event loop to wait on.
  int FileDescriptor() const;

  // The pointer to a place on the screen, in the screen's own pixels; the
  // first button down and up where it is.
  void MoveTo(QPoint at);
  void Press();
  void Release();

  // From now on the changes of window's pixels inside area (in the
  // window's own pixels) are heard, until StopWatchingPixels; false when
  // there is no such window.
  bool WatchPixels(std::uint32_t window, const QRect& area);
  void StopWatchingPixels();
  // Takes in what the server has said, without waiting: true when every one
  // of the watched pixels has changed since the last time it said so, or
  // since WatchPixels. A window's update can come in several rectangles.
  bool PixelsChanged();
  // Forgets the changes heard so far.
  void ForgetChanges();

  // Waits until the server has taken every request sent on this
  // connection, and takes in what it said until then.
  void Sync();

  // From now on the server tells of windows made and mapped on the screen.
  void WatchMaps();
  // Forgets the windows made so far, so that the next wait is for a window
  // made after this call.
  void ForgetWindowsMade();
  // Waits until a window made since ForgetWindowsMade (a program's own, or
  // the frame that a window manager puts it in) is mapped; false when none
  // is within the time.
  bool AwaitNewWindowMapped(std::chrono::milliseconds limit);
  // Waits until every window made since ForgetWindowsMade that is still
  // there has gone; false when one is left after the time.
  bool AwaitWindowsMadeGone(std::chrono::milliseconds limit);

  // The window's pixels in rectangle, in the window's own pixels, as the
  // screen shows them; a null image when they cannot be read.
  QImage Pixels(std::uint32_t window, const QRect& rectangle);

 private:
  void Fake(std::uint8_t type, std::uint8_t detail, QPoint at = {});
  // Takes in the events that have come; true when any came.
  bool TakeEvents();
  // Takes in events until done() holds; false when it does not in time.
  template <typename Done>
  bool AwaitEvents(Done done, std::chrono::milliseconds limit);

  xcb_connection_t* connection_ = nullptr;
  std::uint32_t root_ = 0;
  std::uint8_t damageEvent_ = 0;  // the first event number of DAMAGE
  bool ready_ = false;

  std::uint32_t damage_ = 0;  // the watch on a window's pixels, or none
  QRect watched_;
  QRegion changed_;  // of the watched pixels, since the last whole change
  std::set<std::uint32_t> made_;  // windows made since ForgetWindowsMade, and not gone
  bool newMapped_ = false;
};
