// The keyboard layout that the test's keyboard hands the compositor, and
// which key gives which character in it. The compositor passes the layout
// on to the program, so a key chosen here is read there as the same
// character.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct xkb_context;
struct xkb_keymap;

class Keymap {
 public:
  // A key to strike: its evdev code, and whether Shift is held for it.
  struct Stroke {
    std::uint32_t key;
    bool shift;
  };

  // The system's default layout (a US keyboard unless XKB_DEFAULT_*
  // chooses another).
  Keymap();
  Keymap(const Keymap&) = delete;
  Keymap& operator=(const Keymap&) = delete;
  ~Keymap();

  bool Valid() const { return keymap_ != nullptr; }
  // The layout in xkb's text form, as the compositor takes it.
  std::string Text() const;
  // The modifier mask that Shift sets, as a keyboard reports it.
  std::uint32_t ShiftMask() const;
  // The same for Control.
  std::uint32_t ControlMask() const;

  // The key that types character, itself or with Shift; nothing when no
  // key of the layout does.
  std::optional<Stroke> StrokeFor(char32_t character) const;
  // The key of the keysym named as xkbcommon names them ("Return",
  // "Escape", "Shift_L"), itself or with Shift.
  std::optional<Stroke> StrokeFor(const char* keysymName) const;

 private:
  std::optional<Stroke> StrokeForKeysym(std::uint32_t keysym) const;

  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
};
