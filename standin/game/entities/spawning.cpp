// The stand-in game's models and streaming, the creation of peds, vehicles and
// objects from the game's creation records, default outfits and deletion. What the
// library takes (request words, the parts of creation records) is counted until it
// gives it back; a record that is not what the game build wants fails loudly.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "standin/game/game_state.h"

namespace standin {

namespace {

using spawning::Fn;
using std::uint16_t;
using std::uint32_t;
using std::uint64_t;
using std::uint8_t;

// The record lookups' answer under a fault, or none.
ModelState* model_by_hash(Game::State& s, uint64_t hash) {
    auto it = s.spawning.models.find(hash);
    return it == s.spawning.models.end() ? nullptr : &it->second;
}

// Compares the info address each entity holds in its own memory, so a model given through
// set_model counts as well. Buildings are passed over and keep no model loaded.
bool model_in_use(Game::State& s, const ModelState& m) {
    for (auto& [id, e] : s.entities)
        if (e.ref.kind != Kind::Building &&
            reinterpret_cast<const spawning::EntityFields*>(e.ref.object)->model_info == m.info)
            return true;
    return false;
}

// A new entity from a placement matrix (right, forward, up, position rows of four).
EntityRef create_from(Game::State& s, Kind kind, const ModelState& m, const float* placement) {
    // Reads forward from floats 4 to 7 and the position from 12 to 14. The heading is all that
    // survives of the rotation; pitch and roll are dropped. The caller has already checked the
    // model's state and kind.
    EntitySpec spec;
    spec.position = {placement[12], placement[13], placement[14]};
    // Undoes write_heading, whose forward is (-sin h, cos h, 0): a forward of (-1, 0, 0) gives
    // atan2(1, 0), which is pi/2.
    spec.heading = std::atan2(-placement[4], placement[5]);
    EntityRef ref = Game::current()->spawn(kind, spec);
    auto& f = *reinterpret_cast<spawning::EntityFields*>(ref.object);
    f.model_info = m.info;
    // The type sits above kPopulationShift and the bits below it are zero, the same form
    // set_population writes.
    f.population = spawning::kPopulationScripted << spawning::kPopulationShift;
    if (kind != Kind::Vehicle) // a vehicle's drawable comes with its records
        f.drawable = s.heap_alloc(sizeof(tasks::Drawable));
    return ref;
}

std::set<uint64_t>& prepared_vehicle_records(Game::State& s) { return s.spawning.vehicle_records; }

// ---- Models and streaming ------------------------------------------------------

ORMEL_MSABI uint64_t model_lookup(uint64_t hash, uint32_t* index, uint64_t zero) {
    auto& s = game_state();
    s.enter("model_lookup", {hash, *index, zero});
    if (*index != spawning::kNoModelIndex)
        wrong("model_lookup: the model index was not preset to 0x3FFFFF");
    // Asked after the preset check, so a caller that forgot the preset is stopped under a fault
    // too. Both a fault and an unknown hash leave the index at its preset value.
    if (const std::optional<uint64_t> answer = s.fault_answer("model_lookup"))
        return *answer;
    ModelState* m = model_by_hash(s, hash);
    if (!m)
        return 0;
    *index = m->index;
    return m->info;
}

ORMEL_MSABI bool model_loaded(uint32_t index) {
    auto& s = game_state();
    s.enter("model_loaded", {index});
    if (s.fault("model_loaded") != Fault::None)
        return false;
    // An index that belongs to no model reads as not loaded.
    ModelState* m = model_by_index(s, index);
    return m && m->loaded;
}

ORMEL_MSABI void request_model(uint16_t* word, const uint32_t* index, uint64_t context, uint32_t* zero, uint32_t a,
                               uint32_t b, uint32_t c, uint8_t* zeroed16) {
    auto& s = game_state();
    s.enter("request_model", {*index, context, a, b, c});
    // The request word is the output, and its zero must be the caller's own: a refused request
    // leaves it at 0, which is how the caller can tell.
    if (*word != 0 || *zero != 0 || std::memcmp(zeroed16, "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16) != 0)
        wrong("request_model: the request word, the u32 and the 16 bytes must come zeroed");
    if (context != data_address(s, spawning::Data::StreamingContext))
        wrong("request_model: not the game's streaming context");
    if (a != spawning::kRequestFlags[0] || b != spawning::kRequestFlags[1] || c != spawning::kRequestFlags[2])
        wrong("request_model: unexpected flags");
    ModelState* m = model_by_index(s, *index);
    // The arguments were checked above, so a fault changes the outcome but does not hide a wrong
    // call.
    if (s.fault("request_model") != Fault::None || !m)
        return;
    SpawningState& w = s.spawning;
    uint16_t request = w.next_request;
    // Counts from 1 up to kRequestIndexBits and starts again at 1, since the highest value modulo
    // itself is 0, plus one. The index is therefore not 0 after a wrap.
    w.next_request = static_cast<uint16_t>(w.next_request % spawning::kRequestIndexBits + 1);
    // The bits above the index are the game's own.
    *word = static_cast<uint16_t>(request | 0x8000);
    // The key is the whole word with its top bit, so index 1 is found under 0x8001. The finished
    // check and the release need the word back unchanged.
    w.requests[*word] = m->spec.hash;
    // A model already on its way keeps its first frame, so a second request does not restart the
    // wait.
    if (!m->loaded && !m->streaming) {
        m->streaming = true;
        m->streaming_since = s.frame;
    }
}

ORMEL_MSABI bool model_request_finished(const uint16_t* word) {
    auto& s = game_state();
    s.enter("model_request_finished", {*word});
    auto it = s.spawning.requests.find(*word);
    // A word that was not handed out, or was already released, is not an error here; it reads as
    // unfinished.
    if (s.fault("model_request_finished") != Fault::None || it == s.spawning.requests.end())
        return false;
    // The answer is the model's state, not the request's own: two requests for one model finish
    // together.
    return s.spawning.models.at(it->second).loaded;
}

ORMEL_MSABI void release_model_request(const uint16_t* word) {
    auto& s = game_state();
    s.enter("release_model_request", {*word});
    SpawningState& w = s.spawning;
    auto it = w.requests.find(*word);
    // Counted instead of stopping the run, so that Game::unreleased reports it. Releasing one word
    // twice ends up here as well.
    if (it == w.requests.end()) {
        ++s.bad_releases["model request never handed out"];
        return;
    }
    const uint64_t hash = it->second;
    // Erased before the scan below, or the request would find itself and the model would stay
    // loaded. Of two requests for a model, the first release returns from the loop and the second
    // goes on to unload it.
    w.requests.erase(it);
    for (const auto& [other, h] : w.requests)
        if (h == hash)
            return;
    // Nobody wants the model any more: out it goes, unless the world still shows it.
    ModelState& m = w.models.at(hash);
    // stream_models leaves this flag set after loading. If it stayed set here, a later request
    // would keep the old start frame and the model could load without its wait. Clearing it also
    // cancels a load still under way.
    m.streaming = false;
    if (!m.spec.resident && !model_in_use(s, m))
        m.loaded = false;
}

// ---- Peds ------------------------------------------------------------------------

ORMEL_MSABI void prepare_ped_record(uint8_t* record, const uint32_t* index, const float* placement) {
    auto& s = game_state();
    s.enter("prepare_ped_record", {*index});
    // Checked over the whole record before the first write, so leftovers from an earlier use are
    // caught.
    for (uint32_t i = 0; i < sizeof(spawning::PedCreationRecord); ++i)
        if (record[i] != 0)
            wrong("prepare_ped_record: the record does not come zeroed");
    auto* r = reinterpret_cast<spawning::PedCreationRecord*>(record);
    r->model_index = *index;
    std::memcpy(r->placement, placement, sizeof r->placement);
    // The object's first eight bytes point at a method table, and init_spawning puts
    // release_ped_record_object in that table's release slot. The caller can thus release the
    // object through its own table.
    const uint64_t object = new_token(s, "ped record object");
    *reinterpret_cast<uint64_t*>(object) = s.spawning.ped_record_methods;
    r->object = object;
    r->value = new_token(s, "ped record value");
}

ORMEL_MSABI uint64_t create_ped(uint8_t* record) {
    auto& s = game_state();
    // Under a fault the answer comes before any check, so the record's contents are not looked at.
    if (const std::optional<uint64_t> answer = s.enter_faultable("create_ped", {}))
        return *answer;
    const auto* r = reinterpret_cast<const spawning::PedCreationRecord*>(record);
    // The flags are the caller's part of the record; the preparation does not set them, so a
    // caller that skips them is stopped here.
    if (r->flag_00 != spawning::kPedFlag00 || r->flag_04 != spawning::kPedFlag04 || r->flag_08 != spawning::kPedFlag08 ||
        r->flag_60 != spawning::kPedFlag60 || r->flag_64 != spawning::kPedFlag64 || r->flag_69 != spawning::kPedFlag69)
        wrong("create_ped: the record's flags are not what the game build wants");
    // Beside what the preparation filled and the flags, the record stays as it came: zero.
    auto zeroed = [&](const auto& part) {
        // The part arrives by reference, so an array keeps its type and sizeof covers all its
        // bytes. The offset in the message is counted from the start of the record, not of the
        // part.
        const auto* bytes = reinterpret_cast<const uint8_t*>(&part);
        for (std::size_t i = 0; i < sizeof part; ++i)
            if (bytes[i] != 0) {
                std::fprintf(stderr, "stand-in game: create_ped: the record's byte at %#zx is not zero\n",
                             static_cast<std::size_t>(bytes + i - record));
                std::abort();
            }
    };
    zeroed(r->unknown_02);
    zeroed(r->unknown_0a);
    zeroed(r->unknown_50);
    zeroed(r->unknown_61);
    zeroed(r->unknown_65);
    zeroed(r->unknown_6a);
    zeroed(r->unknown_118);
    zeroed(r->unknown_138);
    const ModelState* m = model_by_index(s, r->model_index);
    // An unloaded model or one of another kind answers 0 and does not stop the run: the caller has
    // to handle a failed creation.
    if (!m || !m->loaded || m->spec.kind != ModelKind::Ped)
        return 0;
    const EntityRef ped = create_from(s, Kind::Ped, *m, r->placement);
    // A model without clothes of its own leaves the new ped's inventory as spawn made it.
    if (!m->spec.clothes.empty())
        inventory_of(s, *s.by_id(ped.id)).clothes = m->spec.clothes;
    return ped.object;
}

ORMEL_MSABI void after_ped_created(uint64_t ped, uint64_t a, uint64_t b) {
    // No effect beyond the call's entry; the ped is complete once create_ped returns.
    game_state().enter("after_ped_created", {ped, a, b});
}

ORMEL_MSABI void release_ped_record_value(uint64_t value, uint64_t* field) {
    auto& s = game_state();
    s.enter("release_ped_record_value", {value});
    // The field must still hold the value during the call, so the caller may clear it only
    // afterwards.
    if (*field != value)
        wrong("release_ped_record_value: the field does not hold the value");
    give_back(s, value, "ped record value");
}

ORMEL_MSABI void release_ped_record_object(uint64_t object) {
    auto& s = game_state();
    s.enter("release_ped_record_object", {object});
    give_back(s, object, "ped record object");
}

// ---- Vehicles ----------------------------------------------------------------------

template <typename T>
T field(const uint8_t* record, uint32_t offset) {
    // Copied bytewise, so the offset need not be aligned for T. The type cannot be deduced and
    // must be named at each call.
    T v;
    std::memcpy(&v, record + offset, sizeof v);
    return v;
}

ORMEL_MSABI void prepare_vehicle_record(uint8_t* record) {
    auto& s = game_state();
    s.enter("prepare_vehicle_record", {});
    // An address ending in 0x40 passes, one ending in 0x50 leaves a remainder of 16 and stops the
    // run.
    if (reinterpret_cast<uint64_t>(record) % 32 != 0)
        wrong("prepare_vehicle_record: the record is not 32-byte aligned");
    for (uint32_t i = 0; i < spawning::kVehicleRecordBytes; ++i)
        if (record[i] != 0)
            wrong("prepare_vehicle_record: the record does not come zeroed");
    // The order is value, block A, block B, part, and the copies below depend on it. The part gets
    // no entry in record_parts, because its release checks a state field instead.
    const uint64_t parts[4] = {new_token(s, "vehicle record value"), new_token(s, "vehicle record block"),
                               new_token(s, "vehicle record block"), new_token(s, "vehicle record part")};
    std::memcpy(record + spawning::kVehicleRecordValue, &parts[0], 8);
    std::memcpy(record + spawning::kVehicleRecordBlockA, &parts[1], 8);
    std::memcpy(record + spawning::kVehicleRecordBlockB, &parts[2], 8);
    std::memcpy(record + spawning::kVehicleRecordPart, &parts[3], 8);
    // The record is known by its address from here until release_vehicle_record_part, so the
    // caller must not move or copy it in between.
    prepared_vehicle_records(s).insert(reinterpret_cast<uint64_t>(record));
    const uint64_t at = reinterpret_cast<uint64_t>(record);
    s.spawning.record_parts[parts[0]] = {at, spawning::RecordPart::Value};
    s.spawning.record_parts[parts[1]] = {at, spawning::RecordPart::BlockA};
    s.spawning.record_parts[parts[2]] = {at, spawning::RecordPart::BlockB};
    // What the preparation leaves in the other fields the caller writes when it gives
    // the record back, so that a write left out shows.
    for (const spawning::ReleaseWrite& w : spawning::kVehicleRecordReleaseWrites)
        if (w.offset != spawning::kVehicleRecordBlockA) {
            // 0x21 changes the lowest byte, so the field differs from the wanted value at any
            // width: where 0 is wanted, the field starts as 0x21. Block A is left out because it
            // holds its token.
            const uint64_t prepared = w.value + 0x21;
            std::memcpy(record + w.offset, &prepared, w.width);
        }
}

ORMEL_MSABI uint64_t create_vehicle(uint8_t* record) {
    auto& s = game_state();
    if (const std::optional<uint64_t> answer = s.enter_faultable("create_vehicle", {}))
        return *answer;
    // Catches a record filled by hand, and one whose part has already been released.
    if (!prepared_vehicle_records(s).count(reinterpret_cast<uint64_t>(record)))
        wrong("create_vehicle: the record was not prepared");
    for (const spawning::FixedValue& v : spawning::kVehicleRecordValues) {
        // Cleared first because v.width may be less than four: a one-byte field then compares as
        // its plain value.
        uint32_t got = 0;
        std::memcpy(&got, record + v.offset, v.width);
        if (got != v.value) {
            std::fprintf(stderr, "stand-in game: create_vehicle: the record's %#x is %#x, the game build wants %#x\n",
                         v.offset, got, v.value);
            std::abort();
        }
    }
    // The counter must be copied from the game's data for each creation. It starts at 0x100, so a
    // field left at zero does not pass.
    if (field<uint32_t>(record, spawning::kVehicleRecordCounter) !=
        *reinterpret_cast<uint32_t*>(data_address(s, spawning::Data::CreationCounter)))
        wrong("create_vehicle: the record does not carry the creation counter");
    const ModelState* m = model_by_index(s, field<uint32_t>(record, spawning::kVehicleRecordModelIndex));
    if (!m || !m->loaded || m->spec.kind != ModelKind::Vehicle)
        return 0;
    float placement[16];
    std::memcpy(placement, record + spawning::kVehicleRecordPlacement, sizeof placement);
    EntityRef ref = create_from(s, Kind::Vehicle, *m, placement);
    // The vehicle exists and can be found by id, but its flag word has lost the live bits, so
    // whoever walks the pool by its flags does not see it. The generation is kept.
    if (s.spawning.vehicles_unlisted)
        reinterpret_cast<uint32_t*>(s.pools[static_cast<int>(Kind::Vehicle)].flags)[ref.index] &= ~entities::kLiveBits;
    VehicleState& v = vehicle_state(s, *s.by_id(ref.id));
    v.passenger_seats = m->spec.passenger_seats;
    v.doors = m->spec.doors;
    v.door_values.assign(v.doors, 0);
    // Kept as a flag of its own so that kNever is not added to the frame number below.
    v.never_ready = s.tasks.seat_ready_frames == kNever;
    v.ready_at_frame = s.frame + (v.never_ready ? 0 : s.tasks.seat_ready_frames);
    // With ready frames of 5 at frame 100 the vehicle is ready at 105 and starts busy. With 0 the
    // ready frame equals the present one and the busy bit stays as it was.
    if (v.never_ready || v.ready_at_frame > s.frame)
        reinterpret_cast<tasks::SeatManager*>(v.seat_manager)->flags |= tasks::kSeatManagerBusy;
    return ref.object;
}

ORMEL_MSABI bool begin_vehicle_setup(uint64_t host, uint64_t vehicle, uint8_t* record, uint32_t all) {
    auto& s = game_state();
    s.enter("begin_vehicle_setup", {host, vehicle, all});
    // The host must be the very object init_spawning made, and the mask must have all 32 bits set.
    if (host != s.spawning.setup_host || all != 0xFFFFFFFF)
        wrong("begin_vehicle_setup: not the game's set-up object, or not for every part");
    // A refusal stores no record, so a caller that goes on to finish_vehicle_setup regardless is
    // stopped there.
    if (s.fault("begin_vehicle_setup") != Fault::None || !s.spawning.setup_accepts)
        return false;
    // The game takes whatever it was handed; only a vehicle keeps the record.
    if (EntityState* e = s.by_object(vehicle); e && e->ref.kind == Kind::Vehicle)
        vehicle_state(s, *e).setup_record = reinterpret_cast<uint64_t>(record);
    return true;
}

ORMEL_MSABI void finish_vehicle_setup(uint64_t vehicle, uint8_t* record) {
    auto& s = game_state();
    s.enter("finish_vehicle_setup", {vehicle});
    EntityState* e = s.by_object(vehicle);
    if (!e)
        wrong("finish_vehicle_setup: no such vehicle");
    VehicleState& v = vehicle_state(s, *e);
    // Needs both an accepted begin with this record and a record still prepared. The finish
    // therefore has to come before release_vehicle_record_part, which ends both.
    if (v.setup_record != reinterpret_cast<uint64_t>(record) ||
        !prepared_vehicle_records(s).count(reinterpret_cast<uint64_t>(record)))
        wrong("finish_vehicle_setup: the game does not hold that record for the vehicle");
    v.setup_done = true;
}

ORMEL_MSABI void release_vehicle_record_part(uint8_t* part) {
    auto& s = game_state();
    s.enter("release_vehicle_record_part", {});
    // The caller passes the address of the part inside the record, so stepping back by the part's
    // offset gives the record that was prepared.
    uint8_t* record = part - spawning::kVehicleRecordPart;
    // The caller must mark the part as releasable first. If it has not, the release is counted as
    // bad and nothing is given back, so the part's token also stays outstanding.
    if (field<uint64_t>(record, spawning::kVehicleRecordPartState) != spawning::kVehicleRecordPartReleasable) {
        ++s.bad_releases["vehicle record part released before it was releasable"];
        return;
    }
    // The part begins with the token that the preparation wrote there.
    give_back(s, field<uint64_t>(part, 0), "vehicle record part");
    // From here the address counts as unprepared. The vehicles let go of it too, or a later record
    // at the same address could pass for one already handed over.
    prepared_vehicle_records(s).erase(reinterpret_cast<uint64_t>(record));
    for (auto& [id, v] : s.tasks.vehicles)
        if (v.setup_record == reinterpret_cast<uint64_t>(record))
            v.setup_record = 0;
}

// A block or value goes back only after the caller wrote what the release wants in
// the record just before it; a missing write is counted among the bad releases.
void check_release_writes(Game::State& s, uint64_t token) {
    auto it = s.spawning.record_parts.find(token);
    if (it == s.spawning.record_parts.end())
        return; // give_back counts what was never handed out
    // A copy, not a reference, since the erase on the next step would leave a reference dangling.
    const auto [record, part] = it->second;
    s.spawning.record_parts.erase(it);
    // Indexed by RecordPart, so the names must keep the enum's order.
    static constexpr const char* kPartNames[] = {"block at 0x148", "value at 0x130", "block at 0xd0"};
    for (const spawning::ReleaseWrite& w : spawning::kVehicleRecordReleaseWrites) {
        // Each write belongs to one part's release, so a field meant for a later release is not
        // demanded yet.
        if (w.before != part)
            continue;
        uint64_t got = 0;
        // Reads the caller's record itself, which must therefore stay in place until its blocks
        // and value have gone back.
        std::memcpy(&got, reinterpret_cast<const void*>(record + w.offset), w.width);
        if (got != w.value) {
            char what[96];
            // The text is the counter's key, so the same omission seen twice raises one entry to
            // 2.
            std::snprintf(what, sizeof what, "vehicle record: %#x not %#llx when its %s went back", w.offset,
                          static_cast<unsigned long long>(w.value), kPartNames[static_cast<int>(part)]);
            ++s.bad_releases[what];
        }
    }
}

ORMEL_MSABI void release_vehicle_record_block(uint64_t block) {
    auto& s = game_state();
    s.enter("release_vehicle_record_block", {block});
    // The game's one release of the objects it made.
    if (release_movie_object(s, block) || release_placement_list(s, block))
        return;
    // Must come before give_back: it needs the token's entry to find the record, and it compares
    // the writes at the moment of release.
    check_release_writes(s, block);
    give_back(s, block, "vehicle record block");
}

ORMEL_MSABI void release_vehicle_record_value(uint64_t value) {
    auto& s = game_state();
    s.enter("release_vehicle_record_value", {value});
    check_release_writes(s, value);
    give_back(s, value, "vehicle record value");
}

// ---- Objects and outfits ---------------------------------------------------------------

ORMEL_MSABI uint64_t create_object(uint64_t hash, const float* placement, uint32_t one, uint32_t word) {
    auto& s = game_state();
    s.enter("create_object", {hash, one, word});
    // Checked before the fault switch, so wrong arguments stop the run under a fault as well. The
    // word has to be read from the game's data.
    if (one != 1 || word != *reinterpret_cast<uint32_t*>(data_address(s, spawning::Data::ObjectCreationWord)))
        wrong("create_object: unexpected arguments");
    if (const std::optional<uint64_t> answer = s.fault_answer("create_object"))
        return *answer;
    ModelState* m = model_by_hash(s, hash);
    // A model not marked as loaded will still do while an entity shows it, for instance one set up
    // through place_object.
    if (!m || m->spec.kind != ModelKind::Object || !(m->loaded || model_in_use(s, *m)))
        return 0;
    return create_from(s, Kind::Object, *m, placement).object;
}

ORMEL_MSABI void model_outfit_key(uint8_t* out, uint64_t hash, uint32_t zero) {
    auto& s = game_state();
    s.enter("model_outfit_key", {hash, zero});
    ModelState* m = model_by_hash(s, hash);
    // The key carries the model's index: slot 2 has index 0x1002 and key 0x6002. An unknown model
    // and one without a default outfit both give 0.
    const uint32_t key = m && m->spec.default_outfit ? 0x5000 + m->index : 0;
    std::memcpy(out, &key, 4);
}

ORMEL_MSABI void model_default_outfit(uint8_t* out, const uint8_t* key, uint32_t set, const uint8_t*, const uint8_t*,
                                      const uint8_t*) {
    auto& s = game_state();
    uint32_t k;
    std::memcpy(&k, key, 4);
    s.enter("model_default_outfit", {k, set});
    // A key of 0 from model_outfit_key is refused, so the caller must test for it before asking
    // for the outfit.
    if (set != 29 || k < 0x5000)
        wrong("model_default_outfit: unexpected key or outfit set");
    // Takes the index back out of the key: 0x6002 gives 0x1002 and the descriptor 0xD0001002.
    // Twelve bytes are written in all, the descriptor in eight and the tail in four.
    const uint64_t descriptor = 0xD0000000ull | (k - 0x5000);
    const uint32_t tail = 3;
    std::memcpy(out, &descriptor, 8);
    std::memcpy(out + 8, &tail, 4);
}

// ---- Removal --------------------------------------------------------------------------

ORMEL_MSABI uint64_t mission_holder(uint64_t object) {
    auto& s = game_state();
    s.enter("mission_holder", {object});
    EntityState* e = s.by_object(object);
    if (!e)
        return 0;
    auto it = s.spawning.mission_held.find(e->ref.id);
    // An entry set to false reads the same as no entry, so set_mission_held can take the mark off
    // again.
    return it != s.spawning.mission_held.end() && it->second ? 0x77 : 0;
}

ORMEL_MSABI bool ped_deletable(uint64_t ped, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e5, uint64_t f) {
    auto& s = game_state();
    s.enter("ped_deletable", {ped, a, b, c, d, e5, f});
    EntityState* e = s.by_object(ped);
    // Just the first argument decides; the others are logged. An unknown object is not deletable.
    return e && ped_state(s, *e).deletable;
}

// Shared by the three delete functions. An unknown object, one already deleted or one of another
// kind stops the run, so a double delete cannot pass unnoticed.
void delete_entity(Game::State& s, uint64_t object, Kind kind) {
    EntityState* e = s.by_object(object);
    if (!e || e->ref.kind != kind)
        wrong("deleting something that is not an entity of that kind");
    const EntityRef ref = e->ref; // removal frees the state it lives in
    Game::current()->remove(ref);
}

ORMEL_MSABI void delete_ped(uint64_t ped, uint32_t zero) {
    auto& s = game_state();
    s.enter("delete_ped", {ped, zero});
    delete_entity(s, ped, Kind::Ped);
}

ORMEL_MSABI bool vehicle_needed(uint32_t id) {
    auto& s = game_state();
    s.enter("vehicle_needed", {id});
    EntityState* e = s.by_id(id);
    if (!e || e->ref.kind != Kind::Vehicle)
        return false;
    // Read from the game's data at each call, so a changed player ped counts at once.
    const uint64_t player =
        *reinterpret_cast<uint64_t*>(s.base + entities::kData[static_cast<int>(entities::Data::PlayerPed)].rva);
    // The player in any seat makes the vehicle needed, whatever set_needed says; that flag decides
    // once no seat holds the player.
    for (const auto& [seat, ped] : vehicle_state(s, *e).occupants)
        if (EntityState* p = s.by_id(ped); p && p->ref.object == player)
            return true;
    return vehicle_state(s, *e).needed;
}

ORMEL_MSABI void delete_vehicle(uint64_t vehicle, uint32_t zero) {
    auto& s = game_state();
    s.enter("delete_vehicle", {vehicle, zero});
    delete_entity(s, vehicle, Kind::Vehicle);
}

ORMEL_MSABI void delete_object(uint64_t object) {
    auto& s = game_state();
    s.enter("delete_object", {object});
    delete_entity(s, object, Kind::Object);
}

} // namespace

// An overload beside the ones for other Fn types: the enum's type picks the table. A new function
// needs its case here, or asking for it ends in no_simulation.
void* function_target(Fn fn) {
    switch (fn) {
    case Fn::ModelLookup: return reinterpret_cast<void*>(&model_lookup);
    case Fn::ModelLoaded: return reinterpret_cast<void*>(&model_loaded);
    case Fn::RequestModel: return reinterpret_cast<void*>(&request_model);
    case Fn::ModelRequestFinished: return reinterpret_cast<void*>(&model_request_finished);
    case Fn::ReleaseModelRequest: return reinterpret_cast<void*>(&release_model_request);
    case Fn::PreparePedRecord: return reinterpret_cast<void*>(&prepare_ped_record);
    case Fn::CreatePed: return reinterpret_cast<void*>(&create_ped);
    case Fn::AfterPedCreated: return reinterpret_cast<void*>(&after_ped_created);
    case Fn::ReleasePedRecordValue: return reinterpret_cast<void*>(&release_ped_record_value);
    case Fn::ReleasePedRecordObject: return reinterpret_cast<void*>(&release_ped_record_object);
    case Fn::PrepareVehicleRecord: return reinterpret_cast<void*>(&prepare_vehicle_record);
    case Fn::CreateVehicle: return reinterpret_cast<void*>(&create_vehicle);
    case Fn::BeginVehicleSetup: return reinterpret_cast<void*>(&begin_vehicle_setup);
    case Fn::FinishVehicleSetup: return reinterpret_cast<void*>(&finish_vehicle_setup);
    case Fn::ReleaseVehicleRecordPart: return reinterpret_cast<void*>(&release_vehicle_record_part);
    case Fn::ReleaseVehicleRecordBlock: return reinterpret_cast<void*>(&release_vehicle_record_block);
    case Fn::ReleaseVehicleRecordValue: return reinterpret_cast<void*>(&release_vehicle_record_value);
    case Fn::CreateObject: return reinterpret_cast<void*>(&create_object);
    case Fn::ModelOutfitKey: return reinterpret_cast<void*>(&model_outfit_key);
    case Fn::ModelDefaultOutfit: return reinterpret_cast<void*>(&model_default_outfit);
    case Fn::MissionHolder: return reinterpret_cast<void*>(&mission_holder);
    case Fn::PedDeletable: return reinterpret_cast<void*>(&ped_deletable);
    case Fn::DeletePed: return reinterpret_cast<void*>(&delete_ped);
    case Fn::VehicleNeeded: return reinterpret_cast<void*>(&vehicle_needed);
    case Fn::DeleteVehicle: return reinterpret_cast<void*>(&delete_vehicle);
    case Fn::DeleteObject: return reinterpret_cast<void*>(&delete_object);
    case Fn::Count: break;
    }
    no_simulation(function_name(fn));
}

// ---- Glue and helpers -------------------------------------------------------------

void init_spawning(Game::State& s) {
    // The data slots must be committed before the values below are written into them.
    commit_data(s, spawning::kData);
    SpawningState& w = s.spawning;
    w.setup_host = s.heap_alloc(0x40);
    w.ped_record_methods = s.heap_alloc(0x40);
    *reinterpret_cast<uint64_t*>(w.ped_record_methods + spawning::kObjectReleaseSlot) =
        s.base + function_slot(spawning::Fn::ReleasePedRecordObject).rva;
    data_at<uint32_t>(s, spawning::Data::StreamingContext) = 0;
    // Not zero, so that create_vehicle can tell a copied counter from a field that was never
    // filled.
    data_at<uint32_t>(s, spawning::Data::CreationCounter) = 0x100;
    data_at<uint64_t>(s, spawning::Data::VehicleSetupHost) = w.setup_host;
    // Also not zero, so create_object stops a caller that passes 0 instead of reading the word.
    data_at<uint32_t>(s, spawning::Data::ObjectCreationWord) = 0x2A;
}

void stream_models(Game::State& s) {
    for (auto& [hash, m] : s.spawning.models) {
        // A model whose load_frames is kNever stays unloaded however long it is asked for.
        if (m.loaded || !m.streaming || m.spec.load_frames == kNever)
            continue;
        // Requested at frame 10 with 3 load frames, a model is loaded by the first run at frame 13
        // or later. With 0 it still waits for the next run, as request_model itself loads nothing.
        if (s.frame >= m.streaming_since + m.spec.load_frames)
            m.loaded = true;
    }
}

// Null if no model has the index. The pointer leads into the model table itself, so changes
// through it last.
ModelState* model_by_index(Game::State& s, uint32_t index) {
    for (auto& [hash, m] : s.spawning.models)
        if (m.index == index)
            return &m;
    return nullptr;
}

// ---- What tests see ----------------------------------------------------------

void Game::add_model(const ModelSpec& spec) {
    State& s = *state_;
    PoolState& p = s.pools[4];
    // A hash that already exists is given the full pool's answer without taking a slot, so both
    // failures share the one test below.
    const uint32_t slot = s.spawning.models.count(spec.hash) ? p.capacity : take_slot(p);
    if (slot == p.capacity) {
        std::fprintf(stderr, "stand-in game: no room for model %#llx (or it exists)\n",
                     static_cast<unsigned long long>(spec.hash));
        std::abort();
    }
    ModelState m;
    m.spec = spec;
    m.info = item_address(p, slot);
    // Built from the pool slot, so no two models share an index: slot 5 is 0x1005.
    m.index = 0x1000 + slot;
    m.loaded = spec.resident;
    // The record in pool memory repeats the hash and kind for readers that start from an entity;
    // model_of finds its hash here.
    auto* info = reinterpret_cast<spawning::ModelInfoRecord*>(m.info);
    info->hash = spec.hash;
    info->kind = spec.kind == ModelKind::Vehicle ? spawning::kModelKindVehicle
                 : spec.kind == ModelKind::Ped   ? spawning::kModelKindPed
                                                 : spawning::kModelKindObject;
    info->gender = spec.gender;
    s.spawning.models[spec.hash] = m;
}

bool Game::model_loaded(uint64_t hash) const {
    auto it = state_->spawning.models.find(hash);
    return it != state_->spawning.models.end() && it->second.loaded;
}

// The model must have been added: at() throws for an unknown hash.
uint32_t Game::model_index(uint64_t hash) const { return state_->spawning.models.at(hash).index; }

std::size_t Game::model_requests() const { return state_->spawning.requests.size(); }

std::map<std::string, std::int64_t> Game::unreleased() const {
    // Counts by kind, so two blocks still held show as one entry of 2. Bad releases join the same
    // map, which means that an empty result stands for everything given back and nothing released
    // wrongly.
    std::map<std::string, std::int64_t> out;
    for (const auto& [token, what] : state_->outstanding)
        ++out[what];
    if (!state_->spawning.requests.empty())
        out["model request"] = static_cast<std::int64_t>(state_->spawning.requests.size());
    for (const auto& [what, n] : state_->bad_releases)
        out[what] = n;
    return out;
}

EntityRef Game::place_object(uint64_t model_hash, const Vec& position) {
    State& s = *state_;
    // The model must exist but need not be loaded, so a test can have the world show a model that
    // nobody requested.
    const ModelState& m = s.spawning.models.at(model_hash);
    EntityRef ref = spawn(Kind::Object, EntitySpec{position});
    auto& f = *reinterpret_cast<spawning::EntityFields*>(ref.object);
    f.model_info = m.info;
    f.drawable = s.heap_alloc(sizeof(tasks::Drawable));
    return ref;
}

uint64_t Game::model_of(const EntityRef& e) const {
    const uint64_t info = reinterpret_cast<const spawning::EntityFields*>(e.object)->model_info;
    // An entity without a model has an info address of 0 and answers 0.
    return info ? reinterpret_cast<const spawning::ModelInfoRecord*>(info)->hash : 0;
}

void Game::set_model(const EntityRef& e, uint64_t model_hash) {
    // The reference is checked before its address is written through. Passing 0 takes the model
    // away; the drawable is left as it is.
    known_entity(*state_, e);
    reinterpret_cast<spawning::EntityFields*>(e.object)->model_info =
        model_hash ? state_->spawning.models.at(model_hash).info : 0;
}

void Game::set_population(const EntityRef& e, uint32_t type) {
    known_entity(*state_, e);
    // Replaces the whole field, so the bits below the shift become 0.
    reinterpret_cast<spawning::EntityFields*>(e.object)->population = type << spawning::kPopulationShift;
}

void Game::set_mission_held(const EntityRef& e, bool held) {
    known_entity(*state_, e);
    // Kept by id, apart from the entity's own state.
    state_->spawning.mission_held[e.id] = held;
}

void Game::set_deletable(const EntityRef& ped, bool deletable) {
    ped_state(*state_, known_entity(*state_, ped)).deletable = deletable;
}

void Game::set_needed(const EntityRef& vehicle, bool needed) {
    vehicle_state(*state_, known_entity(*state_, vehicle)).needed = needed;
}

void Game::set_vehicle_setup_host(bool present, bool accepts) {
    // The host object itself stays allocated, so it can be made present again at the same address.
    // Presence and acceptance are separate: a host may be there and still refuse.
    data_at<uint64_t>(*state_, spawning::Data::VehicleSetupHost) = present ? state_->spawning.setup_host : 0;
    state_->spawning.setup_accepts = accepts;
}

void Game::set_vehicle_setup_host_misaligned() {
    // Points four bytes into the real host, so a caller that passes it on to begin_vehicle_setup
    // is stopped. A call to set_vehicle_setup_host puts the proper value back.
    data_at<uint64_t>(*state_, spawning::Data::VehicleSetupHost) = state_->spawning.setup_host + 4;
}

// Looked at when create_vehicle runs, so vehicles already in the world keep their live bits.
void Game::set_vehicles_unlisted(bool unlisted) { state_->spawning.vehicles_unlisted = unlisted; }

bool Game::vehicle_setup_done(const EntityRef& vehicle) const {
    return vehicle_state(*state_, known_entity(*state_, vehicle)).setup_done;
}

} // namespace standin
