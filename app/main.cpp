// The program: one window, the event loop, and exit code 0 when it closes.
#include <QIcon>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

#include "TApplication.h"
#include "Unit1.h"

// Only X11 and Wayland desktops are found through the environment; Windows
// and macOS always have their own.
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#define GBAVIEW_CHECKS_DISPLAY
#endif

namespace {

#ifdef GBAVIEW_CHECKS_DISPLAY
// Qt aborts with a page of text when no display can be reached; say it in
// one line instead.
bool DisplayReachable() {
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef GBAVIEW_CHECKS_DISPLAY
  if (!DisplayReachable()) {
    std::fprintf(stderr, "gbaview: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
    return 1;
  }
#endif
  TApplication application(argc, argv);
  application.setWindowIcon(QIcon(QStringLiteral(":/gbaview.png")));
  TForm1 form;
  form.show();
  application.exec();
  return 0;
}
