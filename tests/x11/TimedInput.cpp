/*
 * The class drives the server over a private XCB connection that the constructor opens and the
 * destructor closes. Watch comes before the waits for unmap and focus, since the events it asks
 * for are what wakes them. Read alone takes events off the connection and files unmaps in
 * unmapped_, so one that arrives during a wait for focus is still there for AwaitUnmap. Keys,
 * buttons and motion go through Fake, which only queues a request; its callers flush.
 */
#include "TimedInput.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>
#include <X11/keysym.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <poll.h>

namespace {

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// XCB hands out replies, events and errors as malloc'd memory that the caller must free. A null
// reply is fine: unique_ptr then skips the deleter, and callers test for null.
template <typename Reply>
Owned<Reply> Own(Reply* reply) {
  return Owned<Reply>(reply, &std::free);
}

}  // namespace

TimedInput::TimedInput() {
  // A failed connect still returns an object, never null, which must go to xcb_disconnect; so the
  // destructor needs no check.
  connection_ = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection_)) return;
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  const auto version =
      Own(xcb_test_get_version_reply(connection_, xcb_test_get_version(connection_, 2, 2), nullptr));
  xtest_ = version != nullptr;
}

TimedInput::~TimedInput() { xcb_disconnect(connection_); }

bool TimedInput::Watch(std::uint32_t window) {
  const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE;
  // The checked form waits for the server's answer, so the mask is in force once Watch returns,
  // and an unknown window shows up here as an error.
  const xcb_void_cookie_t done = xcb_change_window_attributes_checked(connection_, window, XCB_CW_EVENT_MASK, &mask);
  return Own(xcb_request_check(connection_, done)) == nullptr;
}

bool TimedInput::Read(std::chrono::steady_clock::time_point end) {
  bool any = false;
  while (true) {
    // Drains the queue before any sleep: XCB may already have read events into memory, and poll on
    // the socket would not report those.
    while (const auto event = Own(xcb_poll_for_event(connection_))) {
      any = true;
      // The top bit marks an event sent by a client with SendEvent; without it 0x92 reads as 0x12,
      // an unmap.
      if ((event->response_type & 0x7F) == XCB_UNMAP_NOTIFY) {
        unmapped_.insert(reinterpret_cast<const xcb_unmap_notify_event_t*>(event.get())->window);
      }
    }
    if (any) return true;
    if (xcb_connection_has_error(connection_)) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    // A remainder under a millisecond truncates to 0 and ends the wait; a negative one passed to
    // poll would wait without limit.
    if (left <= 0) return false;
    pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
    if (::poll(&readable, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
  }
}

bool TimedInput::AwaitUnmap(std::uint32_t window, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // An unmap recorded before the call counts at once. Erasing it makes the next call wait for a
  // new one.
  while (!unmapped_.contains(window)) {
    if (!Read(end)) return false;
  }
  unmapped_.erase(window);
  return true;
}

bool TimedInput::AwaitFocus(std::uint32_t window, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (true) {
    // Asking before sleeping loses nothing: a change of focus after this reply is queued as an
    // event and wakes Read.
    const auto focus = Own(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    if (!focus) return false;
    if (focus->focus == window) return true;
    if (!Read(end)) return false;  // the next change of the focus, or any other news
  }
}

// The place matters for motion only; buttons and keys act where the pointer and focus are.
// XCB_CURRENT_TIME is 0, which here means no delay.
void TimedInput::Fake(std::uint8_t type, std::uint8_t detail, QPoint at) {
  xcb_test_fake_input(connection_, type, detail, XCB_CURRENT_TIME, root_, static_cast<std::int16_t>(at.x()),
                      static_cast<std::int16_t>(at.y()), 0);
}

void TimedInput::MoveTo(QPoint at) {
  Fake(XCB_MOTION_NOTIFY, 0, at);  // detail 0: to the place given, not by it
  xcb_flush(connection_);
}

void TimedInput::Click(int button) {
  Fake(XCB_BUTTON_PRESS, static_cast<std::uint8_t>(button));
  Fake(XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(button));
  xcb_flush(connection_);
}

bool TimedInput::Key(std::uint32_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  const auto map = Own(xcb_get_keyboard_mapping_reply(
      connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, static_cast<std::uint8_t>(count)),
      nullptr));
  if (!map) return false;
  const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(map.get());
  const int perKey = map->keysyms_per_keycode;
  for (int key = 0; key < count; ++key) {
    // The map holds perKey symbols for each keycode from min_keycode on. With min_keycode 8 and
    // perKey 7, key 28 reads keysyms[196] and gives keycode 36.
    if (keysyms[key * perKey] != keysym) continue;  // the key's own symbol, without Shift
    const auto code = static_cast<std::uint8_t>(setup->min_keycode + key);
    Fake(XCB_KEY_PRESS, code);
    Fake(XCB_KEY_RELEASE, code);
    xcb_flush(connection_);
    return true;
  }
  return false;
}

void TimedInput::Pause(std::chrono::microseconds delay) {
  timespec until{};
  ::clock_gettime(CLOCK_MONOTONIC, &until);
  // Carries whole seconds over: 900,000,000 ns plus a delay of 250 ms makes 1,150,000,000, so one
  // second more and 150,000,000 ns. The absolute deadline keeps a sleep resumed after a signal
  // from growing longer.
  const long long nanoseconds = until.tv_nsec + std::chrono::nanoseconds(delay).count();
  until.tv_sec += static_cast<time_t>(nanoseconds / 1000000000);
  until.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

void TimedInput::Button(int button, bool pressed) {
  Fake(pressed ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(button));
  xcb_flush(connection_);
}

TimedInput::Stroke TimedInput::StrokeFor(std::uint32_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  const auto map = Own(xcb_get_keyboard_mapping_reply(
      connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, static_cast<std::uint8_t>(count)),
      nullptr));
  if (!map) return {};
  const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(map.get());
  const int perKey = map->keysyms_per_keycode;
  // All keys are searched on the plain level before the shifted one, so Shift is asked for only
  // when no key gives the symbol without it.
  for (int level = 0; level < 2 && level < perKey; ++level) {
    for (int key = 0; key < count; ++key) {
      if (keysyms[key * perKey + level] == keysym) {
        return {static_cast<std::uint8_t>(setup->min_keycode + key), level == 1};
      }
    }
  }
  return {};
}

bool TimedInput::Hold(std::uint32_t keysym, bool down) {
  const Stroke stroke = StrokeFor(keysym);
  // Code 0 can mean "none" because X keycodes start at 8.
  if (!stroke.code) return false;
  Fake(down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, stroke.code);
  xcb_flush(connection_);
  return true;
}

bool TimedInput::Key(std::uint32_t keysym, bool shift, bool control) {
  const Stroke stroke = StrokeFor(keysym);
  const Stroke shiftKey = StrokeFor(XK_Shift_L);
  const Stroke controlKey = StrokeFor(XK_Control_L);
  // All three keys are looked up before the first press, so a failure leaves no modifier held
  // down.
  if (!stroke.code || !shiftKey.code || !controlKey.code) return false;
  shift = shift || stroke.shift;
  if (control) Fake(XCB_KEY_PRESS, controlKey.code);
  if (shift) Fake(XCB_KEY_PRESS, shiftKey.code);
  Fake(XCB_KEY_PRESS, stroke.code);
  Fake(XCB_KEY_RELEASE, stroke.code);
  if (shift) Fake(XCB_KEY_RELEASE, shiftKey.code);
  if (control) Fake(XCB_KEY_RELEASE, controlKey.code);
  xcb_flush(connection_);
  return true;
}

void TimedInput::Sync() {
  // The server handles one connection's requests in order, so a reply to this one means the
  // earlier ones are done. Its content is of no interest.
  std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

bool TimedInput::AwaitNoGrab(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (true) {
    // Tries the grab itself, since no event tells that another client's grab has ended; success
    // shows that none is active. It must be released and flushed at once, or this connection would
    // keep the pointer from the program.
    const auto grab = Own(xcb_grab_pointer_reply(
        connection_,
        xcb_grab_pointer(connection_, 0, root_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                         XCB_CURRENT_TIME),
        nullptr));
    if (grab && grab->status == XCB_GRAB_STATUS_SUCCESS) {
      xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
      xcb_flush(connection_);
      return true;
    }
    if (std::chrono::steady_clock::now() >= end) return false;
    Pause(std::chrono::milliseconds(1));
  }
}
