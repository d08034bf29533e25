// The stand-in game's vehicles and seats: seat managers that get ready a few frames
// after creation, the direct seat functions and the seat and vehicle commands,
// paint, damage and repair.
#include <bit>
#include <cstdio>
#include <cstdlib>

#include "standin/game/game_state.h"

namespace standin {

namespace {

using std::int32_t;
using std::uint32_t;
using std::uint64_t;
using tasks::Fn;

// In command numbering -1 is the driver and 0 up to passenger_seats - 1 are the passengers, so the
// default of 3 gives seats -1, 0, 1 and 2. Everything below -1 fails the sign test before the cast
// to unsigned.
bool seat_exists(const VehicleState& v, int32_t seat) {
    return seat == -1 || (seat >= 0 && static_cast<uint32_t>(seat) < v.passenger_seats);
}

// An entry whose ped id no longer resolves counts as free, so a leftover entry does not block the
// seat. A seat the vehicle lacks also looks free here, which is why callers ask seat_exists first.
bool seat_free(Game::State& s, const VehicleState& v, int32_t seat) {
    auto it = v.occupants.find(seat);
    return it == v.occupants.end() || !s.by_id(it->second);
}

// Gives null both for an unknown address and for an entity of another kind, so callers need a
// single check.
EntityState* vehicle_by_object(Game::State& s, uint64_t object) {
    EntityState* e = s.by_object(object);
    return e && e->ref.kind == Kind::Vehicle ? e : nullptr;
}

// Reads the player's object address from the image, the same slot Game::set_player writes, so it
// is 0 while there is no player.
uint64_t player_object(Game::State& s) {
    return *reinterpret_cast<uint64_t*>(s.base + entities::kData[static_cast<int>(entities::Data::PlayerPed)].rva);
}

// ---- Direct functions ---------------------------------------------------------

ORMEL_MSABI uint64_t vehicle_has_seats(uint32_t id) {
    auto& s = game_state();
    s.enter("vehicle_has_seats", {id});
    // Whatever kind of fault is set, the answer here is 0. Asking uses up a one-call fault, so
    // each simulated function asks once per call.
    if (s.fault("vehicle_has_seats") != Fault::None)
        return 0;
    EntityState* e = s.by_id(id);
    return e && e->ref.kind == Kind::Vehicle ? 1 : 0;
}

// A value from enter_faultable ends the call and becomes its answer. Otherwise the manager's
// address is returned even while the seats are not ready yet; that shows only in the manager's
// busy flag, which the caller has to read.
ORMEL_MSABI uint64_t seat_manager_of_id(uint32_t id) {
    auto& s = game_state();
    if (const std::optional<uint64_t> answer = s.enter_faultable("seat_manager_of_id", {id}))
        return *answer;
    EntityState* e = s.by_id(id);
    return e && e->ref.kind == Kind::Vehicle ? vehicle_state(s, *e).seat_manager : 0;
}

// Answers 1 for the player's ped alone, by comparing object addresses. No fault is looked up here,
// so one set on this name has no effect.
ORMEL_MSABI uint64_t ped_seats_by_vehicle(uint32_t id) {
    auto& s = game_state();
    s.enter("ped_seats_by_vehicle", {id});
    EntityState* e = s.by_id(id);
    return e && e->ref.object == player_object(s) ? 1 : 0;
}

// Direct numbering: 0 the driver, n + 1 passenger n.
bool usable(Game::State& s, uint64_t vehicle, uint32_t game_seat) {
    EntityState* e = vehicle_by_object(s, vehicle);
    if (!e)
        return false;
    const VehicleState& v = vehicle_state(s, *e);
    // Direct seat 0 becomes command seat -1. With 3 passenger seats, direct seat 3 becomes 2, the
    // last one, and direct seat 4 becomes 3, which seat_exists refuses.
    const int32_t seat = static_cast<int32_t>(game_seat) - 1;
    return seat_exists(v, seat) && seat_free(s, v, seat);
}

ORMEL_MSABI bool vehicle_seat_usable(uint64_t vehicle, uint32_t seat) {
    auto& s = game_state();
    s.enter("vehicle_seat_usable", {vehicle, seat});
    return s.fault("vehicle_seat_usable") == Fault::None && usable(s, vehicle, seat);
}

// The ped only has to be a known entity. Its own seat gets no special treatment, so asking about
// the seat it already sits in answers false, while put_in_seat accepts that case.
ORMEL_MSABI bool ped_can_use_seat(uint64_t ped, uint64_t vehicle, uint32_t seat) {
    auto& s = game_state();
    s.enter("ped_can_use_seat", {ped, vehicle, seat});
    return s.fault("ped_can_use_seat") == Fault::None && s.by_object(ped) && usable(s, vehicle, seat);
}

ORMEL_MSABI void seat_ped(uint64_t ped, uint64_t vehicle, uint32_t zero, uint32_t seat) {
    auto& s = game_state();
    s.enter("seat_ped", {ped, vehicle, zero, seat});
    EntityState* p = s.by_object(ped);
    EntityState* v = vehicle_by_object(s, vehicle);
    // A fault or an unknown object turns the call into a no-op, though enter has already recorded
    // it. The result of put_in_seat is dropped too, so a caller learns of a refusal only by
    // looking at the seat afterwards.
    if (s.fault("seat_ped") != Fault::None || !p || !v)
        return;
    put_in_seat(s, *p, *v, static_cast<int32_t>(seat) - 1);
}

ORMEL_MSABI uint64_t paint_record_of_drawable(uint64_t drawable) {
    auto& s = game_state();
    if (const std::optional<uint64_t> answer = s.enter_faultable("paint_record_of_drawable", {drawable}))
        return *answer;
    // Reads straight from the address without looking up a vehicle, so it must be a Drawable such
    // as vehicle_state allocates.
    return reinterpret_cast<const tasks::Drawable*>(drawable)->paint;
}

ORMEL_MSABI uint64_t damage_record_of(uint64_t host, uint64_t vehicle) {
    auto& s = game_state();
    s.enter("damage_record_of", {host, vehicle});
    // The host is held against State's copy, not the image slot, so passing on the shifted address
    // from set_damage_host_misaligned aborts here. The test comes before the fault lookup, so a
    // set fault cannot hide a wrong host.
    if (host != s.tasks.damage_host)
        wrong("damage_record_of: not the game's damage object");
    if (const std::optional<uint64_t> answer = s.fault_answer("damage_record_of"))
        return *answer;
    EntityState* e = vehicle_by_object(s, vehicle);
    return e ? vehicle_state(s, *e).damage : 0;
}

// Sets health back to the maximum and counts the call. Parts, paint and the damage record stay as
// they are, because they have their own functions and records; an object that is no vehicle is
// ignored.
ORMEL_MSABI void restore_vehicle(uint64_t vehicle) {
    auto& s = game_state();
    s.enter("restore_vehicle", {vehicle});
    if (EntityState* e = vehicle_by_object(s, vehicle)) {
        e->health = e->max_health;
        ++vehicle_state(s, *e).restores;
    }
}

ORMEL_MSABI uint64_t parts_record_of_id(uint32_t id) {
    auto& s = game_state();
    if (const std::optional<uint64_t> answer = s.enter_faultable("parts_record_of_id", {id}))
        return *answer;
    EntityState* e = s.by_id(id);
    return e && e->ref.kind == Kind::Vehicle ? vehicle_state(s, *e).parts : 0;
}

// Takes the address of one element of the parts list and clears just that one, so a full repair
// needs a call for each part.
ORMEL_MSABI void restore_part(uint64_t part) {
    game_state().enter("restore_part", {part});
    reinterpret_cast<tasks::Part*>(part)->damage = 0;
}

ORMEL_MSABI void restore_paint(uint64_t paint, float dirt, uint32_t zero) {
    // The float is recorded by its bits, since call arguments are integers: a dirt of 1.0 appears
    // in the call list as 0x3F800000.
    game_state().enter("restore_paint", {paint, std::bit_cast<uint32_t>(dirt), zero});
    reinterpret_cast<tasks::PaintRecord*>(paint)->dirt = dirt;
}

// ---- Commands -----------------------------------------------------------------------

// The vehicle of the command's first two words; a command on anything else is a fault of the caller.
VehicleState* vehicle_of_words(Game::State& s, const uint64_t* a) {
    EntityState* e = by_handle_words(s, a);
    return e && e->ref.kind == Kind::Vehicle ? &vehicle_state(s, *e) : nullptr;
}

// Drops the upper half of the word before reading the sign, so 0x00000000FFFFFFFF and
// 0xFFFFFFFFFFFFFFFF both give -1, the driver's seat.
int32_t i32_of(uint64_t word) { return static_cast<int32_t>(static_cast<uint32_t>(word)); }

// Returns a reference into the ped record's memory, so the same helper reads and writes. The
// address must come from State::ped_record, which creates the record when there is none.
std::uint32_t& seat_request(uint64_t ped_record) {
    return *reinterpret_cast<std::uint32_t*>(ped_record + tasks::kPedRecordSeatRequest);
}

} // namespace

// Seats the ped in two places: the vehicle's occupants map, which the seat lookups here use, and
// the seat record in game memory, written by Game::seat. Both have to change together.
bool put_in_seat(Game::State& s, EntityState& ped, EntityState& vehicle, int32_t seat) {
    VehicleState& v = vehicle_state(s, vehicle);
    int32_t now_in = 0;
    // A ped already in this seat succeeds at once; without this, seat_free would find the ped
    // itself there and refuse. The seat number means something only when a vehicle was found,
    // hence the order of the two tests.
    if (vehicle_of(s, ped, &now_in) == &vehicle && now_in == seat)
        return true;
    // Refusal comes before leave_seat, so a ped that cannot have the new seat keeps its old one
    // and its velocity.
    if (!seat_exists(v, seat) || !seat_free(s, v, seat))
        return false;
    // Has to run before the new entry is added, because it erases the first entry it finds with
    // this ped's id. This keeps a ped to one seat across all vehicles.
    leave_seat(s, ped);
    v.occupants[seat] = ped.ref.id;
    Vec at;
    float heading;
    entity_at(vehicle, at, heading);
    place_entity(ped, at, heading);
    // The place is copied once, here. Sharing the velocity lets Game::step move ped and vehicle by
    // equal amounts while both have physics and neither velocity changes.
    ped.velocity = vehicle.velocity;
    Game::current()->seat(ped.ref, vehicle.ref, SeatWay::SeatComponent);
    return true;
}

// Searches every vehicle, as the ped itself does not store its seat on this side. A ped marked
// through Game::seat alone has no occupants entry, so nothing happens to it here.
void leave_seat(Game::State& s, EntityState& ped) {
    for (auto& [id, v] : s.tasks.vehicles)
        for (auto it = v.occupants.begin(); it != v.occupants.end(); ++it)
            if (it->second == ped.ref.id) {
                // Erasing invalidates the iterator, so the function must return without taking
                // another loop step. The velocity copied from the vehicle is reset, or the ped
                // would keep drifting with it.
                v.occupants.erase(it);
                ped.velocity = {};
                Game::current()->unseat(ped.ref);
                return;
            }
}

// Goes by the occupants maps, not by the flags in game memory. The seat is written only on a hit,
// so callers must test the returned pointer before using it.
EntityState* vehicle_of(Game::State& s, const EntityState& ped, int32_t* seat) {
    for (auto& [id, v] : s.tasks.vehicles)
        for (const auto& [at, occupant] : v.occupants)
            if (occupant == ped.ref.id) {
                if (seat)
                    *seat = at;
                return s.by_id(id);
            }
    return nullptr;
}

void* function_target(Fn fn) {
    switch (fn) {
    case Fn::VehicleHasSeats: return reinterpret_cast<void*>(&vehicle_has_seats);
    case Fn::SeatManagerOfId: return reinterpret_cast<void*>(&seat_manager_of_id);
    case Fn::PedSeatsByVehicle: return reinterpret_cast<void*>(&ped_seats_by_vehicle);
    case Fn::VehicleSeatUsable: return reinterpret_cast<void*>(&vehicle_seat_usable);
    case Fn::PedCanUseSeat: return reinterpret_cast<void*>(&ped_can_use_seat);
    case Fn::SeatPed: return reinterpret_cast<void*>(&seat_ped);
    case Fn::PaintRecordOfDrawable: return reinterpret_cast<void*>(&paint_record_of_drawable);
    case Fn::DamageRecordOf: return reinterpret_cast<void*>(&damage_record_of);
    case Fn::RestoreVehicle: return reinterpret_cast<void*>(&restore_vehicle);
    case Fn::PartsRecordOfId: return reinterpret_cast<void*>(&parts_record_of_id);
    case Fn::RestorePart: return reinterpret_cast<void*>(&restore_part);
    case Fn::RestorePaint: return reinterpret_cast<void*>(&restore_paint);
    case Fn::Count: break;
    }
    // Reached for Count or a value outside the enum; no_simulation aborts, so no address is ever
    // returned for these.
    no_simulation(function_name(fn));
}

// Each handler gets the command's words in a and its result words in r. Where the entity is not
// found, most leave r untouched, so the caller sees what it held before; is_seat_free writes an
// answer on every path.
void add_vehicle_commands(std::vector<CommandEntry>& commands) {
    commands.push_back({"vehicle_passenger_seats", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
                            if (VehicleState* v = vehicle_of_words(s, a))
                                r[0] = v->passenger_seats;
                        }});
    // Cast to 32 bits first so that a negative layout is not sign-extended: -1 comes back as
    // 0xFFFFFFFF.
    commands.push_back({"vehicle_seat_layout", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
                            if (VehicleState* v = vehicle_of_words(s, a))
                                r[0] = static_cast<uint32_t>(v->seat_layout);
                        }});
    commands.push_back({"vehicle_door_count", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
                            if (VehicleState* v = vehicle_of_words(s, a))
                                r[0] = v->doors;
                        }});
    commands.push_back({"vehicle_door_value", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
                            VehicleState* v = vehicle_of_words(s, a);
                            // The whole 64-bit word is compared, so a negative or huge index
                            // cannot wrap into range. The list got its length from doors when the
                            // state was created.
                            if (v && a[2] < v->door_values.size())
                                r[0] = v->door_values[a[2]];
                        }});
    commands.push_back({"is_seat_free", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
                            VehicleState* v = vehicle_of_words(s, a);
                            r[0] = v && seat_exists(*v, i32_of(a[2])) && seat_free(s, *v, i32_of(a[2]));
                        }});
    commands.push_back({"seat_occupant", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
                            VehicleState* v = vehicle_of_words(s, a);
                            if (!v)
                                return;
                            // There is no seat_exists test, as a missing seat simply has no entry.
                            // An empty seat and an occupant that no longer exists both leave the
                            // result untouched.
                            auto it = v->occupants.find(i32_of(a[2]));
                            if (it == v->occupants.end())
                                return;
                            if (EntityState* p = s.by_id(it->second)) {
                                // The two words have the form by_handle_words looks for, handle
                                // word and kind + 1, so the result can be passed on to another
                                // command.
                                r[0] = p->handle_word;
                                r[1] = static_cast<uint64_t>(p->ref.kind) + 1;
                            }
                        }});
    commands.push_back({"set_vehicle_engine", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t*) {
                            if (VehicleState* v = vehicle_of_words(s, a))
                                v->engine = a[2] != 0;
                        }});
    commands.push_back({"set_vehicle_paint_rgb", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t*) {
                            if (VehicleState* v = vehicle_of_words(s, a)) {
                                auto* paint = reinterpret_cast<tasks::PaintRecord*>(v->paint);
                                // Words 2 to 4 are red, green and blue. Only the low byte counts:
                                // 255 becomes 1.0, 51 becomes 0.2, and 256 becomes 0.
                                for (int i = 0; i < 3; ++i)
                                    paint->rgb[i] = static_cast<float>(a[2 + i] & 0xFF) / 255.0f;
                            }
                        }});
    // Works for any kind of entity, not just vehicles. The fraction is cut off, so 99.9 reads as
    // 99; health must lie between 0 and the 32-bit limit for the conversion to be defined.
    commands.push_back({"script_health", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
                            if (EntityState* e = by_handle_words(s, a))
                                r[0] = static_cast<uint32_t>(e->health);
                        }});
}

// ---- Glue and helpers -------------------------------------------------------------

void init_vehicles(Game::State& s) {
    commit_data(s, tasks::kData);
    // The address is kept twice: State's copy stays fixed, while tests may blank or shift the one
    // in the image.
    s.tasks.damage_host = s.heap_alloc(0x40);
    data_at<uint64_t>(s, tasks::Data::DamageHost) = s.tasks.damage_host;
}

// Builds the state on first use, so even a plain query can create it. The kind is not checked, so
// callers must pass a vehicle. References stay valid while other vehicles come and go, because the
// states live in a std::map.
VehicleState& vehicle_state(Game::State& s, const EntityState& e) {
    auto it = s.tasks.vehicles.find(e.ref.id);
    if (it != s.tasks.vehicles.end())
        return it->second;
    VehicleState& v = s.tasks.vehicles[e.ref.id];
    // heap_alloc hands out zeroed memory, so the records start without flags, dirt or damage.
    v.seat_manager = s.heap_alloc(sizeof(tasks::SeatManager));
    v.paint = s.heap_alloc(sizeof(tasks::PaintRecord));
    v.drawable = s.heap_alloc(sizeof(tasks::Drawable));
    reinterpret_cast<tasks::Drawable*>(v.drawable)->paint = v.paint;
    v.damage = s.heap_alloc(sizeof(tasks::DamageRecord));
    v.parts = s.heap_alloc(sizeof(tasks::PartsRecord));
    auto* parts = reinterpret_cast<tasks::PartsRecord*>(v.parts);
    parts->count = 4;
    parts->list = s.heap_alloc(sizeof(tasks::Part) * parts->count);
    v.ready_at_frame = s.frame;
    v.door_values.assign(v.doors, 0);
    // Completes the chain from the entity's object to its drawable and on to the paint record,
    // which paint_record_of_drawable follows.
    reinterpret_cast<spawning::EntityFields*>(e.ref.object)->drawable = v.drawable;
    return v;
}

// Rewrites the busy flag of every vehicle from State, so a change made directly in game memory
// lasts until the next run. With ready_at_frame 13 the manager is busy at frame 12 and free at 13,
// unless never_ready holds it busy.
void settle_seat_managers(Game::State& s) {
    for (auto& [id, v] : s.tasks.vehicles) {
        auto* manager = reinterpret_cast<tasks::SeatManager*>(v.seat_manager);
        if (!v.never_ready && s.frame >= v.ready_at_frame)
            manager->flags &= static_cast<std::uint8_t>(~tasks::kSeatManagerBusy);
        else
            manager->flags |= tasks::kSeatManagerBusy;
    }
}

void vehicles_on_spawn(Game::State& s, EntityState& e) {
    if (e.ref.kind == Kind::Vehicle)
        vehicle_state(s, e);
    // The empty seat request is written explicitly rather than left to the zeroed record.
    if (e.ref.kind == Kind::Ped)
        seat_request(s.ped_record(e)) = tasks::kNoSeatRequest;
}

// Must run while the entity is still in the map: leave_seat ends in Game::unseat, which looks the
// ped up with at() and would throw.
void vehicles_on_remove(Game::State& s, const EntityRef& e) {
    EntityState* gone = s.by_id(e.id);
    if (!gone)
        return;
    if (e.kind == Kind::Ped) {
        leave_seat(s, *gone);
        s.tasks.peds.erase(e.id);
    } else if (e.kind == Kind::Vehicle) {
        auto it = s.tasks.vehicles.find(e.id);
        if (it != s.tasks.vehicles.end()) {
            // A copy is needed because leave_seat erases from the very map this loop would
            // otherwise walk.
            const auto occupants = it->second.occupants;
            for (const auto& [seat, ped] : occupants)
                if (EntityState* p = s.by_id(ped))
                    leave_seat(s, *p);
            s.tasks.vehicles.erase(it);
        }
    }
}

// ---- What tests see ----------------------------------------------------------

void Game::set_seat_request(const EntityRef& ped, uint32_t request) {
    seat_request(state_->ped_record(known_entity(*state_, ped))) = request;
}

// Stores the number only; vehicles that already have a ready_at_frame keep it.
void Game::set_seat_ready_frames(uint32_t frames) { state_->tasks.seat_ready_frames = frames; }

void Game::set_seats_ready(const EntityRef& vehicle, bool ready) {
    VehicleState& v = vehicle_state(*state_, known_entity(*state_, vehicle));
    v.never_ready = !ready;
    // Using the current frame cancels a wait still running, and settling at once makes the change
    // visible without a step.
    v.ready_at_frame = state_->frame;
    settle_seat_managers(*state_);
}

// Peds already in seats beyond the new count stay there. Going from 3 to 1 leaves a ped in seat 2
// seated, while seat_exists refuses that seat from then on.
void Game::set_passenger_seats(const EntityRef& vehicle, uint32_t seats) {
    vehicle_state(*state_, known_entity(*state_, vehicle)).passenger_seats = seats;
}

void Game::set_seat_layout(const EntityRef& vehicle, std::int32_t layout) {
    vehicle_state(*state_, known_entity(*state_, vehicle)).seat_layout = layout;
}

void Game::set_damage_host(bool present) {
    data_at<uint64_t>(*state_, tasks::Data::DamageHost) = present ? state_->tasks.damage_host : 0;
}

void Game::set_damage_host_misaligned() {
    // Heap addresses are multiples of 16, so adding 4 breaks 8-byte alignment.
    // set_damage_host(true) puts the right address back.
    data_at<uint64_t>(*state_, tasks::Data::DamageHost) = state_->tasks.damage_host + 4;
}

std::optional<std::int32_t> Game::seat_of(const EntityRef& ped) const {
    std::int32_t seat = 0;
    if (vehicle_of(*state_, known_entity(*state_, ped), &seat))
        return seat;
    return std::nullopt;
}

std::optional<EntityRef> Game::occupant(const EntityRef& vehicle, std::int32_t seat) const {
    const VehicleState& v = vehicle_state(*state_, known_entity(*state_, vehicle));
    auto it = v.occupants.find(seat);
    if (it == v.occupants.end())
        return std::nullopt;
    if (EntityState* p = state_->by_id(it->second))
        return p->ref;
    return std::nullopt;
}

void Game::put_in_seat(const EntityRef& ped, const EntityRef& vehicle, std::int32_t seat) {
    // The qualifier is needed because the member of the same name hides the free function. A
    // refused seat aborts, so a test does not go on with a wrong setup.
    if (!standin::put_in_seat(*state_, known_entity(*state_, ped), known_entity(*state_, vehicle), seat)) {
        std::fprintf(stderr, "stand-in game: seat %d of vehicle %u is not free\n", seat, vehicle.id);
        std::abort();
    }
}

void Game::leave_vehicle(const EntityRef& ped) { leave_seat(*state_, known_entity(*state_, ped)); }

bool Game::engine_on(const EntityRef& vehicle) const {
    return vehicle_state(*state_, known_entity(*state_, vehicle)).engine;
}

void Game::set_paint(const EntityRef& vehicle, float r, float g, float b) {
    auto* paint = reinterpret_cast<tasks::PaintRecord*>(vehicle_state(*state_, known_entity(*state_, vehicle)).paint);
    paint->rgb[0] = r;
    paint->rgb[1] = g;
    paint->rgb[2] = b;
}

Vec Game::paint(const EntityRef& vehicle) const {
    const auto* paint =
        reinterpret_cast<const tasks::PaintRecord*>(vehicle_state(*state_, known_entity(*state_, vehicle)).paint);
    return {paint->rgb[0], paint->rgb[1], paint->rgb[2]};
}

float Game::paint_dirt(const EntityRef& vehicle) const {
    return reinterpret_cast<const tasks::PaintRecord*>(vehicle_state(*state_, known_entity(*state_, vehicle)).paint)
        ->dirt;
}

std::uint8_t Game::damage_flags(const EntityRef& vehicle) const {
    return reinterpret_cast<const tasks::DamageRecord*>(vehicle_state(*state_, known_entity(*state_, vehicle)).damage)
        ->flags;
}

// Damages the first count parts and clears the rest: of 4 parts, a count of 2 gives 1, 1, 0, 0,
// and a count above 4 damages all.
void Game::damage_parts(const EntityRef& vehicle, uint32_t count) {
    auto* parts = reinterpret_cast<tasks::PartsRecord*>(vehicle_state(*state_, known_entity(*state_, vehicle)).parts);
    auto* list = reinterpret_cast<tasks::Part*>(parts->list);
    for (uint32_t i = 0; i < parts->count; ++i)
        list[i].damage = i < count ? 1 : 0;
}

uint32_t Game::damaged_parts(const EntityRef& vehicle) const {
    const auto* parts =
        reinterpret_cast<const tasks::PartsRecord*>(vehicle_state(*state_, known_entity(*state_, vehicle)).parts);
    const auto* list = reinterpret_cast<const tasks::Part*>(parts->list);
    uint32_t n = 0;
    for (uint32_t i = 0; i < parts->count; ++i)
        n += list[i].damage != 0;
    return n;
}

uint32_t Game::restores(const EntityRef& vehicle) const {
    return vehicle_state(*state_, known_entity(*state_, vehicle)).restores;
}

} // namespace standin
