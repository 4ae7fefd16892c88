// A pointer and a keyboard that the tests hold for as long as they run, made
// through the compositor's virtual-input protocols, as a desktop has its
// mouse and keyboard all the time. A headless compositor has no input
// devices, and a seat without a pointer gives no client pointer events at
// all. Keys are typed on the one keyboard too: a keyboard that comes and
// goes with each typing leaves the program's window inactive (no tooltip
// shows), and the seat's switch to each new keyboard loses keys.
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

#include <cstdint>
#include <string>

#include "Keymap.h"

struct wl_display;
struct wl_proxy;

class VirtualInput {
 public:
  VirtualInput() = default;
  VirtualInput(const VirtualInput&) = delete;
  VirtualInput& operator=(const VirtualInput&) = delete;
  ~VirtualInput();

  // Connects to the compositor at socket, whose screen has the size given.
  bool Connect(const std::string& socket, QSize screen);

  // Each returns once the compositor has taken the event.
  void MoveTo(QPoint onScreen);
  void Press();
  void Release();
  // Types text key by key into the window that has the keyboard focus,
  // with Shift held for a character on a key's shifted level. False, with
  // nothing typed, if a character is on no key of the layout.
  bool TypeText(const QString& text);
  // Presses and releases the key of the keysym named as xkbcommon names
  // them ("Return", "Escape").
  bool PressKey(const char* keysymName);
  // The same with Shift or Control held.
  bool PressKey(const char* keysymName, bool shift, bool control);
  // One notch of a wheel: up notches away from the user (toward them when
  // negative), left to the left; both in one frame where both are set.
  // With Shift held where asked.
  void Wheel(int up, int left, bool shift);

 private:
  void Button(bool pressed);
  void Strike(Keymap::Stroke stroke, std::uint32_t held = 0);
  void Key(std::uint32_t key, bool pressed);
  void Modifiers(std::uint32_t held);
  void Send();
  bool AddKeyboard();

  wl_display* display_ = nullptr;
  wl_proxy* manager_ = nullptr;
  wl_proxy* pointer_ = nullptr;
  wl_proxy* seat_ = nullptr;
  wl_proxy* keyboards_ = nullptr;
  wl_proxy* keyboard_ = nullptr;
  Keymap keymap_;
  std::uint32_t shiftKey_ = 0;
  std::uint32_t controlKey_ = 0;
  QSize screen_;
};

// The devices of the test run, connected before the first test.
VirtualInput& TheInput();
