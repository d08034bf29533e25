// The stand-in game's models, creation, vehicles, seats and tasks: how they hook into
// the rest of the stand-in, the frame step, and what tests see of them.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "standin/game/game_image.h"
#include "standin/game/game_state.h"

namespace standin {

namespace {

using std::uint32_t;
using std::uint64_t;

// The caller chooses T and nothing checks it against the slot, so it must match the type the slot
// is read with.
template <typename T, typename Data>
T& data(Game::State& s, Data d) {
    return *reinterpret_cast<T*>(data_address(s, d));
}

Game::State& state_of(const std::unique_ptr<Game::State>& p) { return *p; }

// The request lives inside the ped's record in game memory, at a fixed offset, so the reference is
// good only as long as that record.
std::uint32_t& seat_request(uint64_t ped_record) {
    return *reinterpret_cast<std::uint32_t*>(ped_record + tasks::kPedRecordSeatRequest);
}

// Turns a test's reference into the live entity. A reference to a removed entity ends the run with
// its id printed, so callers need no null check.
EntityState& known(Game::State& s, const EntityRef& e) {
    EntityState* found = s.by_id(e.id);
    if (!found) {
        std::fprintf(stderr, "stand-in game: entity %u does not exist\n", e.id);
        std::abort();
    }
    return *found;
}

// Streaming goes on between frames: a model requested long enough ago is in.
void stream_models(WorldState& w) {
    for (auto& [hash, m] : w.models) {
        // kNever is ruled out here, before it could be added to a frame number below. Such a model
        // is loaded only if it was resident from the start.
        if (m.loaded || !m.streaming || m.spec.load_frames == kNever)
            continue;
        // A model that began streaming at frame 10 with load_frames 3 is in once the frame counter
        // reaches 13.
        if (w.frame >= m.streaming_since + m.spec.load_frames)
            m.loaded = true;
    }
}

// Works the busy bit out afresh for each vehicle and can set it as well as clear it, so
// set_seats_ready can take readiness back. The manager's other flag bits are kept.
void settle_seat_managers(WorldState& w) {
    for (auto& [id, v] : w.vehicles) {
        auto* manager = reinterpret_cast<tasks::SeatManager*>(v.seat_manager);
        if (!v.never_ready && w.frame >= v.ready_at_frame)
            manager->flags &= static_cast<std::uint8_t>(~tasks::kSeatManagerBusy);
        else
            manager->flags |= tasks::kSeatManagerBusy;
    }
}

} // namespace

// ---- Glue --------------------------------------------------------------------

void register_world_commands(Game::State& s) {
    // Remembers where the new commands begin, so handlers already in the list are not wrapped.
    const std::size_t first = s.commands.size();
    add_task_commands(s.commands);
    add_vehicle_commands(s.commands);
    // Each handler takes exactly its command's words; a different count is the caller's fault.
    for (std::size_t i = first; i < s.commands.size(); ++i) {
        const tasks::CommandSlot* slot = nullptr;
        for (const tasks::CommandSlot& c : tasks::kCommands)
            if (s.commands[i].name == c.name)
                slot = &c;
        // A command without a slot stops the run here at setup, before anything can call it.
        if (!slot) {
            std::fprintf(stderr, "stand-in game: command %s has no slot\n", s.commands[i].name.c_str());
            std::abort();
        }
        // The old handler is moved into the lambda before the lambda is assigned over it, so the
        // wrapper owns the handler it replaces. The slot pointer leads into tasks::kCommands and
        // not to a loop variable.
        s.commands[i].sim = [sim = std::move(s.commands[i].sim), slot](Game::State& st, const uint64_t* a,
                                                                       uint32_t count, uint64_t* r) {
            // Because of this test the handlers can index their argument words directly.
            if (count != slot->arg_words) {
                std::fprintf(stderr, "stand-in game: %s takes %u argument words, not %u\n", slot->name,
                             slot->arg_words, count);
                std::abort();
            }
            sim(st, a, count, r);
        };
    }
}

void init_world(Game::State& s) {
    // Both sets of slots are committed before the writes at the end of this function go into them.
    for (const spawning::DataSlot& d : spawning::kData)
        GameImage::instance().commit(d.rva, d.bytes);
    for (const tasks::DataSlot& d : tasks::kData)
        GameImage::instance().commit(d.rva, d.bytes);
    WorldState& w = s.world;
    w.setup_host = s.heap_alloc(0x40);
    w.damage_host = s.heap_alloc(0x40);
    // A method table with one entry filled in: the release slot gets the image base plus the rva
    // of ReleasePedRecordObject.
    w.ped_record_methods = s.heap_alloc(0x40);
    *reinterpret_cast<uint64_t*>(w.ped_record_methods + spawning::kObjectReleaseSlot) =
        s.base + function_slot(spawning::Fn::ReleasePedRecordObject).rva;
    data<uint32_t>(s, spawning::Data::StreamingContext) = 0;
    data<uint32_t>(s, spawning::Data::CreationCounter) = 0x100;
    // The world keeps its own copy of the host addresses, so the setters can clear these slots and
    // later restore the same value.
    data<uint64_t>(s, spawning::Data::VehicleSetupHost) = w.setup_host;
    data<uint32_t>(s, spawning::Data::ObjectCreationWord) = 0x2A;
    data<uint64_t>(s, tasks::Data::DamageHost) = w.damage_host;
}

// A fresh heap address serves as the token, so it differs from the others still out. It stays in
// outstanding until give_back gets it with the same kind.
uint64_t new_token(Game::State& s, const char* what) {
    const uint64_t token = s.heap_alloc(16);
    s.world.outstanding[token] = what;
    return token;
}

void give_back(Game::State& s, uint64_t token, const char* what) {
    auto it = s.world.outstanding.find(token);
    // A wrong release is counted for unreleased to report and does not stop the run. Giving a
    // token back twice ends here, as the first return erased it. A token returned under the wrong
    // kind stays outstanding.
    if (it == s.world.outstanding.end() || it->second != what) {
        ++s.world.bad_releases[std::string(what) + " never handed out"];
        return;
    }
    s.world.outstanding.erase(it);
}

// Finds the vehicle's record or builds it on first use. The early return keeps later calls on the
// same record, so the heap blocks whose addresses were handed out stay the ones in use.
VehicleState& vehicle_state(Game::State& s, const EntityState& e) {
    auto it = s.world.vehicles.find(e.ref.id);
    if (it != s.world.vehicles.end())
        return it->second;
    VehicleState& v = s.world.vehicles[e.ref.id];
    v.seat_manager = s.heap_alloc(sizeof(tasks::SeatManager));
    v.paint = s.heap_alloc(sizeof(tasks::PaintRecord));
    v.drawable = s.heap_alloc(sizeof(tasks::Drawable));
    reinterpret_cast<tasks::Drawable*>(v.drawable)->paint = v.paint;
    v.damage = s.heap_alloc(sizeof(tasks::DamageRecord));
    v.parts = s.heap_alloc(sizeof(tasks::PartsRecord));
    auto* parts = reinterpret_cast<tasks::PartsRecord*>(v.parts);
    parts->count = 4;
    parts->list = s.heap_alloc(sizeof(tasks::Part) * parts->count);
    // Due at the current frame, so the next settle_seat_managers clears the busy bit unless the
    // frame is moved or never_ready is set.
    v.ready_at_frame = s.world.frame;
    // Sized from the door count, so the indexes vehicle_door_value accepts match what
    // vehicle_door_count answers.
    v.door_values.assign(v.doors, 0);
    // Links entity to drawable to paint, the path that paint_record_of_drawable follows.
    reinterpret_cast<spawning::EntityFields*>(e.ref.object)->drawable = v.drawable;
    return v;
}

// Indexing creates a default record for a ped that has none, so even a read adds an entry.
PedState& ped_state(Game::State& s, const EntityState& e) { return s.world.peds[e.ref.id]; }

ModelState* model_by_index(Game::State& s, uint32_t index) {
    for (auto& [hash, m] : s.world.models)
        if (m.index == index)
            return &m;
    return nullptr;
}

EntityState* by_handle_words(Game::State& s, const uint64_t* words) {
    for (auto& [id, e] : s.entities)
        if (e.handle_word == words[0] && static_cast<uint64_t>(e.ref.kind) + 1 == words[1])
            return &e;
    return nullptr;
}

void entity_at(const EntityState& e, Vec& position, float& heading) {
    const auto& o = *reinterpret_cast<const entities::GameObject*>(e.ref.object);
    // The horizontal position is split into a sector number and an offset within it: sector 3 with
    // offset 10 is 3 * kSectorSize + 10. The height is stored whole.
    position = {o.sector_x * entities::kSectorSize + o.in_sector_x, o.sector_y * entities::kSectorSize + o.in_sector_y,
                o.z};
    // The heading is in radians, counted from +y towards -x. Forward (0, 1) gives 0, (-1, 0) gives
    // pi/2 and (1, 0) gives -pi/2.
    heading = std::atan2(-o.forward[0], o.forward[1]);
}

void world_on_spawn(Game::State& s, EntityState& e) {
    // Called for its effect: it builds the vehicle's records and sets the drawable in the entity
    // before anything asks for them.
    if (e.ref.kind == Kind::Vehicle)
        vehicle_state(s, e);
    if (e.ref.kind == Kind::Ped)
        seat_request(s.ped_record(e)) = tasks::kNoSeatRequest;
}

void world_on_remove(Game::State& s, const EntityRef& e) {
    // Must run while the entity can still be found by id; after that it does nothing, and the
    // records below would stay.
    EntityState* gone = s.by_id(e.id);
    if (!gone)
        return;
    if (e.kind == Kind::Ped) {
        leave_seat(s, *gone);
        s.world.peds.erase(e.id);
    } else if (e.kind == Kind::Vehicle) {
        auto it = s.world.vehicles.find(e.id);
        if (it != s.world.vehicles.end()) {
            // A copy, because leave_seat erases from the vehicle's own occupants and would
            // invalidate an iterator over them.
            const auto occupants = it->second.occupants;
            for (const auto& [seat, ped] : occupants)
                if (EntityState* p = s.by_id(ped))
                    leave_seat(s, *p);
            // Erased after the peds are out. leave_seat finds a ped by searching the vehicles, so
            // with the record gone it would not unseat them.
            s.world.vehicles.erase(it);
        }
    }
    s.world.mission_held.erase(e.id);
}

// Tasks see the time at the end of the frame they move in.
void world_before_step(Game::State& s, uint64_t ms) {
    // The clock moves on before the tasks run. A 16 ms frame reaches them as 0.016 seconds.
    s.world.now_ms += ms;
    step_tasks_before(s, static_cast<float>(ms) / 1000.0f);
}

void world_after_step(Game::State& s, uint64_t) {
    WorldState& w = s.world;
    // The counter goes up first, so a model that began streaming in the frame just ended with
    // load_frames 1 is in now. Tasks come last and see the models and seat managers as they stand
    // after this frame.
    ++w.frame;
    stream_models(w);
    settle_seat_managers(w);
    step_tasks_after(s);
}

// ---- What tests see ----------------------------------------------------------

void Game::add_model(const ModelSpec& spec) {
    State& s = state_of(state_);
    PoolState& p = s.pools[4];
    uint32_t slot = 0;
    // Takes the lowest free slot; if the loop runs to the capacity, the pool is full.
    while (slot < p.capacity && p.used[slot])
        ++slot;
    if (slot == p.capacity || s.world.models.count(spec.hash)) {
        std::fprintf(stderr, "stand-in game: no room for model %#llx (or it exists)\n",
                     static_cast<unsigned long long>(spec.hash));
        std::abort();
    }
    p.used[slot] = true;
    // A slot used again gets the next generation, wrapped by the mask to fit its bits in the flag
    // word written below.
    p.generation[slot] = (p.generation[slot] + 1) & entities::kGenerationMask;
    reinterpret_cast<uint32_t*>(p.flags)[slot] = entities::kLiveBits | p.generation[slot] << entities::kGenerationShift;
    ModelState m;
    m.spec = spec;
    m.info = p.items + uint64_t{slot} * p.item_size;
    // The index follows from the slot, so slot 2 gives 0x1002, the number model_by_index looks
    // for.
    m.index = 0x1000 + slot;
    // A resident model is in from the start, without a request or any frames of streaming.
    m.loaded = spec.resident;
    auto* info = reinterpret_cast<spawning::ModelInfoRecord*>(m.info);
    info->hash = spec.hash;
    info->kind = spec.kind == ModelKind::Vehicle ? spawning::kModelKindVehicle
                 : spec.kind == ModelKind::Ped   ? spawning::kModelKindPed
                                                 : spawning::kModelKindObject;
    s.world.models[spec.hash] = m;
}

bool Game::model_loaded(uint64_t hash) const {
    auto it = state_->world.models.find(hash);
    return it != state_->world.models.end() && it->second.loaded;
}

// The hash must have been added: at() throws for an unknown one, where model_loaded just answers
// false.
uint32_t Game::model_index(uint64_t hash) const { return state_->world.models.at(hash).index; }

std::size_t Game::model_requests() const { return state_->world.requests.size(); }

// Counts what is still held, by kind, so an empty map means everything tracked here was given
// back. Wrong releases are reported in the same map. The game lock is recorded in the state's own
// outstanding map and does not show up here.
std::map<std::string, std::int64_t> Game::unreleased() const {
    std::map<std::string, std::int64_t> out;
    for (const auto& [token, what] : state_->world.outstanding)
        ++out[what];
    if (!state_->world.requests.empty())
        out["model request"] = static_cast<std::int64_t>(state_->world.requests.size());
    for (const auto& [what, n] : state_->world.bad_releases)
        out[what] = n;
    return out;
}

EntityRef Game::place_object(uint64_t model_hash, const Vec& position) {
    State& s = state_of(state_);
    // Looked up before the spawn, so an unknown model throws without leaving an object behind.
    const ModelState& m = s.world.models.at(model_hash);
    EntityRef ref = spawn(Kind::Object, EntitySpec{position});
    auto& f = *reinterpret_cast<spawning::EntityFields*>(ref.object);
    f.model_info = m.info;
    f.drawable = s.heap_alloc(sizeof(tasks::Drawable));
    return ref;
}

std::optional<EntityRef> Game::entity_of(uint64_t object) const {
    if (EntityState* e = state_->by_object(object))
        return e->ref;
    return std::nullopt;
}

uint64_t Game::model_of(const EntityRef& e) const {
    // Reads the object's memory directly and does not check the reference first, so the entity
    // must still exist. An entity without model info answers 0.
    const uint64_t info = reinterpret_cast<const spawning::EntityFields*>(e.object)->model_info;
    return info ? reinterpret_cast<const spawning::ModelInfoRecord*>(info)->hash : 0;
}

void Game::set_population(const EntityRef& e, uint32_t type) {
    known(*state_, e);
    // Writes the whole field, so bits outside the shifted type become 0.
    reinterpret_cast<spawning::EntityFields*>(e.object)->population = type << spawning::kPopulationShift;
}

void Game::set_mission_held(const EntityRef& e, bool held) {
    known(*state_, e);
    state_->world.mission_held[e.id] = held;
}

void Game::set_deletable(const EntityRef& ped, bool deletable) {
    ped_state(*state_, known(*state_, ped)).deletable = deletable;
}

void Game::set_needed(const EntityRef& vehicle, bool needed) {
    vehicle_state(*state_, known(*state_, vehicle)).needed = needed;
}

void Game::set_seat_request(const EntityRef& ped, uint32_t request) {
    seat_request(state_->ped_record(known(*state_, ped))) = request;
}

// Vehicles that already exist keep the ready frame they have.
void Game::set_seat_ready_frames(uint32_t frames) { state_->world.seat_ready_frames = frames; }

void Game::set_seats_ready(const EntityRef& vehicle, bool ready) {
    VehicleState& v = vehicle_state(*state_, known(*state_, vehicle));
    // Both fields are needed: never_ready blocks the manager whatever the frame, and the current
    // frame ends a wait still running. Settling at once makes the change visible without a frame
    // step.
    v.never_ready = !ready;
    v.ready_at_frame = state_->world.frame;
    settle_seat_managers(state_->world);
}

void Game::set_passenger_seats(const EntityRef& vehicle, uint32_t seats) {
    // Peds in seats past the new count are not moved out.
    vehicle_state(*state_, known(*state_, vehicle)).passenger_seats = seats;
}

void Game::set_vehicle_setup_host(bool present, bool accepts) {
    // Clearing the slot hides the host, while its address stays saved for a later call with
    // present true.
    data<uint64_t>(*state_, spawning::Data::VehicleSetupHost) = present ? state_->world.setup_host : 0;
    state_->world.setup_accepts = accepts;
}

void Game::set_damage_host(bool present) {
    data<uint64_t>(*state_, tasks::Data::DamageHost) = present ? state_->world.damage_host : 0;
}

bool Game::vehicle_setup_done(const EntityRef& vehicle) const {
    return vehicle_state(*state_, known(*state_, vehicle)).setup_done;
}

std::optional<std::int32_t> Game::seat_of(const EntityRef& ped) const {
    // The driver is -1 and the first passenger 0, so no seat number could stand for a ped that is
    // not seated; an empty optional does.
    std::int32_t seat = 0;
    if (vehicle_of(*state_, known(*state_, ped), &seat))
        return seat;
    return std::nullopt;
}

std::optional<EntityRef> Game::occupant(const EntityRef& vehicle, std::int32_t seat) const {
    const VehicleState& v = vehicle_state(*state_, known(*state_, vehicle));
    auto it = v.occupants.find(seat);
    if (it == v.occupants.end())
        return std::nullopt;
    // An occupant that no longer exists counts as nobody, the same rule seat_free uses.
    if (EntityState* p = state_->by_id(it->second))
        return p->ref;
    return std::nullopt;
}

void Game::put_in_seat(const EntityRef& ped, const EntityRef& vehicle, std::int32_t seat) {
    // The qualification is needed: inside this member the plain name would find Game::put_in_seat
    // itself.
    if (!standin::put_in_seat(*state_, known(*state_, ped), known(*state_, vehicle), seat)) {
        std::fprintf(stderr, "stand-in game: seat %d of vehicle %u is not free\n", seat, vehicle.id);
        std::abort();
    }
}

bool Game::engine_on(const EntityRef& vehicle) const { return vehicle_state(*state_, known(*state_, vehicle)).engine; }

void Game::set_paint(const EntityRef& vehicle, float r, float g, float b) {
    auto* paint = reinterpret_cast<tasks::PaintRecord*>(vehicle_state(*state_, known(*state_, vehicle)).paint);
    // The values are stored as given, on the 0..1 scale that set_vehicle_paint_rgb produces from
    // bytes.
    paint->rgb[0] = r;
    paint->rgb[1] = g;
    paint->rgb[2] = b;
}

Vec Game::paint(const EntityRef& vehicle) const {
    const auto* paint =
        reinterpret_cast<const tasks::PaintRecord*>(vehicle_state(*state_, known(*state_, vehicle)).paint);
    return {paint->rgb[0], paint->rgb[1], paint->rgb[2]};
}

float Game::paint_dirt(const EntityRef& vehicle) const {
    return reinterpret_cast<const tasks::PaintRecord*>(vehicle_state(*state_, known(*state_, vehicle)).paint)->dirt;
}

std::uint8_t Game::damage_flags(const EntityRef& vehicle) const {
    return reinterpret_cast<const tasks::DamageRecord*>(vehicle_state(*state_, known(*state_, vehicle)).damage)->flags;
}

void Game::damage_parts(const EntityRef& vehicle, uint32_t count) {
    auto* parts = reinterpret_cast<tasks::PartsRecord*>(vehicle_state(*state_, known(*state_, vehicle)).parts);
    auto* list = reinterpret_cast<tasks::Part*>(parts->list);
    // Sets the state of the whole list, not just the damaged ones. Of four parts, a count of 2
    // damages parts 0 and 1 and clears 2 and 3; a count above four damages all of them.
    for (uint32_t i = 0; i < parts->count; ++i)
        list[i].damage = i < count ? 1 : 0;
}

uint32_t Game::damaged_parts(const EntityRef& vehicle) const {
    const auto* parts =
        reinterpret_cast<const tasks::PartsRecord*>(vehicle_state(*state_, known(*state_, vehicle)).parts);
    const auto* list = reinterpret_cast<const tasks::Part*>(parts->list);
    uint32_t n = 0;
    for (uint32_t i = 0; i < parts->count; ++i)
        n += list[i].damage != 0;
    return n;
}

uint32_t Game::restores(const EntityRef& vehicle) const {
    return vehicle_state(*state_, known(*state_, vehicle)).restores;
}

float Game::health(const EntityRef& e) const { return known(*state_, e).health; }

Task Game::task_of(const EntityRef& ped) const { return ped_state(*state_, known(*state_, ped)).task; }

} // namespace standin
