// The few words every mod shares outside the lock: the time until which some
// mod's menu counts as open, the forwarded pad buttons, and the chord area where
// each mod shows the keys of a chord it acted on while they stay held.
#pragma once

#include <array>
#include <optional>

#include "ormel-rt/base.h"
#include "ormel-rt/bus/attachment.h"
#include "ormel-rt/keys/keyboard.h"
#include "ormel-rt/keys/keys.h"

namespace ormel {

// The block found by this copy, or null; these words need no mod slot.
// Raises the menu-open-until word to `until`; it is never lowered.
void bus_raise_menu_open_until(bus::Block* block, u64 until);
// A menu of some mod counts as open while now is before the word.
bool bus_menu_open(const bus::Block* block, u64 now_ms);

// The pad word: bits 16-63 the writer's now (low 48 bits), bits 0-15 the buttons.
void bus_store_pad_word(bus::Block* block, u64 now_ms, u16 buttons);
// The forwarded buttons when the word was written at most 250 ms ago.
std::optional<u16> bus_pad_buttons(const bus::Block* block, u64 now_ms);

using ChordBits = std::array<u64, 4>;

// The key bits of a binding: its key, then its modifiers, each modifier standing
// for its whole family (either side, left, right).
ChordBits chord_bits_of(KeyBinding binding);

// Installs the area's magic when it is still zero and ORs the bits into this mod's
// entry; writes nothing when the area carries another magic.
void bus_chord_press(const BusAttachment& bus, const ChordBits& bits, u64 now_ms);
// Drops the bits whose keys are no longer held (a family bit stays while any key of
// its family is down); refreshes the time while any bit stays.
void bus_chord_refresh(const BusAttachment& bus, const KeySnapshot& keys, u64 now_ms);
// Zeroes this mod's key words.
void bus_chord_clear(const BusAttachment& bus);

} // namespace ormel
