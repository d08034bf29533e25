/*
 * Appends to a bounded event queue.
 */
#include "ormel/events/local_events.h"

namespace ormel {

void queue_local_event(std::vector<LocalEvent>& queue, LocalEvent event) {
    // At 256 entries this erases 256 - 256 + 1 = 1, so the append ends at 256 again.
    if (queue.size() >= kLocalEventsMax)
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(queue.size() - kLocalEventsMax + 1));
    queue.push_back(std::move(event));
}

} // namespace ormel
