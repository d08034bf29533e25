// The stand-in game's entity pools.
#include "standin/game/entities/pools.h"

#include <cstring>

#include "standin/game/image/game_image.h"
#include "standin/game/game_state.h"

namespace standin {

namespace {

using std::uint32_t;
using std::uint64_t;

// The type decides how many bytes are written, so the callers name it instead of leaving it to
// deduction. Copying bytes puts no alignment demand on the address.
template <typename T>
void poke(uint64_t address, T value) {
    std::memcpy(reinterpret_cast<void*>(address), &value, sizeof value);
}

// Each kind's move and turn methods.
constexpr entities::Fn kMoveOf[4] = {entities::Fn::MovePed, entities::Fn::MoveVehicle, entities::Fn::MoveObject,
                                     entities::Fn::MoveBuilding};
// Indexed by pool number like kMoveOf, so both must keep the order ped, vehicle, object, building.
constexpr entities::Fn kTurnOf[4] = {entities::Fn::TurnPed, entities::Fn::TurnVehicle, entities::Fn::TurnObject,
                                     entities::Fn::TurnBuilding};

uint32_t* flag_words(const PoolState& p) { return reinterpret_cast<uint32_t*>(p.flags); }

} // namespace

void init_pools(Game::State& s) {
    // This order, that of pool_slot and the values of Kind must agree, since the rest of the code
    // finds an entity's pool by its kind's number. Model infos come last, at index 4.
    const uint32_t capacity[kPoolCount] = {s.options.ped_capacity, s.options.vehicle_capacity, s.options.object_capacity,
                                           s.options.building_capacity, s.options.model_info_capacity};
    const entities::Data pool_slot[kPoolCount] = {entities::Data::PedPool, entities::Data::VehiclePool,
                                                  entities::Data::ObjectPool, entities::Data::BuildingPool,
                                                  entities::Data::ModelInfoPool};
    for (uint32_t i = 0; i < kPoolCount; ++i) {
        PoolState& p = s.pools[i];
        p.capacity = capacity[i];
        p.item_size = s.options.item_size;
        p.record = s.heap_alloc(sizeof(entities::PoolRecord));
        // Widened before multiplying: 0x10000 items of 0x10000 bytes would come out as 0 in 32
        // bits.
        p.items = s.heap_alloc(uint64_t{p.capacity} * p.item_size);
        p.flags = s.heap_alloc(uint64_t{p.capacity} * 4);
        p.generation.assign(p.capacity, 0);
        p.used.assign(p.capacity, false);
        auto* r = reinterpret_cast<entities::PoolRecord*>(p.record);
        r->items = p.items;
        r->item_size = p.item_size;
        r->item_count = p.capacity;
        r->flags = p.flags;
        r->live_mask = entities::kLiveBits;
        // The model info pool at index 4 has no move or turn methods, so its methods field stays
        // 0.
        if (i < 4) {
            p.methods = s.heap_alloc(entities::kMethodTableBytes);
            // The table holds the functions' addresses in the image, base plus rva, and not those
            // of the C++ simulations.
            poke<uint64_t>(p.methods + entities::kMoveSlot, s.base + function_slot(kMoveOf[i]).rva);
            poke<uint64_t>(p.methods + entities::kTurnSlot, s.base + function_slot(kTurnOf[i]).rva);
        }
        // The data slot must be committed before the pointer is written to it.
        GameImage::instance().commit(data_rva(pool_slot[i]), 8);
        poke<uint64_t>(s.base + data_rva(pool_slot[i]), p.record);
    }
}

uint32_t take_slot(PoolState& p) {
    uint32_t index = 0;
    // With slots 0 and 2 taken the answer is 1. A full pool ends the loop at capacity, which is no
    // valid index, so callers must compare before using it.
    while (index < p.capacity && p.used[index])
        ++index;
    if (index == p.capacity)
        return index;
    p.used[index] = true;
    // A fresh slot starts at generation 0, so its first use has generation 1. The mask makes the
    // count wrap to 0 after its highest value.
    p.generation[index] = (p.generation[index] + 1) & entities::kGenerationMask;
    flag_words(p)[index] = entities::kLiveBits | (p.generation[index] << entities::kGenerationShift);
    return index;
}

void free_slot(PoolState& p, uint32_t index) {
    p.used[index] = false;
    // The generation moves on at the next take, not here, so a handle to the old item stops
    // matching once the slot is reused.
    flag_words(p)[index] = p.generation[index] << entities::kGenerationShift;
}

// No bounds check; index 3 with items of 0x100 bytes is items + 0x300.
uint64_t item_address(const PoolState& p, uint32_t index) { return p.items + uint64_t{index} * p.item_size; }

// ---- Tests' view ---------------------------------------------------------------------------

uint32_t Game::pool_handle(const EntityRef& e) const {
    // Uses the slot's present generation, not one kept in the reference: for a slot that was freed
    // and taken again this is the new item's handle.
    const PoolState& p = state_->pools[static_cast<int>(e.kind)];
    return p.generation[e.index] << entities::kGenerationShift | e.index;
}

uint32_t Game::flag_word(const EntityRef& e) const {
    // Read from the pool's memory rather than from used and generation, so changes made directly
    // to the flag word show too.
    return reinterpret_cast<const uint32_t*>(state_->pools[static_cast<int>(e.kind)].flags)[e.index];
}

entities::PoolRecord& Game::pool_record(uint32_t pool_index) const {
    return *reinterpret_cast<entities::PoolRecord*>(state_->pools[pool_index].record);
}

} // namespace standin
