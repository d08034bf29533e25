/*
 * Walks the game's entity pools by raw memory reads and turns item addresses into handles.
 * game_pool loads and checks a pool's record afresh on each call, and both other lookups start
 * from it, so nothing is cached here. They then fetch the pool's flag words and ask item_live
 * about an item; a missing pool or flag array gives an empty result.
 */
#include "ormel-rt/engine/engine.h"

#include "ormel-rt/game_build/entities.h"

namespace ormel {

namespace gb = game_build;

namespace {

// The pool's flag words, or 0 when there are none.
u64 pool_flags(const GamePool& pool) {
    const u64 flags = game_read<u64>(pool.record + gb::kPoolFlagsField);
    return game_address_ok(flags) ? flags : 0;
}

// flag_word is filled in even for a dead item, and pool_handle takes the generation bits from that
// same read. Every mask bit must be set: with mask 0x5, word 0x7 is live and 0x4 is not.
bool item_live(const GamePool& pool, u64 flags, u32 index, u32& flag_word) {
    flag_word = game_read<u32>(flags + u64{index} * 4);
    const u32 mask = game_read<u32>(pool.record + gb::kPoolLiveMaskField);
    return (flag_word & mask) == mask;
}

} // namespace

std::optional<GamePool> game_pool(u32 pool_index) {
    if (pool_index >= gb::kPoolCount)
        return std::nullopt;
    const u64 base = game_image_base();
    if (!game_address_ok(base))
        return std::nullopt;
    const u64 record = game_read<u64>(base + gb::kPoolRecordPointer[pool_index]);
    if (!game_address_ok(record))
        return std::nullopt;
    GamePool pool;
    pool.record = record;
    pool.items = game_read<u64>(record + gb::kPoolItemsField);
    pool.item_size = game_read<u32>(record + gb::kPoolItemSizeField);
    const u32 count = game_read<u32>(record + gb::kPoolItemCountField);
    // The cap bounds the item loop and the index check when the record holds a garbage count.
    pool.item_count = count < gb::kPoolItemCap ? count : gb::kPoolItemCap;
    if (!game_address_ok(pool.items) || pool.item_size == 0)
        return std::nullopt;
    return pool;
}

std::vector<u64> pool_live_entities(u32 pool_index) {
    std::vector<u64> out;
    const auto pool = game_pool(pool_index);
    if (!pool)
        return out;
    const u64 flags = pool_flags(*pool);
    if (flags == 0)
        return out;
    for (u32 i = 0; i < pool->item_count; ++i) {
        u32 flag_word;
        if (item_live(*pool, flags, i, flag_word))
            out.push_back(pool->items + u64{i} * pool->item_size);
    }
    return out;
}

PoolHandle pool_handle(u32 pool_index, u64 address) {
    const auto pool = game_pool(pool_index);
    // Below item 0 the unsigned subtraction would wrap to a huge offset.
    if (!pool || address < pool->items)
        return {};
    const u64 offset = address - pool->items;
    // With items of 0x100 bytes at 0x20000, 0x20300 is index 3, while 0x20310 lies inside an item
    // and gets no handle.
    if (offset % pool->item_size != 0)
        return {};
    const u64 index = offset / pool->item_size;
    if (index >= pool->item_count)
        return {};
    const u64 flags = pool_flags(*pool);
    if (flags == 0)
        return {};
    u32 flag_word;
    if (!item_live(*pool, flags, static_cast<u32>(index), flag_word))
        return {};
    return {true, (flag_word & gb::kPoolHandleGenerationMask) | static_cast<u32>(index)};
}

} // namespace ormel
