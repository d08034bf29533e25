// What the pad menu keeps between frames: the chord in force, the press being
// timed, the hold on the game's controls and what the last look at the bus found.
#pragma once

#include <optional>
#include <string>

#include "ormel-rt/base.h"
#include "ormel-rt/bus/exports_seen.h"

namespace ormel {

// A chord and its hold time, as a host's "pad_chord" gives them.
struct PadChordValue {
    u16 chord = 0;
    u64 hold_ms = 0;
    friend bool operator==(const PadChordValue&, const PadChordValue&) = default;
};

// The last "pad_chord" text read and what it gave: the host's text seldom changes,
// so the once-a-second look does not parse it again.
struct PadChordCache {
    std::string text;
    std::optional<PadChordValue> value;
};

inline constexpr u64 kPadMenuRefreshMs = 1000;

struct PadMenuState {
    // The chord and hold time in force: this mod's own until a host says otherwise.
    u16 chord = 0;
    u64 hold_ms = 0;

    // The chord press.
    bool timing = false;
    u64 down_since = 0;
    u64 last_held = 0; // the last frame with every chord button down
    bool fired = false;

    // The game's controls are held back until then; 0: not held back.
    u64 hold_back_until = 0;
    // The last look at the bus for the host; 0: never.
    u64 last_refresh = 0;

    bool hosts = false;       // this mod answers the chord
    bool host_exists = false; // some mod does
    bool older_mod = false;   // a mod with a menu that knows no "pad_host"
    bool forwarding = false;  // this mod writes the bus pad word

    PadChordCache chord_cache;
    // The menu and pad values the last look decided from.
    BusExportsSeen bus_seen;

    // The picker's menu record, once made: an index among the runtime's menus.
    bool picker_created = false;
    usize picker_index = 0;
};

} // namespace ormel
