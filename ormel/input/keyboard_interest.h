// The keys a focused frame asks Windows for. The resolved bindings need their keys and
// all three modifier families (a binding is not held while a modifier it does not ask
// for is down); the last-used device test needs the key table while the pad was used
// last; a menu, the text prompt and the phone read every code while they take the keys.
// The set changes only when one of these readers starts or stops.
#pragma once

#include "ormel-rt/base.h"
#include "ormel-rt/keys/keyboard.h"

namespace ormel {

struct RuntimeState;

enum class KeyReader : u8 {
    Menus = 1,  // a menu or the text prompt has pages, or a closed menu still counts as open
    Phone = 2,  // the phone is on the screen
    Device = 4, // the pad was used last: any key of the table turns the prompts back to the keyboard
};

struct KeyboardInterest {
    KeyCodeSet bindings; // every resolved binding's codes and the modifier families
    u8 readers = 0;      // KeyReader bits
    KeyCodeSet codes;    // what the focused snapshot asks for
};

// Start-up, once the bindings are resolved.
void build_key_interest(RuntimeState& state);

// A reader starts or stops reading. Codes a reader adds in the middle of a frame are read
// at once into the frame's snapshot, so a key already held as it starts counts as held,
// not as a new press.
void set_key_reader(RuntimeState& state, KeyReader reader, bool on);

// Tick phase 2: a menu that no longer counts as open stops reading, then the snapshot.
void take_keyboard_snapshot(RuntimeState& state, u64 now);

// After the device test of the frame: the key table is read while the pad was used last.
void follow_last_device(RuntimeState& state);

#if ORMEL_TEST_SEAMS
namespace testing_only {
// Every focused snapshot of a runtime started from now on asks for every code, as before
// the interest set.
void set_full_key_snapshot(bool on);
} // namespace testing_only
#endif

} // namespace ormel
