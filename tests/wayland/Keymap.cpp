#include "Keymap.h"

#include <xkbcommon/xkbcommon.h>

#include <cstdlib>

namespace {

// Evdev numbers keys from 0, xkb from 8.
constexpr xkb_keycode_t kEvdevOffset = 8;

struct Search {
  xkb_state* state;
  xkb_keysym_t wanted;
  std::optional<xkb_keycode_t> found;
};

}  // namespace

Keymap::Keymap() {
  context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (context_) keymap_ = xkb_keymap_new_from_names(context_, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS);
}

Keymap::~Keymap() {
  xkb_keymap_unref(keymap_);
  xkb_context_unref(context_);
}

std::string Keymap::Text() const {
  char* text = xkb_keymap_get_as_string(keymap_, XKB_KEYMAP_FORMAT_TEXT_V1);
  if (!text) return {};
  std::string copy(text);
  std::free(text);
  return copy;
}

std::uint32_t Keymap::ShiftMask() const {
  const xkb_mod_index_t shift = xkb_keymap_mod_get_index(keymap_, XKB_MOD_NAME_SHIFT);
  return shift == XKB_MOD_INVALID ? 0 : 1u << shift;
}

std::uint32_t Keymap::ControlMask() const {
  const xkb_mod_index_t control = xkb_keymap_mod_get_index(keymap_, XKB_MOD_NAME_CTRL);
  return control == XKB_MOD_INVALID ? 0 : 1u << control;
}

std::optional<Keymap::Stroke> Keymap::StrokeFor(char32_t character) const {
  const xkb_keysym_t keysym = xkb_utf32_to_keysym(character);
  if (keysym == XKB_KEY_NoSymbol) return std::nullopt;
  return StrokeForKeysym(keysym);
}

std::optional<Keymap::Stroke> Keymap::StrokeFor(const char* keysymName) const {
  const xkb_keysym_t keysym = xkb_keysym_from_name(keysymName, XKB_KEYSYM_NO_FLAGS);
  if (keysym == XKB_KEY_NoSymbol) return std::nullopt;
  return StrokeForKeysym(keysym);
}

// The key is looked up as the program reads it: through an xkb state with
// no modifier held, then with Shift held, so that the key's type decides
// which level Shift gives (a keypad key's second level is NumLock's, not
// Shift's).
std::optional<Keymap::Stroke> Keymap::StrokeForKeysym(std::uint32_t keysym) const {
  xkb_state* state = xkb_state_new(keymap_);
  if (!state) return std::nullopt;
  std::optional<Stroke> stroke;
  for (const bool shift : {false, true}) {
    xkb_state_update_mask(state, shift ? ShiftMask() : 0, 0, 0, 0, 0, 0);
    Search search{state, keysym, std::nullopt};
    xkb_keymap_key_for_each(
        keymap_,
        [](xkb_keymap*, xkb_keycode_t key, void* data) {
          auto& wanted = *static_cast<Search*>(data);
          if (!wanted.found && xkb_state_key_get_one_sym(wanted.state, key) == wanted.wanted) {
            wanted.found = key;
          }
        },
        &search);
    if (search.found && *search.found >= kEvdevOffset) {
      stroke = Stroke{*search.found - kEvdevOffset, shift};
      break;
    }
  }
  xkb_state_unref(state);
  return stroke;
}
