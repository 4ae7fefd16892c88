#include "Sway.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <grp.h>
#include <pwd.h>
#include <sstream>
#include <unistd.h>

#include "RunTool.h"
#include "ServerProcess.h"

namespace {

// No bar, no frames, every window floating at the size it asks for, and no
// focus following the pointer. The main window goes to a whole pixel: sway
// centres a floating window, at a half pixel where the sizes' difference is
// odd, and then draws it a half pixel off from where the pointer's
// coordinates on it are counted. The last line says that the compositor is
// up, and where.
constexpr const char* kConfig =
    "xwayland disable\n"
    "output HEADLESS-1 mode 1024x768 position 0 0\n"
    "default_border none\n"
    "default_floating_border none\n"
    "focus_follows_mouse no\n"
    "for_window [title=\".*\"] floating enable\n"
    "for_window [title=\"^Form1$\"] move position 100 100\n"
    "exec echo \"$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY $SWAYSOCK\" >&$SWAY_READY_FD\n";

std::string Tail(const std::filesystem::path& log) {
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

void CollectWindows(const QJsonObject& node, qint64 pid, QList<ShownWindow>& found) {
  if (node.value("pid").toInteger() == pid && node.value("visible").toBool()) {
    const QJsonObject outer = node.value("rect").toObject();
    const QJsonObject inner = node.value("window_rect").toObject();
    found.append({node.value("name").toString(),
                  QRect(outer.value("x").toInt() + inner.value("x").toInt(),
                        outer.value("y").toInt() + inner.value("y").toInt(), inner.value("width").toInt(),
                        inner.value("height").toInt()),
                  node.value("id").toInteger()});
  }
  for (const char* children : {"nodes", "floating_nodes"}) {
    for (const QJsonValue child : node.value(children).toArray()) {
      CollectWindows(child.toObject(), pid, found);
    }
  }
}

}  // namespace

Sway::~Sway() { testing_support::StopServer(pid_); }

bool Sway::Start(std::string& error) {
  runtime_ = std::make_unique<testing_support::TempDir>();
  const std::filesystem::path& dir = runtime_->path();
  const std::filesystem::path config = dir / "config";
  const std::filesystem::path log = dir / "sway.log";
  std::ofstream(config) << kConfig;

  // sway refuses to run as root; there it runs as nobody, in a runtime
  // folder made over to nobody. The tests, as root, reach its sockets all
  // the same.
  const bool root = ::geteuid() == 0;
  const passwd* user = root ? ::getpwnam("nobody") : nullptr;
  if (root && !user) {
    error = "sway refuses to run as root, and there is no user nobody to run it as";
    return false;
  }
  if (user) {
    for (const auto& path : {dir, config}) {
      if (::chown(path.c_str(), user->pw_uid, user->pw_gid) != 0) {
        error = "cannot hand " + path.string() + " to nobody";
        return false;
      }
    }
  }
  const auto inChild = [&](int readyFd) {
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) return false;
    if (user && (::fchown(out, user->pw_uid, user->pw_gid) != 0 || ::setgroups(0, nullptr) != 0 ||
                 ::setgid(user->pw_gid) != 0 || ::setuid(user->pw_uid) != 0)) {
      return false;
    }
    for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY", "SWAYSOCK"}) ::unsetenv(name);
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    ::setenv("HOME", dir.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", dir.c_str(), 1);
    ::setenv("WLR_BACKENDS", "headless", 1);
    ::setenv("WLR_RENDERER", "pixman", 1);
    ::setenv("WLR_LIBINPUT_NO_DEVICES", "1", 1);
    ::setenv("SWAY_READY_FD", std::to_string(readyFd).c_str(), 1);
    return true;
  };
  const std::string ready = testing_support::StartServer(pid_, {"sway", "-c", config.string()}, inChild);
  const auto space = ready.find(' ');
  if (space == std::string::npos) {
    error = "sway did not come up (scripts/install-deps installs it); it said:\n" + Tail(log);
    return false;
  }
  socket_ = ready.substr(0, space);
  controlSocket_ = ready.substr(space + 1);
  return true;
}

QList<ShownWindow> WindowsOf(qint64 pid) {
  QList<ShownWindow> found;
  const auto tree = testing_support::RunTool(QStringLiteral("swaymsg"), {"-r", "-t", "get_tree"});
  if (tree) CollectWindows(QJsonDocument::fromJson(*tree).object(), pid, found);
  return found;
}

bool AskToClose(qint64 pid, const QString& title) {
  const QString criteria = QStringLiteral("[pid=%1 title=\"^%2$\"]").arg(pid).arg(title);
  return testing_support::RunTool(QStringLiteral("swaymsg"), {criteria, QStringLiteral("kill")}).has_value();
}

QImage Screenshot(const QRect& area) {
  const QString region =
      QStringLiteral("%1,%2 %3x%4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
  const auto picture = testing_support::RunTool(QStringLiteral("grim"), {"-g", region, "-t", "ppm", "-"});
  if (!picture) return {};
  return QImage::fromData(*picture, "PPM").convertToFormat(QImage::Format_RGB32);
}
