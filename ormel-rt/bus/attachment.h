// This mod's view of the mods' bus, kept in its context.
#pragma once

#include "ormel-rt/base.h"
#include "ormel-rt/bus/layout.h"

namespace ormel {

enum class BusState : u8 { Attached = 1, NotAttached = 2 };

struct BusAttachment {
    BusState state = BusState::NotAttached;
    u32 slot = 0;                // 0-63 while attached
    bus::Block* block = nullptr; // also kept while the mod table was full
    u64 read_position = 0;       // the next event sequence this mod reads

    bool attached() const { return state == BusState::Attached && block != nullptr && slot < bus::kModSlots; }
    u16 owner() const { return static_cast<u16>(slot + 1); }
};

} // namespace ormel
