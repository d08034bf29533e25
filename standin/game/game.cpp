/*
 * Runs one simulated game at a time in a shared memory image, with its heap, entities, faults,
 * call record and frame step. The constructor registers the game, clears the heap and fills the
 * image before the subsystems start; simulated functions then find the state through game_state().
 * An entity exists twice, as an object in the image and as an EntityState in the map, and spawn
 * and remove keep the two in step. step() moves time, tasks, motion and the subsystems on in a
 * fixed order.
 */
#include "standin/game/game.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "standin/game/image/game_image.h"
#include "standin/game/game_state.h"
#include "standin/game/layout/criminal.h"
#include "standin/game/ui/movies.h"

namespace standin {

namespace {

using std::uint32_t;
using std::uint64_t;

// Neither pointer owns anything. The constructor sets both and the destructor clears both, so they
// always name the same game.
Game* g_current = nullptr;
Game::State* g_state = nullptr;
uint64_t g_heap_high = 0; // heap bytes handed out by any game so far

// Copies bytes, so the address needs no particular alignment and T must be trivially copyable.
template <typename T>
void poke(uint64_t address, T value) {
    std::memcpy(reinterpret_cast<void*>(address), &value, sizeof value);
}

} // namespace

// The simulated functions are plain functions without a game argument, so this is how they reach
// the state. Aborting spares each of them a null check.
Game::State& game_state() {
    if (!g_state) {
        std::fprintf(stderr, "stand-in game: the library called the game while no game is installed\n");
        std::abort();
    }
    return *g_state;
}

namespace {
// How many given-back blocks wait before one is handed out again: a library that keeps
// using a record the game ended reads the poison for a while, not the next owner's data.
constexpr std::size_t kHeapQuarantine = 256;
// Rounds up to a multiple of 16: 1 gives 16, 16 stays 16, and 17 gives 32.
constexpr uint64_t size_class(uint64_t size) { return (size + 15) & ~uint64_t{15}; }
} // namespace

// The block does not store its size, so the caller must pass the size it was allocated with;
// another size would poison the wrong range or file the block under the wrong class.
void Game::State::heap_free(uint64_t address, uint64_t size) {
    std::memset(reinterpret_cast<void*>(address), 0xDB, size);
    heap_quarantine.emplace_back(address, size_class(size));
    // The oldest block leaves first, so the 257th free makes the first block available again.
    if (heap_quarantine.size() > kHeapQuarantine) {
        const auto [old, cls] = heap_quarantine.front();
        heap_quarantine.pop_front();
        heap_reusable[cls].push_back(old);
    }
}

uint64_t Game::State::heap_alloc(uint64_t size) {
    // Any block of a class fits any request of that class, as fresh blocks start at multiples of
    // 16. A size of 0 skips reuse and takes the path below.
    if (auto it = heap_reusable.find(size_class(size)); size > 0 && it != heap_reusable.end() && !it->second.empty()) {
        const uint64_t again = it->second.back();
        it->second.pop_back();
        // Clears just the bytes asked for. A 32-byte block reused for 20 bytes still holds 0xDB in
        // its last 12.
        std::memset(reinterpret_cast<void*>(again), 0, size);
        return again;
    }
    const uint64_t at = (heap_next + 15) & ~uint64_t{15};
    // Tested before heap_next moves; a block ending exactly at the heap's end still fits.
    if (at + size > base + layout::kHeapEnd) {
        std::fprintf(stderr, "stand-in game: the heap area is full\n");
        std::abort();
    }
    heap_next = at + size;
    const uint64_t used = heap_next - (base + layout::kHeapRva);
    // Memory committed for an earlier game stays committed, so only growth past the highest mark
    // is added: with a mark of 0x100 and 0x140 in use, 0x40 bytes are committed from offset 0x100.
    if (used > g_heap_high) {
        GameImage::instance().commit(layout::kHeapRva + g_heap_high, used - g_heap_high);
        g_heap_high = used;
    }
    std::memset(reinterpret_cast<void*>(at), 0, size);
    return at;
}

// Walks all entities, since the map is keyed by id. Object addresses are pool slots that get
// reused, so an old address may find a newer entity.
EntityState* Game::State::by_object(uint64_t object) {
    for (auto& [id, e] : entities)
        if (e.ref.object == object)
            return &e;
    return nullptr;
}

EntityState* Game::State::by_id(uint32_t id) {
    auto it = entities.find(id);
    return it == entities.end() ? nullptr : &it->second;
}

// Created on first request and remembered in the entity, so e must be the one stored in the map;
// with a copy the address would be lost. The component is linked to its seat record straight away,
// so both can be used on return.
uint64_t Game::State::seat_component(EntityState& e) {
    if (!e.seat_component) {
        e.seat_component = heap_alloc(sizeof(entities::SeatComponent));
        reinterpret_cast<entities::SeatComponent*>(e.seat_component)->seat_record =
            heap_alloc(sizeof(entities::SeatRecord));
    }
    return e.seat_component;
}

uint64_t Game::State::ped_record(EntityState& e) {
    if (!e.ped_record)
        e.ped_record = heap_alloc(sizeof(entities::PedRecord));
    return e.ped_record;
}

// One-call faults go before standing ones. With a skip of 2, the first two queries count down and
// fall through to any standing fault, the third returns the one-call fault and removes it. Each
// query counts as a call, so a simulated function must ask just once.
Fault Game::State::fault(std::string_view name) const {
    if (auto one = one_call_faults.find(name); one != one_call_faults.end()) {
        if (one->second.skip > 0) {
            --one->second.skip;
        } else {
            const Fault f = one->second.fault;
            one_call_faults.erase(one);
            return f;
        }
    }
    auto it = faults.find(name);
    return it == faults.end() ? Fault::None : it->second;
}

void wrong(const char* what) {
    std::fprintf(stderr, "stand-in game: %s\n", what);
    std::abort();
}

// A call from a foreign thread is counted and reported but still recorded and carried out, so a
// test can check the count afterwards.
void Game::State::enter(std::string_view name, std::vector<uint64_t> args) {
    if (std::this_thread::get_id() != game_thread) {
        ++foreign_thread_calls;
        std::fprintf(stderr, "stand-in game: %.*s called from a thread other than the game's\n",
                     static_cast<int>(name.size()), name.data());
    }
    calls.push_back({std::string(name), std::move(args)});
}

// For callers that need the entity to exist: it aborts with the id where by_id would return null.
EntityState& known_entity(Game::State& s, const EntityRef& e) {
    EntityState* found = s.by_id(e.id);
    if (!found) {
        std::fprintf(stderr, "stand-in game: entity %u does not exist\n", e.id);
        std::abort();
    }
    return *found;
}

// One byte more than the text is allocated, and heap_alloc has already zeroed it, so the copy ends
// in a terminator: "abc" takes 4 bytes.
uint64_t heap_text(Game::State& s, std::string_view text) {
    const uint64_t at = s.heap_alloc(text.size() + 1);
    std::memcpy(reinterpret_cast<void*>(at), text.data(), text.size());
    return at;
}

std::string read_text(uint64_t address) { return std::string(reinterpret_cast<const char*>(address)); }

void no_simulation(const char* function) {
    std::fprintf(stderr, "stand-in game: no simulation for function %s\n", function);
    std::abort();
}

// The address of a fresh block serves as the token, so it is not zero and differs from the other
// tokens outstanding.
uint64_t new_token(Game::State& s, const char* what) {
    const uint64_t token = s.heap_alloc(16);
    s.outstanding[token] = what;
    return token;
}

void give_back(Game::State& s, uint64_t token, const char* what) {
    auto it = s.outstanding.find(token);
    // A token given back twice or as the wrong kind is counted rather than fatal. On a wrong kind
    // the token stays outstanding.
    if (it == s.outstanding.end() || it->second != what) {
        ++s.bad_releases[std::string(what) + " never handed out"];
        return;
    }
    s.outstanding.erase(it);
}

// Both words must match. The second is the kind plus 1, so a zero there finds nothing.
EntityState* by_handle_words(Game::State& s, const uint64_t* words) {
    for (auto& [id, e] : s.entities)
        if (e.handle_word == words[0] && static_cast<uint64_t>(e.ref.kind) + 1 == words[1])
            return &e;
    return nullptr;
}

// Position is the sector number times the sector size plus the offset within the sector. Heading
// is in radians from the forward vector: (0, 1) gives 0 and (-1, 0) gives a quarter turn, pi / 2.
void entity_at(const EntityState& e, Vec& position, float& heading) {
    const auto& o = *reinterpret_cast<const entities::GameObject*>(e.ref.object);
    position = {o.sector_x * entities::kSectorSize + o.in_sector_x, o.sector_y * entities::kSectorSize + o.in_sector_y,
                o.z};
    heading = std::atan2(-o.forward[0], o.forward[1]);
}

Game::Game(GameOptions options) : state_(std::make_unique<State>()) {
    // Tested before anything shared is touched, because the image, heap and globals serve a single
    // game.
    if (g_current) {
        std::fprintf(stderr, "stand-in game: only one game at a time\n");
        std::abort();
    }
    State& s = *state_;
    s.options = std::move(options);
    s.base = GameImage::instance().base();
    s.game_thread = std::this_thread::get_id();
    g_current = this;
    g_state = &s;
    install_fault_reporter(s.base, GameImage::kSize);

    // The heap starts over; what earlier games left there is cleared.
    GameImage::instance().commit(layout::kHeapRva, g_heap_high ? g_heap_high : 1);
    // The mark covers the largest heap of all earlier games, so clearing up to it wipes whatever
    // any of them left.
    std::memset(at<void>(layout::kHeapRva), 0, g_heap_high);
    s.heap_next = s.base + layout::kHeapRva;

    write_image(s);
    // Gathers every name a fault may be set on; set_fault and fail_one_call abort on others.
    for_each_function_table([&](const auto& table) {
        for (const auto& f : table)
            s.known_names.insert(f.name);
    });
    // The command list must be filled by now, or its names would be refused later.
    for (const CommandEntry& c : s.commands)
        s.known_names.insert(c.name);
    for (const pads::Routine& r : pads::kRoutines)
        s.known_names.insert(r.name);
    for (const parachutes::Routine& r : parachutes::kRoutines)
        s.known_names.insert(r.name);

    init_pools(s);
    GameImage::instance().commit(data_rva(entities::Data::PlayerPed), 8);
    poke<uint64_t>(s.base + data_rva(entities::Data::PlayerPed), 0);
    // One commit covers both key halves and the flip word, which must therefore lie behind them.
    // The halves are 256 bytes each, hence the 512 cleared next.
    GameImage::instance().commit(input::kKeyStateHalvesRva, input::kKeyStateFlipRva + 4 - input::kKeyStateHalvesRva);
    std::memset(at<void>(input::kKeyStateHalvesRva), 0, 512);
    poke<uint32_t>(s.base + input::kKeyStateFlipRva, 0);
    init_spawning(s);
    // Already takes heap blocks and writes image data, so it has to follow the heap reset above.
    init_vehicles(s);
    init_inventory(s);
    init_blips(s);
    init_text(s);
    init_language(s);
    init_pads(s);
    init_movies(s);
    init_speech(s);
    init_phone_draw(s);
    init_bank(s);
    init_mod_tick(s);
    // A profile always holds its criminal status: each value as if 0 had been written.
    for (std::uint32_t id : layout::criminal::kStatusValues)
        s.profile_stats[id] = layout::criminal::raw_for(0.0f);
}

Game::~Game() {
    // These end while the globals still point to this game, so code they reach can still call
    // game_state().
    if (state_) {
        end_phone_draw(*state_);
        end_movies(*state_);
    }
    if (g_current == this) {
        g_current = nullptr;
        g_state = nullptr;
    }
}

Game* Game::current() { return g_current; }

uint64_t Game::base() const { return state_->base; }

EntityRef Game::spawn(Kind kind, const EntitySpec& spec) {
    State& s = *state_;
    PoolState& p = s.pools[static_cast<int>(kind)];
    const uint32_t index = take_slot(p);
    // take_slot answers with the capacity when no slot is left.
    if (index == p.capacity) {
        std::fprintf(stderr, "stand-in game: pool %d is full\n", static_cast<int>(kind));
        std::abort();
    }

    EntityState e;
    e.ref = {kind, index, item_address(p, index), s.next_id++};
    // The slot may still hold the bytes of a removed entity. Ids keep counting up, so a reused
    // slot still gets a new id.
    std::memset(reinterpret_cast<void*>(e.ref.object), 0, p.item_size);
    auto& o = *reinterpret_cast<entities::GameObject*>(e.ref.object);
    o.methods = p.methods;
    o.id = e.ref.id;
    e.velocity = spec.velocity;
    e.health = spec.health;
    e.max_health = spec.max_health;
    // The id sits above a fixed low byte: id 5 gives 0x50A.
    e.handle_word = uint64_t{e.ref.id} << 8 | 0x0A;
    // Without a physics record step() leaves the entity where it is, whatever its velocity;
    // buildings never get one.
    if (spec.physics && kind != Kind::Building)
        e.physics = s.heap_alloc(0x40);
    place_entity(e, spec.position, spec.heading);
    s.entities[e.ref.id] = e;
    // Must be given the stored entity, not the local e: it records the ped record's address there,
    // which the local copy would lose.
    vehicles_on_spawn(s, s.entities[e.ref.id]);
    if (spec.model)
        set_model(e.ref, spec.model);
    return e.ref;
}

void Game::remove(const EntityRef& entity_ref) {
    // Callers may hand in a reference into the entity's own state, which goes below.
    const EntityRef entity = entity_ref;
    State& s = *state_;
    // Seats and occupants are cleared first, while the entity can still be looked up.
    if (s.by_id(entity.id)) {
        vehicles_on_remove(s, entity);
        s.spawning.mission_held.erase(entity.id);
    }
    free_slot(s.pools[static_cast<int>(entity.kind)], entity.index);
    s.entities.erase(entity.id);
    // Otherwise the player slot would keep pointing at an object whose memory the next spawn may
    // reuse.
    if (*at<uint64_t>(data_rva(entities::Data::PlayerPed)) == entity.object)
        set_player(nullptr);
}

void Game::set_player(const EntityRef* ped) {
    *at<uint64_t>(data_rva(entities::Data::PlayerPed)) = ped ? ped->object : 0;
}

void Game::set_key(std::uint8_t vk, bool down) {
    // The low bit of the flip word selects the half in use: with flip 1, key 0x20 is byte 256 + 32
    // = 288. The other half keeps its old value.
    uint32_t current = *at<uint32_t>(input::kKeyStateFlipRva) & 1;
    at<uint8_t>(input::kKeyStateHalvesRva)[current * 256 + vk] = down ? 0x80 : 0;
}

// Writes the seating into game memory in one of two forms, and clears both first so that a ped
// never shows two vehicles. The occupants maps are not touched; put_in_seat does that before
// calling here.
void Game::seat(const EntityRef& ped, const EntityRef& vehicle, SeatWay way) {
    unseat(ped);
    State& s = *state_;
    EntityState& e = s.entities.at(ped.id);
    if (way == SeatWay::SeatComponent) {
        auto* record = reinterpret_cast<entities::SeatRecord*>(
            reinterpret_cast<entities::SeatComponent*>(s.seat_component(e))->seat_record);
        record->flags |= entities::kSeatedFlag;
        record->vehicle_id = vehicle.id;
    } else {
        auto* record = reinterpret_cast<entities::PedRecord*>(s.ped_record(e));
        record->flags |= entities::kInVehicleFlag;
        record->vehicle = vehicle.object | 0x5; // the game keeps tags in the low bits
    }
}

// Clears both forms, as it is not told which one was used, and creates no records for a ped
// without them. In the seat record only the flag goes; the vehicle id stays behind, so readers
// must check the flag.
void Game::unseat(const EntityRef& ped) {
    EntityState& e = state_->entities.at(ped.id);
    if (e.seat_component) {
        auto* c = reinterpret_cast<entities::SeatComponent*>(e.seat_component);
        if (c->seat_record)
            reinterpret_cast<entities::SeatRecord*>(c->seat_record)->flags &= ~entities::kSeatedFlag;
    }
    if (e.ped_record) {
        auto* r = reinterpret_cast<entities::PedRecord*>(e.ped_record);
        r->flags &= ~entities::kInVehicleFlag;
        r->vehicle = 0;
    }
}

void Game::step(uint64_t ms) {
    State& s = *state_;
    // Tasks see the time at the end of the frame they move in.
    s.now_ms += ms;
    const float dt = static_cast<float>(ms) / 1000.0f;
    // Runs before the motion loop, so a velocity changed here takes effect in the same frame.
    step_tasks_before(s, dt);
    for (auto& [id, e] : s.entities) {
        if (!e.physics)
            continue;
        Vec p = position(e.ref);
        p.x += e.velocity.x * dt;
        p.y += e.velocity.y * dt;
        p.z += e.velocity.z * dt;
        // Passes the current heading back in, so motion changes the place and not the direction.
        place_entity(e, p, heading(e.ref));
    }
    // Counts up before the seat managers are settled, so a manager with ready_at_frame 3 becomes
    // ready in the step that raises the frame from 2 to 3.
    ++s.frame;
    stream_models(s);
    settle_seat_managers(s);
    step_tasks_after(s);
    step_probes(s);
    step_movies(s);
    step_speech(s);
    step_mod_tick(s, ms);
    // Held-back controls last for a single frame and must be set again in the next; clearing comes
    // last so that the steps above still see them.
    s.controls_held_back.clear();
}

// Uses the address in the reference without a lookup, so the entity must still exist; after its
// removal the slot may belong to another.
entities::GameObject& Game::object(const EntityRef& e) const {
    return *reinterpret_cast<entities::GameObject*>(e.object);
}

entities::SeatComponent& Game::seat_component(const EntityRef& ped) {
    return *reinterpret_cast<entities::SeatComponent*>(state_->seat_component(state_->entities.at(ped.id)));
}

Vec Game::position(const EntityRef& e) const {
    const auto& o = object(e);
    return {o.sector_x * entities::kSectorSize + o.in_sector_x, o.sector_y * entities::kSectorSize + o.in_sector_y, o.z};
}

float Game::heading(const EntityRef& e) const {
    const auto& o = object(e);
    return std::atan2(-o.forward[0], o.forward[1]);
}

// An unknown id makes at() throw, whereas health() reports the id and aborts.
Vec Game::velocity(const EntityRef& e) const { return state_->entities.at(e.id).velocity; }

void Game::set_health(const EntityRef& e, float current, float maximum) {
    EntityState& s = state_->entities.at(e.id);
    s.health = current;
    s.max_health = maximum;
}

uint64_t Game::physics_record(const EntityRef& e) const { return state_->entities.at(e.id).physics; }

uint32_t Game::group_of(const EntityRef& ped) const { return state_->entities.at(ped.id).group; }
uint32_t Game::default_group_of(const EntityRef& ped) const { return state_->entities.at(ped.id).default_group; }

void Game::set_profile_stat(uint32_t value_hash, std::int32_t value) { state_->profile_stats[value_hash] = value; }
// A value that was never set reads as 0, and asking does not add it.
std::int32_t Game::profile_stat(uint32_t value_hash) const {
    auto it = state_->profile_stats.find(value_hash);
    return it == state_->profile_stats.end() ? 0 : it->second;
}
void Game::know_group(uint32_t group_hash) { state_->known_groups.insert(group_hash); }
void Game::set_control_active(uint32_t control_hash, bool active) { state_->controls_active[control_hash] = active; }
bool Game::control_held_back(uint32_t control_hash) const { return state_->controls_held_back.count(control_hash) != 0; }

uint64_t Game::hashed_handler_rva(uint64_t hash) const {
    auto it = state_->hashed_rva.find(hash);
    return it == state_->hashed_rva.end() ? 0 : it->second;
}

// The reference follows the live list, so it grows with later calls and empties with clear_calls;
// calls_named returns copies instead.
const std::vector<GameCall>& Game::calls() const { return state_->calls; }

std::vector<GameCall> Game::calls_named(std::string_view name) const {
    std::vector<GameCall> out;
    for (const GameCall& c : state_->calls)
        if (c.name == name)
            out.push_back(c);
    return out;
}

void Game::clear_calls() { state_->calls.clear(); }

// Measures how far the heap has advanced, alignment gaps included. Freeing does not lower it and
// reusing a block does not raise it.
std::uint64_t Game::heap_used() const { return state_->heap_next - (state_->base + layout::kHeapRva); }

// The fault stays until another is set for the name; Fault::None turns it off. An unknown name
// aborts, since a misspelt one would otherwise never take effect.
void Game::set_fault(std::string_view name, Fault fault) {
    if (!state_->known_names.count(name)) {
        std::fprintf(stderr, "stand-in game: no function or command named %.*s\n", static_cast<int>(name.size()),
                     name.data());
        std::abort();
    }
    state_->faults[std::string(name)] = fault;
}

void Game::fail_one_call(std::string_view name, std::uint32_t skip, Fault fault) {
    if (!state_->known_names.count(name)) {
        std::fprintf(stderr, "stand-in game: no function or command named %.*s\n", static_cast<int>(name.size()),
                     name.data());
        std::abort();
    }
    // Replaces a fault still pending for this name, so two failures cannot be queued at once.
    state_->one_call_faults[std::string(name)] = {skip, fault};
}

uint64_t Game::foreign_thread_calls() const { return state_->foreign_thread_calls; }

std::optional<EntityRef> Game::entity_of(uint64_t object) const {
    if (EntityState* e = state_->by_object(object))
        return e->ref;
    return std::nullopt;
}

// Returns copies, so a caller can remove entities while going through the list.
std::vector<EntityRef> Game::live(Kind kind) const {
    std::vector<EntityRef> out;
    for (const auto& [id, e] : state_->entities)
        if (e.ref.kind == kind)
            out.push_back(e.ref);
    return out;
}

float Game::health(const EntityRef& e) const { return known_entity(*state_, e).health; }

} // namespace standin
