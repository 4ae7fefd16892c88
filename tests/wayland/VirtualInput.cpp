#include "VirtualInput.h"

#include <QList>

#include <wayland-client.h>

#include <linux/input-event-codes.h>
#include <cstring>
#include <ctime>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// The interfaces of the virtual-pointer and virtual-keyboard protocols, as
// far as the tests use them; libwayland needs their requests in protocol
// order to send them.
// (libwayland takes the type lists as non-const arrays.)
const wl_interface* kNoTypes[5] = {};

const wl_message kPointerRequests[] = {
    {"motion", "uff", kNoTypes},
    {"motion_absolute", "uuuuu", kNoTypes},
    {"button", "uuu", kNoTypes},
    {"axis", "uuf", kNoTypes},
    {"frame", "", kNoTypes},
    {"axis_source", "u", kNoTypes},
    {"axis_stop", "uu", kNoTypes},
    {"axis_discrete", "uufi", kNoTypes},
    {"destroy", "", kNoTypes},
};
const wl_interface kPointerInterface = {"zwlr_virtual_pointer_v1", 1, 9, kPointerRequests, 0, nullptr};

const wl_interface* kCreateTypes[] = {&wl_seat_interface, &kPointerInterface};
const wl_message kManagerRequests[] = {
    {"create_virtual_pointer", "?on", kCreateTypes},
    {"destroy", "", kNoTypes},
};
const wl_interface kManagerInterface = {"zwlr_virtual_pointer_manager_v1", 1, 2, kManagerRequests, 0,
                                        nullptr};

const wl_message kKeyboardRequests[] = {
    {"keymap", "uhu", kNoTypes},
    {"key", "uuu", kNoTypes},
    {"modifiers", "uuuu", kNoTypes},
    {"destroy", "", kNoTypes},
};
const wl_interface kKeyboardInterface = {"zwp_virtual_keyboard_v1", 1, 4, kKeyboardRequests, 0, nullptr};

const wl_interface* kCreateKeyboardTypes[] = {&wl_seat_interface, &kKeyboardInterface};
const wl_message kKeyboardManagerRequests[] = {
    {"create_virtual_keyboard", "on", kCreateKeyboardTypes},
};
const wl_interface kKeyboardManagerInterface = {"zwp_virtual_keyboard_manager_v1", 1, 1,
                                                kKeyboardManagerRequests, 0, nullptr};

enum KeyboardRequest : unsigned { kKeymap = 0, kKey = 1, kModifiers = 2, kDestroyKeyboard = 3 };
enum KeyboardManagerRequest : unsigned { kCreateKeyboard = 0 };

struct Globals {
  wl_proxy* pointers = nullptr;
  wl_proxy* keyboards = nullptr;
  wl_proxy* seat = nullptr;
};

enum PointerRequest : unsigned {
  kMotionAbsolute = 1,
  kButton = 2,
  kFrame = 4,
  kAxisSource = 5,
  kAxisDiscrete = 7,
  kDestroyPointer = 8
};
enum ManagerRequest : unsigned { kCreatePointer = 0, kDestroyManager = 1 };

void Announced(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto& globals = *static_cast<Globals*>(data);
  const auto bind = [&](wl_proxy*& global, const wl_interface& kind) {
    if (!global && std::strcmp(interface, kind.name) == 0) {
      global = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kind, 1));
    }
  };
  bind(globals.pointers, kManagerInterface);
  bind(globals.keyboards, kKeyboardManagerInterface);
  bind(globals.seat, wl_seat_interface);
}
void Withdrawn(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {Announced, Withdrawn};

// Event times in milliseconds, as input devices give them: clients tell a
// double click from two clicks by them.
unsigned Now() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<unsigned>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

}  // namespace

VirtualInput::~VirtualInput() {
  if (keyboard_) {
    wl_proxy_marshal(keyboard_, kDestroyKeyboard);
    wl_proxy_destroy(keyboard_);
  }
  if (keyboards_) wl_proxy_destroy(keyboards_);
  if (seat_) wl_proxy_destroy(seat_);
  if (pointer_) {
    wl_proxy_marshal(pointer_, kDestroyPointer);
    wl_proxy_destroy(pointer_);
  }
  if (manager_) {
    wl_proxy_marshal(manager_, kDestroyManager);
    wl_proxy_destroy(manager_);
  }
  if (display_) wl_display_disconnect(display_);
}

bool VirtualInput::Connect(const std::string& socket, QSize screen) {
  screen_ = screen;
  display_ = wl_display_connect(socket.c_str());
  if (!display_) return false;
  Globals globals;
  wl_registry* registry = wl_display_get_registry(display_);
  wl_registry_add_listener(registry, &kRegistryListener, &globals);
  wl_display_roundtrip(display_);
  wl_registry_destroy(registry);
  manager_ = globals.pointers;
  keyboards_ = globals.keyboards;
  seat_ = globals.seat;
  if (!manager_ || !AddKeyboard()) return false;
  // No seat named: the compositor's default seat.
  pointer_ = wl_proxy_marshal_constructor(manager_, kCreatePointer, &kPointerInterface, nullptr, nullptr);
  Send();
  return pointer_ && wl_display_get_error(display_) == 0;
}

// The keyboard gets the default keymap, which any keyboard must have
// before the compositor takes it, and which the program then reads keys by.
bool VirtualInput::AddKeyboard() {
  if (!keyboards_ || !seat_ || !keymap_.Valid()) return false;
  const auto shift = keymap_.StrokeFor("Shift_L");
  if (!shift) return false;
  shiftKey_ = shift->key;
  const auto control = keymap_.StrokeFor("Control_L");
  if (!control) return false;
  controlKey_ = control->key;
  keyboard_ = wl_proxy_marshal_constructor(keyboards_, kCreateKeyboard, &kKeyboardInterface, seat_, nullptr);
  const std::string text = keymap_.Text();
  const std::size_t size = text.size() + 1;
  const int fd = ::memfd_create("keymap", MFD_CLOEXEC);
  const bool sent = fd >= 0 && ::write(fd, text.c_str(), size) == static_cast<ssize_t>(size);
  if (sent) {
    wl_proxy_marshal(keyboard_, kKeymap, static_cast<uint32_t>(WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1), fd,
                     static_cast<uint32_t>(size));
  }
  if (fd >= 0) ::close(fd);
  return sent && !text.empty();
}

void VirtualInput::MoveTo(QPoint onScreen) {
  // Positions within an extent of the screen's size are screen pixels.
  wl_proxy_marshal(pointer_, kMotionAbsolute, Now(), static_cast<uint32_t>(onScreen.x()),
                   static_cast<uint32_t>(onScreen.y()), static_cast<uint32_t>(screen_.width()),
                   static_cast<uint32_t>(screen_.height()));
  wl_proxy_marshal(pointer_, kFrame);
  Send();
}

void VirtualInput::Press() { Button(true); }
void VirtualInput::Release() { Button(false); }

void VirtualInput::Button(bool pressed) {
  wl_proxy_marshal(pointer_, kButton, Now(), static_cast<uint32_t>(BTN_LEFT),
                   static_cast<uint32_t>(pressed ? WL_POINTER_BUTTON_STATE_PRESSED
                                                 : WL_POINTER_BUTTON_STATE_RELEASED));
  wl_proxy_marshal(pointer_, kFrame);
  Send();
}

bool VirtualInput::TypeText(const QString& text) {
  std::vector<Keymap::Stroke> strokes;
  for (const char32_t character : text.toUcs4()) {
    const auto stroke = keymap_.StrokeFor(character);
    if (!stroke) return false;
    strokes.push_back(*stroke);
  }
  for (const Keymap::Stroke& stroke : strokes) Strike(stroke);
  return wl_display_get_error(display_) == 0;
}

bool VirtualInput::PressKey(const char* keysymName) {
  const auto stroke = keymap_.StrokeFor(keysymName);
  if (!stroke) return false;
  Strike(*stroke);
  return wl_display_get_error(display_) == 0;
}

bool VirtualInput::PressKey(const char* keysymName, bool shift, bool control) {
  const auto stroke = keymap_.StrokeFor(keysymName);
  if (!stroke) return false;
  Strike(*stroke, (shift ? keymap_.ShiftMask() : 0) | (control ? keymap_.ControlMask() : 0));
  return wl_display_get_error(display_) == 0;
}

// A wheel's notch, as libinput gives it: 15 degrees a click, with the click
// counted.
void VirtualInput::Wheel(int up, int left, bool shift) {
  if (shift) {
    Key(shiftKey_, true);
    Modifiers(keymap_.ShiftMask());
  }
  wl_proxy_marshal(pointer_, kAxisSource, static_cast<uint32_t>(WL_POINTER_AXIS_SOURCE_WHEEL));
  const unsigned now = Now();
  if (up != 0) {
    wl_proxy_marshal(pointer_, kAxisDiscrete, now, static_cast<uint32_t>(WL_POINTER_AXIS_VERTICAL_SCROLL),
                     wl_fixed_from_int(-15 * up), -up);
  }
  if (left != 0) {
    wl_proxy_marshal(pointer_, kAxisDiscrete, now, static_cast<uint32_t>(WL_POINTER_AXIS_HORIZONTAL_SCROLL),
                     wl_fixed_from_int(-15 * left), -left);
  }
  wl_proxy_marshal(pointer_, kFrame);
  Send();
  if (shift) {
    Key(shiftKey_, false);
    Modifiers(0);
  }
}

// As a keyboard sends it: the modifiers held go down first and up last,
// Shift too where the key's character needs it. The compositor does not
// work out the modifiers of a virtual keyboard from its keys, so the
// keyboard reports them itself after each change.
void VirtualInput::Strike(Keymap::Stroke stroke, std::uint32_t held) {
  if (stroke.shift) held |= keymap_.ShiftMask();
  const bool shift = held & keymap_.ShiftMask();
  const bool control = held & keymap_.ControlMask();
  if (control) Key(controlKey_, true);
  if (shift) Key(shiftKey_, true);
  if (held) Modifiers(held);
  Key(stroke.key, true);
  Key(stroke.key, false);
  if (shift) Key(shiftKey_, false);
  if (control) Key(controlKey_, false);
  if (held) Modifiers(0);
}

void VirtualInput::Key(std::uint32_t key, bool pressed) {
  wl_proxy_marshal(keyboard_, kKey, Now(), key,
                   static_cast<uint32_t>(pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED));
  Send();
}

// Held, latched and locked modifiers, and the layout group.
void VirtualInput::Modifiers(std::uint32_t held) {
  wl_proxy_marshal(keyboard_, kModifiers, held, 0u, 0u, 0u);
  Send();
}

// A round trip: the compositor has handled all that was sent when it ends.
void VirtualInput::Send() { wl_display_roundtrip(display_); }
