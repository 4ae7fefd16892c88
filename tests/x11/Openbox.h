// A window manager on the tests' X server, as on a desktop: openbox with
// its stock settings, framing each window, placing dialogs and giving the
// keyboard to the window a click lands on.
#pragma once

#include <QProcess>

#include <cstdint>

#include "TempDir.h"

class Openbox {
 public:
  Openbox() = default;
  Openbox(const Openbox&) = delete;
  Openbox& operator=(const Openbox&) = delete;
  ~Openbox();

  // Starts it on the display in DISPLAY and waits until it manages the
  // screen; false when it did not come up.
  bool Start();

  // The frame of the window manager's that window stands in, as a window
  // straight under the screen's root: what shows it on the screen. 0 when
  // it stands in none.
  static std::uint32_t FrameOf(std::uint32_t window);

 private:
  testing_support::TempDir home_;
  QProcess process_;
};
