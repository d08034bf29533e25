/*
 * Turns each frame's keyboard and pad readings into menu keys at the end of the host's key queue.
 * A pad reading passes through the choice of source, then the chord filter, then press and repeat
 * detection; keyboard presses are read first, and both lists go through one duplicate filter. The
 * bits, slots and timers kept in the host carry over from frame to frame, so update_menu_input has
 * to set them when a menu opens, or keys already down would act as new presses.
 */
#include "ormel/menu/menu_input.h"

#include <algorithm>

#include "ormel-rt/host/log.h"

namespace ormel {

namespace {

// Directions and page keys repeat; inputs 4 and 5, Select and Back, act once per press however
// long they are held.
bool repeats(u8 input) { return input <= 3 || input == 8 || input == 9; }

bool any_input_active(const PadState& reading) {
    for (u8 input = 0; input < kPadInputCount; ++input)
        if (pad_input_active(reading, input))
            return true;
    return false;
}

PadState as_pad_state(const PadReading& r, u16 held_since_open) {
    PadState s;
    s.buttons = static_cast<u16>(r.buttons & ~held_since_open);
    s.left_stick_x = r.left_stick_x;
    s.left_stick_y = r.left_stick_y;
    s.left_trigger = r.left_trigger;
    s.right_trigger = r.right_trigger;
    s.connected = r.present();
    return s;
}

u16 game_and_gameinput_buttons(const PadReadings& r) {
    u16 b = 0;
    if (r.gameinput.present())
        b |= r.gameinput.buttons;
    if (r.game.present())
        b |= r.game.buttons;
    return b;
}

void set_held_slots(MenuHost& host, u64 now) {
    u8 held = host.keyboard_held_bits | host.pad_held_bits;
    for (usize bit = 0; bit < kMenuKeySlots; ++bit)
        if (held & (1u << bit))
            host.key_slots[bit] = MenuKeySlot{true, now};
}

struct ReadKey {
    u32 key; // MenuKey's 32-bit form
    bool keyboard;
};

} // namespace

PadPresses pad_repeat_presses(PadRepeatState& r, const PadState& reading, u64 now) {
    // The min keeps the unsigned difference at 0 when the clock lies behind the stored time. After
    // a release at 1500, a press at 1549 is still a bounce and one at 1550 counts.
    for (auto& released : r.released_at)
        if (released && now - std::min(now, *released) > kPadBounceMs)
            released.reset();
    PadPresses presses;
    for (u8 input = 0; input < kPadInputCount; ++input) {
        bool active = pad_input_active(reading, input);
        if (r.held[input]) {
            if (!active) {
                r.held[input] = false;
                r.next_repeat[input].reset();
                r.released_at[input] = now;
            } else if (repeats(input) && r.next_repeat[input] && now >= *r.next_repeat[input]) {
                presses.push_back(input);
                // Counted from now, not from the due time, so a slow frame gives one repeat and no
                // burst. A press at 1000 repeats at 1350 and then at 1440, given frames at those
                // times.
                r.next_repeat[input] = now + kPadRepeatMs;
            }
        } else if (active) {
            r.held[input] = true;
            if (r.released_at[input]) {
                r.next_repeat[input].reset(); // a bounce: held, but no press
            } else {
                presses.push_back(input);
                r.next_repeat[input] = repeats(input) ? std::optional<u64>(now + kPadFirstRepeatMs) : std::nullopt;
            }
        }
    }
    return presses;
}

void prime_pad_repeat(PadRepeatState& r, const PadState& reading) {
    for (u8 input = 0; input < kPadInputCount; ++input) {
        r.held[input] = pad_input_active(reading, input);
        r.next_repeat[input].reset();
        r.released_at[input].reset();
    }
}

PadState menu_pad_state(MenuHost& host, const PadReadings& readings, u64 now) {
    const bool busy = readings.any_key_down;
    u16 held = 0;
    if (!busy) {
        // Masked buttons stay masked only while they remain down: 0x0030 with 0x0010 still held
        // becomes 0x0010. On the first frame after a keyboard key was down the old mask is not
        // applied, so every button then down is held back until its release.
        held = game_and_gameinput_buttons(readings);
        if (!host.keyboard_busy_last)
            held &= host.held_since_open;
    }
    host.held_since_open = held;
    host.keyboard_busy_last = busy;

    // Candidates: 0 the game's pads, 1 GameInput, 2 XInput; the first two are not
    // followed while a keyboard key is down.
    const PadState candidates[3] = {as_pad_state(readings.game, held), as_pad_state(readings.gameinput, held),
                                    readings.xinput};
    PadState empty;
    empty.connected = candidates[0].connected || candidates[1].connected || candidates[2].connected;
    auto usable = [&](u8 source) { return candidates[source].connected && !(busy && source < 2); };

    if (host.pad_source != kNoPadSource) {
        const PadState& c = candidates[host.pad_source];
        if (usable(host.pad_source) && any_input_active(c)) {
            host.pad_waiting = false;
            PadState out = c;
            out.connected = empty.connected;
            return out;
        }
        // The followed source went quiet or unusable. No other source may take over for 120 ms,
        // which keeps a short lag between sources from looking like a second press; quiet since
        // 1000, the choice reopens at 1120.
        if (!host.pad_waiting) {
            host.pad_waiting = true;
            host.pad_waiting_since = now;
        }
        if (now - std::min(now, host.pad_waiting_since) < kPadSourceWaitMs)
            return empty;
        host.pad_source = kNoPadSource;
        host.pad_waiting = false;
    }
    for (u8 source = 0; source < 3; ++source) {
        if (usable(source) && any_input_active(candidates[source])) {
            host.pad_source = source;
            PadState out = candidates[source];
            out.connected = empty.connected;
            return out;
        }
    }
    return empty;
}

// With chord 0x0030, releasing 0x0010 leaves 0x0020 held back until it is released too.
void hold_back_chord(MenuHost& host, PadState& reading, u16 chord) {
    if (chord != 0 && (reading.buttons & chord) == chord)
        host.chord_held = chord;
    else
        host.chord_held = static_cast<u16>(reading.buttons & host.chord_held);
    reading.buttons = static_cast<u16>(reading.buttons & ~host.chord_held);
}

void update_menu_input(MenuHost& host, const KeySnapshot& keys, const PadReadings& readings, u16 chord, u64 now) {
    held_keyboard_keys(host.keyboard, keys);
    host.pad_waiting = false;
    host.pad_source = kNoPadSource;
    host.keyboard_busy_last = readings.any_key_down;
    // With a keyboard key down the mask starts at 0; the busy flag above makes menu_pad_state
    // build it on the first frame without a key.
    host.held_since_open = readings.any_key_down ? 0 : game_and_gameinput_buttons(readings);
    PadState merged = merge_pad_readings(readings);
    hold_back_chord(host, merged, chord);
    // Primed after the chord filter, the order take_menu_input uses too. Keys already queued stay
    // in the queue.
    prime_pad_repeat(host.pad_repeat, merged);
    host.keyboard_held_bits = held_keyboard_menu_keys(keys);
    host.pad_held_bits = held_pad_menu_keys(merged);
    set_held_slots(host, now);
}

void take_menu_input(MenuHost& host, const KeySnapshot& keys, const PadReadings& readings, u16 chord, u64 now) {
    // 1. Keyboard presses (new ones only), then the pad's.
    const bool shift = key_down(keys, key::Shift);
    KeyIndexList pressed = keyboard_pressed_keys(host.keyboard, keys, now);
    PadState pad = menu_pad_state(host, readings, now);
    hold_back_chord(host, pad, chord);
    PadPresses pad_presses = pad_repeat_presses(host.pad_repeat, pad, now);

    std::array<ReadKey, kKeyCount + kPadInputCount> read;
    usize read_count = 0;
    for (u8 k : pressed)
        if (auto m = key_to_menu_key(k, shift))
            read[read_count++] = ReadKey{m->raw(), true};
    for (u8 input : pad_presses)
        if (auto m = pad_menu_key(input))
            read[read_count++] = ReadKey{m->raw(), false};
    // Kept aside until the end, since the loop below compares with the previous frame's bits.
    const u8 keyboard_held = held_keyboard_menu_keys(keys);
    const u8 pad_held = held_pad_menu_keys(pad);

    // 2. One press of a key once per frame, and a key held on from the previous
    // frame only from the source that held it and gave its last press.
    const u8 held_before = host.keyboard_held_bits | host.pad_held_bits;
    u8 taken_bits = 0;
    usize taken = 0;
    for (usize i = 0; i < read_count; ++i) {
        const ReadKey& r = read[i];
        const MenuKey key = MenuKey::from_raw(r.key);
        std::optional<u8> bit = menu_key_bit(key);
        // Characters have no bit and skip this filter. Back and Erase share one, so both in one
        // frame count once.
        if (bit) {
            const u8 mask = static_cast<u8>(1u << *bit);
            if (taken_bits & mask)
                continue;
            // Still held from last frame: with Down held and last pressed on the keyboard, the
            // pad's Down is dropped, while the pad's own repeats pass if the pad gave the press.
            if (held_before & mask) {
                const u8 source_held = r.keyboard ? host.keyboard_held_bits : host.pad_held_bits;
                const bool source_last = ((host.last_source_bits & mask) != 0) == r.keyboard;
                if (!(source_held & mask) || !source_last)
                    continue;
            } else {
                // Newly down, but a key last held at 1000 is ignored until 1120, whichever source
                // reports it.
                const MenuKeySlot& slot = host.key_slots[*bit];
                if (slot.held && now - std::min(now, slot.last_held) < kKeySlotGuardMs)
                    continue;
                if (r.keyboard)
                    host.last_source_bits |= mask;
                else
                    host.last_source_bits = static_cast<u8>(host.last_source_bits & ~mask);
            }
            taken_bits |= mask;
        }
        host.key_queue.push_back(key);
        ++taken;
    }
    if (taken < read_count)
        log_fmt("menu: {} press(es) read twice counted once", read_count - taken);

    // 3. What is held now.
    host.keyboard_held_bits = keyboard_held;
    host.pad_held_bits = pad_held;
    set_held_slots(host, now);
}

} // namespace ormel
