/*
 * Maps keyboard key indices and pad inputs to one set of menu keys, and the non-character keys on
 * to eight bits shared by both devices. The menu input code compares those bits to see whether a
 * key is already held and by which device. The functions that collect held bits must agree with
 * the mapping functions, or a held key would be judged by the wrong bit.
 */
#include "ormel/menu/menu_key.h"

#include <array>

#include "ormel-rt/keys/keys.h"

namespace ormel {

namespace {

using K = MenuKey::Kind;

u16 pad_input_button(u8 input) { return input < kPadInputCount ? kPadInputs[input].bit : 0; }

} // namespace

// The list follows the order of Kind, which indexes it; a new kind needs its name at the same
// place.
std::string_view MenuKey::debug_name() const {
    constexpr std::array<std::string_view, 10> names = {"Up",    "Down",   "PageUp", "PageDown", "Left",
                                                        "Right", "Select", "Back",   "Char",     "Erase"};
    return names[static_cast<usize>(kind())];
}

std::optional<MenuKey> key_to_menu_key(u8 k, bool shift) {
    switch (k) {
    case key::Backspace: return MenuKey::of(K::Erase);
    case key::Enter:
    case key::Numpad5: return MenuKey::of(K::Select);
    case key::Escape:
    case key::Numpad0: return MenuKey::of(K::Back);
    case key::Up:
    case key::Numpad8: return MenuKey::of(K::Up);
    case key::Down:
    case key::Numpad2: return MenuKey::of(K::Down);
    case key::Left:
    case key::Numpad4: return MenuKey::of(K::Left);
    case key::Right:
    case key::Numpad6: return MenuKey::of(K::Right);
    case key::PageUp: return MenuKey::of(K::PageUp);
    case key::PageDown: return MenuKey::of(K::PageDown);
    case key::Space: return MenuKey::character(' ');
    case key::Comma: return MenuKey::character(',');
    case key::Period:
    case key::NumpadDecimal: return MenuKey::character('.');
    case key::Minus: return MenuKey::character(shift ? '_' : '-');
    case key::NumpadSubtract: return MenuKey::character('-');
    default: break;
    }
    if (k >= key::Digit0 && k <= key::Digit9)
        return MenuKey::character('0' + (k - key::Digit0));
    // Relies on the letter indices running in alphabet order: index A + 2 gives 'c', or 'C' with
    // shift. The digits above ignore shift.
    if (k >= key::A && k <= key::Z)
        return MenuKey::character((shift ? 'A' : 'a') + (k - key::A));
    return std::nullopt;
}

std::optional<MenuKey> pad_menu_key(u8 input) {
    switch (input) {
    case 0: return MenuKey::of(K::Up);
    case 1: return MenuKey::of(K::Down);
    case 2: return MenuKey::of(K::Left);
    case 3: return MenuKey::of(K::Right);
    case 4: return MenuKey::of(K::Select);
    case 5: return MenuKey::of(K::Back);
    case 8: return MenuKey::of(K::PageUp);
    case 9: return MenuKey::of(K::PageDown);
    default: return std::nullopt;
    }
}

// Back and Erase share bit 7, so Escape and Backspace count as one key when a press is checked for
// duplicates; characters get no bit.
std::optional<u8> menu_key_bit(MenuKey key) {
    switch (key.kind()) {
    case K::Up: return 0;
    case K::Down: return 1;
    case K::Left: return 2;
    case K::Right: return 3;
    case K::PageUp: return 4;
    case K::PageDown: return 5;
    case K::Select: return 6;
    case K::Back:
    case K::Erase: return 7;
    case K::Char: break;
    }
    return std::nullopt;
}

u8 held_keyboard_menu_keys(const KeySnapshot& snapshot) {
    // The keys of the key table that map to a key with a bit, by virtual-key code:
    // asked every frame a menu is open, so no pass over the whole table.
    struct VkBit {
        u8 vk;
        u8 bit;
    };
    // Has to follow key_to_menu_key and menu_key_bit when either changes. Enter (0x0D) and Numpad5
    // (0x65) both set bit 6, so one or both of them give 0x40.
    static constexpr VkBit kKeys[] = {
        {0x08, 7}, {0x0D, 6}, {0x65, 6}, {0x1B, 7}, {0x60, 7}, {0x26, 0}, {0x68, 0}, {0x28, 1},
        {0x62, 1}, {0x25, 2}, {0x64, 2}, {0x27, 3}, {0x66, 3}, {0x21, 4}, {0x22, 5},
    };
    u8 bits = 0;
    for (const VkBit& k : kKeys)
        if (snapshot.vk_down(k.vk))
            bits |= static_cast<u8>(1u << k.bit);
    return bits;
}

bool pad_input_active(u16 buttons, i16 x, i16 y, u8 input) {
    if (buttons & pad_input_button(input))
        return true;
    // The comparisons are strict: a y of 16000 is still at rest, 16001 is Up. A diagonal can make
    // two inputs active at once.
    switch (input) {
    case 0: return y > kMenuStickThreshold;
    case 1: return y < -kMenuStickThreshold;
    case 2: return x < -kMenuStickThreshold;
    case 3: return x > kMenuStickThreshold;
    default: return false;
    }
}

bool pad_input_active(const PadState& r, u8 input) {
    return pad_input_active(r.buttons, r.left_stick_x, r.left_stick_y, input);
}

u8 held_pad_menu_keys(const PadState& r) {
    u8 bits = 0;
    // Exactly the inputs for which pad_menu_key returns a key with a bit; another input here would
    // dereference an empty optional.
    for (u8 input : {0, 1, 2, 3, 4, 5, 8, 9})
        if (pad_input_active(r, input))
            bits |= static_cast<u8>(1u << *menu_key_bit(*pad_menu_key(input)));
    return bits;
}

// When several buttons are pressed together, the order of `inputs` decides, not the bit order.
u8 first_pressed_prompt_button(std::span<const u8> inputs, u16 pressed) {
    for (u8 input : inputs)
        if (pressed & pad_input_button(input))
            return input;
    return 255;
}

} // namespace ormel
