// A given weapon waiting in the mod context to be drawn once it has arrived.
#pragma once

#include "ormel-rt/base.h"

namespace ormel {

struct PendingWeaponDraw {
    u64 ped = 0; // object address
    u64 queued_at = 0;
    u32 pool_handle = 0;
    u32 weapon = 0;
};

} // namespace ormel
