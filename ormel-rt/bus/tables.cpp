/*
 * Keeps this mod's heartbeat and published values in the shared block and lists those of the
 * others. An export entry belongs to the mod whose slot index plus one stands in its owner field,
 * and owner 0 marks it free. Publishing, listing and reordering walk the tables under the bus
 * lock, while the heartbeat is a single store without it. Callers pass in the time, and an owner's
 * liveness is worked out from its slot at the moment of listing.
 */
#include "ormel-rt/bus/tables.h"

#include "ormel-rt/bus/block.h"
#include "ormel-rt/bus/fields.h"
#include "ormel-rt/text/config.h"

namespace ormel {

namespace {

// Owner numbers outside 1-64 are skipped wherever they are read.
bool owner_in_range(u16 owner) { return owner >= 1 && owner <= bus::kModSlots; }

std::optional<u32> parse_level(std::string_view text) {
    text = trim_white_space(text);
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    u64 v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + static_cast<u64>(c - '0');
        // Checked after each digit, so v fits 32 bits before the next multiplication and the
        // 64-bit sum can't wrap. 4294967295 passes; 4294967296 fails at its last digit.
        if (v > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<u32>(v);
}

// Exchanges whole entries byte by byte, owner included, so between the first and last byte both
// are mixtures. The caller must hold the bus lock.
void swap_exports(bus::Export& a, bus::Export& b) {
    auto* x = reinterpret_cast<volatile u8*>(&a);
    auto* y = reinterpret_cast<volatile u8*>(&b);
    for (usize i = 0; i < sizeof(bus::Export); ++i) {
        u8 t = x[i];
        x[i] = y[i];
        y[i] = t;
    }
}

} // namespace

bool bus_slot_alive(u32 generation, u64 last_seen, u64 now_ms) {
    // A last_seen later than now would wrap the unsigned difference to a huge age, so it becomes
    // 0.
    u64 age = now_ms > last_seen ? now_ms - last_seen : 0;
    return generation != 0 && age < bus::kAliveMs;
}

void bus_heartbeat(const BusAttachment& att, u64 now_ms) {
    if (!att.attached())
        return;
    bus::store(att.block->mods[att.slot].last_seen, now_ms);
}

usize bus_publish(const BusAttachment& att, std::span<const BusValue> values) {
    if (!att.attached())
        return 0;
    bus::Block* b = att.block;
    const u16 me = att.owner();
    BusLock lock(b);
    // The mod's old entries are freed first, which lets the new list reuse them. Passing an empty
    // list therefore withdraws everything it had published.
    for (bus::Export& e : b->exports)
        if (bus::load(e.owner) == me)
            bus::store(e.owner, u16{0});
    usize placed = 0;
    usize next = 0;
    for (const BusValue& v : values) {
        // The search goes on from the last position, because an entry just filled now has a
        // nonzero owner and is stepped over.
        while (next < bus::kExportSlots && bus::load(b->exports[next].owner) != 0)
            ++next;
        if (next == bus::kExportSlots)
            break;
        bus::Export& e = b->exports[next];
        bus::store(e.kind, v.kind);
        bus::copy_name_field(e.name, v.name);
        bus::copy_name_field(e.value, v.value);
        // The owner goes in last: it is what marks the entry as taken.
        bus::store(e.owner, me);
        ++placed;
    }
    return placed;
}

std::vector<BusModInfo> bus_list_mods(const BusAttachment& att, u64 now_ms) {
    std::vector<BusModInfo> out;
    if (!att.attached())
        return out;
    bus::Block* b = att.block;
    BusLock lock(b);
    for (const bus::ModSlot& m : b->mods) {
        u32 generation = bus::load(m.generation);
        if (generation == 0)
            continue;
        out.push_back({bus::fixed_field_text(m.name), bus::fixed_field_text(m.version),
                       bus_slot_alive(generation, bus::load(m.last_seen), now_ms)});
    }
    return out;
}

std::vector<BusExportInfo> bus_list_exports(const BusAttachment& att, u64 now_ms) {
    return bus_list_exports(att, now_ms, ~u32{0});
}

std::vector<BusExportInfo> bus_list_exports(const BusAttachment& att, u64 now_ms, u32 kinds) {
    std::vector<BusExportInfo> out;
    if (!att.attached())
        return out;
    bus::Block* b = att.block;
    BusLock lock(b);
    // A mod's values mostly sit side by side: its name is read once for a run of them.
    u16 named = 0;
    std::string name;
    for (const bus::Export& e : b->exports) {
        u16 owner = bus::load(e.owner);
        if (!owner_in_range(owner))
            continue;
        const u8 kind = bus::load(e.kind);
        // Shifting a 32-bit mask by 32 or more is undefined, so such kinds are dropped before the
        // shift, even when the mask has all bits set.
        if (kind >= 32 || (kinds >> kind & 1) == 0)
            continue;
        const bus::ModSlot& m = b->mods[owner - 1];
        // `named` starts at 0, which is no valid owner, so the first accepted entry reads its
        // name.
        if (owner != named) {
            name = bus::fixed_field_text(m.name);
            named = owner;
        }
        out.push_back({name, kind, bus::fixed_field_text(e.name), bus::fixed_field_text(e.value),
                       bus_slot_alive(bus::load(m.generation), bus::load(m.last_seen), now_ms)});
    }
    return out;
}

u32 pad_host_level(std::span<const BusExportInfo> exports, std::string_view mod) {
    u32 best = 0;
    for (const BusExportInfo& e : exports) {
        if (e.kind != bus::kKindPad || e.name != "pad_host" || e.owner != mod || !e.owner_alive)
            continue;
        // A value that isn't a plain number is passed over: "+3" and "x" together give 3.
        if (auto level = parse_level(e.value); level && *level > best)
            best = *level;
    }
    return best;
}

bool bus_move_menu_first(const BusAttachment& att) {
    if (!att.attached())
        return false;
    bus::Block* b = att.block;
    const u16 me = att.owner();
    BusLock lock(b);
    usize first_any = bus::kExportSlots;
    usize first_mine = bus::kExportSlots;
    // The scan ends at this mod's first menu value. If no other menu value came before it, both
    // indexes are equal and there is nothing to move.
    for (usize i = 0; i < bus::kExportSlots && first_mine == bus::kExportSlots; ++i) {
        const bus::Export& e = b->exports[i];
        u16 owner = bus::load(e.owner);
        if (!owner_in_range(owner) || bus::load(e.kind) != bus::kKindMenu)
            continue;
        if (first_any == bus::kExportSlots)
            first_any = i;
        if (owner == me)
            first_mine = i;
    }
    if (first_mine == bus::kExportSlots || first_any == first_mine)
        return false;
    // With another mod's menu at 2 and this mod's first at 5, the two trade places; the entries
    // between them stay put.
    swap_exports(b->exports[first_any], b->exports[first_mine]);
    return true;
}

} // namespace ormel
