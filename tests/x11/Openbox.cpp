#include "Openbox.h"

#include <QProcessEnvironment>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "ScreenChecks.h"

namespace {

struct Connection {
  Connection() : x(xcb_connect(nullptr, nullptr)) {}
  ~Connection() { xcb_disconnect(x); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  bool Good() const { return xcb_connection_has_error(x) == 0; }
  xcb_window_t Root() const { return xcb_setup_roots_iterator(xcb_get_setup(x)).data->root; }
  xcb_connection_t* x;
};

// A window manager that manages the screen names a window of its own in
// the root's _NET_SUPPORTING_WM_CHECK, which names itself there too; the
// name outlives a manager that has gone, its window does not.
bool Managed() {
  Connection connection;
  if (!connection.Good()) return false;
  constexpr const char* kCheck = "_NET_SUPPORTING_WM_CHECK";
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(connection.x,
                            xcb_intern_atom(connection.x, 1, static_cast<std::uint16_t>(std::strlen(kCheck)), kCheck),
                            nullptr),
      &std::free);
  if (!atom || atom->atom == XCB_ATOM_NONE) return false;
  const auto named = [&](xcb_window_t window) -> xcb_window_t {
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(
            connection.x, xcb_get_property(connection.x, 0, window, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr),
        &std::free);
    if (!property || xcb_get_property_value_length(property.get()) != 4) return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(property.get()));
  };
  const xcb_window_t check = named(connection.Root());
  return check != XCB_WINDOW_NONE && named(check) == check;
}

}  // namespace

Openbox::~Openbox() {
  process_.terminate();
  if (!process_.waitForFinished(5000)) {
    process_.kill();
    process_.waitForFinished();
  }
}

bool Openbox::Start() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Its settings are the stock ones, and what it writes goes to a home of
  // its own.
  environment.insert(QStringLiteral("HOME"), QString::fromStdString(home_.path().string()));
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
    environment.remove(QString::fromLatin1(name));
  }
  process_.setProcessEnvironment(environment);
  process_.setProcessChannelMode(QProcess::ForwardedChannels);
  process_.start(QStringLiteral("openbox"), {});
  if (!process_.waitForStarted()) return false;
  return testing_support::WaitUntil([&] { return Managed() || process_.state() != QProcess::Running; }) &&
         process_.state() == QProcess::Running;
}

std::uint32_t Openbox::FrameOf(std::uint32_t window) {
  Connection connection;
  if (!connection.Good()) return 0;
  for (xcb_window_t at = window;;) {
    const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection.x, xcb_query_tree(connection.x, at), nullptr), &std::free);
    if (!tree) return 0;
    if (tree->parent == tree->root) return at == window ? 0 : at;
    at = tree->parent;
  }
}
