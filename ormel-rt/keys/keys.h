// Key names and hotkey bindings: the fixed table of keyboard keys, the hotkey text
// grammar of the settings and the one display form bindings are written back in.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ormel-rt/base.h"

namespace ormel {

// Every key the framework knows is an index into one table of this many keys.
inline constexpr u8 kKeyCount = 86;

// The index of every key in the table, by its name there (digits as Digit0 to Digit9).
namespace key {
inline constexpr u8 Backspace = 0;
inline constexpr u8 Tab = 1;
inline constexpr u8 Enter = 2;
inline constexpr u8 Shift = 3;
inline constexpr u8 Ctrl = 4;
inline constexpr u8 Alt = 5;
inline constexpr u8 Pause = 6;
inline constexpr u8 CapsLock = 7;
inline constexpr u8 Escape = 8;
inline constexpr u8 Space = 9;
inline constexpr u8 PageUp = 10;
inline constexpr u8 PageDown = 11;
inline constexpr u8 End = 12;
inline constexpr u8 Home = 13;
inline constexpr u8 Left = 14;
inline constexpr u8 Up = 15;
inline constexpr u8 Right = 16;
inline constexpr u8 Down = 17;
inline constexpr u8 Insert = 18;
inline constexpr u8 Delete = 19;
inline constexpr u8 Digit0 = 20;
inline constexpr u8 Digit1 = 21;
inline constexpr u8 Digit2 = 22;
inline constexpr u8 Digit3 = 23;
inline constexpr u8 Digit4 = 24;
inline constexpr u8 Digit5 = 25;
inline constexpr u8 Digit6 = 26;
inline constexpr u8 Digit7 = 27;
inline constexpr u8 Digit8 = 28;
inline constexpr u8 Digit9 = 29;
inline constexpr u8 A = 30;
inline constexpr u8 B = 31;
inline constexpr u8 C = 32;
inline constexpr u8 D = 33;
inline constexpr u8 E = 34;
inline constexpr u8 F = 35;
inline constexpr u8 G = 36;
inline constexpr u8 H = 37;
inline constexpr u8 I = 38;
inline constexpr u8 J = 39;
inline constexpr u8 K = 40;
inline constexpr u8 L = 41;
inline constexpr u8 M = 42;
inline constexpr u8 N = 43;
inline constexpr u8 O = 44;
inline constexpr u8 P = 45;
inline constexpr u8 Q = 46;
inline constexpr u8 R = 47;
inline constexpr u8 S = 48;
inline constexpr u8 T = 49;
inline constexpr u8 U = 50;
inline constexpr u8 V = 51;
inline constexpr u8 W = 52;
inline constexpr u8 X = 53;
inline constexpr u8 Y = 54;
inline constexpr u8 Z = 55;
inline constexpr u8 Numpad0 = 56;
inline constexpr u8 Numpad1 = 57;
inline constexpr u8 Numpad2 = 58;
inline constexpr u8 Numpad3 = 59;
inline constexpr u8 Numpad4 = 60;
inline constexpr u8 Numpad5 = 61;
inline constexpr u8 Numpad6 = 62;
inline constexpr u8 Numpad7 = 63;
inline constexpr u8 Numpad8 = 64;
inline constexpr u8 Numpad9 = 65;
inline constexpr u8 NumpadMultiply = 66;
inline constexpr u8 NumpadAdd = 67;
inline constexpr u8 NumpadSubtract = 68;
inline constexpr u8 NumpadDecimal = 69;
inline constexpr u8 NumpadDivide = 70;
inline constexpr u8 F1 = 71;
inline constexpr u8 F2 = 72;
inline constexpr u8 F3 = 73;
inline constexpr u8 F4 = 74;
inline constexpr u8 F5 = 75;
inline constexpr u8 F6 = 76;
inline constexpr u8 F7 = 77;
inline constexpr u8 F8 = 78;
inline constexpr u8 F9 = 79;
inline constexpr u8 F10 = 80;
inline constexpr u8 F11 = 81;
inline constexpr u8 F12 = 82;
inline constexpr u8 Comma = 83;
inline constexpr u8 Minus = 84;
inline constexpr u8 Period = 85;
} // namespace key

// Virtual-key codes of the three modifiers (the either-side codes).
inline constexpr u8 kVkShift = 0x10;
inline constexpr u8 kVkCtrl = 0x11;
inline constexpr u8 kVkAlt = 0x12;

// A hotkey: the modifiers that must be down and one key. A modifier may itself be
// the key; it then carries its own flag (Ctrl alone is ctrl 1, key Ctrl).
struct KeyBinding {
    u8 ctrl = 0;
    u8 shift = 0;
    u8 alt = 0;
    u8 key = 0;

    friend bool operator==(const KeyBinding&, const KeyBinding&) = default;
};
static_assert(sizeof(KeyBinding) == 4);

enum class KeyBindingError : u8 {
    Empty,          // the text, or one comma-separated part, is blank
    UnknownKeyName, // a piece that is neither a modifier nor a key name
    NotOneKey,      // two keys in one part, or only several modifiers
};

std::string_view key_binding_error_text(KeyBindingError error);

// A short list of key indexes or virtual-key codes with its room inline, so the
// per-frame answers never allocate.
template <usize N>
class SmallKeyList {
public:
    void push_back(u8 value) {
        if (size_ < N)
            items_[size_++] = value;
    }
    usize size() const { return size_; }
    bool empty() const { return size_ == 0; }
    u8 operator[](usize i) const { return items_[i]; }
    const u8* begin() const { return items_.data(); }
    const u8* end() const { return items_.data() + size_; }
    std::span<const u8> span() const { return {items_.data(), size_}; }

private:
    std::array<u8, N> items_{};
    usize size_ = 0;
};

// Virtual-key codes of one binding.
using KeyCodes = SmallKeyList<4>;
// Key indexes, at most one of each key.
using KeyIndexList = SmallKeyList<kKeyCount>;

// The display name of a key as the table writes it; empty outside the table.
std::string_view key_name(u8 index);
// The key a display name or a further accepted name stands for, ASCII case ignored.
std::optional<u8> key_index_from_name(std::string_view name);
// The key's Windows virtual-key code; 0 outside the table.
u8 key_index_to_vk(u8 index);

// The outcome of reading a hotkey text: the bindings (none means unbound) or the
// first error.
class [[nodiscard]] ParsedHotkeys {
public:
    ParsedHotkeys(std::vector<KeyBinding> bindings) : bindings_(std::move(bindings)) {}
    ParsedHotkeys(KeyBindingError error) : error_(error) {}

    bool is_ok() const { return !error_.has_value(); }
    bool is_error() const { return error_.has_value(); }
    // Empty when the text is an error.
    const std::vector<KeyBinding>& bindings() const { return bindings_; }
    std::vector<KeyBinding> release_bindings() { return std::move(bindings_); }
    // Only meaningful when is_error().
    KeyBindingError error() const { return error_.value_or(KeyBindingError::Empty); }
    std::string_view error_text() const { return key_binding_error_text(error()); }

private:
    std::vector<KeyBinding> bindings_;
    std::optional<KeyBindingError> error_;
};

// Reads a hotkey text: comma-separated parts of modifiers and one key joined by '+',
// or "none"/"unbound" for no binding. The answer holds no repeats.
ParsedHotkeys parse_hotkeys(std::string_view text);

// The display form: Ctrl+, Shift+, Alt+ in that order, then the key's display name.
std::string format_binding(KeyBinding binding);
// Bindings in display form joined by ", ".
std::string format_bindings(std::span<const KeyBinding> bindings);

// The bindings without repeats, the first of equal ones kept, order kept.
std::vector<KeyBinding> dedup_key_bindings(std::span<const KeyBinding> bindings);

// The key's virtual-key code, then Ctrl, Shift and Alt as the binding asks for them.
// A key outside the table contributes no code.
KeyCodes binding_key_codes(KeyBinding binding);
// The key's own virtual-key code, when the key is in the table.
std::optional<u8> binding_first_key(KeyBinding binding);

// 0x80 at every virtual-key code some key of the table answers to (Shift, Ctrl and
// Alt with their left and right codes), 0 elsewhere.
const std::array<u8, 256>& key_table_vk_mask();

// The either-side, left and right codes of the modifier family a code belongs to;
// empty for every other code.
std::span<const u8> modifier_vk_family(u8 vk);

} // namespace ormel
