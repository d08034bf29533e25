// The stand-in game's script commands that the mod finds by hash: orders and
// switches it only logs, and the few whose answers tests set.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "standin/game/game_state.h"

namespace standin {

namespace {

using std::uint32_t;
using std::uint64_t;

// Simulates commands over small records keyed by entity id, which game commands and tests share.
// Commands write the freezes, door locks and holds that tests read back, while tests set the
// partner, animals and combat that commands report. add_mod_commands appends its entries in a
// fixed order, which is also the order of their keys, with the driving orders added among them.
// Unexpected argument values go to wrong, whereas a handle that finds no entity makes a command do
// nothing or leave its answer at no.
void add(std::vector<CommandEntry>& commands, const char* name, CommandSim sim) {
    commands.push_back({name, std::move(sim)});
}

// The address is an argument word holding the caller's pointer and must have room for 12 bytes.
// Copying from an array keeps x, y and z packed whatever the layout of Vec.
void write_floats(uint64_t address, const Vec& v) {
    const float f[3] = {v.x, v.y, v.z};
    std::memcpy(reinterpret_cast<void*>(address), f, sizeof f);
}

// Ties the layout constant to the enum: if Ped's value in Kind moves, the build stops here instead
// of ped handles ceasing to match.
static_assert(mod_commands::kPedHandleKindWord == static_cast<uint64_t>(Kind::Ped) + 1,
              "a ped's handle carries its kind word");

} // namespace

void add_mod_commands(std::vector<CommandEntry>& commands) {
    // Switches the stand-in only logs.
    for (const char* name : {"new_ped_defaults_a", "new_ped_defaults_b", "open_parachute", "combat_ready_a",
                             "combat_ready_b", "combat_ready_c", "hold_to_orders_b"})
        add(commands, name, [](Game::State&, const uint64_t*, uint32_t, uint64_t*) {});
    // The drive, boat and flight orders move vehicles (driving.cpp).
    add_order_commands(commands);
    // The ped stops what it does; a vehicle it drove keeps rolling until braked.
    add(commands, "clear_ped_tasks", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t*) {
        // Words 0 and 1 are the ped's handle and the five after them must be zero, so the
        // command's slot has to give at least seven words.
        for (int i = 2; i < 7; ++i)
            if (a[i] != 0)
                wrong("clear_ped_tasks: unexpected arguments");
        EntityState* ped = by_handle_words(s, a);
        if (!ped || ped->ref.kind != Kind::Ped)
            return;
        ped_state(s, *ped).task = Task{};
        // Only a ped on foot is stopped here; for one in a vehicle, neither its own velocity nor
        // the vehicle's is touched.
        if (!vehicle_of(s, *ped))
            ped->velocity = {};
    });
    add(commands, "set_entity_frozen", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t*) {
        // Unfreezing stores false and keeps the entry, which is why Game::frozen tests the value
        // as well as the presence.
        if (EntityState* e = by_handle_words(s, a))
            s.mod_commands.frozen[e->ref.id] = word32("set_entity_frozen", a[2]) != 0;
    });
    add(commands, "set_vehicle_on_wheels", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
        EntityState* e = by_handle_words(s, a);
        // Nothing is moved or righted: the answer is 1 for any vehicle the handle finds.
        r[0] = e && e->ref.kind == Kind::Vehicle;
    });
    add(commands, "nearest_road_node", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
        const Vec at = word_vec("nearest_road_node", a);
        const uint32_t type = word32("nearest_road_node", a[4]);
        if (word_f32("nearest_road_node", a[5]) != mod_commands::kRoadNodeRange || a[6] != 0 ||
            type > mod_commands::kRoadNodesMajor)
            wrong("nearest_road_node: unexpected arguments");
        // A node set in the world state replaces the search, whatever position and type were asked
        // for.
        const RoadNodeSpec* node = s.world.road_node ? &*s.world.road_node
                                                     : nearest_road_node(s, at, type == mod_commands::kRoadNodesMajor);
        // Without a node, the two outputs and the result word all keep what the caller put in
        // them.
        if (!node)
            return;
        write_floats(a[2], node->position);
        *reinterpret_cast<float*>(a[3]) = node->heading;
        r[0] = 1;
    });
    add(commands, "set_vehicle_door_lock", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t*) {
        if (EntityState* e = by_handle_words(s, a))
            s.mod_commands.door_locks[e->ref.id] = word32("set_vehicle_door_lock", a[2]);
    });
    // The game's test that the point is taken up by a road.
    add(commands, "is_point_occupied", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
        const Vec p = word_vec("is_point_occupied", a);
        if (a[2] != 0 || a[3] != 0)
            wrong("is_point_occupied: unexpected arguments");
        // The first test is for presence, not value, so an answer set to false also overrides the
        // computed one.
        r[0] = s.world.on_road ? *s.world.on_road : on_road(s, p);
    });
    add(commands, "ped_relationship_group", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
        EntityState* e = by_handle_words(s, a);
        if (e)
            r[0] = e->group; // the group the game put the ped in, by a command or a test
    });
    add(commands, "ped_is_human", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
        EntityState* e = by_handle_words(s, a);
        // Human is the default: only entities marked through Game::set_animal answer 0, along with
        // handles that find nothing.
        r[0] = e && !s.mod_commands.animals.count(e->ref.id);
    });
    add(commands, "partner_ped", [](Game::State& s, const uint64_t*, uint32_t, uint64_t* r) {
        if (!s.mod_commands.partner)
            return;
        // The partner is stored as an id that can outlast its entity, so it is looked up on every
        // call. If it is gone, the result word is left alone.
        auto it = s.entities.find(*s.mod_commands.partner);
        if (it != s.entities.end())
            r[0] = it->second.handle_word;
    });
    // The first switch is the one the mod turns off again to let a ped go.
    add(commands, "hold_to_orders_a", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t*) {
        EntityState* e = by_handle_words(s, a);
        if (!e)
            return;
        if (word32("hold_to_orders_a", a[2]))
            s.mod_commands.held_to_orders.insert(e->ref.id);
        else
            s.mod_commands.held_to_orders.erase(e->ref.id);
    });
    // (ped, other or an empty handle for anyone) -> 1 result.
    add(commands, "ped_in_combat_with", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
        EntityState* e = by_handle_words(s, a);
        if (!e)
            return;
        // A handle that is not empty but finds no entity also leaves other null. This flag keeps
        // that case apart from a question about anyone, so it answers 0 for a ped that has only a
        // fighting entry.
        const bool anyone = a[2] == 0 && a[3] == 0;
        EntityState* other = anyone ? nullptr : by_handle_words(s, a + 2);
        if (s.mod_commands.in_combat.count(e->ref.id)) {
            r[0] = 1;
            return;
        }
        auto it = s.mod_commands.fighting.find(e->ref.id);
        // If the ped's entry in fighting is 9, asking about anyone or about entity 9 gives 1, and
        // asking about entity 12 gives 0.
        r[0] = it != s.mod_commands.fighting.end() && (anyone || (other && other->ref.id == it->second));
    });
}

// ---- Tests' view ---------------------------------------------------------------------------

void Game::set_partner(const EntityRef* ped) {
    state_->mod_commands.partner = ped ? std::optional<uint32_t>(ped->id) : std::nullopt;
}

bool Game::frozen(const EntityRef& e) const {
    auto it = state_->mod_commands.frozen.find(e.id);
    return it != state_->mod_commands.frozen.end() && it->second;
}

uint32_t Game::door_lock(const EntityRef& vehicle) const {
    auto it = state_->mod_commands.door_locks.find(vehicle.id);
    return it == state_->mod_commands.door_locks.end() ? 0 : it->second;
}

// The ped must exist: at throws for an unknown id instead of creating an entry.
void Game::set_ped_group(const EntityRef& ped, uint32_t group) { state_->entities.at(ped.id).group = group; }

void Game::set_animal(const EntityRef& ped, bool animal) {
    if (animal)
        state_->mod_commands.animals.insert(ped.id);
    else
        state_->mod_commands.animals.erase(ped.id);
}

// The fighting map is left alone, so passing false does not end a fight set with
// set_in_combat_with.
void Game::set_in_combat(const EntityRef& ped, bool fighting) {
    if (fighting)
        state_->mod_commands.in_combat.insert(ped.id);
    else
        state_->mod_commands.in_combat.erase(ped.id);
}

void Game::set_in_combat_with(const EntityRef& ped, const EntityRef* target) {
    // An entry in in_combat answers yes for every target and would mask the specific one, so it is
    // removed first. With a null target both records are cleared.
    state_->mod_commands.in_combat.erase(ped.id);
    if (target)
        state_->mod_commands.fighting[ped.id] = target->id;
    else
        state_->mod_commands.fighting.erase(ped.id);
}

std::size_t Game::peds_held_to_orders() const {
    std::size_t n = 0;
    // Counting over live peds, not taking the set's size, leaves out ids whose ped is no longer
    // live.
    for (const EntityRef& ped : live(Kind::Ped))
        n += state_->mod_commands.held_to_orders.count(ped.id);
    return n;
}

bool Game::held_to_orders(const EntityRef& ped) const { return state_->mod_commands.held_to_orders.count(ped.id) != 0; }

} // namespace standin
