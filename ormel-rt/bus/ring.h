// The event ring of the mods' bus: 256 entries indexed by sequence number, written
// and read under the bus lock. A reader that fell more than a ring behind loses the
// oldest events and is told how many.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ormel-rt/bus/attachment.h"
#include "ormel-rt/bus/values.h"
#include "ormel-rt/error.h"

namespace ormel {

// Lower-case letters, digits and `_.-:`, 1 to 47 bytes.
bool valid_event_name(std::string_view name);

// Writes one event with this mod as the sender. Answers false, writing nothing,
// when the mod holds no slot (the caller keeps the event to itself). A bad name or
// a payload over 448 bytes is an InvalidArgument error.
Result<bool> bus_send_event(const BusAttachment& bus, std::string_view name, std::span<const EventValue> values);

struct BusEventRead {
    u64 sequence = 0;
    std::string name;
    std::string sender; // the sender's mod name; empty for a sender without a slot
    std::string payload;
};

struct BusEventBatch {
    std::vector<BusEventRead> events;
    u64 overwritten = 0;
};

// Every event sent since the last read, oldest first; moves the reading position.
BusEventBatch bus_read_events(BusAttachment& bus);

} // namespace ormel
