/*
 * Builds a 256-byte picture of the keyboard and answers questions about it. With the game window
 * in front the bytes come from GetAsyncKeyState; otherwise they are copied from the game's own
 * memory, and stay all up if that cannot be reached. The tests for keys and bindings read only the
 * snapshot passed in, so tests given the same snapshot agree with each other. New presses also
 * need a KeyboardTracker, which carries the held keys and release times from one call to the next.
 */
#include "ormel-rt/keys/keyboard.h"

#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/input.h"
#include "ormel-rt/host/link.h"
#include "ormel-rt/windows/win32.h"

namespace ormel {

namespace {

// Copies the game's key state: the half the flip index names. The game flips between
// the two halves without a lock, so the copy is taken again while the index moves
// under it (at most four copies).
bool read_game_key_state(KeySnapshot& out) {
    if (!link_ready())
        return false;
    const u64 base = game_image_base();
    if (!game_address_ok(base))
        return false;
    const u64 halves_address = base + game_build::kKeyStateHalvesOffset;
    const u64 flip_address = base + game_build::kKeyStateFlipIndexOffset;
    if (!game_address_ok(halves_address) || !game_address_ok(flip_address))
        return false;

    constexpr usize kHalfWords = game_build::kKeyStateHalfBytes / 8;
    static_assert(sizeof(out.bytes) == kHalfWords * 8);
    const volatile u64* halves = reinterpret_cast<const volatile u64*>(halves_address);
    const volatile u32* flip = reinterpret_cast<const volatile u32*>(flip_address);

    u32 index = *flip;
    for (int copies = 1;; ++copies) {
        // Only the lowest bit of the index counts: even values name the first half, odd values the
        // second.
        const volatile u64* half = halves + ((index & 1) ? kHalfWords : 0);
        // The words hold the bytes in memory order (little-endian), so they copy as is.
        for (usize i = 0; i < kHalfWords; ++i) {
            const u64 word = half[i];
            __builtin_memcpy(out.bytes.data() + 8 * i, &word, 8);
        }
        const u32 again = *flip;
        // If the index goes from 0 to 1 during a copy, the second half is copied next, and a
        // further reading of 1 ends the loop. The fourth copy is kept even if the index moved
        // again.
        if (again == index || copies == 4)
            break;
        index = again;
    }
    return true;
}

bool family_down(const KeySnapshot& snapshot, u8 vk) {
    // A code that is no modifier has an empty family, so the answer for it is false.
    for (u8 code : modifier_vk_family(vk))
        if (snapshot.vk_down(code))
            return true;
    return false;
}

} // namespace

bool game_window_focused() {
    // The table holds all of its functions or is missing.
    const Win32Table* w = win32_table();
    if (w == nullptr)
        return false;
    void* window = w->get_foreground_window();
    if (window == nullptr)
        return false;
    u32 owner = 0;
    w->get_window_thread_process_id(window, &owner);
    return owner == w->get_current_process_id();
}

KeyCodeSet KeyCodeSet::every_code() {
    KeyCodeSet all;
    for (u32 vk = kFirstCode; vk <= kLastCode; ++vk)
        all.add(static_cast<u8>(vk));
    return all;
}

usize KeyCodeSet::size() const {
    usize n = 0;
    for (u64 w : bits_)
        n += static_cast<usize>(__builtin_popcountll(w));
    return n;
}

KeySnapshot keyboard_snapshot() {
    bool focused = false;
    return keyboard_snapshot(focused);
}

KeySnapshot keyboard_snapshot(bool& game_focused) {
    KeySnapshot snapshot;
    game_focused = game_window_focused();
    if (game_focused) {
        // GetAsyncKeyState sets the top bit of its 16-bit result while the key is down, which
        // makes the value negative. Its low bit is ignored here.
        if (const Win32Table* w = win32_table())
            for (i32 vk = KeyCodeSet::kFirstCode; vk <= KeyCodeSet::kLastCode; ++vk)
                if (w->get_async_key_state(vk) < 0)
                    snapshot.bytes[usize(vk)] = 0x80;
        return snapshot;
    }
    read_game_key_state(snapshot);
    return snapshot;
}

KeySnapshot keyboard_snapshot(const KeyCodeSet& codes, bool& game_focused) {
    KeySnapshot snapshot;
    game_focused = game_window_focused();
    if (game_focused) {
        read_key_codes(snapshot, codes);
        return snapshot;
    }
    read_game_key_state(snapshot);
    return snapshot;
}

void read_key_codes(KeySnapshot& snapshot, const KeyCodeSet& codes) {
    const Win32Table* w = win32_table();
    // Codes in the set are written as up as well as down, so an older byte cannot linger; bytes
    // outside the set stay untouched. Without the Windows table, the codes asked for read as up.
    codes.for_each([&](u8 vk) { snapshot.bytes[vk] = w && w->get_async_key_state(vk) < 0 ? 0x80 : 0x00; });
}

bool key_down(const KeySnapshot& snapshot, u8 index) {
    if (index >= kKeyCount)
        return false;
    const u8 vk = key_index_to_vk(index);
    if (index == key::Shift || index == key::Ctrl || index == key::Alt)
        return family_down(snapshot, vk);
    return snapshot.vk_down(vk);
}

namespace {

using Bytes16 = u8 __attribute__((vector_size(16)));
constexpr usize kSnapshotChunks = sizeof(KeySnapshot::bytes) / 16;

Bytes16 chunk(const u8* at) {
    Bytes16 v;
    __builtin_memcpy(&v, at, 16);
    return v;
}

bool any_bit(Bytes16 v) {
    u64 halves[2];
    __builtin_memcpy(halves, &v, 16);
    return (halves[0] | halves[1]) != 0;
}

} // namespace

bool any_key_down(const KeySnapshot& snapshot) {
    Bytes16 all{};
#pragma GCC unroll 16
    for (usize i = 0; i < kSnapshotChunks; ++i)
        all |= chunk(snapshot.bytes.data() + i * 16);
    // Only the high bit means down. The OR also gathers lower bits, so a byte of 0x01 must be
    // masked out before the test.
    return any_bit(all & static_cast<u8>(0x80));
}

bool any_table_key_down(const KeySnapshot& snapshot) {
    // Mostly nothing is down at all: one OR over the snapshot settles that.
    if (!any_key_down(snapshot))
        return false;
    const std::array<u8, 256>& mask = key_table_vk_mask();
    Bytes16 seen{};
    // The mask holds 0x80 at the table's codes and 0 elsewhere, so one AND drops both foreign
    // codes and low bits. Code 0x01 being down passes the first test but not this one.
    for (usize i = 0; i < kSnapshotChunks; ++i)
        seen |= chunk(snapshot.bytes.data() + i * 16) & chunk(mask.data() + i * 16);
    return any_bit(seen);
}

bool binding_held(KeyBinding binding, const KeySnapshot& snapshot) {
    // A modifier used as the key needs its own flag set too: with key Shift and shift 0, the first
    // test wants Shift down and the later one wants it up, so the binding could never be held.
    return key_down(snapshot, binding.key) && family_down(snapshot, kVkCtrl) == (binding.ctrl != 0) &&
           family_down(snapshot, kVkShift) == (binding.shift != 0) &&
           family_down(snapshot, kVkAlt) == (binding.alt != 0);
}

KeyIndexList keyboard_pressed_keys(KeyboardTracker& tracker, const KeySnapshot& snapshot, u64 now_ms) {
    // A release at 1000 still guards at 1049 and is dropped at 1050. Expiry runs before the key
    // loop, so a press at exactly 50 ms counts as new. A clock that stepped back counts as no time
    // passed.
    for (std::optional<u64>& at : tracker.released_at)
        if (at && (now_ms > *at ? now_ms - *at : 0) >= kKeyRepressGuardMs)
            at.reset();

    KeyIndexList pressed;
    for (u8 index = 0; index < kKeyCount; ++index) {
        const bool down = key_down(snapshot, index);
        const bool was_held = tracker.held[index];
        if (was_held && !down)
            tracker.released_at[index] = now_ms;
        else if (!was_held && down && !tracker.released_at[index])
            pressed.push_back(index);
        // A key that comes back within the guard is marked held without being reported, so it does
        // not turn into a new press once the guard runs out.
        tracker.held[index] = down;
    }
    return pressed;
}

void held_keyboard_keys(KeyboardTracker& tracker, const KeySnapshot& snapshot) {
    for (u8 index = 0; index < kKeyCount; ++index) {
        tracker.held[index] = key_down(snapshot, index);
        // An old release time would make the guard swallow a real press soon after the restart.
        tracker.released_at[index].reset();
    }
}


} // namespace ormel
