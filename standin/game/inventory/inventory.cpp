// The stand-in game's items, inventories, weapons and outfits: the item table, a
// ped's inventory with the transaction counter, weapons that arrive in the inventory
// some time after they were given, drawing them, and outfits built from items,
// captured from peds and streamed in before they can be put on.
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "standin/game/game_state.h"

namespace standin {

namespace {

using inventory::Fn;
using std::int32_t;
using std::uint32_t;
using std::uint64_t;

uint32_t& counter(Game::State& s) {
    return *reinterpret_cast<uint32_t*>(data_address(s, inventory::Data::TransactionCounter));
}

// The ped whose inventory object, item store or adder this is.
EntityState* owner_of(Game::State& s, uint64_t address, uint64_t InventoryEntity::*field, uint64_t offset = 0) {
    // The member pointer chooses which address is compared, and offset reaches a part inside that
    // block. Blocks not allocated yet are skipped, so a zero field never matches, and neither does
    // a ped whose inventory is marked absent.
    for (auto& [id, inv] : s.inventory.peds)
        if (inv.present && inv.*field && inv.*field + offset == address)
            return s.by_id(id);
    return nullptr;
}

// The item store is embedded in the inventory object, so its address is the object's plus a fixed
// offset, not a pointer stored anywhere.
EntityState* owner_of_store(Game::State& s, uint64_t store) {
    return owner_of(s, store, &InventoryEntity::object, offsetof(inventory::InventoryObject, item_store));
}

// An item counts as arrived only with a positive count and once the clock has reached its time; an
// item due at 2500 is there at exactly 2500.
bool arrived(const Game::State& s, const HeldItem& item) { return item.count > 0 && s.now_ms >= item.arrives_at; }

// The record is made the first time someone asks and kept with the item, so its address stays the
// same from then on. weapon_of_record depends on that to get from an address back to the item.
uint64_t record_of(Game::State& s, uint32_t hash, HeldItem& item) {
    if (!item.record) {
        item.record = s.heap_alloc(sizeof(inventory::InventoryRecord));
        auto* r = reinterpret_cast<inventory::InventoryRecord*>(item.record);
        // The hash fills the upper half of the first word: 0x12345678 gives 0x12345678000000D1.
        // draw_weapon_script expects the same two halves back.
        r->weapon_words[0] = uint64_t{hash} << 32 | 0x00D1;
        r->weapon_words[1] = 0x0000000200000003ull;
    }
    return item.record;
}

// ---- Items ---------------------------------------------------------------------------

ORMEL_MSABI uint64_t item_record(uint64_t table, uint32_t hash) {
    auto& s = game_state();
    if (const std::optional<uint64_t> answer = s.enter_faultable("item_record", {table, hash}))
        return *answer;
    if (table != s.inventory.item_table)
        wrong("item_record: not the item table");
    // An unknown hash answers 0, which is a normal result; a wrong table address is a caller's
    // error and is reported.
    auto it = s.inventory.item_records.find(hash);
    return it == s.inventory.item_records.end() ? 0 : it->second;
}

// The caller passes the hash twice, once by value and once in the word to be replaced. A weapon's
// hash becomes its label; any other item's word is left as it came.
ORMEL_MSABI void resolve_item_hash(uint32_t hash, uint32_t* inout, uint32_t zero) {
    auto& s = game_state();
    s.enter("resolve_item_hash", {hash, *inout, zero});
    if (*inout != hash || zero != 0)
        wrong("resolve_item_hash: unexpected arguments");
    auto it = s.inventory.weapons.find(hash);
    if (it != s.inventory.weapons.end())
        *inout = it->second.label;
}

ORMEL_MSABI uint64_t ped_inventory(uint32_t id) {
    auto& s = game_state();
    if (const std::optional<uint64_t> answer = s.enter_faultable("ped_inventory", {id}))
        return *answer;
    // Unknown ids, entities that are not peds and peds without a present inventory all answer 0.
    // The first call for a ped builds its inventory blocks.
    EntityState* e = s.by_id(id);
    if (!e || e->ref.kind != Kind::Ped)
        return 0;
    InventoryEntity& inv = inventory_of(s, *e);
    return inv.present ? inv.object : 0;
}

ORMEL_MSABI uint64_t find_inventory_item(uint64_t store, const uint32_t* hash, const uint32_t* a, const uint32_t* b) {
    auto& s = game_state();
    if (const std::optional<uint64_t> answer = s.enter_faultable("find_inventory_item", {store, *hash, *a, *b}))
        return *answer;
    // Only a search over all slots is simulated, so both slot arguments must be all ones.
    if (*a != 0xFFFFFFFF || *b != 0xFFFFFFFF)
        wrong("find_inventory_item: unexpected slot arguments");
    EntityState* e = owner_of_store(s, store);
    if (!e)
        wrong("find_inventory_item: not an item store");
    InventoryEntity& inv = inventory_of(s, *e);
    auto it = inv.items.find(*hash);
    // A weapon that was given but has not arrived yet answers 0 here, although item_count already
    // reports it.
    if (it == inv.items.end() || !arrived(s, it->second))
        return 0;
    return record_of(s, *hash, it->second);
}

ORMEL_MSABI int32_t item_count(uint64_t store, uint32_t hash) {
    auto& s = game_state();
    s.enter("item_count", {store, hash});
    EntityState* e = owner_of_store(s, store);
    if (!e)
        wrong("item_count: not an item store");
    InventoryEntity& inv = inventory_of(s, *e);
    // Reads the stored count without looking at the arrival time, so a count of 1 does not prove
    // that find_inventory_item will find the item.
    auto it = inv.items.find(hash);
    return it == inv.items.end() ? 0 : it->second.count;
}

// The caller hands in a copy of the transaction counter, which must be current. The routine
// returns nothing, so success shows only in the copy: after adding 20 of an item at 0x5000, both
// the copy and the counter are 0x5001.
ORMEL_MSABI void add_inventory_item(uint64_t adder, uint32_t* copy, uint32_t hash, uint32_t count, uint32_t transaction,
                                    const uint8_t* zero) {
    auto& s = game_state();
    s.enter("add_inventory_item", {adder, *copy, hash, count, transaction, *zero});
    if (transaction != inventory::kAddTransaction || *zero != 0)
        wrong("add_inventory_item: unexpected transaction");
    if (*copy != counter(s))
        wrong("add_inventory_item: the counter copy is not the game's counter");
    if (s.fault("add_inventory_item") != Fault::None)
        return;
    EntityState* e = owner_of(s, adder, &InventoryEntity::adder);
    if (!e)
        wrong("add_inventory_item: not an inventory's adder");
    InventoryEntity& inv = inventory_of(s, *e);
    // An inventory that refuses looks just like a fault to the caller: no count, counter or copy
    // has moved.
    if (!inv.accepts)
        return;
    inv.items[hash].count += static_cast<int32_t>(count);
    // Counter and copy step together, once per call and not per item, so the caller can go
    // straight on to another transaction with the same copy.
    ++counter(s);
    ++*copy;
}

// The mirror of add_inventory_item, with the same counter protocol, but addressed by the item
// store instead of the adder.
ORMEL_MSABI void take_inventory_item(uint64_t store, uint32_t* copy, uint32_t hash, uint32_t count, uint32_t transaction,
                                     uint64_t zero) {
    auto& s = game_state();
    s.enter("take_inventory_item", {store, *copy, hash, count, transaction, zero});
    if (transaction != inventory::kTakeTransaction || zero != 0)
        wrong("take_inventory_item: unexpected transaction");
    if (*copy != counter(s))
        wrong("take_inventory_item: the counter copy is not the game's counter");
    if (s.fault("take_inventory_item") != Fault::None)
        return;
    EntityState* e = owner_of_store(s, store);
    if (!e)
        wrong("take_inventory_item: not an item store");
    InventoryEntity& inv = inventory_of(s, *e);
    HeldItem& item = inv.items[hash];
    // A take is all or nothing: asking for 5 with 3 held removes none. A takes_left of 0 refuses
    // as well, a positive value allows that many more takes, and a negative one sets no limit.
    if (!inv.accepts || item.count < static_cast<int32_t>(count) || s.inventory.takes_left == 0)
        return;
    if (s.inventory.takes_left > 0)
        --s.inventory.takes_left;
    // An item taken down to 0 keeps its entry, record and ammo. give_weapon treats it as new again
    // because it looks at the count.
    item.count -= static_cast<int32_t>(count);
    ++counter(s);
    ++*copy;
}

// These routines take no arguments, so each counter needs a function of its own. N picks both the
// logged name and the value, and must be 0 to 3.
template <int N>
ORMEL_MSABI uint64_t inventory_counter() {
    auto& s = game_state();
    static const char* const names[] = {"inventory_counter_0", "inventory_counter_1", "inventory_counter_2",
                                        "inventory_counter_3"};
    s.enter(names[N], {});
    return s.inventory.counters[N];
}

// ---- Weapons ----------------------------------------------------------------------------

ORMEL_MSABI void give_weapon(uint64_t store, uint32_t* out, const uint8_t* record, const uint8_t* scratch) {
    auto& s = game_state();
    // The give record arrives as plain bytes and is copied into a structure before its fields are
    // read. The checks on kind, flags and scratch run before the fault, so a malformed call is
    // reported even when a failure was asked for.
    inventory::GiveRecord g;
    std::memcpy(&g, record, sizeof g);
    s.enter("give_weapon", {store, g.weapon, g.ammo});
    if (g.kind != inventory::kGiveKind || g.flags != inventory::kGiveFlags)
        wrong("give_weapon: unexpected give record");
    for (uint32_t i = 0; i < inventory::kGiveScratch; ++i)
        if (scratch[i] != 0)
            wrong("give_weapon: the scratch bytes are not zeroed");
    if (s.fault("give_weapon") != Fault::None)
        return;
    EntityState* e = owner_of_store(s, store);
    if (!e)
        wrong("give_weapon: not an item store");
    InventoryEntity& inv = inventory_of(s, *e);
    // Refusing leaves *out as the caller set it, so the caller must clear that word beforehand to
    // tell a refusal from a success.
    if (!inv.accepts)
        return;
    HeldItem& item = inv.items[g.weapon];
    // Ammo is added on every give, but only a weapon not held yet gets a count, an arrival time
    // and *out = 1. Giving 30 rounds and then 20 makes 50 and does not delay the arrival.
    const bool fresh = item.count == 0;
    item.ammo += g.ammo;
    if (fresh) {
        item.count = 1;
        // With an arrival of 500 ms at time 2000 the weapon is there from 2500. For one that never
        // arrives the time is the largest 64-bit value.
        item.arrives_at = s.inventory.weapon_arrival_ms == kNeverArrives ? ~uint64_t{0}
                                                                         : s.now_ms + s.inventory.weapon_arrival_ms;
        *out = 1;
    }
}

// Null for unknown ids and for entities that are not peds. The present flag is not looked at, so a
// ped marked as having no inventory still has its weapon state and equipment.
InventoryEntity* by_ped_id(Game::State& s, uint32_t id) {
    EntityState* e = s.by_id(id);
    return e && e->ref.kind == Kind::Ped ? &inventory_of(s, *e) : nullptr;
}

ORMEL_MSABI uint64_t ped_weapon_state(uint32_t id) {
    auto& s = game_state();
    if (const std::optional<uint64_t> answer = s.enter_faultable("ped_weapon_state", {id}))
        return *answer;
    InventoryEntity* inv = by_ped_id(s, id);
    return inv ? inv->weapon_state : 0;
}

// The address answered is the base of the equipment block; equip_weapon wants it with
// kEquipmentTarget added.
ORMEL_MSABI uint64_t ped_equipment(uint32_t id) {
    auto& s = game_state();
    if (const std::optional<uint64_t> answer = s.enter_faultable("ped_equipment", {id}))
        return *answer;
    InventoryEntity* inv = by_ped_id(s, id);
    return inv ? inv->equipment : 0;
}

ORMEL_MSABI void ready_ped_for_weapon(const uint64_t* handle, uint32_t one) {
    auto& s = game_state();
    s.enter("ready_ped_for_weapon", {handle[0], handle[1], one});
    EntityState* e = by_handle_words(s, handle);
    if (!e || one != 1)
        wrong("ready_ped_for_weapon: not a ped's handle");
    // Sets the bit with an OR, so other flags in the state survive and a second call changes
    // nothing.
    reinterpret_cast<inventory::WeaponState*>(inventory_of(s, *e).weapon_state)->flags |= inventory::kReadyBit;
}

// The ped and inventory item an inventory record belongs to.
bool weapon_of_record(Game::State& s, uint64_t weapon_field, EntityState*& ped, uint32_t& hash) {
    // Compares with the address of the weapon words inside each record. An item has a record only
    // after find_inventory_item returned it, so a weapon must be looked up before it can be
    // equipped.
    for (auto& [id, inv] : s.inventory.peds)
        for (auto& [h, item] : inv.items)
            if (item.record && item.record + offsetof(inventory::InventoryRecord, weapon_words) == weapon_field) {
                ped = s.by_id(id);
                hash = h;
                // The entry can outlast its entity; then the answer is false even though the
                // record matched.
                return ped != nullptr;
            }
    return false;
}

// Draws a weapon through the ped's equipment. The weapon is named by an address inside its
// inventory record, and the ped follows from that record; the target must then belong to the same
// ped.
ORMEL_MSABI bool equip_weapon(uint64_t target, uint64_t weapon, uint64_t zero, const uint8_t* request) {
    auto& s = game_state();
    inventory::EquipRequest r;
    std::memcpy(&r, request, sizeof r);
    s.enter("equip_weapon", {target, weapon, zero, r.mode, r.kind, r.flags});
    if (zero != 0 || r.kind != 3 || r.flags != 0x0101 || (r.mode != 1 && r.mode != 2))
        wrong("equip_weapon: unexpected request");
    // The refusal comes after the request's fields were checked but before the weapon is resolved,
    // so a bad weapon address goes unreported in this case.
    if (!s.inventory.equip_works || s.fault("equip_weapon") != Fault::None)
        return false;
    EntityState* ped = nullptr;
    uint32_t hash = 0;
    if (!weapon_of_record(s, weapon, ped, hash))
        wrong("equip_weapon: not an inventory record's weapon");
    InventoryEntity& inv = inventory_of(s, *ped);
    if (target != inv.equipment + inventory::kEquipmentTarget)
        wrong("equip_weapon: not the ped's equipment");
    inv.drawn = hash;
    // Notes which of the two ways drew the weapon; draw_weapon_script writes "script" to the same
    // field.
    inv.drawn_by = "equip";
    return true;
}

// Takes the ped's object address, not its id or handle, and the weapon as 32-bit words. It has no
// result and no fault check.
ORMEL_MSABI void draw_weapon_script(uint64_t ped_object, const uint32_t* words, uint32_t a, uint32_t b, uint32_t c,
                                    uint32_t one, uint32_t d) {
    auto& s = game_state();
    s.enter("draw_weapon_script", {ped_object, words[0], words[1], words[2], words[3], a, b, c, one, d});
    EntityState* e = s.by_object(ped_object);
    if (!e || e->ref.kind != Kind::Ped)
        wrong("draw_weapon_script: not a ped");
    // The record's halves come high word first: the hash leads.
    InventoryEntity& inv = inventory_of(s, *e);
    // The record keeps the hash in the upper half, which lies second in memory on a little-endian
    // machine, so the caller has to swap the halves: words[0] is the hash and words[1] is 0x00D1.
    // The item only needs an entry; its count and arrival are not checked.
    if (words[1] != 0x00D1 || !inv.items.count(words[0]))
        wrong("draw_weapon_script: the weapon words are not the record's");
    inv.drawn = words[0];
    inv.drawn_by = "script";
}

ORMEL_MSABI uint64_t weapon_info(uint32_t hash) {
    auto& s = game_state();
    if (const std::optional<uint64_t> answer = s.enter_faultable("weapon_info", {hash}))
        return *answer;
    // Answers 0 for a hash that is no weapon and for a weapon that was added without info.
    auto it = s.inventory.weapon_infos.find(hash);
    return it == s.inventory.weapon_infos.end() ? 0 : it->second;
}

// ---- Outfit records -----------------------------------------------------------------------

ORMEL_MSABI void take_lock(uint64_t lock) {
    auto& s = game_state();
    s.enter("take_lock", {lock});
    // The same routine serves two locks. The UI lock is offered first; only when it does not claim
    // the address must this be the outfit lock.
    if (take_movie_lock(s, lock))
        return;
    if (lock != data_address(s, inventory::Data::OutfitLock))
        wrong("take_lock: not the outfit lock or the UI lock");
    // The lock may be taken again while held. Only the first take lists it as outstanding and only
    // the last matching release removes it, so a missing release stays visible.
    if (s.inventory.lock_depth++ == 0)
        s.outstanding[lock] = "outfit lock";
}

ORMEL_MSABI void release_lock(uint64_t lock) {
    auto& s = game_state();
    s.enter("release_lock", {lock});
    if (release_movie_lock(s, lock))
        return;
    // Checking the depth first keeps it from wrapping below zero when a release has no matching
    // take.
    if (lock != data_address(s, inventory::Data::OutfitLock) || s.inventory.lock_depth == 0)
        wrong("release_lock: the outfit lock is not held");
    if (--s.inventory.lock_depth == 0)
        s.outstanding.erase(lock);
}

ORMEL_MSABI uint64_t outfit_record(uint32_t id) {
    auto& s = game_state();
    s.enter("outfit_record", {id});
    // Reading without the outfit lock is counted, not stopped, and it counts even when a fault or
    // an unknown id decides the answer.
    if (s.inventory.lock_depth == 0)
        ++s.inventory.unlocked_record_reads;
    if (const std::optional<uint64_t> answer = s.fault_answer("outfit_record"))
        return *answer;
    auto it = s.inventory.outfits.find(id);
    if (it == s.inventory.outfits.end())
        return 0;
    OutfitState& o = it->second;
    if (!o.record)
        o.record = s.heap_alloc(sizeof(inventory::OutfitRecordLayout));
    auto* r = reinterpret_cast<inventory::OutfitRecordLayout*>(o.record);
    // The item array is replaced only when it is too small: going from 3 items to 5 allocates a
    // new block of 40 bytes, while going back to 2 reuses it. The array's address can therefore
    // change between calls, though the record's does not.
    if (o.items.size() > o.capacity) {
        o.capacity = static_cast<uint32_t>(o.items.size());
        r->items = s.heap_alloc(8ull * o.capacity);
    }
    // The items are written out anew on each call, so the record shows the outfit as of the last
    // call. Items added afterwards need another outfit_record call to appear.
    for (size_t i = 0; i < o.items.size(); ++i) {
        const uint32_t pair[2] = {o.items[i].hash, o.items[i].variant};
        std::memcpy(reinterpret_cast<void*>(r->items + 8 * i), pair, 8);
    }
    r->count = static_cast<uint32_t>(o.items.size());
    return o.record;
}

// ---- Commands ---------------------------------------------------------------------------

void add(std::vector<CommandEntry>& commands, const char* name, CommandSim sim) {
    commands.push_back({name, std::move(sim)});
}

// Null means the id was never handed out or has been released. The command name goes to word32
// along with the argument.
OutfitState* outfit_of(Game::State& s, uint64_t word, const char* command) {
    auto it = s.inventory.outfits.find(word32(command, word));
    return it == s.inventory.outfits.end() ? nullptr : &it->second;
}

// The descriptor the game gives for an outfit id of ours.
constexpr uint64_t kOutfitDescriptorTag = 0xE0000000ull;
constexpr uint32_t kOutfitDescriptorTail = 6;

// Takes a descriptor apart again: 0xE0000012 with tail 6 is outfit 0x12. The tag covers the top
// three bits of the low half, so only ids below 0x20000000 come back unchanged. Null means the
// descriptor is not one of these outfits.
OutfitState* outfit_of_descriptor(Game::State& s, uint64_t word, uint32_t tail) {
    if (tail != kOutfitDescriptorTail || (word & ~0xFFFFFFFFull) != 0 ||
        (word & kOutfitDescriptorTag) != kOutfitDescriptorTag)
        return nullptr;
    auto it = s.inventory.outfits.find(static_cast<uint32_t>(word & ~kOutfitDescriptorTag));
    return it == s.inventory.outfits.end() ? nullptr : &it->second;
}

// The clothes the ped shows this frame: an applied outfit of ours once its frames passed.
std::vector<OutfitItem>& clothes_now(Game::State& s, InventoryEntity& inv) {
    // Nothing runs once per frame for this. A due change is carried out when someone next asks for
    // the clothes, so readers have to come through here and not use inv.clothes directly.
    if (inv.changing_to && s.frame >= inv.changes_at_frame) {
        inv.clothes = std::move(*inv.changing_to);
        inv.changing_to.reset();
    }
    return inv.clothes;
}

ORMEL_MSABI bool request_outfit_stream(uint32_t id, uint32_t kind, const uint8_t* first, const uint8_t* second) {
    auto& s = game_state();
    s.enter("request_outfit_stream", {id, kind});
    if (kind != inventory::kOutfitStreamKind)
        wrong("request_outfit_stream: unexpected request kind");
    for (uint32_t i = 0; i < inventory::kOutfitStreamBlock; ++i)
        if (first[i] != 0 || second[i] != 0)
            wrong("request_outfit_stream: the request blocks are not zeroed");
    // Counts each well-formed request, including those that then fail or are refused.
    ++s.inventory.stream_requests;
    if (const std::optional<uint64_t> answer = s.fault_answer("request_outfit_stream"))
        return *answer != 0;
    // A refused request starts no clock. An accepted one sets the start frame afresh, so asking
    // again for the same outfit begins its wait anew.
    if (s.inventory.streams_refused || !s.inventory.outfits.count(id))
        return false;
    // The stream starts now: ready the set number of frames later.
    s.inventory.asked_at_frame[{kOutfitDescriptorTag | id, kOutfitDescriptorTail}] = s.frame;
    return true;
}

bool descriptor_ready(Game::State& s, uint64_t word, uint32_t tail) {
    if (s.inventory.outfit_ready_frames == kNever)
        return false;
    // The first question about a descriptor starts its clock if no request did; try_emplace leaves
    // an earlier start alone. First asked at frame 100 with 5 ready frames, it is ready from 105.
    // Any descriptor works here, not only those of created outfits.
    auto [it, fresh] = s.inventory.asked_at_frame.try_emplace({word, tail}, s.frame);
    return s.frame >= it->second + s.inventory.outfit_ready_frames;
}

} // namespace

// Gives the address that stands in for each inventory routine; the four counters are instances of
// one template. Count is not a routine and ends in no_simulation.
void* function_target(Fn fn) {
    switch (fn) {
    case Fn::ItemRecord: return reinterpret_cast<void*>(&item_record);
    case Fn::ResolveItemHash: return reinterpret_cast<void*>(&resolve_item_hash);
    case Fn::PedInventory: return reinterpret_cast<void*>(&ped_inventory);
    case Fn::FindInventoryItem: return reinterpret_cast<void*>(&find_inventory_item);
    case Fn::ItemCount: return reinterpret_cast<void*>(&item_count);
    case Fn::AddInventoryItem: return reinterpret_cast<void*>(&add_inventory_item);
    case Fn::TakeInventoryItem: return reinterpret_cast<void*>(&take_inventory_item);
    case Fn::InventoryCounter0: return reinterpret_cast<void*>(&inventory_counter<0>);
    case Fn::InventoryCounter1: return reinterpret_cast<void*>(&inventory_counter<1>);
    case Fn::InventoryCounter2: return reinterpret_cast<void*>(&inventory_counter<2>);
    case Fn::InventoryCounter3: return reinterpret_cast<void*>(&inventory_counter<3>);
    case Fn::GiveWeapon: return reinterpret_cast<void*>(&give_weapon);
    case Fn::PedWeaponState: return reinterpret_cast<void*>(&ped_weapon_state);
    case Fn::ReadyPedForWeapon: return reinterpret_cast<void*>(&ready_ped_for_weapon);
    case Fn::PedEquipment: return reinterpret_cast<void*>(&ped_equipment);
    case Fn::EquipWeapon: return reinterpret_cast<void*>(&equip_weapon);
    case Fn::DrawWeaponScript: return reinterpret_cast<void*>(&draw_weapon_script);
    case Fn::WeaponInfo: return reinterpret_cast<void*>(&weapon_info);
    case Fn::TakeLock: return reinterpret_cast<void*>(&take_lock);
    case Fn::ReleaseLock: return reinterpret_cast<void*>(&release_lock);
    case Fn::OutfitRecord: return reinterpret_cast<void*>(&outfit_record);
    case Fn::RequestOutfitStream: return reinterpret_cast<void*>(&request_outfit_stream);
    case Fn::Count: break;
    }
    no_simulation(function_name(fn));
}

// Registers the script commands. They read their arguments from a and write results to r; a ped's
// handle takes up the first two argument words. Where a command cannot do its work it mostly
// returns without touching r, so the caller's initial value stands.
void add_inventory_commands(std::vector<CommandEntry>& commands) {
    add(commands, "ped_weapon", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
        EntityState* e = by_handle_words(s, a);
        if (word32("ped_weapon", a[3]) != 0 || word32("ped_weapon", a[4]) != 0)
            wrong("ped_weapon: unexpected arguments");
        // The caller's word at a[2] is written only for a ped. An unarmed ped still succeeds, with
        // a weapon of 0.
        if (!e || e->ref.kind != Kind::Ped)
            return;
        *reinterpret_cast<uint32_t*>(a[2]) = inventory_of(s, *e).drawn;
        r[0] = 1;
    });
    add(commands, "ped_armed", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
        EntityState* e = by_handle_words(s, a);
        if (word32("ped_armed", a[2]) != 7)
            wrong("ped_armed: unexpected query");
        // Writes the answer in either case, so an unknown handle reads as unarmed.
        r[0] = e && e->ref.kind == Kind::Ped && inventory_of(s, *e).drawn != 0;
    });
    add(commands, "ped_clip_rounds", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
        EntityState* e = by_handle_words(s, a);
        if (!e || e->ref.kind != Kind::Ped || a[3] == 0)
            return;
        const InventoryEntity& inv = inventory_of(s, *e);
        // Answers only for the weapon in hand; naming another one fails, even if the ped owns it.
        // A negative clip_rounds makes the command fail as well.
        if (inv.drawn == 0 || word32("ped_clip_rounds", a[2]) != inv.drawn || inv.clip_rounds < 0)
            return;
        *reinterpret_cast<int32_t*>(a[3]) = inv.clip_rounds;
        r[0] = 1;
    });
    add(commands, "new_outfit", [](Game::State& s, const uint64_t*, uint32_t, uint64_t* r) {
        const uint32_t id = s.inventory.next_outfit;
        r[0] = id;
        // An id whose low 16 bits are all ones is handed back without an outfit behind it. The
        // next id does not advance either, so later calls give the same answer until
        // set_next_outfit changes it.
        if ((id & 0xFFFF) == 0xFFFF)
            return;
        s.inventory.next_outfit = id + 1;
        s.inventory.outfits[id].token = new_token(s, "outfit");
        ++s.inventory.outfits_handed_out;
    });
    add(commands, "release_outfit", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t*) {
        const uint32_t id = word32("release_outfit", a[0]);
        auto it = s.inventory.outfits.find(id);
        // Releasing an unknown id, or the same id twice, is counted under bad_releases and does
        // not stop the run.
        if (it == s.inventory.outfits.end()) {
            ++s.bad_releases["outfit never handed out"];
            return;
        }
        give_back(s, it->second.token, "outfit");
        s.inventory.outfits.erase(it);
    });
    add(commands, "outfit_add_item", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
        OutfitState* o = outfit_of(s, a[0], "outfit_add_item");
        // One argument word carries both parts, the hash low and the variant high:
        // 0x0000000212345678 is item 0x12345678 in variant 2.
        const OutfitItem item{static_cast<uint32_t>(a[1]), static_cast<uint32_t>(a[1] >> 32)};
        if (!o || item.hash == 0 || s.inventory.rejected_items.count(item.hash))
            return;
        o->items.push_back(item);
        r[0] = 1;
    });
    add(commands, "outfit_descriptor", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
        const uint32_t id = word32("outfit_descriptor", a[0]);
        if (!outfit_of(s, a[0], "outfit_descriptor"))
            return;
        // Only names the outfit. Its stream starts with request_outfit_stream or with the first
        // question whether it is ready.
        r[0] = kOutfitDescriptorTag | id;
        r[1] = kOutfitDescriptorTail;
    });
    add(commands, "outfit_ready", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
        // The question has a side effect: for a descriptor not seen before it starts the wait.
        r[0] = descriptor_ready(s, a[0], word32("outfit_ready", a[1]));
    });
    add(commands, "apply_outfit", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
        EntityState* e = by_handle_words(s, a);
        const uint32_t tail = word32("apply_outfit", a[3]);
        if (word32("apply_outfit", a[4]) != 0)
            wrong("apply_outfit: unexpected last word");
        // An outfit that is not ready is refused, but the attempt itself starts the wait, so
        // trying again some frames later can succeed.
        if (!e || e->ref.kind != Kind::Ped || !descriptor_ready(s, a[2], tail))
            return;
        InventoryEntity& inv = inventory_of(s, *e);
        // The descriptor is noted for whatever was applied, while only an outfit created here can
        // change the clothes. With clothes_change_frames set to kNever the command still succeeds
        // and the clothes stay.
        inv.applied = std::make_pair(a[2], tail);
        if (const OutfitState* o = outfit_of_descriptor(s, a[2], tail);
            o && s.inventory.clothes_change_frames != kNever) {
            // The items are copied, so releasing or editing the outfit afterwards does not alter
            // the change under way. Applied at frame 200 with 3 change frames, the clothes switch
            // at 203.
            inv.changing_to = o->items;
            inv.changes_at_frame = s.frame + s.inventory.clothes_change_frames;
        }
        r[0] = 1;
    });
    add(commands, "capture_outfit", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
        EntityState* e = by_handle_words(s, a);
        OutfitState* o = outfit_of(s, a[2], "capture_outfit");
        if (!e || e->ref.kind != Kind::Ped || !o)
            return;
        // Captures what the ped shows this frame; a change still under way is not included. The
        // outfit's previous items are replaced, not added to.
        o->items = clothes_now(s, inventory_of(s, *e));
        r[0] = 1;
    });
}

// Gets an entity's inventory entry and, for a ped, builds its heap blocks on first use and links
// them as the game's structures expect. Other kinds get an entry without blocks, which is why
// callers check the kind first.
InventoryEntity& inventory_of(Game::State& s, const EntityState& e) {
    InventoryEntity& p = s.inventory.peds[e.ref.id];
    if (!p.object && e.ref.kind == Kind::Ped) {
        p.object = s.heap_alloc(sizeof(inventory::InventoryObject));
        p.slots = s.heap_alloc(sizeof(inventory::SlotStore));
        p.adder = s.heap_alloc(0x20);
        auto& inv = *reinterpret_cast<inventory::InventoryObject*>(p.object);
        inv.slots = p.slots;
        inv.adder = p.adder;
        inv.item_store = 0x570BE; // the store's own first word
        auto& slots = *reinterpret_cast<inventory::SlotStore*>(p.slots);
        // A starting number of slot groups, which set_slot_groups can change later without
        // resizing the block behind them.
        slots.group_count = 12;
        slots.groups = s.heap_alloc(0x60);
        p.weapon_state = s.heap_alloc(sizeof(inventory::WeaponState));
        p.equipment = s.heap_alloc(0x40);
    }
    return p;
}

void init_inventory(Game::State& s) {
    // Committing the data comes first, since the item table pointer and the counter are both
    // written into it.
    commit_data(s, inventory::kData);
    InventoryState& p = s.inventory;
    p.item_table = s.heap_alloc(sizeof(inventory::ItemTable));
    *reinterpret_cast<uint64_t*>(data_address(s, inventory::Data::ItemTable)) = p.item_table;
    // Starts away from zero, so a caller that passes an unset, zeroed counter copy is caught by
    // the first transaction.
    counter(s) = 0x5000;
}

// ---- Tests' view ---------------------------------------------------------------------------

void Game::add_item(uint32_t hash, uint32_t kind) {
    State& s = *state_;
    InventoryState& p = s.inventory;
    // Adding a hash a second time appends another list entry, while item_records keeps only the
    // newest record for it.
    p.item_list.push_back({hash, kind});
    // The cash item's record is also the bank's currency component.
    const uint64_t record = hash == inventory::kItemCash ? currency_component(s)
                                                         : s.heap_alloc(sizeof(inventory::ItemRecord));
    reinterpret_cast<inventory::ItemRecord*>(record)->kind = kind;
    p.item_records[hash] = record;
    // The table's list is rewritten whole: it lives in the heap, which never shrinks.
    const uint64_t list = s.heap_alloc(sizeof(inventory::ItemEntry) * p.item_list.size());
    for (size_t i = 0; i < p.item_list.size(); ++i) {
        auto* entry = reinterpret_cast<inventory::ItemEntry*>(list + sizeof(inventory::ItemEntry) * i);
        entry->hash = p.item_list[i].first;
        entry->kind = p.item_list[i].second;
    }
    // The table is pointed at the new list only after the list is complete, and the count follows
    // the list's length.
    auto* table = reinterpret_cast<inventory::ItemTable*>(p.item_table);
    table->list = list;
    table->count = static_cast<std::uint16_t>(p.item_list.size());
}

void Game::add_weapon(const WeaponSpec& spec) {
    State& s = *state_;
    // A weapon is an item first, so item_record finds it too. The weapon info and its group record
    // are optional, and leaving one out lets a caller meet a missing pointer.
    add_item(spec.hash, inventory::kKindWeapon);
    s.inventory.weapons[spec.hash] = spec;
    if (spec.info) {
        const uint64_t info = s.heap_alloc(sizeof(inventory::WeaponInfo));
        if (spec.group) {
            const uint64_t group = s.heap_alloc(sizeof(inventory::WeaponGroupRecord));
            reinterpret_cast<inventory::WeaponGroupRecord*>(group)->hash = spec.group;
            reinterpret_cast<inventory::WeaponInfo*>(info)->group_record = group;
        }
        s.inventory.weapon_infos[spec.hash] = info;
    }
    // Without a name no label text is set, though resolve_item_hash still answers with the label's
    // hash.
    if (!spec.name.empty())
        set_label(spec.label, spec.name);
}

void Game::set_item_table(bool present) {
    // Clears only the pointer in the game's data; the table and its items survive, so turning it
    // back on restores them.
    State& s = *state_;
    *reinterpret_cast<uint64_t*>(data_address(s, inventory::Data::ItemTable)) = present ? s.inventory.item_table : 0;
}

void Game::set_inventory(const EntityRef& ped, bool present) {
    // Like the other setters that take a ped, this needs an entity that exists, because the result
    // of by_id is used unchecked.
    inventory_of(*state_, *state_->by_id(ped.id)).present = present;
}

void Game::set_inventory_accepts(const EntityRef& ped, bool accepts) {
    inventory_of(*state_, *state_->by_id(ped.id)).accepts = accepts;
}

void Game::set_slot_groups(const EntityRef& ped, uint32_t groups) {
    InventoryEntity& inv = inventory_of(*state_, *state_->by_id(ped.id));
    reinterpret_cast<inventory::SlotStore*>(inv.slots)->group_count = groups;
}

void Game::set_item_count(const EntityRef& ped, uint32_t hash, int32_t count) {
    // Sets the count without a transaction: the counter does not move and the arrival time is left
    // alone.
    inventory_of(*state_, *state_->by_id(ped.id)).items[hash].count = count;
}

int32_t Game::item_count(const EntityRef& ped, uint32_t hash) const {
    const auto& items = inventory_of(*state_, *state_->by_id(ped.id)).items;
    auto it = items.find(hash);
    return it == items.end() ? 0 : it->second.count;
}

uint32_t Game::transaction_counter() const { return counter(*state_); }

void Game::set_weapon_arrival_ms(uint32_t ms) { state_->inventory.weapon_arrival_ms = ms; }

bool Game::has_weapon(const EntityRef& ped, uint32_t hash) const {
    const auto& items = inventory_of(*state_, *state_->by_id(ped.id)).items;
    auto it = items.find(hash);
    // Asks for arrival, unlike item_count above, so a weapon still on its way has a count of 1 but
    // is not yet had.
    return it != items.end() && arrived(*state_, it->second);
}

uint32_t Game::ammo(const EntityRef& ped, uint32_t hash) const {
    const auto& items = inventory_of(*state_, *state_->by_id(ped.id)).items;
    auto it = items.find(hash);
    // Ammo is visible as soon as it was given, even before the weapon has arrived.
    return it == items.end() ? 0 : it->second.ammo;
}

uint32_t Game::drawn_weapon(const EntityRef& ped) const { return inventory_of(*state_, *state_->by_id(ped.id)).drawn; }
std::string Game::drawn_by(const EntityRef& ped) const { return inventory_of(*state_, *state_->by_id(ped.id)).drawn_by; }

void Game::set_weapon_state(const EntityRef& ped, bool ready, bool stance) {
    auto* w = reinterpret_cast<inventory::WeaponState*>(inventory_of(*state_, *state_->by_id(ped.id)).weapon_state);
    // Replaces all flags and the whole stance word, unlike ready_ped_for_weapon, which only adds
    // its bit.
    w->flags = ready ? inventory::kReadyBit : 0;
    w->stance = stance ? inventory::kStanceBit : 0;
}

void Game::set_equip_works(bool works) { state_->inventory.equip_works = works; }
void Game::set_takes_left(std::int64_t takes) { state_->inventory.takes_left = takes; }

void Game::set_clothes(const EntityRef& ped, std::vector<OutfitItem> items) {
    InventoryEntity& inv = inventory_of(*state_, *state_->by_id(ped.id));
    // Takes effect at once and cancels an outfit change under way, which would otherwise overwrite
    // these clothes when its frame came.
    inv.clothes = std::move(items);
    inv.changing_to.reset();
}

std::vector<OutfitItem> Game::clothes(const EntityRef& ped) const {
    // Reading may complete a change that has become due, although the method is const.
    return clothes_now(*state_, inventory_of(*state_, *state_->by_id(ped.id)));
}

std::vector<OutfitItem> Game::outfit_items(uint32_t id) const {
    auto it = state_->inventory.outfits.find(id);
    return it == state_->inventory.outfits.end() ? std::vector<OutfitItem>{} : it->second.items;
}

std::size_t Game::live_outfits() const { return state_->inventory.outfits.size(); }
void Game::set_next_outfit(uint32_t id) { state_->inventory.next_outfit = id; }
void Game::reject_outfit_item(uint32_t hash) { state_->inventory.rejected_items.insert(hash); }
void Game::set_outfit_ready_frames(uint32_t frames) { state_->inventory.outfit_ready_frames = frames; }
void Game::set_clothes_change_frames(uint32_t frames) { state_->inventory.clothes_change_frames = frames; }
void Game::set_outfit_streams_refused(bool refused) { state_->inventory.streams_refused = refused; }
uint32_t Game::outfits_handed_out() const { return state_->inventory.outfits_handed_out; }
uint32_t Game::outfit_stream_requests() const { return state_->inventory.stream_requests; }

std::optional<std::pair<uint64_t, uint32_t>> Game::applied_outfit(const EntityRef& ped) const {
    // Empty until an outfit has been applied; afterwards the descriptor's word and tail as the
    // command received them.
    return inventory_of(*state_, *state_->by_id(ped.id)).applied;
}

uint32_t Game::unlocked_outfit_reads() const { return state_->inventory.unlocked_record_reads; }

void Game::set_drawn_weapon(const EntityRef& ped, uint32_t hash) {
    // Leaves drawn_by as it was, so that still names the last routine that drew a weapon, if any
    // did.
    inventory_of(*state_, *state_->by_id(ped.id)).drawn = hash;
}

void Game::set_clip_rounds(const EntityRef& ped, int32_t rounds) {
    inventory_of(*state_, *state_->by_id(ped.id)).clip_rounds = rounds;
}

} // namespace standin
