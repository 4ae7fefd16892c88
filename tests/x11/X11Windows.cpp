/*
 * Each function asks the server afresh over Qt's connection and keeps nothing between calls, so an
 * answer holds only for the moment it was given. Windows are passed as decimal text, the form in
 * which ViewableWindowsOf returns them, and turned back into ids with toUInt. A window may vanish
 * between two requests; its reply is then null, and the functions answer with an empty value or
 * false, or pass over that window. Replies are malloc'd by XCB and freed by their unique_ptr,
 * while the connection stays Qt's and is never closed here.
 */
#include "X11Windows.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Needs a living QGuiApplication. The result is null when Qt runs on a platform other than X11,
// and callers check for that.
xcb_connection_t* Connection() {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

// The 0 lets the server create the name if it is new, so XCB_ATOM_NONE comes back only when the
// request fails. Each call is a round trip to the server.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(connection,
                            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                            nullptr),
      &std::free);
  return atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

// The place and size of a window on the screen, its inside alone where a
// window manager has framed it. (xdotool's getwindowgeometry counts the
// frame's offset twice.)
QRect Geometry(const QString& window) {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) return {};
  xcb_connection_t* connection = x11->connection();
  const auto id = static_cast<xcb_window_t>(window.toUInt());
  const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> size(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), &std::free);
  if (!size) return {};
  // The geometry reply gives a position relative to the parent, which may be a frame, so the
  // window's own corner (0, 0) is translated to the root instead. Without borders, a window at (4,
  // 24) in a frame at (100, 50) comes out at (104, 74).
  const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> place(
      xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, size->root, 0, 0),
                                      nullptr),
      &std::free);
  if (!place) return {};
  return {place->dst_x, place->dst_y, size->width, size->height};
}

// The windows on the screen that the process pid made (that carry its id
// in _NET_WM_PID, as Qt's windows do), top-level and framed ones alike, in
// the order of the window tree. (xdotool's search for a process's windows
// takes in a window manager's frames, which carry no process id.)
QStringList ViewableWindowsOf(qint64 pid) {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) return {};
  xcb_connection_t* connection = x11->connection();
  constexpr const char* kPid = "_NET_WM_PID";
  // The 1 asks for the atom only if it exists already; if it does not, no window can carry the
  // property and the search is over.
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(
          connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(kPid)), kPid), nullptr),
      &std::free);
  if (!atom || atom->atom == XCB_ATOM_NONE) return {};
  QStringList found;
  // A queue, taken from the front and filled at the back, walks the tree level by level from the
  // root of the first screen.
  std::vector<xcb_window_t> pending{xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root};
  while (!pending.empty()) {
    const xcb_window_t window = pending.front();
    pending.erase(pending.begin());
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr),
        &std::free);
    // Skipping the whole subtree loses nothing: a window is viewable only when all its ancestors
    // are mapped.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> owner(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr),
        &std::free);
    // A missing property, or one of another type, has a value of length 0. The check for 4 bytes
    // must come before the value is read as a 32-bit number.
    if (owner && xcb_get_property_value_length(owner.get()) == 4 &&
        *static_cast<const std::uint32_t*>(xcb_get_property_value(owner.get())) == pid) {
      found << QString::number(window);
      continue;  // what stands in the program's window is the program's own
    }
    const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr), &std::free);
    if (!tree) continue;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    pending.insert(pending.end(), children, children + xcb_query_tree_children_length(tree.get()));
  }
  return found;
}

QString TitleOf(const QString& window) {
  xcb_connection_t* connection = Connection();
  if (!connection) return {};
  // The length counts units of four bytes, so at most 4096 bytes of title are read. A title that
  // is unset or not of type UTF8_STRING gives an empty string.
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> name(
      xcb_get_property_reply(connection,
                             xcb_get_property(connection, 0, static_cast<xcb_window_t>(window.toUInt()),
                                              Atom(connection, "_NET_WM_NAME"), Atom(connection, "UTF8_STRING"), 0,
                                              1024),
                             nullptr),
      &std::free);
  if (!name) return {};
  return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name.get())),
                           xcb_get_property_value_length(name.get()));
}

bool OverridesRedirect(const QString& window) {
  xcb_connection_t* connection = Connection();
  if (!connection) return false;
  const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
      xcb_get_window_attributes_reply(
          connection, xcb_get_window_attributes(connection, static_cast<xcb_window_t>(window.toUInt())), nullptr),
      &std::free);
  // False also stands for a window that is gone, so it does not prove that the window exists.
  return attributes && attributes->override_redirect;
}

bool HasKeyboardIn(const QString& window) {
  xcb_connection_t* connection = Connection();
  if (!connection) return false;
  const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
      xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr), &std::free);
  if (!focus) return false;
  const auto wanted = static_cast<xcb_window_t>(window.toUInt());
  // Climbs from the focused window towards the root, comparing before each step, so focus on the
  // window itself counts as well as focus on a descendant. Focus may also be none, which ends the
  // loop at once, or the special value 1 (PointerRoot), which is no window: its tree query fails
  // and the answer is false.
  for (xcb_window_t at = focus->focus; at != XCB_WINDOW_NONE;) {
    if (at == wanted) return true;
    const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, at), nullptr), &std::free);
    // The root has no parent, so reaching it without a match ends the search.
    if (!tree || tree->parent == XCB_WINDOW_NONE) return false;
    at = tree->parent;
  }
  return false;
}
