// The events a mod sends while it holds no bus slot: kept in its own context and
// delivered to itself by the events pump.
#pragma once

#include <string>
#include <vector>

#include "ormel-rt/base.h"

namespace ormel {

struct LocalEvent {
    std::string name;
    std::string sender; // the mod's own id
    std::string payload;
};

inline constexpr usize kLocalEventsMax = 256;

// Appends the event; a full queue drops its oldest first.
void queue_local_event(std::vector<LocalEvent>& queue, LocalEvent event);

} // namespace ormel
