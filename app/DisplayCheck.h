// Qt connects to the display while it builds the application object, and
// when no display answers it aborts with a page of text and exit code 134.
// On X11 and Wayland desktops, a DisplayCheck held around that construction
// turns this into one line on stderr that names the display Qt tried, and
// exit code 1. Any other failure there (a platform plugin that cannot be
// found or loaded) gets one line with Qt's own words for it, and
// exit code 1. Qt itself makes the attempt, so whatever it would reach,
// through DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM, still works.
// Elsewhere it does nothing.
#pragma once

#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
#define GBAVIEW_DISPLAY_CHECK 1
#endif

class DisplayCheck {
 public:
#ifdef GBAVIEW_DISPLAY_CHECK
  // From here on, Qt's messages are held back, and a fatal one ends the
  // program with the line and exit code 1.
  DisplayCheck();
  ~DisplayCheck() { Reached(); }
  // The display answered: the messages held back are passed on as usual.
  void Reached();
#else
  DisplayCheck() {}
  void Reached() {}
#endif

  DisplayCheck(const DisplayCheck&) = delete;
  DisplayCheck& operator=(const DisplayCheck&) = delete;
};
