// Low-level access to the game image: the base from the host link block, the
// address check every address read from the game goes through, raw reads, calls
// of game functions at fixed offsets, and the entity pools.
#pragma once

#include <optional>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/host/link.h"

namespace ormel {

// An address from the game lies in [0x10000, 0x7FFFFFFF0000). Texts need nothing more.
constexpr bool game_range_ok(u64 address) { return address >= 0x10000 && address < 0x7FFFFFFF0000; }

// An address taken from the game counts only when it is a multiple of 8 and in the
// range above; anything else counts as missing.
constexpr bool game_address_ok(u64 address) { return address % 8 == 0 && game_range_ok(address); }

// A pointer the game's settings and language tables hold: at least 0x10000 and
// below 2^47 (their own, wider rule).
constexpr bool game_user_pointer_ok(u64 address) { return address >= 0x10000 && address < (u64{1} << 47); }

// The game's image base as the host gave it.
inline u64 game_image_base() { return *static_cast<volatile u64*>(&ORMEL_LINK.image_base); }

// Reads a value of the game's memory at an address (no alignment needed).
template <typename T>
T game_read(u64 address) {
    T value;
    __builtin_memcpy(&value, reinterpret_cast<const void*>(address), sizeof value);
    return value;
}

template <typename T>
void game_write(u64 address, const T& value) {
    __builtin_memcpy(reinterpret_cast<void*>(address), &value, sizeof value);
}

// A game function at a fixed offset from the image base. Fn is an ORMEL_MSABI
// function pointer type.
template <typename Fn>
Fn game_function(u64 offset) {
    return reinterpret_cast<Fn>(game_image_base() + offset);
}

// The address of a game function at a fixed offset, for comparing method pointers.
inline u64 game_code_address(u64 offset) { return game_image_base() + offset; }

// One of the game's pools, with the item count already capped.
struct GamePool {
    u64 record;
    u64 items;
    u32 item_size;
    u32 item_count;
};

// None when the pool's pointer or its item address fails the address check, or
// the item size is 0.
std::optional<GamePool> game_pool(u32 pool_index);

// Addresses of the pool's live items, in index order; empty when the pool is
// missing or has no flag words.
std::vector<u64> pool_live_entities(u32 pool_index);

struct PoolHandle {
    bool valid = false;
    u32 handle = 0;
};

// Valid when `address` is a live item of the pool: at or after item 0, on an item
// boundary, below the capped count, and its flag word has every live bit. The
// handle is the flag word's generation bits OR the item's index.
PoolHandle pool_handle(u32 pool_index, u64 address);

} // namespace ormel
