// Runs a command, the whole test suite, in surroundings such as a user's
// desktop terminal has: a live X display, a session bus, a Wayland socket,
// a runtime folder and a home of a user's, Qt's settings of a desktop, and
// no locale. These are decoys of its own, which it watches: afterwards no
// program may have connected to the display, the bus or the socket, and the
// display's root window, the runtime folder and the home are as they were.
//   surroundings_check x11|wayland COMMAND [ARGUMENTS...]
// An X11 desktop names its display alone; a Wayland desktop names both, and
// some programs (the accessibility bus among them) go by which is named.
// Exits with the command's status where nothing was touched, else with 1
// and what was.
#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QStringList>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "ServerProcess.h"
#include "TempDir.h"

namespace {

using testing_support::TempDir;

// Every property of the root window, by name, with its type and value.
std::map<std::string, std::string> RootProperties(const std::string& display) {
  std::map<std::string, std::string> found;
  xcb_connection_t* x = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(x)) {
    xcb_disconnect(x);
    return {{"(no connection)", ""}};
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  const std::unique_ptr<xcb_list_properties_reply_t, decltype(&std::free)> list(
      xcb_list_properties_reply(x, xcb_list_properties(x, root), nullptr), &std::free);
  if (list) {
    const xcb_atom_t* atoms = xcb_list_properties_atoms(list.get());
    for (int i = 0; i < xcb_list_properties_atoms_length(list.get()); ++i) {
      const std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&std::free)> name(
          xcb_get_atom_name_reply(x, xcb_get_atom_name(x, atoms[i]), nullptr), &std::free);
      const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> value(
          xcb_get_property_reply(x, xcb_get_property(x, 0, root, atoms[i], XCB_ATOM_ANY, 0, 1 << 16), nullptr),
          &std::free);
      if (!name || !value) continue;
      const std::string key(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()));
      found[key] = std::to_string(value->type) + ":" +
                   std::string(static_cast<const char*>(xcb_get_property_value(value.get())),
                               xcb_get_property_value_length(value.get()));
    }
  }
  xcb_disconnect(x);
  return found;
}

// The names on the bus, and the unique name it gives this connection: the
// bus numbers connections one after the other, so the next one tells
// whether anyone else came in between.
struct BusState {
  QStringList names;
  QString own;
};

BusState ReadBus(const QString& address) {
  BusState state;
  {
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("decoy"));
    if (bus.isConnected()) {
      state.own = bus.baseService();
      state.names = bus.interface()->registeredServiceNames().value();
      state.names.removeAll(state.own);
      state.names.sort();
    }
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("decoy"));
  return state;
}

int UniqueNumber(const QString& name) { return name.section('.', -1).toInt(); }

// Every file under folder, with its kind, size and time of change.
std::map<std::string, std::string> Files(const std::filesystem::path& folder) {
  std::map<std::string, std::string> found;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    const auto status = it->symlink_status();
    std::string what = std::to_string(static_cast<int>(status.type()));
    if (it->is_regular_file()) {
      what += " " + std::to_string(it->file_size()) + " " +
              std::to_string(it->last_write_time().time_since_epoch().count());
    }
    found[std::filesystem::relative(it->path(), folder).string()] = what;
  }
  return found;
}

template <typename Map>
void Compare(const char* what, const Map& before, const Map& after, std::vector<std::string>& touched) {
  for (const auto& [name, value] : before) {
    const auto now = after.find(name);
    if (now == after.end()) {
      touched.push_back(std::string(what) + ": " + name + " went");
    } else if (now->second != value) {
      touched.push_back(std::string(what) + ": " + name + " changed");
    }
  }
  for (const auto& [name, value] : after) {
    if (!before.contains(name)) touched.push_back(std::string(what) + ": " + name + " came");
  }
}

// The clients the audited X server saw connect in its log from offset on.
std::vector<std::string> Connections(const std::filesystem::path& log, std::streamoff offset) {
  std::ifstream in(log);
  in.seekg(offset);
  std::vector<std::string> found;
  for (std::string line; std::getline(in, line);) {
    if (line.find(" connected from ") != std::string::npos) found.push_back(line);
  }
  return found;
}

std::streamoff SizeOf(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  return error ? 0 : static_cast<std::streamoff>(size);
}

int Run(char** command) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::execvp(command[0], command);
    std::perror(command[0]);
    ::_exit(127);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return 1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string desktop = argc > 1 ? argv[1] : "";
  if (argc < 3 || (desktop != "x11" && desktop != "wayland")) {
    std::fprintf(stderr, "usage: %s x11|wayland COMMAND [ARGUMENTS...]\n", argv[0]);
    return 2;
  }
  const TempDir logs;
  const TempDir home;
  const TempDir runtime;
  home.Write(".profile", {'#', '\n'});

  // The user's display, whose log names every client that connects.
  const std::filesystem::path xLog = logs.path() / "x.log";
  pid_t x = -1;
  const std::string number = testing_support::StartServer(
      x, {GBAVIEW_WITH_XVFB, "--server", "{fd}", "-audit", "2"}, [&](int) {
        const int out = ::open(xLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        return out >= 0 && ::dup2(out, 2) >= 0;
      });
  // The user's session bus, and the accessibility bus a desktop keeps on it.
  pid_t bus = -1;
  const std::string busAddress = testing_support::StartSessionBus(bus, runtime.path());
  // The user's compositor: a socket that only listens, so that a client that
  // connects is left waiting in its queue, where it shows afterwards.
  const std::filesystem::path wayland = runtime.path() / "wayland-0";
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, wayland.c_str(), sizeof address.sun_path - 1);
  const bool listening = socket >= 0 && ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                         ::listen(socket, 128) == 0;
  const auto stopAll = [&] {
    testing_support::StopServer(bus);
    testing_support::StopServer(x);
  };
  if (number.empty() || busAddress.empty() || !listening) {
    std::fprintf(stderr, "surroundings_check: cannot set up the decoys (Xvfb, dbus-daemon, a socket)\n");
    stopAll();
    return 1;
  }
  const std::string display = ":" + number;
  QCoreApplication application(argc, argv);

  const auto properties = RootProperties(display);
  const BusState busBefore = ReadBus(QString::fromStdString(busAddress));
  const auto homeBefore = Files(home.path());
  const auto runtimeBefore = Files(runtime.path());
  const std::streamoff xLogAt = SizeOf(xLog);

  // A desktop terminal's environment; no locale at all.
  for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LC_NUMERIC", "LC_COLLATE"}) {
    ::unsetenv(name);
  }
  ::setenv("DISPLAY", display.c_str(), 1);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  ::setenv("HOME", home.path().c_str(), 1);
  ::setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
  ::setenv("QT_SCALE_FACTOR", "1.25", 1);
  ::setenv("QT_ACCESSIBILITY", "1", 1);
  if (desktop == "wayland") {
    ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    ::setenv("XDG_SESSION_TYPE", "wayland", 1);
    ::setenv("QT_QPA_PLATFORM", "wayland;xcb", 1);
  } else {
    ::setenv("XDG_SESSION_TYPE", "x11", 1);
  }
  std::fprintf(stderr,
               "surroundings_check: running %s as from a terminal of %s desktop: DISPLAY=%s "
               "DBUS_SESSION_BUS_ADDRESS=%s%s%s, no locale\n",
               argv[2], desktop == "wayland" ? "a Wayland" : "an X11", display.c_str(), busAddress.c_str(),
               desktop == "wayland" ? " WAYLAND_DISPLAY=" : "", desktop == "wayland" ? wayland.c_str() : "");
  const int status = Run(argv + 2);

  std::vector<std::string> touched;
  for (const std::string& line : Connections(xLog, xLogAt)) touched.push_back("display: " + line);
  if (::accept(socket, nullptr, nullptr) >= 0) touched.push_back("Wayland socket: a client connected");
  if (!std::filesystem::is_socket(wayland)) touched.push_back("Wayland socket: gone");
  const BusState busAfter = ReadBus(QString::fromStdString(busAddress));
  if (UniqueNumber(busAfter.own) != UniqueNumber(busBefore.own) + 1) {
    touched.push_back("session bus: " +
                      std::to_string(UniqueNumber(busAfter.own) - UniqueNumber(busBefore.own) - 1) +
                      " connections came and went");
  }
  if (busAfter.names != busBefore.names) {
    touched.push_back("session bus: names were " + busBefore.names.join(' ').toStdString() + ", are " +
                      busAfter.names.join(' ').toStdString());
  }
  Compare("root window property", properties, RootProperties(display), touched);
  Compare("home", homeBefore, Files(home.path()), touched);
  Compare("runtime folder", runtimeBefore, Files(runtime.path()), touched);
  ::close(socket);
  stopAll();

  constexpr std::size_t kShown = 20;
  for (std::size_t i = 0; i < touched.size() && i < kShown; ++i) {
    std::fprintf(stderr, "surroundings_check: touched: %s\n", touched[i].c_str());
  }
  if (touched.size() > kShown) std::fprintf(stderr, "surroundings_check: and %zu more\n", touched.size() - kShown);
  if (!touched.empty()) return 1;
  std::fprintf(stderr, "surroundings_check: the decoys are as they were; the command exited with %d\n", status);
  return status;
}
