// The keyboard: one 256-byte key-state snapshot per frame and the tests every
// keyboard user of the framework runs against it.
#pragma once

#include <array>
#include <optional>

#include "ormel-rt/base.h"
#include "ormel-rt/keys/keys.h"

namespace ormel {

// Key state indexed by virtual-key code; a key is down when its byte has the high bit set.
struct KeySnapshot {
    std::array<u8, 256> bytes{};

    bool vk_down(u8 vk) const { return (bytes[vk] & 0x80) != 0; }
};

// Virtual-key codes a focused snapshot asks Windows for (only codes 8 to 254 can be in
// it): each GetAsyncKeyState call is a trip into the system, so a frame asks only for
// the keys some reader can look at.
class KeyCodeSet {
public:
    static KeyCodeSet every_code();

    void add(u8 vk) {
        if (vk >= kFirstCode && vk <= kLastCode)
            bits_[vk / 64] |= u64{1} << (vk % 64);
    }
    void add(const KeyCodeSet& other) {
        for (usize w = 0; w < bits_.size(); ++w)
            bits_[w] |= other.bits_[w];
    }
    bool contains(u8 vk) const { return (bits_[vk / 64] >> (vk % 64)) & 1; }
    // The codes of this set that `other` lacks.
    KeyCodeSet without(const KeyCodeSet& other) const {
        KeyCodeSet out;
        for (usize w = 0; w < bits_.size(); ++w)
            out.bits_[w] = bits_[w] & ~other.bits_[w];
        return out;
    }
    bool empty() const { return (bits_[0] | bits_[1] | bits_[2] | bits_[3]) == 0; }
    usize size() const;
    bool operator==(const KeyCodeSet&) const = default;

    // Calls fn(vk) for every code, lowest first.
    template <typename Fn>
    void for_each(Fn&& fn) const {
        for (usize w = 0; w < bits_.size(); ++w)
            for (u64 rest = bits_[w]; rest; rest &= rest - 1)
                fn(static_cast<u8>(w * 64 + static_cast<usize>(__builtin_ctzll(rest))));
    }

    static constexpr u8 kFirstCode = 8;
    static constexpr u8 kLastCode = 254;

private:
    std::array<u64, 4> bits_{};
};

// True when the game process owns the foreground window; false when any of the
// Windows functions it needs is missing.
bool game_window_focused();

// The keyboard now. While the game has the focus every code from 8 to 254 is asked of
// Windows; otherwise the game's own key state is copied. Keeps no state; safe on any thread.
KeySnapshot keyboard_snapshot();
// The same, telling whether the game window had the focus, so that the frame's other
// readers need not ask Windows again.
KeySnapshot keyboard_snapshot(bool& game_focused);
// The same, but with the focus only the codes of `codes` are asked; the others read as
// up. Without the focus the game's state is whole anyway.
KeySnapshot keyboard_snapshot(const KeyCodeSet& codes, bool& game_focused);
// Asks Windows for `codes` now and writes their bytes into `snapshot` (a focused
// snapshot that a reader joining mid-frame widens).
void read_key_codes(KeySnapshot& snapshot, const KeyCodeSet& codes);

// The key is down; Shift, Ctrl and Alt also through their left or right key.
bool key_down(const KeySnapshot& snapshot, u8 index);

// Some key is down at all: one OR over the snapshot.
bool any_key_down(const KeySnapshot& snapshot);

// Some key of the table is down: one masked pass over the snapshot, not a key_down
// per key, since the prompt phase asks it every frame.
bool any_table_key_down(const KeySnapshot& snapshot);

// The binding's key is down and each modifier family is down exactly when the binding
// asks for it (F5 is not held while Ctrl+F5 is pressed).
bool binding_held(KeyBinding binding, const KeySnapshot& snapshot);

// A key released less than this long ago and down again is still the same press.
inline constexpr u64 kKeyRepressGuardMs = 50;

// What one keyboard user saw at its last update: the keys held and when each key was
// last released (only the latest release of a key can decide a new press).
struct KeyboardTracker {
    std::array<bool, kKeyCount> held{};
    std::array<std::optional<u64>, kKeyCount> released_at{};
};

// The keys newly pressed in `snapshot`, in key-index order; updates the tracker.
KeyIndexList keyboard_pressed_keys(KeyboardTracker& tracker, const KeySnapshot& snapshot, u64 now_ms);

// Restarts the tracker from `snapshot`: every key down counts as held, no recent
// releases, so keys already down are not taken as new presses.
void held_keyboard_keys(KeyboardTracker& tracker, const KeySnapshot& snapshot);

} // namespace ormel
