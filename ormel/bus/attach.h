// Taking this mod's place on the mods' bus at start-up.
#pragma once

#include <span>
#include <string_view>

#include "ormel-rt/bus/attachment.h"
#include "ormel-rt/bus/tables.h"

namespace ormel {

// Finds or creates the block, takes a mod slot (the slot of this mod's own name
// when it loads again, else the first free one), publishes `exports` and logs what
// happened. Without a block, or with the mod table full, the mod stays off the bus.
BusAttachment bus_attach(std::string_view mod_id, std::string_view version, std::span<const BusValue> exports);

} // namespace ormel
