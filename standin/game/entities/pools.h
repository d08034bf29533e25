// The stand-in game's entity pools: one pool record per kind (and the model infos),
// items of a fixed size, and a flag word per item with the live bits and the slot's
// generation, which moves on each time the slot is taken. Shared by the stand-in's
// own files only.
#pragma once

#include <cstdint>
#include <vector>

#include "standin/game/game.h"

namespace standin {

inline constexpr std::uint32_t kPoolCount = 5; // peds, vehicles, objects, buildings, model infos

struct PoolState {
    std::uint64_t record = 0;
    std::uint64_t items = 0;
    std::uint64_t flags = 0;
    std::uint64_t methods = 0;
    std::uint32_t capacity = 0;
    std::uint32_t item_size = 0;
    std::vector<std::uint32_t> generation;
    std::vector<bool> used;
};

// Every pool with its record at its data slot, and each entity kind's method table.
void init_pools(Game::State& s);
// Takes the lowest free slot: it goes live with the next generation. Answers the
// pool's capacity when every slot is taken.
std::uint32_t take_slot(PoolState& p);
// Frees a slot: its flag word keeps the generation and loses the live bits.
void free_slot(PoolState& p, std::uint32_t index);
std::uint64_t item_address(const PoolState& p, std::uint32_t index);

} // namespace standin
