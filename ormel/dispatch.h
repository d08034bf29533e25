// Turning key presses and queued names into runs of action handlers, on the home thread.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "ormel-rt/base.h"

namespace ormel {

struct RuntimeState;

using FiredList = std::vector<u64>;

// This frame's key-binding edges, kept apart from the fired list: the prompt and
// menu phases take entries out of that list, and the chord area must still see
// every edge. Inline, so the frame allocates nothing for it; edges past the
// capacity still fire, only the chord area does not hear of them.
class KeyEdges {
public:
    static constexpr usize kCapacity = 64;
    void push(u64 index) {
        if (count_ < kCapacity)
            index_[count_++] = index;
    }
    std::span<const u64> view() const { return {index_.data(), count_}; }

private:
    std::array<u64, kCapacity> index_; // only the first count_ are set
    usize count_ = 0;
};

// Rising edges of the actions' key bindings in this frame's keyboard snapshot, as
// fired actions and as the frame's key edges.
void key_binding_edges(RuntimeState& state, u64 now, FiredList& fired, KeyEdges& edges);
// Names queued by other threads and mods.
void pending_action_names(RuntimeState& state, FiredList& fired);
// Answers whether the rest of the tick runs on this thread; queues presses for
// the home thread otherwise.
bool home_thread_check(RuntimeState& state, u32 thread, u64 now, FiredList& fired);
// Retries, then this frame's presses, then the mod's request to open its menu.
void run_actions(RuntimeState& state, const FiredList& fired, u64 now);
void run_action(RuntimeState& state, u64 index, u64 first, u64 now);

} // namespace ormel
