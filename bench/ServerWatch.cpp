/*
 * Drives and observes windows through an X connection of its own: it fakes mouse input with XTEST,
 * follows drawing with DAMAGE and keeps track of new top-level windows. TakeEvents empties the
 * event queue into changed_, made_ and newMapped_, and the questions and waits are answered from
 * those three. WatchPixels has to come before PixelsChanged, and WatchMaps before the waits for
 * windows.
 */
#include "ServerWatch.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <poll.h>

namespace {

// Replies and events from xcb are malloc'd and belong to the caller; a null one is held without
// being freed.
template <typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> Own(Reply* reply) {
  return {reply, &std::free};
}

}  // namespace

ServerWatch::ServerWatch() : connection_(xcb_connect(nullptr, nullptr)) {
  if (xcb_connection_has_error(connection_)) return;
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
  if (!damage || !damage->present) return;
  damageEvent_ = damage->first_event;
  // DAMAGE takes no request before its version is asked.
  const auto damageVersion = Own(xcb_damage_query_version_reply(
      connection_, xcb_damage_query_version(connection_, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
      nullptr));
  const auto testVersion =
      Own(xcb_test_get_version_reply(connection_, xcb_test_get_version(connection_, 2, 2), nullptr));
  // A reply is null when its request failed, so both extensions must have answered.
  ready_ = damageVersion && testVersion;
}

ServerWatch::~ServerWatch() {
  StopWatchingPixels();
  xcb_disconnect(connection_);
}

int ServerWatch::FileDescriptor() const { return xcb_get_file_descriptor(connection_); }

void ServerWatch::Fake(std::uint8_t type, std::uint8_t detail, QPoint at) {
  xcb_test_fake_input(connection_, type, detail, XCB_CURRENT_TIME, root_, static_cast<std::int16_t>(at.x()),
                      static_cast<std::int16_t>(at.y()), 0);
  // xcb buffers requests; unflushed, the input might not reach the server until much later.
  xcb_flush(connection_);
}

void ServerWatch::MoveTo(QPoint at) { Fake(XCB_MOTION_NOTIFY, 0, at); }  // 0: to the place, not by it
void ServerWatch::Press() { Fake(XCB_BUTTON_PRESS, 1); }
void ServerWatch::Release() { Fake(XCB_BUTTON_RELEASE, 1); }

bool ServerWatch::WatchPixels(std::uint32_t window, const QRect& area) {
  StopWatchingPixels();
  damage_ = xcb_generate_id(connection_);
  // Every drawing is told as the rectangle it covered, without the
  // acknowledgements that the other report levels need.
  const xcb_void_cookie_t done =
      xcb_damage_create_checked(connection_, damage_, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
  // The check waits for the server's answer, so on success drawing is already being reported when
  // this returns.
  if (Own(xcb_request_check(connection_, done))) {
    damage_ = 0;
    return false;
  }
  watched_ = area;
  changed_ = {};
  return true;
}

void ServerWatch::StopWatchingPixels() {
  if (!damage_) return;
  xcb_damage_destroy(connection_, damage_);
  xcb_flush(connection_);
  damage_ = 0;
}

// True once the drawings together have covered the whole watched area, which starts the count
// anew. With 256 by 256 watched, a drawing of the upper 128 rows gives false and is remembered;
// one of the lower 128 then gives true.
bool ServerWatch::PixelsChanged() {
  TakeEvents();
  if (!(QRegion(watched_) - changed_).isEmpty()) return false;
  changed_ = {};
  return true;
}

void ServerWatch::ForgetChanges() {
  // Drawings already queued must be taken first, or they would count as new ones later.
  TakeEvents();
  changed_ = {};
}

void ServerWatch::Sync() {
  // The server answers requests in order, so this reply means that it has handled all earlier ones
  // and sent the events they caused.
  Own(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  TakeEvents();
}

void ServerWatch::WatchMaps() {
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
  Sync();  // from here on it tells
}

bool ServerWatch::TakeEvents() {
  bool any = false;
  while (const auto event = Own(xcb_poll_for_event(connection_))) {
    any = true;
    // The top bit only marks an event sent by another client.
    const int type = event->response_type & 0x7F;
    if (damage_ && type == damageEvent_ + XCB_DAMAGE_NOTIFY) {
      const auto* damage = reinterpret_cast<const xcb_damage_notify_event_t*>(event.get());
      const QRect area(damage->area.x, damage->area.y, damage->area.width, damage->area.height);
      // Reports for a damage object since destroyed may still be queued.
      if (damage->damage == damage_) changed_ += area.intersected(watched_);
    } else if (type == XCB_CREATE_NOTIFY) {
      const auto* made = reinterpret_cast<const xcb_create_notify_event_t*>(event.get());
      if (!made->override_redirect) made_.insert(made->window);
    } else if (type == XCB_MAP_NOTIFY) {
      if (made_.contains(reinterpret_cast<const xcb_map_notify_event_t*>(event.get())->window)) newMapped_ = true;
    } else if (type == XCB_DESTROY_NOTIFY) {
      made_.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get())->window);
    } else if (type == XCB_REPARENT_NOTIFY) {
      // Put in a window manager's frame, the window goes with the frame.
      const auto* moved = reinterpret_cast<const xcb_reparent_notify_event_t*>(event.get());
      // The root's mask tells only of its direct children: the window's end would go unreported,
      // and made_ would never empty.
      if (moved->parent != root_) made_.erase(moved->window);
    }
  }
  return any;
}

template <typename Done>
bool ServerWatch::AwaitEvents(Done done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (true) {
    // Events xcb has already read into its queue do not make the descriptor readable, so they are
    // taken before poll sleeps.
    TakeEvents();
    if (done()) return true;
    if (xcb_connection_has_error(connection_)) return false;
    // Counted anew each round, so that unrelated events do not stretch the wait: of 500 ms, 300
    // are left after a wake at 200.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd readable{FileDescriptor(), POLLIN, 0};
    if (::poll(&readable, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
  }
}

bool ServerWatch::AwaitNewWindowMapped(std::chrono::milliseconds limit) {
  // newMapped_ stays set until ForgetWindowsMade, so an earlier window would end this wait at
  // once.
  return AwaitEvents([this] { return newMapped_; }, limit);
}

bool ServerWatch::AwaitWindowsMadeGone(std::chrono::milliseconds limit) {
  // Also true at once when no window has been made yet.
  return AwaitEvents([this] { return made_.empty(); }, limit);
}

void ServerWatch::ForgetWindowsMade() {
  TakeEvents();
  made_.clear();
  newMapped_ = false;
}

QImage ServerWatch::Pixels(std::uint32_t window, const QRect& rectangle) {
  const auto image = Own(xcb_get_image_reply(
      connection_,
      xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<std::int16_t>(rectangle.x()),
                    static_cast<std::int16_t>(rectangle.y()), static_cast<std::uint16_t>(rectangle.width()),
                    static_cast<std::uint16_t>(rectangle.height()), ~0u),
      nullptr));
  // The screen of the benchmarks' server is 24 bits deep, held in 32.
  const auto bytes = static_cast<qsizetype>(rectangle.width()) * rectangle.height() * 4;
  if (!image || image->depth != 24 || xcb_get_image_data_length(image.get()) != bytes) return {};
  // This QImage only borrows the reply's memory, which is freed on return; copy() gives the result
  // its own.
  return QImage(xcb_get_image_data(image.get()), rectangle.width(), rectangle.height(), rectangle.width() * 4,
                QImage::Format_RGB32)
      .copy();
}
