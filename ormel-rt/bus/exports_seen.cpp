/*
 * Compares the published values of chosen kinds with a snapshot from the previous look and
 * refreshes that snapshot in the same pass. It holds the bus lock throughout, walks the slots in
 * ascending order and pairs the n-th match with the n-th stored value. The result says whether the
 * two agreed, while the snapshot ends up current either way.
 */
#include "ormel-rt/bus/exports_seen.h"

#include "ormel-rt/bus/block.h"
#include "ormel-rt/bus/tables.h"

namespace ormel {

namespace {

using SharedWord = u64 __attribute__((may_alias));

// Takes `size` bytes (a multiple of 8, 8-aligned) of the block into `copy` a word at a
// time; true when the copy held them already.
bool take_words(void* copy, const void* shared, usize size) {
    const SharedWord* from = static_cast<const SharedWord*>(shared);
    SharedWord* to = static_cast<SharedWord*>(copy);
    u64 differs = 0;
    for (usize i = 0; i < size / 8; ++i) {
        const u64 w = __atomic_load_n(from + i, __ATOMIC_RELAXED);
        // XOR leaves a set bit wherever the words differ and OR gathers them. There is no early
        // exit, because the copy must be completed even after a difference.
        differs |= to[i] ^ w;
        to[i] = w;
    }
    return differs == 0;
}

static_assert(sizeof(bus::Export) % 8 == 0 && offsetof(bus::Block, exports) % 8 == 0);
static_assert(sizeof(bus::ModSlot) % 8 == 0 && offsetof(bus::Block, mods) % 8 == 0 && bus::kNameField % 8 == 0);

// Slots are looked at in groups: most are free, and one test settles a free group.
constexpr u32 kGroup = 8;
static_assert(bus::kExportSlots % kGroup == 0);

} // namespace

bool bus_exports_unchanged(const BusAttachment& att, u64 now_ms, u32 kinds, BusExportsSeen& seen) {
    if (!att.attached())
        return false;
    bus::Block* b = att.block;
    BusLock lock(b);
    // Starts false on the first look, so even an empty result counts as a change then.
    bool same = seen.taken;
    usize n = 0;
    for (u32 group = 0; group < bus::kExportSlots; group += kGroup) {
        // The OR of the eight owners is zero only when all of them are zero.
        u16 owners = 0;
#pragma GCC unroll 8
        for (u32 i = 0; i < kGroup; ++i)
            owners |= bus::load(b->exports[group + i].owner);
        if (owners == 0)
            continue;
        for (u32 slot = group; slot < group + kGroup; ++slot) {
            const bus::Export& e = b->exports[slot];
            const u16 owner = bus::load(e.owner);
            if (owner < 1 || owner > bus::kModSlots)
                continue;
            const u8 kind = bus::load(e.kind);
            // The range test comes first because shifting a 32-bit value by 32 or more is
            // undefined. With kinds 0x18, bits 3 and 4 are set, so only kinds 3 and 4 pass.
            if (kind >= 32 || (kinds >> kind & 1) == 0)
                continue;
            if (n == seen.values.size()) {
                seen.values.emplace_back();
                same = false;
            }
            BusExportsSeen::Value& v = seen.values[n++];
            const bus::ModSlot& m = b->mods[owner - 1];
            const u32 generation = bus::load(m.generation);
            const bool alive = bus_slot_alive(generation, bus::load(m.last_seen), now_ms);
            // Compared before the three stores below overwrite the old values.
            same = same && v.slot == slot && v.generation == generation && v.alive == alive;
            v.slot = slot;
            v.generation = generation;
            v.alive = alive;
            // The call stands left of && so that the copy is made even when same is already false.
            same = take_words(&v.bytes, &e, sizeof e) && same;
            same = take_words(v.owner_name, m.name, sizeof m.name) && same;
        }
    }
    // A shorter list is a change too: with five values stored and three found, n is 3 and the last
    // two are dropped.
    same = same && n == seen.values.size();
    seen.values.resize(n);
    seen.taken = true;
    return same;
}

} // namespace ormel
