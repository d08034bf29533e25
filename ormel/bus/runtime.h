// The runtime's steps on the mods' bus: the attach at start-up, the heartbeat and
// the chord area in every tick, and withdrawing this mod's rows at unload.
#pragma once

#include <span>

#include "ormel-rt/base.h"
#include "ormel-rt/bus/tables.h"
#include "ormel/dispatch.h"

namespace ormel {

struct RuntimeState;

// Attaches and publishes `exports`; the attachment goes into the context.
void attach_runtime_to_bus(RuntimeState& state, std::span<const BusValue> exports);

// First in every tick: the slot's last-seen time.
void bus_heartbeat_phase(RuntimeState& state, u64 now_ms);

// The keys of the chords whose bindings went down this frame (`key_edges`), then
// every key of this mod's chord entry that is no longer held is dropped.
void bus_chord_phase(RuntimeState& state, std::span<const u64> key_edges, u64 now_ms);

// At unload: an empty export list and no chord keys.
void bus_unload_rows(RuntimeState& state);

} // namespace ormel
