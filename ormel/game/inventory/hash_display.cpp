/*
 * Formats hashes zero-padded to full width: weapon hash 0x1A reads "weapon 0x0000001a".
 */
#include "ormel/game/inventory/hash_display.h"

#include "ormel-rt/text/format.h"

namespace ormel {

std::string weapon_hash_display(u32 hash) { return format("weapon 0x{:08x}", hash); }

std::string model_hash_display(u64 hash) { return format("model 0x{:016x}", hash); }

} // namespace ormel
