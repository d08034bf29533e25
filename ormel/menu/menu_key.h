// One menu input and where it comes from: keyboard keys and pad inputs mapped to
// menu keys, and the bits that count one press once across both.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "ormel-rt/base.h"
#include "ormel-rt/keys/keyboard.h"
#include "ormel-rt/pad/pad_state.h"

namespace ormel {

// A character below 0x110000, or one of the keys that follow it.
class MenuKey {
public:
    enum class Kind : u8 { Up, Down, PageUp, PageDown, Left, Right, Select, Back, Char, Erase };

    static constexpr MenuKey of(Kind kind) { return MenuKey(kCharEnd + static_cast<u32>(kind)); }
    static constexpr MenuKey character(u32 c) { return MenuKey(c < kCharEnd ? c : 0xFFFD); }
    // The 32-bit form, as raw() gives it.
    static constexpr MenuKey from_raw(u32 raw) { return MenuKey(raw); }

    constexpr bool is_char() const { return raw_ < kCharEnd; }
    constexpr Kind kind() const { return is_char() ? Kind::Char : static_cast<Kind>(raw_ - kCharEnd); }
    constexpr u32 ch() const { return raw_; } // only for a character
    constexpr u32 raw() const { return raw_; }
    // The variant's name.
    std::string_view debug_name() const;

    friend constexpr bool operator==(MenuKey, MenuKey) = default;

private:
    static constexpr u32 kCharEnd = 0x110000;
    explicit constexpr MenuKey(u32 raw) : raw_(raw) {}
    u32 raw_;
};
static_assert(sizeof(MenuKey) == 4);

// Key slots, one per bit: Up, Down, Left, Right, PageUp, PageDown, Select, Back/Erase.
inline constexpr usize kMenuKeySlots = 8;

// A stick past this (strictly) also moves the D-pad inputs.
inline constexpr i16 kMenuStickThreshold = 16000;

std::optional<MenuKey> key_to_menu_key(u8 key_index, bool shift);
std::optional<MenuKey> pad_menu_key(u8 pad_input);
std::optional<u8> menu_key_bit(MenuKey key);

// Bits of every key of the key table that is down and maps (without shift) to a
// key with a bit.
u8 held_keyboard_menu_keys(const KeySnapshot& snapshot);
// Whether a pad input is active in a reading: its button, or the left stick for
// the D-pad inputs.
bool pad_input_active(u16 buttons, i16 stick_x, i16 stick_y, u8 input);
bool pad_input_active(const PadState& reading, u8 input);
// Bits of every active pad input 0 to 5, 8 and 9.
u8 held_pad_menu_keys(const PadState& reading);

// The next input of `inputs` whose button is in `pressed`, or 255.
u8 first_pressed_prompt_button(std::span<const u8> inputs, u16 pressed);

} // namespace ormel
