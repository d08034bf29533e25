#include "ormel/input/keyboard_interest.h"

#include "ormel/menu/menu_phases.h"
#include "ormel/runtime.h"

namespace ormel {

namespace {

#if ORMEL_TEST_SEAMS
constinit bool g_full_snapshot = false;
#endif

// A build for the before-and-after benchmark asks for every code, as the library did
// before it kept the set (taken at start-up).
bool full_snapshot() {
#if defined(ORMEL_FULL_KEY_SNAPSHOT)
    return true;
#elif ORMEL_TEST_SEAMS
    return g_full_snapshot;
#else
    return false;
#endif
}

bool has(u8 readers, KeyReader r) { return (readers & static_cast<u8>(r)) != 0; }

KeyCodeSet key_table_codes() {
    KeyCodeSet set;
    const std::array<u8, 256>& mask = key_table_vk_mask();
    for (usize vk = 0; vk < mask.size(); ++vk)
        if (mask[vk])
            set.add(static_cast<u8>(vk));
    return set;
}

KeyCodeSet codes_for(const KeyboardInterest& interest) {
    if (full_snapshot() || has(interest.readers, KeyReader::Menus) || has(interest.readers, KeyReader::Phone))
        return KeyCodeSet::every_code();
    KeyCodeSet set = interest.bindings;
    if (has(interest.readers, KeyReader::Device))
        set.add(key_table_codes());
    return set;
}

} // namespace

#if ORMEL_TEST_SEAMS
namespace testing_only {
void set_full_key_snapshot(bool on) { g_full_snapshot = on; }
} // namespace testing_only
#endif

void build_key_interest(RuntimeState& state) {
    KeyboardInterest& k = state.key_interest;
    k.bindings = KeyCodeSet{};
    bool any = false;
    for (const ActionState& a : state.actions)
        for (const KeyBinding& b : a.bindings)
            for (u8 vk : binding_key_codes(b)) {
                k.bindings.add(vk);
                any = true;
            }
    if (any)
        for (u8 modifier : {kVkShift, kVkCtrl, kVkAlt})
            for (u8 vk : modifier_vk_family(modifier))
                k.bindings.add(vk);
    k.codes = codes_for(k);
}

void set_key_reader(RuntimeState& state, KeyReader reader, bool on) {
    KeyboardInterest& k = state.key_interest;
    const u8 readers = on ? (k.readers | static_cast<u8>(reader)) : (k.readers & ~static_cast<u8>(reader));
    if (readers == k.readers)
        return;
    k.readers = readers;
    const KeyCodeSet before = k.codes;
    k.codes = codes_for(k);
    // Without the focus the snapshot is the game's whole state already.
    const KeyCodeSet added = k.codes.without(before);
    if (!state.game_focused || added.empty())
        return;
    read_key_codes(state.keyboard, added);
    // Nor does the key-binding pass's finding that every key was up hold any more.
    state.keys_up_tick = ~u64{0};
    // A pad reading taken earlier in this frame saw the narrower snapshot.
    FramePads& f = state.frame_pads;
    if (f.readings_tick == state.ticks)
        f.readings.any_key_down = any_key_down(state.keyboard);
}

void take_keyboard_snapshot(RuntimeState& state, u64 now) {
    if (has(state.key_interest.readers, KeyReader::Menus) && menus_take_no_input(state, now))
        set_key_reader(state, KeyReader::Menus, false);
    state.keyboard = keyboard_snapshot(state.key_interest.codes, state.game_focused);
}

void follow_last_device(RuntimeState& state) {
    PadDeviceState& d = state.pad_device;
    state.context.last_input_pad = d.last_input_pad;
    if (d.last_input_pad == has(state.key_interest.readers, KeyReader::Device))
        return;
    set_key_reader(state, KeyReader::Device, d.last_input_pad);
    // Keys of the table held as the pad took over count as held before, so the next
    // frame does not take them for the keyboard starting again.
    if (d.last_input_pad)
        d.key_down_before = any_table_key_down(state.keyboard);
}

} // namespace ormel
