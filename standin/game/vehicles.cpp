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

// Never returns, so code after a failed check may rely on the condition it tested.
[[noreturn]] void wrong(const char* what) {
    std::fprintf(stderr, "stand-in game: %s\n", what);
    std::abort();
}

// Seats are numbered from the driver at -1, with passengers from 0. With three passenger seats,
// -1, 0, 1 and 2 exist, while -2 and 3 do not.
bool seat_exists(const VehicleState& v, int32_t seat) {
    return seat == -1 || (seat >= 0 && static_cast<uint32_t>(seat) < v.passenger_seats);
}

// An occupant whose id no longer finds an entity does not hold the seat. put_in_seat then simply
// overwrites that entry.
bool seat_free(Game::State& s, const VehicleState& v, int32_t seat) {
    auto it = v.occupants.find(seat);
    return it == v.occupants.end() || !s.by_id(it->second);
}

// Gives null both for an address that belongs to no entity and for an entity of another kind.
EntityState* vehicle_by_object(Game::State& s, uint64_t object) {
    EntityState* e = s.by_object(object);
    return e && e->ref.kind == Kind::Vehicle ? e : nullptr;
}

// Read from the game's data slot on each call, so a change of player ped is seen at once.
uint64_t player_object(Game::State& s) {
    return *reinterpret_cast<uint64_t*>(s.base + entities::kData[static_cast<int>(entities::Data::PlayerPed)].rva);
}

// ---- Direct functions ---------------------------------------------------------

ORMEL_MSABI uint64_t vehicle_has_seats(uint32_t id) {
    auto& s = game_state();
    s.enter("vehicle_has_seats", {id});
    if (s.fault("vehicle_has_seats") != Fault::None)
        return 0;
    EntityState* e = s.by_id(id);
    // The kind alone decides. A vehicle with no passenger seats still answers 1, as its driver
    // seat exists.
    return e && e->ref.kind == Kind::Vehicle ? 1 : 0;
}

ORMEL_MSABI uint64_t seat_manager_of_id(uint32_t id) {
    auto& s = game_state();
    s.enter("seat_manager_of_id", {id});
    // A test can make the answer zero or a bad address; without a fault the real lookup below
    // runs.
    switch (s.fault("seat_manager_of_id")) {
    case Fault::AnswerZero: return 0;
    case Fault::AnswerBadAddress: return s.bad_address();
    case Fault::None: break;
    }
    EntityState* e = s.by_id(id);
    // vehicle_state makes the record on first use, so a vehicle that has none yet still gets a
    // seat manager.
    return e && e->ref.kind == Kind::Vehicle ? vehicle_state(s, *e).seat_manager : 0;
}

ORMEL_MSABI uint64_t ped_seats_by_vehicle(uint32_t id) {
    auto& s = game_state();
    s.enter("ped_seats_by_vehicle", {id});
    EntityState* e = s.by_id(id);
    // Compares object addresses, so the answer is 1 for the player's current ped and 0 for other
    // peds and unknown ids.
    return e && e->ref.object == player_object(s) ? 1 : 0;
}

// Direct numbering: 0 the driver, n + 1 passenger n.
bool usable(Game::State& s, uint64_t vehicle, uint32_t game_seat) {
    EntityState* e = vehicle_by_object(s, vehicle);
    if (!e)
        return false;
    const VehicleState& v = vehicle_state(s, *e);
    // Turns the direct numbering into the one the occupants are kept under. Game seat 0 becomes
    // -1, the driver, and game seat 3 becomes 2, which exists when there are at least three
    // passenger seats.
    const int32_t seat = static_cast<int32_t>(game_seat) - 1;
    return seat_exists(v, seat) && seat_free(s, v, seat);
}

ORMEL_MSABI bool vehicle_seat_usable(uint64_t vehicle, uint32_t seat) {
    auto& s = game_state();
    s.enter("vehicle_seat_usable", {vehicle, seat});
    return s.fault("vehicle_seat_usable") == Fault::None && usable(s, vehicle, seat);
}

ORMEL_MSABI bool ped_can_use_seat(uint64_t ped, uint64_t vehicle, uint32_t seat) {
    auto& s = game_state();
    s.enter("ped_can_use_seat", {ped, vehicle, seat});
    // The ped only has to exist; the seat is judged as in vehicle_seat_usable. A ped asking about
    // the seat it already sits in gets false, although put_in_seat would accept that as done.
    return s.fault("ped_can_use_seat") == Fault::None && s.by_object(ped) && usable(s, vehicle, seat);
}

ORMEL_MSABI void seat_ped(uint64_t ped, uint64_t vehicle, uint32_t zero, uint32_t seat) {
    auto& s = game_state();
    s.enter("seat_ped", {ped, vehicle, zero, seat});
    EntityState* p = s.by_object(ped);
    EntityState* v = vehicle_by_object(s, vehicle);
    if (s.fault("seat_ped") != Fault::None || !p || !v)
        return;
    // The result is dropped because this function returns nothing. A caller learns of a refused
    // seat by looking at where the ped is afterwards.
    put_in_seat(s, *p, *v, static_cast<int32_t>(seat) - 1);
}

ORMEL_MSABI uint64_t paint_record_of_drawable(uint64_t drawable) {
    auto& s = game_state();
    s.enter("paint_record_of_drawable", {drawable});
    switch (s.fault("paint_record_of_drawable")) {
    case Fault::AnswerZero: return 0;
    case Fault::AnswerBadAddress: return s.bad_address();
    case Fault::None: break;
    }
    // The drawable is read straight from the given address with no lookup, so it must be a
    // Drawable such as vehicle_state links to its vehicle.
    return reinterpret_cast<const tasks::Drawable*>(drawable)->paint;
}

ORMEL_MSABI uint64_t damage_record_of(uint64_t host, uint64_t vehicle) {
    auto& s = game_state();
    s.enter("damage_record_of", {host, vehicle});
    // Compared with the saved host and not with the data slot, so the check still holds after
    // set_damage_host has cleared the slot.
    if (host != s.world.damage_host)
        wrong("damage_record_of: not the game's damage object");
    EntityState* e = vehicle_by_object(s, vehicle);
    if (s.fault("damage_record_of") != Fault::None || !e)
        return 0;
    return vehicle_state(s, *e).damage;
}

ORMEL_MSABI void restore_vehicle(uint64_t vehicle) {
    auto& s = game_state();
    s.enter("restore_vehicle", {vehicle});
    if (EntityState* e = vehicle_by_object(s, vehicle)) {
        // Health goes back to its maximum, but dirt and part damage stay, as restore_paint and
        // restore_part handle those. The counter is what Game::restores reports.
        e->health = e->max_health;
        ++vehicle_state(s, *e).restores;
    }
}

ORMEL_MSABI uint64_t parts_record_of_id(uint32_t id) {
    auto& s = game_state();
    s.enter("parts_record_of_id", {id});
    switch (s.fault("parts_record_of_id")) {
    case Fault::AnswerZero: return 0;
    case Fault::AnswerBadAddress: return s.bad_address();
    case Fault::None: break;
    }
    EntityState* e = s.by_id(id);
    // The record holds a count and the address of its part list, and restore_part takes the
    // address of one such part.
    return e && e->ref.kind == Kind::Vehicle ? vehicle_state(s, *e).parts : 0;
}

ORMEL_MSABI void restore_part(uint64_t part) {
    game_state().enter("restore_part", {part});
    // Writes through the address as given, so it must point at a Part.
    reinterpret_cast<tasks::Part*>(part)->damage = 0;
}

ORMEL_MSABI void restore_paint(uint64_t paint, float dirt, uint32_t zero) {
    // The dirt is passed on as its bit pattern, which keeps the exact value: 0.5 becomes
    // 0x3F000000, where a plain conversion to an integer would give 0.
    game_state().enter("restore_paint", {paint, std::bit_cast<uint32_t>(dirt), zero});
    reinterpret_cast<tasks::PaintRecord*>(paint)->dirt = dirt;
}

// ---- Commands -----------------------------------------------------------------------

// The vehicle of the command's first two words; a command on anything else is a fault of the caller.
VehicleState* vehicle_of_words(Game::State& s, const uint64_t* a) {
    EntityState* e = by_handle_words(s, a);
    return e && e->ref.kind == Kind::Vehicle ? &vehicle_state(s, *e) : nullptr;
}

// Takes the low 32 bits as a signed number, so both 0xFFFFFFFF and a word of 64 set bits give -1,
// the driver seat.
int32_t i32_of(uint64_t word) { return static_cast<int32_t>(static_cast<uint32_t>(word)); }

} // namespace

bool put_in_seat(Game::State& s, EntityState& ped, EntityState& vehicle, int32_t seat) {
    VehicleState& v = vehicle_state(s, vehicle);
    int32_t now_in = 0;
    // Asking for the seat the ped already has is a success without any change. Without this test
    // the ped itself would make the seat count as taken.
    if (vehicle_of(s, ped, &now_in) == &vehicle && now_in == seat)
        return true;
    // Tested before the ped leaves its old seat, so a refusal leaves it sitting where it was.
    if (!seat_exists(v, seat) || !seat_free(s, v, seat))
        return false;
    // A ped must be in one seat at most, since vehicle_of and leave_seat stop at the first match.
    // This also has to come before the velocity is set below, because leave_seat zeroes it.
    leave_seat(s, ped);
    v.occupants[seat] = ped.ref.id;
    Vec at;
    float heading;
    entity_at(vehicle, at, heading);
    // The ped takes the vehicle's own position and heading; there is no offset for the individual
    // seat.
    place_entity(ped, at, heading);
    ped.velocity = vehicle.velocity;
    Game::current()->seat(ped.ref, vehicle.ref, SeatWay::SeatComponent);
    return true;
}

// Searches the occupants of all vehicles for the ped's id. A ped that sits nowhere is left alone,
// its velocity included.
void leave_seat(Game::State& s, EntityState& ped) {
    for (auto& [id, v] : s.world.vehicles)
        for (auto it = v.occupants.begin(); it != v.occupants.end(); ++it)
            if (it->second == ped.ref.id) {
                // The erase ends the iterator's life, so the loops are left by the return below
                // and not continued.
                v.occupants.erase(it);
                ped.velocity = {};
                Game::current()->unseat(ped.ref);
                return;
            }
}

// The seat pointer may be null and is written only on a match. A null result means the ped is in
// no seat, or that the vehicle's id no longer finds an entity.
EntityState* vehicle_of(Game::State& s, const EntityState& ped, int32_t* seat) {
    for (auto& [id, v] : s.world.vehicles)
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
    no_simulation(function_name(fn));
}

// In these handlers the first two words name the entity, further words are arguments, and answers
// go into r. Most leave r untouched when the entity is not a vehicle. They index the words without
// checking the count, because register_world_commands wraps them in that check.
void add_vehicle_commands(std::vector<CommandEntry>& commands) {
    commands.push_back({"vehicle_passenger_seats", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
                            if (VehicleState* v = vehicle_of_words(s, a))
                                r[0] = v->passenger_seats;
                        }});
    commands.push_back({"vehicle_door_count", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
                            if (VehicleState* v = vehicle_of_words(s, a))
                                r[0] = v->doors;
                        }});
    commands.push_back({"vehicle_door_value", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
                            VehicleState* v = vehicle_of_words(s, a);
                            // The index is compared as an unsigned word, so a negative one is huge
                            // and fails too. r is then left as it was.
                            if (v && a[2] < v->door_values.size())
                                r[0] = v->door_values[a[2]];
                        }});
    commands.push_back({"is_seat_free", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
                            VehicleState* v = vehicle_of_words(s, a);
                            // Writes an answer in every case, 0 when there is no such vehicle or
                            // seat. The seat word uses the numbering with the driver at -1, unlike
                            // the direct functions.
                            r[0] = v && seat_exists(*v, i32_of(a[2])) && seat_free(s, *v, i32_of(a[2]));
                        }});
    commands.push_back({"seat_occupant", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
                            VehicleState* v = vehicle_of_words(s, a);
                            if (!v)
                                return;
                            auto it = v->occupants.find(i32_of(a[2]));
                            if (it == v->occupants.end())
                                return;
                            if (EntityState* p = s.by_id(it->second)) {
                                r[0] = p->handle_word;
                                // The pair has the form by_handle_words matches on, so it can be
                                // passed back as the first two words of another command.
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
                                // Words 2 to 4 are the colour channels, cut to their low byte and
                                // scaled to 0..1: 255 gives 1.0, 51 gives 0.2 and 256 wraps to 0.
                                for (int i = 0; i < 3; ++i)
                                    paint->rgb[i] = static_cast<float>(a[2 + i] & 0xFF) / 255.0f;
                            }
                        }});
    commands.push_back({"script_health", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
                            // Looks the entity up without the vehicle test, so peds and objects
                            // answer as well.
                            if (EntityState* e = by_handle_words(s, a))
                                r[0] = static_cast<uint32_t>(e->health);
                        }});
}

} // namespace standin
