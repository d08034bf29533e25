// The stand-in game's blip manager and map waypoint: blips made from the position
// infos the library builds with the game's allocator (the game takes an info over
// when it makes the blip, and frees it with the blip), blips the game makes itself,
// names from game strings, and the waypoint object.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "standin/game/game_state.h"

namespace standin {

namespace {

using std::uint32_t;
using std::uint64_t;
using world::Fn;

// Stands in for the game functions that make, name, colour, look up and delete blips and set the
// waypoint, and checks the arguments of each call it answers. An info runs through game_alloc, is
// filled in by the caller, and passes to the game when create_blip succeeds; delete_blip then
// gives it back. Infos and game strings are entered in a ledger of outstanding objects while they
// are live. The calls share the blip map in the world state, and init_blips must run first,
// because it makes the manager, method tables and waypoint that the checks compare against.
uint64_t position_methods(Game::State& s) { return data_address(s, world::Data::PositionBlipInfoMethods); }

world::BlipObject& blip_at(uint64_t object) { return *reinterpret_cast<world::BlipObject*>(object); }

// The method table tells the two kinds of info apart. Those made by add_game_blip carry the other
// table and were never entered as outstanding, so they are not given back here.
void free_info(Game::State& s, uint64_t info) {
    const uint64_t methods = *reinterpret_cast<uint64_t*>(info);
    if (methods == position_methods(s))
        give_back(s, info, "blip info");
}

// A requested fault returns 0 before anything is allocated, so the caller has nothing to release.
// Movie object sizes go to their own allocator; otherwise the size must be exactly that of a
// position info, which is then entered as outstanding.
ORMEL_MSABI uint64_t game_alloc(uint64_t size) {
    auto& s = game_state();
    s.enter("game_alloc", {size});
    if (s.fault("game_alloc") != Fault::None)
        return 0;
    if (movie_object_size(size))
        return movie_object_alloc(s, size);
    if (size != sizeof(world::PositionBlipInfo))
        wrong("game_alloc: only blip infos and movie objects are allocated here");
    const uint64_t info = s.heap_alloc(size);
    s.outstanding[info] = "blip info";
    return info;
}

// Reached through the info's method table, for an info that no blip has taken over, for example
// after create_blip returned 0.
ORMEL_MSABI void destroy_blip_info(uint64_t info, uint32_t one) {
    auto& s = game_state();
    s.enter("destroy_blip_info", {info, one});
    if (one != 1)
        wrong("destroy_blip_info: unexpected argument");
    give_back(s, info, "blip info");
}

// Fills the destroy slot of the other method table so that a call through it is reported instead
// of running into an empty slot.
ORMEL_MSABI void destroy_other_blip_info(uint64_t info, uint32_t one) {
    auto& s = game_state();
    s.enter("destroy_other_blip_info", {info, one});
    wrong("destroy_other_blip_info: the library destroyed an info of the game's own blip");
}

ORMEL_MSABI uint64_t blip_of_id(uint64_t manager, uint32_t id) {
    auto& s = game_state();
    if (const std::optional<uint64_t> answer = s.enter_faultable("blip_of_id", {manager, id}))
        return *answer;
    if (manager != s.world.blip_manager)
        wrong("blip_of_id: not the blip manager");
    auto it = s.world.blips.find(id);
    return it == s.world.blips.end() ? 0 : it->second.object;
}

// Ownership follows the slot: on success it is set to 0 and the info belongs to the blip, while on
// a fault or a refused sprite it is left as it was and the caller still has to destroy the info.
ORMEL_MSABI uint64_t create_blip(uint64_t manager, uint32_t sprite, uint64_t* slot) {
    auto& s = game_state();
    s.enter("create_blip", {manager, sprite, *slot});
    if (manager != s.world.blip_manager)
        wrong("create_blip: not the blip manager");
    const uint64_t info = *slot;
    const auto* i = reinterpret_cast<const world::PositionBlipInfo*>(info);
    if (i->methods != position_methods(s) || i->tag != world::kPositionBlipTag || i->tail != 0)
        wrong("create_blip: the info is not a position blip info");
    // Lets a test make an entity vanish in the middle of a blip creation. The request is cleared
    // after one use, even when the creation then fails or the entity is already gone.
    if (s.world.remove_on_next_blip) {
        if (EntityState* e = s.by_id(*s.world.remove_on_next_blip)) {
            const EntityRef ref = e->ref; // removal frees the state it lives in
            Game::current()->remove(ref);
        }
        s.world.remove_on_next_blip.reset();
    }
    // The fault is asked for separately from enter, unlike in blip_of_id, so that the entity
    // removal above happens on failing calls too.
    if (const std::optional<uint64_t> answer = s.fault_answer("create_blip"))
        return *answer;
    if (sprite == 0 || s.world.rejected_sprites.count(sprite))
        return 0;
    // The id is drawn only after the refusals, so a rejected sprite between two creations leaves
    // their ids consecutive.
    const uint32_t id = s.world.next_blip++;
    const uint64_t object = s.heap_alloc(sizeof(world::BlipObject));
    blip_at(object).info = info;
    blip_at(object).id = id;
    *slot = 0;
    s.world.blips[id] = {object, sprite, {}, true};
    return object;
}

// Blips are keyed by id but this call names the object, hence the scan. The info is released while
// the object still leads to it, and the return must follow the erase because the iterator is no
// longer valid.
ORMEL_MSABI void delete_blip(uint64_t manager, uint64_t object) {
    auto& s = game_state();
    s.enter("delete_blip", {manager, object});
    for (auto it = s.world.blips.begin(); it != s.world.blips.end(); ++it)
        if (it->second.object == object) {
            free_info(s, blip_at(object).info);
            s.world.blips.erase(it);
            return;
        }
    wrong("delete_blip: no such blip");
}

// The caller's 16 bytes must be zero on entry, which catches writing over a string that was not
// released. The result is a token, which identifies the live string, and a heap copy of the text.
ORMEL_MSABI void make_game_string(uint8_t* string, const char* text, uint32_t one) {
    auto& s = game_state();
    s.enter("make_game_string", {one});
    for (int i = 0; i < 16; ++i)
        if (string[i] != 0)
            wrong("make_game_string: the string is not zeroed");
    world::GameString g{new_token(s, "game string"), heap_text(s, text)};
    std::memcpy(string, &g, sizeof g);
}

// Zeroing the bytes after the token is given back lets the same buffer pass the check in
// make_game_string again.
ORMEL_MSABI void release_game_string(uint8_t* string) {
    auto& s = game_state();
    world::GameString g;
    std::memcpy(&g, string, sizeof g);
    s.enter("release_game_string", {g.token});
    give_back(s, g.token, "game string");
    std::memset(string, 0, sizeof g);
}

// The token must still be outstanding, so naming has to come before release_game_string. The text
// is copied into the blip's own name, so the string may be released straight afterwards.
ORMEL_MSABI void name_blip(uint64_t object, const uint8_t* string) {
    auto& s = game_state();
    world::GameString g;
    std::memcpy(&g, string, sizeof g);
    s.enter("name_blip", {object, g.token});
    if (!s.outstanding.count(g.token))
        wrong("name_blip: not a live game string");
    for (auto& [id, b] : s.world.blips)
        if (b.object == object) {
            b.name = read_text(g.text);
            return;
        }
    wrong("name_blip: no such blip");
}

ORMEL_MSABI void set_blip_colour(uint64_t object, uint32_t colour) {
    auto& s = game_state();
    s.enter("set_blip_colour", {object, colour});
    for (auto& [id, b] : s.world.blips)
        if (b.object == object) {
            b.colour = colour;
            return;
        }
    wrong("set_blip_colour: no such blip");
}

// The fourth float and the last argument must be zero, and the third float is not looked at. The
// value is kept outside the waypoint object, for waypoint_value to report.
ORMEL_MSABI void set_waypoint(uint64_t waypoint, const float* p, uint64_t value, uint64_t zero) {
    auto& s = game_state();
    s.enter("set_waypoint", {waypoint, value, zero});
    if (waypoint != s.world.waypoint || zero != 0 || p[3] != 0.0f)
        wrong("set_waypoint: unexpected arguments");
    auto& w = *reinterpret_cast<world::Waypoint*>(waypoint);
    w.x = p[0];
    w.y = p[1];
    w.target = 1;
    w.set = 1;
    s.world.last_waypoint_value = value;
}

} // namespace

// Functions not listed here are looked for among the world queries, and one that neither place
// knows ends in no_simulation.
void* function_target(Fn fn) {
    switch (fn) {
    case Fn::GameAlloc: return reinterpret_cast<void*>(&game_alloc);
    case Fn::BlipOfId: return reinterpret_cast<void*>(&blip_of_id);
    case Fn::CreateBlip: return reinterpret_cast<void*>(&create_blip);
    case Fn::DeleteBlip: return reinterpret_cast<void*>(&delete_blip);
    case Fn::NameBlip: return reinterpret_cast<void*>(&name_blip);
    case Fn::SetBlipColour: return reinterpret_cast<void*>(&set_blip_colour);
    case Fn::MakeGameString: return reinterpret_cast<void*>(&make_game_string);
    case Fn::ReleaseGameString: return reinterpret_cast<void*>(&release_game_string);
    case Fn::SetWaypoint: return reinterpret_cast<void*>(&set_waypoint);
    case Fn::DestroyBlipInfo: return reinterpret_cast<void*>(&destroy_blip_info);
    case Fn::DestroyOtherBlipInfo: return reinterpret_cast<void*>(&destroy_other_blip_info);
    default: break;
    }
    if (void* f = world_query_function(fn))
        return f;
    no_simulation(function_name(fn));
}

// The data must be committed before the pointers and the position method table are written into
// it. Destroy slots hold the base plus the function's offset, the address form a caller reading
// the table expects.
void init_blips(Game::State& s) {
    commit_data(s, world::kData);
    WorldState& p = s.world;
    p.blip_manager = s.heap_alloc(0x40);
    *reinterpret_cast<uint64_t*>(data_address(s, world::Data::BlipManager)) = p.blip_manager;
    const uint64_t methods = position_methods(s);
    std::memset(reinterpret_cast<void*>(methods), 0, 0x40);
    *reinterpret_cast<uint64_t*>(methods + world::kDestroySlot) = s.base + function_slot(Fn::DestroyBlipInfo).rva;
    p.other_info_methods = s.heap_alloc(0x40);
    *reinterpret_cast<uint64_t*>(p.other_info_methods + world::kDestroySlot) =
        s.base + function_slot(Fn::DestroyOtherBlipInfo).rva;
    p.waypoint = s.heap_alloc(sizeof(world::Waypoint));
    *reinterpret_cast<uint64_t*>(data_address(s, world::Data::Waypoint)) = p.waypoint;
}

// ---- Tests' view ---------------------------------------------------------------------------

std::vector<BlipView> Game::blips() const {
    State& s = *state_;
    std::vector<BlipView> out;
    for (const auto& [id, b] : s.world.blips) {
        BlipView v;
        v.id = id;
        v.sprite = b.sprite;
        v.name = b.name;
        v.colour = b.colour;
        // The position is read from the info at the time of asking, so later writes to it show up.
        // Both kinds of blip have an info of the same size, so the read stays in bounds for the
        // game's own blips too.
        const auto* info = reinterpret_cast<const world::PositionBlipInfo*>(blip_at(b.object).info);
        v.position_info = info->methods == position_methods(s);
        v.position = {info->position[0], info->position[1], info->position[2]};
        out.push_back(v);
    }
    return out;
}

// Only the global pointer changes; the manager and its blips stay, so passing true brings the same
// ones back.
void Game::set_blip_manager(bool present) {
    *reinterpret_cast<uint64_t*>(data_address(*state_, world::Data::BlipManager)) = present ? state_->world.blip_manager
                                                                                            : 0;
}

void Game::reject_blip_sprite(uint32_t sprite) { state_->world.rejected_sprites.insert(sprite); }

// Bypasses create_blip, so rejected sprites, faults and a pending entity removal have no effect
// here. It draws from the same id counter, which keeps ids distinct across both kinds of blip.
uint32_t Game::add_game_blip(uint32_t sprite) {
    State& s = *state_;
    const uint64_t info = s.heap_alloc(sizeof(world::PositionBlipInfo));
    reinterpret_cast<world::PositionBlipInfo*>(info)->methods = s.world.other_info_methods;
    const uint32_t id = s.world.next_blip++;
    const uint64_t object = s.heap_alloc(sizeof(world::BlipObject));
    blip_at(object).info = info;
    blip_at(object).id = id;
    s.world.blips[id] = {object, sprite, {}, false};
    return id;
}

void Game::remove_on_next_blip(const EntityRef& e) { state_->world.remove_on_next_blip = e.id; }

void Game::set_waypoint_object(bool present) {
    *reinterpret_cast<uint64_t*>(data_address(*state_, world::Data::Waypoint)) = present ? state_->world.waypoint : 0;
}

// Writes the object directly, without the checks of set_waypoint, and leaves the value reported by
// waypoint_value alone. It works even while the global pointer is cleared.
void Game::set_waypoint_raw(float x, float y, uint64_t target, std::uint8_t set) {
    auto& w = *reinterpret_cast<world::Waypoint*>(state_->world.waypoint);
    w.x = x;
    w.y = y;
    w.target = target;
    w.set = set;
}

uint64_t Game::waypoint_value() const { return state_->world.last_waypoint_value; }

} // namespace standin
