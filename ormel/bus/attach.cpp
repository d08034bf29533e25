/*
 * Claims one slot in a block shared between mods, fills it with this mod's name, version, call
 * address and the time, then publishes the export rows. Control runs straight down bus_attach:
 * open the block, pick and write a slot under the bus lock, clear the chord area, publish, count
 * the other live mods, and set the event read position. The attachment it returns carries the
 * block and slot that the later bus steps work with.
 */
#include "ormel/bus/attach.h"

#include "ormel-rt/bus/block.h"
#include "ormel-rt/bus/fields.h"
#include "ormel-rt/bus/words.h"
#include "ormel-rt/host/log.h"
#include "ormel/bus/call.h"

namespace ormel {

namespace {

constexpr u32 kNoSlot = bus::kModSlots;

// Generation 0 marks a free slot, so the count wraps from 0xFFFFFFFF to 1 and a taken slot keeps a
// nonzero value.
u32 next_generation(u32 g) { return g == 0xFFFFFFFFu ? 1 : g + 1; }

// The slot of this mod's own name, else the first free one; kNoSlot when full.
u32 choose_slot(const bus::Block& b, std::string_view mod_id) {
    const std::string_view own = bus::name_field_form(mod_id, bus::kNameField);
    u32 free_slot = kNoSlot;
    for (u32 i = 0; i < bus::kModSlots; ++i) {
        const bus::ModSlot& m = b.mods[i];
        if (bus::load(m.generation) == 0) {
            // The first free slot is remembered but the scan goes on, because the mod's own name
            // may sit further along: with slot 0 free and the own name in slot 3, the answer is 3.
            if (free_slot == kNoSlot)
                free_slot = i;
            continue;
        }
        if (bus::fixed_field_text(m.name) == own)
            return i;
    }
    return free_slot;
}

} // namespace

BusAttachment bus_attach(std::string_view mod_id, std::string_view version, std::span<const BusValue> exports) {
    BusAttachment att;
    BusOpen opened = open_bus_block();
    if (!opened.block) {
        log_fmt("bus: not available ({}); events and exports stay inside this mod",
                bus_open_failure_name(opened.failure));
        return att;
    }
    bus::Block* b = opened.block;
    att.block = b;
    const u64 clock_ms = now_ms();
    u32 slot;
    u32 generation = 0;
    {
        // Choosing and filling the slot share one lock, so two mods attaching at once cannot both
        // pick the same free slot.
        BusLock lock(b);
        slot = choose_slot(*b, mod_id);
        if (slot != kNoSlot) {
            bus::ModSlot& m = b->mods[slot];
            generation = next_generation(bus::load(m.generation));
            bus::copy_name_field(m.name, mod_id);
            bus::copy_name_field(m.version, version);
            bus::store(m.last_seen, clock_ms);
            bus::store(m.entry, reinterpret_cast<u64>(&bus_inbound_call));
            // Stored last, so a slot that was free still reads as free until its name, version,
            // time and entry are in place.
            bus::store(m.generation, generation);
        }
    }
    if (slot == kNoSlot) {
        log_line("bus: every mod slot is taken; events and exports stay inside this mod");
        // The block is already set in this attachment, so the state, not the block, tells whether
        // the mod holds a slot.
        return att;
    }
    att.state = BusState::Attached;
    att.slot = slot;
    bus_chord_clear(att);
    usize placed = bus_publish(att, exports);
    if (placed < exports.size())
        log_fmt("bus: only {} of {} exports fit", placed, exports.size());
    usize others = 0;
    const std::string_view own = bus::name_field_form(mod_id, bus::kNameField);
    for (const BusModInfo& m : bus_list_mods(att, clock_ms))
        if (m.alive && m.name != own)
            ++others;
    log_fmt("bus: at {:#x}, mod slot {} (generation {}), {} export(s); {} other mod(s) running",
            reinterpret_cast<u64>(b), slot, generation, placed, others);
    {
        BusLock lock(b);
        // Reading starts at the counter's present value, so events counted before this point are
        // not taken as new.
        att.read_position = bus::load(b->event_counter);
    }
    return att;
}

} // namespace ormel
