// A private sway compositor on a headless output of its own, drawn by the
// pixman renderer, so that the tests need neither a GPU nor a seat. The
// screen is read back with grim, which talks to the compositor as any
// Wayland client does.
#pragma once

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <string>
#include <sys/types.h>

#include "TempDir.h"

class Sway {
 public:
  static constexpr QSize kScreen{1024, 768};

  Sway() = default;
  Sway(const Sway&) = delete;
  Sway& operator=(const Sway&) = delete;
  ~Sway();

  // Starts the compositor; on failure says why in error.
  bool Start(std::string& error);

  // Where clients connect: the socket's full path, good for WAYLAND_DISPLAY.
  const std::string& Socket() const { return socket_; }
  // The compositor's control socket, for swaymsg.
  const std::string& ControlSocket() const { return controlSocket_; }

 private:
  std::unique_ptr<testing_support::TempDir> runtime_;
  pid_t pid_ = -1;
  std::string socket_;
  std::string controlSocket_;
};

// A window on the screen, as the compositor placed it.
struct ShownWindow {
  QString title;
  QRect content;  // where its surface's top-left pixel stands, and its size
  qint64 id = 0;  // the compositor's own number for it
};

// The windows of process pid that are on the screen now.
QList<ShownWindow> WindowsOf(qint64 pid);

// Asks the window of process pid with that title to close, as its close
// button would; false if the compositor refused.
bool AskToClose(qint64 pid, const QString& title);

// The screen's pixels within area, as the compositor shows them.
QImage Screenshot(const QRect& area);
