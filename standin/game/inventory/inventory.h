// What the stand-in game keeps for items, inventories, weapons and outfits. Shared
// by the stand-in's own files only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "standin/game/commands/commands.h"
#include "standin/game/game.h"

namespace standin {

struct EntityState;

struct HeldItem {
    std::int32_t count = 0;
    std::uint64_t record = 0;     // the inventory record, made when first held
    std::uint64_t arrives_at = 0; // ms: a given weapon shows up in the inventory then
    std::uint32_t ammo = 0;
};

// A ped's inventory, weapons and clothes.
struct InventoryEntity {
    bool present = true;
    bool accepts = true;
    std::uint64_t object = 0;
    std::uint64_t slots = 0;
    std::uint64_t adder = 0;
    std::map<std::uint32_t, HeldItem> items;
    std::uint64_t weapon_state = 0;
    std::uint64_t equipment = 0;
    std::uint32_t drawn = 0;       // the weapon the ped holds out
    std::string drawn_by;          // "equip" or "script"
    std::int32_t clip_rounds = 30; // in the drawn weapon's clip; negative: the game can't count
    std::vector<OutfitItem> clothes;
    std::optional<std::pair<std::uint64_t, std::uint32_t>> applied;
    // An applied outfit of ours shows on the ped from this frame on.
    std::optional<std::vector<OutfitItem>> changing_to;
    std::uint64_t changes_at_frame = 0;
};

struct OutfitState {
    std::uint64_t token = 0;
    std::uint64_t record = 0;
    std::uint32_t capacity = 0;
    std::vector<OutfitItem> items;
};

struct InventoryState {
    std::uint64_t item_table = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> item_list; // hash, kind in table order
    std::map<std::uint32_t, std::uint64_t> item_records;            // hash -> record
    std::map<std::uint32_t, WeaponSpec> weapons;
    std::map<std::uint32_t, std::uint64_t> weapon_infos;
    std::map<std::uint32_t, InventoryEntity> peds; // by entity id
    std::uint32_t weapon_arrival_ms = 0;
    bool equip_works = true;
    std::int64_t takes_left = -1; // takes carried out before every later one is refused; -1 no limit
    std::uint64_t counters[4] = {11, 22, 33, 44};

    std::map<std::uint32_t, OutfitState> outfits; // by id
    std::uint32_t next_outfit = 0x00010001;
    std::set<std::uint32_t> rejected_items;
    std::map<std::pair<std::uint64_t, std::uint32_t>, std::uint64_t> asked_at_frame; // descriptor -> first asked
    std::uint32_t outfit_ready_frames = 2;
    std::uint32_t clothes_change_frames = 2; // after an outfit of ours is applied; kNever: never
    bool streams_refused = false;
    std::uint32_t outfits_handed_out = 0;
    std::uint32_t stream_requests = 0;
    std::uint32_t lock_depth = 0;
    std::uint32_t unlocked_record_reads = 0;
};

void init_inventory(Game::State& s);
void add_inventory_commands(std::vector<CommandEntry>& commands);
// The entity's inventory; a ped's inventory objects are made on first use.
InventoryEntity& inventory_of(Game::State& s, const EntityState& e);

} // namespace standin
