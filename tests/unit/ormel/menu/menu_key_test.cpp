/*
 * Checks how keyboard keys and pad inputs become menu keys, and how the keys held on either device
 * are packed into a bit mask. Keyboard keys go by table index when mapped but by virtual-key code
 * in a snapshot, so the tests convert between the two. Both devices use the same bit for the same
 * menu key, which lets their masks be compared directly. Typed characters are menu keys too, but
 * have no bit.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ormel-rt/keys/keys.h"
#include "ormel/menu/menu_key.h"

namespace {

using namespace ormel;
using K = MenuKey::Kind;

// The name must be one the key table knows, because the result is dereferenced without a check.
u8 key_named(const char* name) { return *key_index_from_name(name); }

TEST(MenuKeys, KeyboardKeysMapWithShift) {
    struct Case {
        const char* key;
        bool shift;
        // No value means the key does nothing in the menu.
        std::optional<MenuKey> want;
    };
    // Shift changes letters and Minus only. Digits, Period, the numpad's minus and the navigation
    // keys give the same result with it, so Shift+1 types '1' and not a symbol.
    const Case cases[] = {
        {"Backspace", false, MenuKey::of(K::Erase)},
        {"Enter", false, MenuKey::of(K::Select)},
        {"Numpad5", false, MenuKey::of(K::Select)},
        {"Escape", false, MenuKey::of(K::Back)},
        {"Numpad0", false, MenuKey::of(K::Back)},
        {"Up", false, MenuKey::of(K::Up)},
        {"Numpad8", false, MenuKey::of(K::Up)},
        {"Numpad2", false, MenuKey::of(K::Down)},
        {"Numpad4", false, MenuKey::of(K::Left)},
        {"Right", false, MenuKey::of(K::Right)},
        {"Numpad6", false, MenuKey::of(K::Right)},
        {"PageUp", false, MenuKey::of(K::PageUp)},
        {"PageDown", true, MenuKey::of(K::PageDown)},
        {"Space", false, MenuKey::character(' ')},
        {"1", true, MenuKey::character('1')},
        {"A", false, MenuKey::character('a')},
        {"A", true, MenuKey::character('A')},
        {"Z", true, MenuKey::character('Z')},
        {"Comma", false, MenuKey::character(',')},
        {"Period", true, MenuKey::character('.')},
        {"NumpadDecimal", false, MenuKey::character('.')},
        {"Minus", false, MenuKey::character('-')},
        {"Minus", true, MenuKey::character('_')},
        {"NumpadSubtract", true, MenuKey::character('-')},
        {"F5", false, std::nullopt},
        {"Tab", false, std::nullopt},
        {"Numpad7", false, std::nullopt},
        {"Shift", true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(key_to_menu_key(key_named(c.key), c.shift), c.want) << c.key << (c.shift ? " with Shift" : "");
}

TEST(MenuKeys, EncodingBitsAndNames) {
    // Named keys are numbered from 0x110000, one past the last Unicode code point 0x10FFFF. One
    // number can therefore hold either a character or a named key without the two overlapping.
    EXPECT_EQ(MenuKey::of(K::Up).raw(), 0x110000u);
    EXPECT_EQ(MenuKey::of(K::Back).raw(), 0x110007u);
    EXPECT_EQ(MenuKey::of(K::Erase).raw(), 0x110009u);
    EXPECT_EQ(MenuKey::character(0x10FFFF).kind(), K::Char);
    // Back and Erase share bit 7 although their raw values differ, so a mask can't tell them apart
    // and the bit can't be taken from the raw value's low digits.
    const std::pair<K, u8> bits[] = {{K::Up, 0},       {K::Down, 1},   {K::Left, 2}, {K::Right, 3}, {K::PageUp, 4},
                                     {K::PageDown, 5}, {K::Select, 6}, {K::Back, 7}, {K::Erase, 7}};
    for (auto [kind, bit] : bits)
        EXPECT_EQ(menu_key_bit(MenuKey::of(kind)), bit) << MenuKey::of(kind).debug_name();
    EXPECT_FALSE(menu_key_bit(MenuKey::character('x')));
    EXPECT_EQ(MenuKey::of(K::PageDown).debug_name(), "PageDown");
}

TEST(MenuKeys, PadInputsAndTheStick) {
    // The pad's input numbers aren't the menu key numbers: 4 is Select here, while bit 4 is
    // PageUp. Inputs 6 and 7 have no menu key, which leaves a gap before the page keys.
    const u8 inputs[] = {0, 1, 2, 3, 4, 5, 8, 9};
    const K keys[] = {K::Up, K::Down, K::Left, K::Right, K::Select, K::Back, K::PageUp, K::PageDown};
    for (usize i = 0; i < 8; ++i)
        EXPECT_EQ(pad_menu_key(inputs[i]), MenuKey::of(keys[i]));
    for (u8 other : {6, 7, 10, 11, 12, 13})
        EXPECT_FALSE(pad_menu_key(other));
    // The stick counts strictly past 16000.
    EXPECT_FALSE(pad_input_active(0, 0, 16000, 0));
    // Positive y is up and negative x is left, so 16001 on y activates input 0 and -16001 on x
    // activates input 2.
    EXPECT_TRUE(pad_input_active(0, 0, 16001, 0));
    EXPECT_TRUE(pad_input_active(0, 0, -16001, 1));
    EXPECT_TRUE(pad_input_active(0, -16001, 0, 2));
    EXPECT_FALSE(pad_input_active(0, 16000, 0, 3));
    EXPECT_FALSE(pad_input_active(0, 0, 32767, 4)); // only the D-pad inputs follow the stick
    // 0x1000 gives Select, 0x0200 gives PageDown, 0x4000 has no menu key and adds nothing, and the
    // stick at -20000 gives Down: 64 + 32 + 2 = 98.
    EXPECT_EQ(held_pad_menu_keys(PadState{0x1000 | 0x0200 | 0x4000, 0, -20000}), (1 << 6) | (1 << 5) | (1 << 1));
    KeySnapshot snapshot;
    snapshot.bytes[0x0D] = 0x80; // Enter
    snapshot.bytes[0x62] = 0x80; // Numpad2
    snapshot.bytes[0x41] = 0x80; // A types, it has no bit
    EXPECT_EQ(held_keyboard_menu_keys(snapshot), (1 << 6) | (1 << 1));
    // Every key of the table, alone: held as the key it maps to.
    for (u8 k = 0; k < kKeyCount; ++k) {
        // A fresh snapshot for each key, so a bit can come only from the key under test.
        KeySnapshot one;
        one.bytes[key_index_to_vk(k)] = 0x80;
        auto m = key_to_menu_key(k, false);
        auto bit = m ? menu_key_bit(*m) : std::nullopt;
        // Ties the mask to the key table: a key added or remapped in one place but not in the
        // other fails here by name. Keys that type, or that do nothing, must give 0.
        EXPECT_EQ(held_keyboard_menu_keys(one), bit ? 1 << *bit : 0) << key_name(k);
    }
    const u8 prompt_inputs[] = {7, 4, 5};
    // Inputs 4 and 5 are both pressed, and the earlier one in the list wins. The answer is the
    // input number, not its place in the list, which would be 1.
    EXPECT_EQ(first_pressed_prompt_button(prompt_inputs, 0x1000 | 0x2000), 4);
    // 255 means that none of the listed inputs is pressed; the D-pad's up is down here but isn't
    // on the list.
    EXPECT_EQ(first_pressed_prompt_button(prompt_inputs, 0x0001), 255);
}

} // namespace
