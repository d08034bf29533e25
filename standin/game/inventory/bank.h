// What the stand-in game keeps for the bank: each inventory's currency amounts and
// unified flag, the currency slots, the placements handed out and the transactions under
// way. Shared by the stand-in's own files only.
#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "standin/game/game.h"

namespace standin {

struct CurrencyAccount {
    bool unified = false;
    std::map<std::uint32_t, std::int64_t> amounts; // by currency kind
};

struct PlacementGiven {
    std::uint32_t ped = 0; // entity id
    std::uint32_t kind = 0;
    std::int64_t amount = 0;
    std::uint64_t value = 0;
    std::uint64_t pointer = 0;
    bool withdraw = false;
};

struct TransactionUnderWay {
    std::uint32_t ped = 0;
    std::uint32_t type = 0;
    std::uint64_t token = 0;
    std::map<std::uint32_t, std::int64_t> changes; // by kind, from the operations put in
    std::set<std::uint32_t> placements_used;
};

struct BankState {
    std::map<std::uint32_t, CurrencyAccount> accounts; // by entity id
    std::map<std::uint32_t, std::uint64_t> slots;      // by kind; the slot objects
    std::uint64_t component = 0;                       // the cash item's record
    std::uint64_t slot_table = 0;
    std::uint64_t methods = 0;                          // the transactions' method table
    std::int64_t placement_size = 0;                    // 0: one placement for the whole amount
    std::uint32_t placement_count_overstated = 0;       // added to each list's count
    std::map<std::uint32_t, PlacementGiven> placements; // by id
    std::uint32_t next_placement = 0x100;
    std::map<std::uint64_t, TransactionUnderWay> transactions; // by address
    std::set<std::uint64_t> built_operations;
    std::map<std::uint64_t, std::uint64_t> outgrown_lists; // list address -> its entries
    std::uint64_t commits = 0;
};

void init_bank(Game::State& s);
// The game's one release of its blocks, for a placement list that outgrew its room.
bool release_placement_list(Game::State& s, std::uint64_t list_address);
// The cash item's record, which is also the currency component (made on first use).
std::uint64_t currency_component(Game::State& s);

} // namespace standin
