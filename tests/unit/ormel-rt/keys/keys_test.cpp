// Key names, the hotkey grammar, the display form and the keyboard snapshot.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/unit/ormel/game/fixture.h"
#include "ormel-rt/keys/keyboard.h"
#include "ormel-rt/keys/keys.h"
#include "ormel-rt/windows/win32.h"
#include "standin/game/image/game_image.h"

using ormel::KeyBinding;
using ormel::KeyBindingError;
using ormel::u8;
using ormel::usize;

namespace {

// Both are indexes into the key table, not virtual-key codes: F5 is 71 + 4 = 75 with code 0x74,
// and A is 30 with code 0x41.
constexpr u8 kF5 = 75;
constexpr u8 kA = 30;

KeyBinding kb(u8 ctrl, u8 shift, u8 alt, u8 key) { return KeyBinding{ctrl, shift, alt, key}; }

// Copies the elements because a span has no comparison of its own. The copy is finished within the
// full expression, so the span may point into a temporary such as the result of binding_key_codes.
std::vector<u8> as_vector(std::span<const u8> s) { return {s.begin(), s.end()}; }

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

} // namespace

TEST(KeyTable, NamesCodesAndFurtherNames) {
    // Every display name finds its own index, in any letter case, and the codes are
    // distinct and follow the standard layout of each run of keys.
    std::set<u8> codes;
    for (u8 i = 0; i < ormel::kKeyCount; ++i) {
        const std::string name(ormel::key_name(i));
        ASSERT_FALSE(name.empty()) << int(i);
        EXPECT_EQ(ormel::key_index_from_name(name), i) << name;
        EXPECT_EQ(ormel::key_index_from_name(lower(name)), i) << name;
        codes.insert(ormel::key_index_to_vk(i));
    }
    // A set drops repeats, so two indexes sharing a code would leave it smaller than the table.
    EXPECT_EQ(codes.size(), ormel::kKeyCount);
    // Digits start at index 20 and numpad digits at 56: d = 5 gives index 25 with code 0x35, and
    // index 61 with code 0x65.
    for (u8 d = 0; d < 10; ++d) {
        EXPECT_EQ(ormel::key_index_to_vk(20 + d), 0x30 + d);
        EXPECT_EQ(ormel::key_name(20 + d), std::string(1, char('0' + d)));
        EXPECT_EQ(ormel::key_index_to_vk(56 + d), 0x60 + d);
        EXPECT_EQ(ormel::key_name(56 + d), "Numpad" + std::to_string(d));
    }
    for (u8 l = 0; l < 26; ++l) {
        EXPECT_EQ(ormel::key_index_to_vk(30 + l), 0x41 + l);
        EXPECT_EQ(ormel::key_name(30 + l), std::string(1, char('A' + l)));
    }
    // The names count from 1 and the indexes from 71, so f = 4 must give index 75, code 0x74 and
    // the name F5.
    for (u8 f = 0; f < 12; ++f) {
        EXPECT_EQ(ormel::key_index_to_vk(71 + f), 0x70 + f);
        EXPECT_EQ(ormel::key_name(71 + f), "F" + std::to_string(f + 1));
    }

    struct Row {
        u8 index;
        const char* name;
        u8 vk;
        std::vector<const char*> further;
    };
    // Apart from index 61, listed for its further name, these are the keys the runs above leave
    // out. The codes have gaps and cannot be counted up from the index: 67 has 0x6B but 68 has
    // 0x6D.
    const Row rows[] = {
        {0, "Backspace", 0x08, {}},
        {1, "Tab", 0x09, {}},
        {2, "Enter", 0x0D, {"Return"}},
        {3, "Shift", 0x10, {}},
        {4, "Ctrl", 0x11, {"Control"}},
        {5, "Alt", 0x12, {}},
        {6, "Pause", 0x13, {}},
        {7, "CapsLock", 0x14, {}},
        {8, "Escape", 0x1B, {"Esc"}},
        {9, "Space", 0x20, {}},
        {10, "PageUp", 0x21, {"PgUp"}},
        {11, "PageDown", 0x22, {"PgDn"}},
        {12, "End", 0x23, {}},
        {13, "Home", 0x24, {}},
        {14, "Left", 0x25, {}},
        {15, "Up", 0x26, {}},
        {16, "Right", 0x27, {}},
        {17, "Down", 0x28, {}},
        {18, "Insert", 0x2D, {"Ins"}},
        {19, "Delete", 0x2E, {"Del"}},
        {61, "Numpad5", 0x65, {"Num5"}},
        {66, "NumpadMultiply", 0x6A, {"NumpadStar"}},
        {67, "NumpadAdd", 0x6B, {"NumpadPlus"}},
        {68, "NumpadSubtract", 0x6D, {"NumpadMinus"}},
        {69, "NumpadDecimal", 0x6E, {"NumpadDot"}},
        {70, "NumpadDivide", 0x6F, {"NumpadSlash"}},
        {83, "Comma", 0xBC, {}},
        {84, "Minus", 0xBD, {}},
        {85, "Period", 0xBE, {}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ormel::key_name(r.index), r.name);
        EXPECT_EQ(ormel::key_index_to_vk(r.index), r.vk) << r.name;
        for (const char* f : r.further)
            EXPECT_EQ(ormel::key_index_from_name(f), r.index) << f;
    }
    for (u8 d = 0; d < 10; ++d)
        EXPECT_EQ(ormel::key_index_from_name("num" + std::to_string(d)), 56 + d);

    // The lookup is exact apart from letter case: "Ctrl " with its trailing blank is unknown here,
    // although parse_hotkeys accepts blanks around a name.
    for (const char* unknown : {"", "F13", "Page Up", "Ctrl ", "Numpad", "Num10", "Enter\n"})
        EXPECT_EQ(ormel::key_index_from_name(unknown), std::nullopt) << unknown;
    EXPECT_EQ(ormel::key_name(ormel::kKeyCount), "");
    EXPECT_EQ(ormel::key_index_to_vk(ormel::kKeyCount), 0);
}

TEST(HotkeyGrammar, TextsToBindingsOrErrors) {
    using E = KeyBindingError;
    // An empty list is a success that binds nothing, which is why an error needs the separate
    // nullopt. Success rows leave the error at its default, and it is not read for them.
    struct Case {
        const char* text;
        std::optional<std::vector<KeyBinding>> bindings; // none: an error
        E error = E::Empty;
    };
    // Commas separate bindings and '+' separates the pieces of one. A blank part between commas is
    // Empty, but a blank piece beside '+' is UnknownKeyName, so "A," and "Ctrl+" fail differently.
    // Pieces are judged from left to right: in "A+B+Foo" the second key B already gives NotOneKey,
    // while "Foo+A+B" stops at Foo.
    const Case cases[] = {
        // No binding.
        {"none", std::vector<KeyBinding>{}},
        {"  unbound\t", std::vector<KeyBinding>{}},
        {"NONE", std::vector<KeyBinding>{}},
        {"\u00A0None\u3000", std::vector<KeyBinding>{}},
        {"none, A", std::nullopt, E::UnknownKeyName}, // the word only counts as the whole text
        // Blank texts and blank parts.
        {"", std::nullopt, E::Empty},
        {" \t \r\n", std::nullopt, E::Empty},
        {"\u2003", std::nullopt, E::Empty},
        {"A,,B", std::nullopt, E::Empty},
        {"A,", std::nullopt, E::Empty},
        {",A", std::nullopt, E::Empty},
        {"A, \u00A0 ,B", std::nullopt, E::Empty},
        // Case, blanks around '+', modifiers on either side of the key.
        {"ctrl + f5", std::vector{kb(1, 0, 0, kF5)}},
        {"F5+Ctrl", std::vector{kb(1, 0, 0, kF5)}},
        {"\u00A0Control\u2002+\u2002F5 ", std::vector{kb(1, 0, 0, kF5)}},
        {"Shift+Ctrl+Return", std::vector{kb(1, 1, 0, 2)}},
        {"alt+shift+CTRL+del", std::vector{kb(1, 1, 1, 19)}},
        {"Shift+A+Alt", std::vector{kb(0, 1, 1, kA)}},
        {"Ctrl+Ctrl+A", std::vector{kb(1, 0, 0, kA)}},
        // A modifier alone is its own key; two or three are not a binding.
        {"Shift", std::vector{kb(0, 1, 0, 3)}},
        {"ctrl", std::vector{kb(1, 0, 0, 4)}},
        {"Control", std::vector{kb(1, 0, 0, 4)}},
        {"Alt", std::vector{kb(0, 0, 1, 5)}},
        {"Alt+Alt", std::vector{kb(0, 0, 1, 5)}},
        {"Ctrl+Shift", std::nullopt, E::NotOneKey},
        {"Ctrl+Alt+Shift", std::nullopt, E::NotOneKey},
        {"A+B", std::nullopt, E::NotOneKey},
        {"F5+f5", std::nullopt, E::NotOneKey},
        // Names outside the table and empty pieces.
        {"Ctrl+Foo", std::nullopt, E::UnknownKeyName},
        {"Ctrl++A", std::nullopt, E::UnknownKeyName},
        {"Ctrl+", std::nullopt, E::UnknownKeyName},
        {"+", std::nullopt, E::UnknownKeyName},
        {"Page Up", std::nullopt, E::UnknownKeyName},
        {"Ctrl-A", std::nullopt, E::UnknownKeyName},
        {"A+B+Foo", std::nullopt, E::NotOneKey}, // the first error ends parsing
        {"Foo+A+B", std::nullopt, E::UnknownKeyName},
        // Lists keep their order and drop repeats.
        {"Alt+F4, Ctrl+F5", std::vector{kb(0, 0, 1, 74), kb(1, 0, 0, kF5)}},
        {"ctrl+f5,CTRL+F5, F5+Ctrl", std::vector{kb(1, 0, 0, kF5)}},
        {"F5, Ctrl+F5, f5", std::vector{kb(0, 0, 0, kF5), kb(1, 0, 0, kF5)}},
        {"Num5, Numpad5, NumpadStar", std::vector{kb(0, 0, 0, 61), kb(0, 0, 0, 66)}},
        {"A, Ctrl+Foo", std::nullopt, E::UnknownKeyName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ormel::ParsedHotkeys parsed = ormel::parse_hotkeys(c.text);
        if (c.bindings) {
            // ASSERT leaves the test on an unexpected error, so bindings() is asked only of a
            // successful parse; the other branch guards error() in the same way.
            ASSERT_TRUE(parsed.is_ok()) << parsed.error_text();
            EXPECT_EQ(parsed.bindings(), *c.bindings);
        } else {
            ASSERT_TRUE(parsed.is_error());
            EXPECT_EQ(parsed.error(), c.error);
        }
    }
}

TEST(HotkeyGrammar, ErrorTexts) {
    EXPECT_EQ(ormel::parse_hotkeys(" ").error_text(), "empty key binding");
    EXPECT_EQ(ormel::parse_hotkeys("Ctrl+Foo").error_text(), "unknown key name");
    EXPECT_EQ(ormel::parse_hotkeys("A+B").error_text(), "a binding is modifiers plus exactly one key, e.g. Ctrl+F5");
}

// The display form does not keep what was typed: modifiers come out in the order Ctrl, Shift, Alt
// and the key gets its table name. A lone modifier is shown once, although its binding holds both
// the flag and the key index.
TEST(HotkeyDisplay, CanonicalForm) {
    const std::pair<const char*, const char*> cases[] = {
        {"Shift+Ctrl+Return", "Ctrl+Shift+Enter"},
        {"Num5", "Numpad5"},
        {"NumpadStar", "NumpadMultiply"},
        {"alt+shift+control+esc", "Ctrl+Shift+Alt+Escape"},
        {"f5 + ctrl", "Ctrl+F5"},
        {"ctrl", "Ctrl"},
        {"SHIFT", "Shift"},
        {"alt", "Alt"},
        {"pgdn, ins , del", "PageDown, Insert, Delete"},
    };
    for (const auto& [text, shown] : cases) {
        const ormel::ParsedHotkeys parsed = ormel::parse_hotkeys(text);
        ASSERT_TRUE(parsed.is_ok()) << text;
        EXPECT_EQ(ormel::format_bindings(parsed.bindings()), shown) << text;
    }
    EXPECT_EQ(ormel::format_bindings({}), "");
}

TEST(HotkeyDisplay, EveryBindingRoundTrips) {
    // Every binding the parser can produce is shown in a form that reads back as
    // itself, also in lower case.
    int checked = 0;
    for (u8 key = 0; key < ormel::kKeyCount; ++key) {
        // The low three bits of mods are Ctrl, Shift and Alt, so 0 to 7 gives every combination; 5
        // is Ctrl+Alt.
        for (u8 mods = 0; mods < 8; ++mods) {
            const KeyBinding b = kb(mods & 1, (mods >> 1) & 1, (mods >> 2) & 1, key);
            // Indexes 3, 4 and 5 are Shift, Ctrl and Alt, while the flags run Ctrl, Shift, Alt, so
            // the two orders must not be mixed up.
            const bool modifier_key = key == 3 || key == 4 || key == 5;
            // A modifier key stands alone and carries exactly its own flag.
            if (modifier_key && !(b == kb(0, 1, 0, 3) || b == kb(1, 0, 0, 4) || b == kb(0, 0, 1, 5)))
                continue;
            const std::string shown = ormel::format_binding(b);
            for (const std::string& text : {shown, lower(shown)}) {
                const ormel::ParsedHotkeys back = ormel::parse_hotkeys(text);
                ASSERT_TRUE(back.is_ok()) << text;
                EXPECT_EQ(back.bindings(), std::vector{b}) << text;
            }
            ++checked;
        }
    }
    // The count catches a skip rule that drops too much: 86 keys less the three modifiers leave
    // 83, times 8 flag combinations, plus 3 lone modifiers, makes 667.
    EXPECT_EQ(checked, 83 * 8 + 3); // every producible binding was visited
}

TEST(HotkeyBindings, DedupAndKeyCodes) {
    // Flags and key must both match for a repeat, so the third entry repeats the first and the
    // fifth repeats the second. The earliest of each is kept, in the old order.
    const std::vector<KeyBinding> list = {kb(1, 0, 0, kF5), kb(0, 0, 0, kF5), kb(1, 0, 0, kF5), kb(0, 1, 0, kF5),
                                          kb(0, 0, 0, kF5)};
    EXPECT_EQ(ormel::dedup_key_bindings(list), (std::vector{kb(1, 0, 0, kF5), kb(0, 0, 0, kF5), kb(0, 1, 0, kF5)}));

    // The key's own code comes first, then 0x11, 0x10 and 0x12 for whichever of Ctrl, Shift and
    // Alt are set.
    EXPECT_EQ(as_vector(ormel::binding_key_codes(kb(0, 0, 0, kA)).span()), (std::vector<u8>{0x41}));
    EXPECT_EQ(as_vector(ormel::binding_key_codes(kb(1, 1, 1, kF5)).span()), (std::vector<u8>{0x74, 0x11, 0x10, 0x12}));
    EXPECT_EQ(as_vector(ormel::binding_key_codes(kb(0, 1, 1, 19)).span()), (std::vector<u8>{0x2E, 0x10, 0x12}));
    // Ctrl alone gives 0x11 twice, once as the key and once for its flag, so users of the list
    // must be ready for a repeat.
    EXPECT_EQ(as_vector(ormel::binding_key_codes(kb(1, 0, 0, 4)).span()), (std::vector<u8>{0x11, 0x11}));
    EXPECT_EQ(ormel::binding_first_key(kb(1, 0, 0, kF5)), 0x74);
    // A key outside the table has no code of its own.
    EXPECT_EQ(ormel::binding_first_key(kb(1, 0, 0, 200)), std::nullopt);
    // The missing key leaves no placeholder, so the first code in the list can be a modifier's.
    EXPECT_EQ(as_vector(ormel::binding_key_codes(kb(1, 0, 0, 200)).span()), (std::vector<u8>{0x11}));
}

// Windows has a general, a left and a right code for each of these modifiers. Any of the three
// must lead to the same family, general code first, and other codes to an empty one.
TEST(KeyModifierFamilies, EveryCode) {
    for (int vk = 0; vk < 256; ++vk) {
        std::vector<u8> expected;
        if (vk == 0x10 || vk == 0xA0 || vk == 0xA1)
            expected = {0x10, 0xA0, 0xA1};
        else if (vk == 0x11 || vk == 0xA2 || vk == 0xA3)
            expected = {0x11, 0xA2, 0xA3};
        else if (vk == 0x12 || vk == 0xA4 || vk == 0xA5)
            expected = {0x12, 0xA4, 0xA5};
        EXPECT_EQ(as_vector(ormel::modifier_vk_family(u8(vk))), expected) << vk;
    }
}

namespace {

// Sets just the high bit, which marks a key as down. Codes not listed rely on a new KeySnapshot
// starting with no key down.
ormel::KeySnapshot snapshot_with(const std::vector<int>& down_vks) {
    ormel::KeySnapshot s;
    for (int vk : down_vks)
        s.bytes[usize(vk)] = 0x80;
    return s;
}

} // namespace

TEST(KeyModifierFamilies, BindingHeld) {
    const KeyBinding f5 = kb(0, 0, 0, kF5);
    const KeyBinding ctrl_f5 = kb(1, 0, 0, kF5);
    const KeyBinding ctrl_shift_f5 = kb(1, 1, 0, kF5);
    const KeyBinding alt_f5 = kb(0, 0, 1, kF5);
    const KeyBinding ctrl = kb(1, 0, 0, 4);
    const KeyBinding shift = kb(0, 1, 0, 3);
    // The loop collects matches in this order, so the held lists in the cases have to follow it.
    const KeyBinding all[] = {f5, ctrl_f5, ctrl_shift_f5, alt_f5, ctrl, shift};
    struct Case {
        std::vector<int> down;
        std::vector<KeyBinding> held;
    };
    // With 0x74 and 0xA3 down, plain F5 is not held because its Ctrl flag is clear while Ctrl is
    // down. With Shift added, Ctrl alone drops out for the same reason and Ctrl+Shift+F5 is left.
    const Case cases[] = {
        {{}, {}},
        {{0x74}, {f5}},
        // Right Ctrl only. The binding Ctrl alone is held too: only modifiers must match exactly.
        {{0x74, 0xA3}, {ctrl_f5, ctrl}},
        {{0x74, 0xA2}, {ctrl_f5, ctrl}},
        {{0x74, 0x11}, {ctrl_f5, ctrl}},
        {{0x74, 0xA2, 0xA1}, {ctrl_shift_f5}},
        {{0x74, 0xA5}, {alt_f5}},
        {{0x74, 0xA3, 0xA4}, {}}, // Alt is down but no binding asks for it
        {{0xA3}, {ctrl}},
        {{0x11, 0xA2}, {ctrl}},
        {{0xA0}, {shift}},
        {{0xA2, 0xA0}, {}},   // Ctrl alone is not held while Shift is down too
        {{0x74, 0x75}, {f5}}, // another key does not matter
    };
    for (const Case& c : cases) {
        const ormel::KeySnapshot s = snapshot_with(c.down);
        std::vector<KeyBinding> held;
        for (const KeyBinding& b : all)
            if (ormel::binding_held(b, s))
                held.push_back(b);
        std::string shown;
        for (int vk : c.down)
            shown += std::to_string(vk) + " ";
        EXPECT_EQ(held, c.held) << "down: " << shown;
    }

    // The high bit alone decides, and the modifier keys are down through either side.
    ormel::KeySnapshot s;
    // 0x7F has every bit but the high one and still counts as up; 0x81 adds the low bit to the
    // high one and still counts as down.
    s.bytes[0x41] = 0x7F;
    EXPECT_FALSE(ormel::key_down(s, kA));
    s.bytes[0x41] = 0x81;
    EXPECT_TRUE(ormel::key_down(s, kA));
    for (auto [index, vk] : {std::pair{3, 0xA1}, {4, 0xA3}, {5, 0xA4}, {5, 0x12}})
        EXPECT_TRUE(ormel::key_down(snapshot_with({vk}), u8(index))) << vk;
    EXPECT_FALSE(ormel::key_down(snapshot_with({0xA3}), 3));
    EXPECT_FALSE(ormel::key_down(snapshot_with({0x41}), ormel::kKeyCount));
}

// The one-pass test against the table agrees with asking every key, code by code,
// and only the high bit counts.
TEST(KeyModifierFamilies, AnyTableKeyDownAgreesWithEveryKey) {
    EXPECT_FALSE(ormel::any_table_key_down(ormel::KeySnapshot{}));
    for (int vk = 0; vk < 256; ++vk) {
        for (u8 byte : {u8{0x80}, u8{0x7F}, u8{0xFF}}) {
            ormel::KeySnapshot s;
            s.bytes[usize(vk)] = byte;
            // The slow answer asks by index, which takes in the side codes too: 0xA0 counts
            // through Shift although no table key has that code itself.
            bool expected = false;
            for (u8 index = 0; index < ormel::kKeyCount; ++index)
                expected = expected || ormel::key_down(s, index);
            EXPECT_EQ(ormel::any_table_key_down(s), expected) << vk << " " << int(byte);
        }
    }
    // Codes outside the table stay out even all together (mouse buttons, 0xFF).
    ormel::KeySnapshot outside;
    for (int vk : {0x00, 0x01, 0x02, 0x04, 0xFF})
        outside.bytes[usize(vk)] = 0x80;
    EXPECT_FALSE(ormel::any_table_key_down(outside));
    outside.bytes[0x41] = 0x80;
    EXPECT_TRUE(ormel::any_table_key_down(outside));
}

TEST(KeyboardTracker, NewPressesWithTheReleaseGuard) {
    // The down list holds virtual-key codes, while pressed holds the key indexes reported at that
    // step. Times are in milliseconds.
    struct Step {
        ormel::u64 now;
        std::vector<int> down;
        std::vector<u8> pressed;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // A press less than 50 ms after the key's last release is taken as a bounce. In the first case
    // 1069 is 49 ms after 1020, and 1100 reports nothing either because the key has stayed down.
    // In the third, the release at 1045 restarts the guard, so 1080 is too early at 35 ms; at 1095
    // A is merely held and B, index 31, is new. When the clock runs back, an unsigned 900 - 1020
    // would wrap to a huge age, which must not end the guard.
    const Case cases[] = {
        {"press, hold, release, press again 49 ms later: one press",
         {{1000, {0x41}, {kA}}, {1016, {0x41}, {}}, {1020, {}, {}}, {1069, {0x41}, {}}, {1100, {0x41}, {}}}},
        {"press again exactly 50 ms after the release: two presses",
         {{1000, {0x41}, {kA}}, {1020, {}, {}}, {1070, {0x41}, {kA}}}},
        {"a release guarded after its bounce is guarded from the last release",
         {{1000, {0x41}, {kA}},
          {1010, {}, {}},
          {1040, {0x41}, {}},
          {1045, {}, {}},
          {1080, {0x41}, {}},
          {1095, {0x41, 0x42}, {31}}}},
        {"a clock that runs back keeps the release recent", {{1000, {0x41}, {kA}}, {1020, {}, {}}, {900, {0x41}, {}}}},
        {"several presses come in key-index order",
         {{5, {0x74, 0x41, 0x0D, 0xA3}, {2, 4, kA, kF5}}, {10, {0x74, 0x41, 0x0D, 0xA3, 0x30}, {20}}}},
        {"a modifier through its other side is the same key held",
         {{0, {0xA2}, {4}}, {16, {0xA3}, {}}, {32, {0x11}, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The steps of a case share one tracker, which carries held keys and releases from
        // snapshot to snapshot; a new one for each case keeps them apart.
        ormel::KeyboardTracker tracker;
        for (const Step& step : c.steps)
            EXPECT_EQ(as_vector(ormel::keyboard_pressed_keys(tracker, snapshot_with(step.down), step.now).span()),
                      step.pressed)
                << "at " << step.now;
    }
}

TEST(KeyboardTracker, StartingOnKeysAlreadyDown) {
    ormel::KeyboardTracker tracker;
    // B has to be seen down first, or its absence at 10 would not be a release and there would be
    // no guard to forget.
    EXPECT_EQ(ormel::keyboard_pressed_keys(tracker, snapshot_with({0x42}), 0).size(), 1u);
    ormel::keyboard_pressed_keys(tracker, snapshot_with({}), 10); // B released: guarded until 60
    // Takes A and Enter as already held. B is then reported at 20, just 10 ms after its release,
    // which shows that the old guard is gone.
    ormel::held_keyboard_keys(tracker, snapshot_with({0x41, 0x0D}));
    // Keys down when listening starts are not new; the earlier release is forgotten.
    EXPECT_EQ(as_vector(ormel::keyboard_pressed_keys(tracker, snapshot_with({0x41, 0x0D, 0x42}), 20).span()),
              (std::vector<u8>{31}));
    // A's release at 30 starts a new guard, which is over by the press at 90. Enter stays down
    // throughout and is not reported.
    EXPECT_TRUE(ormel::keyboard_pressed_keys(tracker, snapshot_with({0x0D}), 30).empty());
    EXPECT_EQ(as_vector(ormel::keyboard_pressed_keys(tracker, snapshot_with({0x0D, 0x41}), 90).span()),
              (std::vector<u8>{kA}));
}

// The keyboard snapshot, with the stand-in system modules and the game's key state
// placed in the stand-in game image.
namespace {

// Independently typed: where the game build keeps its key state.
constexpr ormel::u64 kGameKeyHalves = 0x9AB17E8;
// The flip index lies 0x300 bytes after the start of the halves, which take up 2 * 256 = 0x200 of
// them.
constexpr ormel::u64 kGameKeyFlip = 0x9AB1AE8;

class KeyboardSnapshot : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        prepare_game_key_state();
    }

    // Commits and clears everything from the halves through the four-byte flip index, 0x304 bytes,
    // so all keys start up and half 0 is current. It has to run before game_key and game_flip
    // write there.
    void prepare_game_key_state() {
        auto& image = standin::GameImage::instance();
        image.commit(kGameKeyHalves, kGameKeyFlip + 4 - kGameKeyHalves);
        std::memset(image.at(kGameKeyHalves), 0, kGameKeyFlip + 4 - kGameKeyHalves);
    }
    void game_key(int half, int vk, u8 value) {
        standin::GameImage::instance().at(kGameKeyHalves)[half * 256 + vk] = value;
    }
    // The low bit picks the half: 2 reads half 0 and 7 reads half 1.
    void game_flip(ormel::u32 index) { *standin::GameImage::instance().at<ormel::u32>(kGameKeyFlip) = index; }

    static ormel::u32 this_process() { return ormel::u32(getpid()); }
    void focus(void* window, ormel::u32 owner_process) {
        windows().set_window_owner(window, 7, owner_process);
        windows().set_foreground_window(window);
    }

    // Which codes report a press since the last GetAsyncKeyState call of that code,
    // asked directly: a code the snapshot asked for has lost its mark.
    std::vector<int> codes_still_marked() {
        // Asking clears the mark, so this must come after the snapshots under test and a second
        // call would find the marks gone. It needs user32.dll loaded, since win32_table() is null
        // without it.
        const ormel::Win32Table* table = ormel::win32_table();
        std::vector<int> marked;
        for (int vk = 0; vk < 256; ++vk)
            if (table->get_async_key_state(vk) & 1)
                marked.push_back(vk);
        return marked;
    }

    // The addresses serve as two distinct window handles; the values are not read.
    int game_window_ = 0;
    int other_window_ = 0;
};

std::vector<int> codes(int from, int to) {
    std::vector<int> v;
    for (int vk = from; vk <= to; ++vk)
        v.push_back(vk);
    return v;
}

} // namespace

TEST_F(KeyboardSnapshot, FromWindowsWhileTheGameHasTheFocus) {
    focus(&game_window_, this_process());
    // 0x08 and 0xFE are the ends of the range that is asked, and 0x07 and 0xFF lie just outside
    // it.
    for (int vk : {0x01, 0x07, 0x08, 0x41, 0xA3, 0xFE, 0xFF})
        windows().set_key_down(vk, true);
    game_key(0, 0x42, 0x80); // the game's own state is not looked at
    ASSERT_TRUE(ormel::game_window_focused());
    const ormel::KeySnapshot s = ormel::keyboard_snapshot();

    for (int vk = 0; vk < 256; ++vk) {
        const bool expect_down = vk == 0x08 || vk == 0x41 || vk == 0xA3 || vk == 0xFE;
        // The whole byte is compared: Windows also reports the press mark in the low bit, and the
        // snapshot must hold 0x80, not 0x81.
        EXPECT_EQ(s.bytes[usize(vk)], expect_down ? 0x80 : 0x00) << vk;
    }
    // Every code from 8 to 254 was asked (its press mark is gone), no other.
    EXPECT_EQ(codes_still_marked(), (std::vector<int>{0x01, 0x07, 0xFF}));

    // A key held since the last snapshot is still down; the press mark does not count.
    windows().set_key_down(0x41, false);
    // Pressed and released between two snapshots, C has its mark set but its high bit clear, so it
    // must count as up.
    windows().set_key_down(0x43, true);
    windows().set_key_down(0x43, false);
    const ormel::KeySnapshot later = ormel::keyboard_snapshot();
    EXPECT_TRUE(later.vk_down(0xA3));
    EXPECT_FALSE(later.vk_down(0x41));
    EXPECT_FALSE(later.vk_down(0x43));
}

TEST_F(KeyboardSnapshot, FromTheGameWithoutTheFocusAndNoAsyncCalls) {
    // A is in half 0 and left Ctrl with F5 in half 1, so the keys found tell which half was read.
    game_key(0, 0x41, 0x80);
    game_key(1, 0x74, 0x81);
    game_key(1, 0xA2, 0x80);
    // Every code pressed once (B stays down): each keeps its mark until it is asked.
    for (int vk = 0; vk < 256; ++vk) {
        // The first call leaves the press mark and the second lets the key go, except B, which
        // Windows goes on reporting as down. B is in neither half, so finding it in a snapshot
        // would mean that Windows had been asked.
        windows().set_key_down(vk, true);
        windows().set_key_down(vk, vk == 0x42);
    }

    struct Focus {
        const char* what;
        void* foreground;
        ormel::u32 owner;
    };
    // The last row names this process as the owner, so the lack of a window has to decide by
    // itself.
    const Focus states[] = {
        {"another process owns the foreground window", &other_window_, this_process() + 1},
        {"a window without a known owner", &other_window_, 0},
        {"no foreground window", nullptr, this_process()},
    };
    for (const Focus& f : states) {
        SCOPED_TRACE(f.what);
        focus(f.foreground, f.owner);
        EXPECT_FALSE(ormel::game_window_focused());
        // Used unmasked, 7 would read 7 * 256 = 1792 bytes in, far beyond the two halves; its low
        // bit gives half 1.
        for (ormel::u32 flip : {0u, 1u, 2u, 7u}) {
            game_flip(flip);
            const ormel::KeySnapshot s = ormel::keyboard_snapshot();
            if (flip & 1) {
                EXPECT_TRUE(ormel::binding_held(kb(1, 0, 0, kF5), s)) << flip;
                EXPECT_FALSE(s.vk_down(0x41));
            } else {
                EXPECT_TRUE(s.vk_down(0x41)) << flip;
                EXPECT_FALSE(s.vk_down(0x74));
            }
            EXPECT_FALSE(s.vk_down(0x42));
        }
    }
    // Not one GetAsyncKeyState call: every press mark is still there.
    EXPECT_EQ(codes_still_marked(), codes(0, 255));
}

TEST_F(KeyboardSnapshot, WithoutTheWindowsFunctions) {
    // No user32.dll: no focus test, the game's state serves.
    link_game({.kernelbase_loaded = true, .user32_loaded = false});
    // The key state is laid down afresh after linking again. A then goes to the game and B to
    // Windows, so the two sources can be told apart.
    prepare_game_key_state();
    game_key(0, 0x41, 0x80);
    windows().set_key_down(0x42, true);
    ASSERT_EQ(ormel::win32_table(), nullptr);
    EXPECT_FALSE(ormel::game_window_focused());
    const ormel::KeySnapshot s = ormel::keyboard_snapshot();
    EXPECT_TRUE(s.vk_down(0x41));
    EXPECT_FALSE(s.vk_down(0x42));
}

TEST_F(KeyboardSnapshot, NothingReadBeforeTheGameIsLinked) {
    game_key(0, 0x41, 0x80);
    ORMEL_LINK.filled = 0; // not linked: the image base is not to be trusted
    EXPECT_FALSE(ormel::keyboard_snapshot().vk_down(0x41));
    ORMEL_LINK.filled = 1;
    // The same byte is found once the block counts as filled, so the flag alone made the
    // difference above. A zero image base stops the read even with the flag set.
    EXPECT_TRUE(ormel::keyboard_snapshot().vk_down(0x41));
    ORMEL_LINK.image_base = 0;
    EXPECT_FALSE(ormel::keyboard_snapshot().vk_down(0x41));
}
