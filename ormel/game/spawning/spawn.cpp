/*
 * Creates peds, vehicles and objects by calling the game's own creation functions. Each spawn
 * checks the placement and the model, creates the entity and accepts it only if it can be looked
 * up as the expected kind. Peds and vehicles have their model loaded first and let go afterwards,
 * while an object's model must already be there. Two things finish later: a ped's default outfit
 * waits in context.pending_outfits, and a vehicle's creation record can wait in
 * context.vehicle_setups. drain_vehicle_setups must run regularly to complete those set-ups and
 * free their records.
 */
#include "ormel/game/spawning/spawn.h"

#include "ormel-rt/engine/engine.h"
#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/game_build/spawning.h"
#include "ormel-rt/host/host.h"
#include "ormel-rt/memory.h"
#include "ormel-rt/host/log.h"
#include "ormel/context.h"
#include "ormel/game/arguments.h"
#include "ormel/game/inventory/hash_display.h"
#include "ormel/game/spawning/outfits.h"
#include "ormel/game/entities/removal.h"
#include "ormel/game/tasks/seating.h"
#include "ormel/game/spawning/streaming.h"

namespace ormel {

namespace gb = game_build;

namespace {

using PreparePedRecordFn = void(ORMEL_MSABI*)(u8* record, const u32* model_index, const float* matrix);
using CreateFromRecordFn = u64(ORMEL_MSABI*)(u8* record);
using AfterPedCreatedFn = void(ORMEL_MSABI*)(u64 ped, u64 a, u64 b);
using ReleasePedRecordValueFn = void(ORMEL_MSABI*)(u64 value, u64* field);
using ObjectMethodFn = void(ORMEL_MSABI*)(u64 object);
using PrepareVehicleRecordFn = void(ORMEL_MSABI*)(u8* record);
using BeginVehicleSetupFn = bool(ORMEL_MSABI*)(u64 host, u64 vehicle, u8* record, u32 all);
using FinishVehicleSetupFn = void(ORMEL_MSABI*)(u64 vehicle, u8* record);
using ReleaseRecordPartFn = void(ORMEL_MSABI*)(u8* part);
using ReleaseRecordValueFn = void(ORMEL_MSABI*)(u64 value);
using CreateObjectFn = u64(ORMEL_MSABI*)(u64 model_hash, const float* matrix, u32 one, u32 word);
using DeleteWithFlagFn = void(ORMEL_MSABI*)(u64 object, u32 zero);
using ModelOutfitKeyFn = void(ORMEL_MSABI*)(u8* out16, u64 model_hash, u32 zero);
using ModelDefaultOutfitFn = void(ORMEL_MSABI*)(u8* out16, const u8* key, u32 set, const u8* zeroed16,
                                                const u8* zeroed32a, const u8* zeroed32b);

// Copying bytes allows any offset, aligned or not. T decides how many bytes are written, which is
// why callers spell it out: put<u16> writes two. Nothing checks bounds, so offset plus size must
// stay within the record.
template <typename T>
void put(u8* record, u64 offset, T value) {
    __builtin_memcpy(record + offset, &value, sizeof value);
}

template <typename T>
T get(const u8* record, u64 offset) {
    T value;
    __builtin_memcpy(&value, record + offset, sizeof value);
    return value;
}

// Right, forward, up and position rows, each followed by 0.
struct Placement {
    float m[16];
};

// The heading is in radians and turns about the z axis only. Heading 0 gives right (1, 0, 0) and
// forward (0, 1, 0); a quarter turn, about 1.571, gives right (0, 1, 0) and forward (-1, 0, 0).
Placement placement(const Vec3& p, float heading) {
    double s, c;
    math::sincos(heading, s, c);
    const float cs = static_cast<float>(c), sn = static_cast<float>(s);
    return {{cs, sn, 0, 0, -sn, cs, 0, 0, 0, 0, 1, 0, p.x, p.y, p.z, 0}};
}

bool finite_placement(const Vec3& position, float heading) { return finite(position) && math::finite(heading); }

// Stops a hash of the wrong kind, such as a vehicle's passed to spawn_ped, before its index can
// reach a creation record.
Result<ModelInfo> model_of_kind(u64 model_hash, ModelKind kind) {
    const auto model = find_model(model_hash);
    if (!model)
        return Error::unknown_model();
    if (model->kind != kind)
        return Error::wrong_model_kind();
    return *model;
}

// Gives back what the game left in a ped record: a value released by a game function, and an
// object released through its own method table. Either may be absent, and each address is checked
// before it is followed.
void clean_up_ped_record(u8* record) {
    const u64 value = get<u64>(record, gb::kPedRecordValueField);
    if (value != 0) {
        game_function<ReleasePedRecordValueFn>(gb::kFnReleasePedRecordValue)(
            value, reinterpret_cast<u64*>(record + gb::kPedRecordValueField));
        // Cleared so that the record no longer refers to a released value.
        put<u64>(record, gb::kPedRecordValueField, 0);
    }
    const u64 object = get<u64>(record, gb::kPedRecordObjectField);
    if (!game_address_ok(object))
        return;
    const u64 methods = game_read<u64>(object);
    if (!game_address_ok(methods))
        return;
    if (const u64 release = game_read<u64>(methods + gb::kPedRecordObjectRelease))
        reinterpret_cast<ObjectMethodFn>(release)(object);
}

// Expects a record from VehicleCreationRecord::prepared. The table of constants goes in first,
// then the fields set one by one, so the latter win if an offset occurs in both.
void write_vehicle_record(u8* record, u32 model_index, const Placement& where) {
    for (const gb::RecordField& f : gb::kVehicleRecordFields) {
        switch (f.kind) {
        case gb::FieldKind::Byte: put<u8>(record, f.offset, f.byte_value); break;
        case gb::FieldKind::U16: put<u16>(record, f.offset, f.u16_value); break;
        // A float field is stored from its 32-bit pattern, so both kinds are written the same way
        // with no number conversion.
        case gb::FieldKind::U32:
        case gb::FieldKind::F32: put<u32>(record, f.offset, f.u32_value); break;
        }
    }
    put<u32>(record, gb::kVehicleRecordModelIndexField, model_index);
    put<u32>(record, gb::kVehicleRecordField634, gb::kVehicleRecordValue634);
    put<u32>(record, gb::kVehicleRecordField638, gb::kVehicleRecordValue638);
    put<u16>(record, gb::kVehicleRecordField644, gb::kVehicleRecordValue644);
    __builtin_memcpy(record + gb::kVehicleRecordMatrixField, where.m, sizeof where.m);
    const u64 counter = game_image_base() + gb::kCreationCounter;
    // The game's counter is moved on and the new value goes into the record: 41 becomes 42 in both
    // places. After the largest u32 it wraps to 0.
    const u32 next = game_read<u32>(counter) + 1;
    game_write<u32>(counter, next);
    put<u32>(record, gb::kVehicleRecordCounterField, next);
    put<u8>(record, gb::kVehicleRecordField129, 0);
}

// A vehicle creation answered with an object the vehicle pool does not list: whatever the
// game made there is deleted again, unless it is a live entity of another kind (then it
// is not ours).
void give_back_unlisted_vehicle(u64 object) {
    if (!game_address_ok(object))
        return;
    for (EntityKind kind : {EntityKind::Ped, EntityKind::Object, EntityKind::Building})
        if (entity_of_object(kind, object))
            return;
    game_function<DeleteWithFlagFn>(gb::kFnDeleteVehicle)(object, 0);
}

// The object's model info names the model and the object is drawn.
bool object_of_model_in_use(u64 model_hash) {
    // Lets spawn_object accept a model whose index is not reported as loaded. An object with the
    // right model but no drawable proves nothing, so the search goes on past it.
    for (u64 object : pool_live_entities(pool_of(EntityKind::Object))) {
        const u64 info = game_read<u64>(object + gb::kEntityModelInfoField);
        if (!game_address_ok(info) || game_read<u64>(info + gb::kModelInfoHashField) != model_hash)
            continue;
        if (game_read<u64>(object + gb::kEntityDrawableField) != 0)
            return true;
    }
    return false;
}


} // namespace

// The record lives on the heap because the game may go on using its address after spawn_vehicle
// returns. It is zeroed before the game's own preparation runs, and the returned object owns it.
VehicleCreationRecord VehicleCreationRecord::prepared() {
    VehicleCreationRecord r;
    r.bytes_ = static_cast<u8*>(mem_alloc(gb::kVehicleRecordBytes, gb::kVehicleRecordAlign));
    __builtin_memset(r.bytes_, 0, gb::kVehicleRecordBytes);
    game_function<PrepareVehicleRecordFn>(gb::kFnPrepareVehicleRecord)(r.bytes_);
    return r;
}

// Only the pointer changes hands, so a record the game knows by address stays put while its
// VehicleSetup moves about in the list. A block already held is released first, and
// self-assignment does nothing.
VehicleCreationRecord& VehicleCreationRecord::operator=(VehicleCreationRecord&& o) noexcept {
    if (this != &o) {
        if (bytes_)
            release();
        bytes_ = o.bytes_;
        o.bytes_ = nullptr;
    }
    return *this;
}

VehicleCreationRecord::~VehicleCreationRecord() {
    // Empty after a move or an earlier release, so there is nothing to give back.
    if (!bytes_)
        return;
    // A context dropped after its game is gone has nothing left to give back there.
    if (game_address_ok(game_image_base()))
        release();
    else {
        mem_free(bytes_, gb::kVehicleRecordAlign);
        bytes_ = nullptr;
    }
}

void VehicleCreationRecord::release() {
    u8* r = bytes_;
    if (!r)
        return;
    // Cleared up front, which makes a second release, or the destructor after one, do nothing.
    bytes_ = nullptr;
    put<u64>(r, gb::kVehicleRecordRelease350Field, gb::kVehicleRecordRelease350Value);
    game_function<ReleaseRecordPartFn>(gb::kFnReleaseVehicleRecordPart)(r + gb::kVehicleRecordRelease280Field);
    put<u64>(r, gb::kVehicleRecordRelease158Field, gb::kVehicleRecordRelease158Value);
    put<u32>(r, gb::kVehicleRecordRelease144Field, 0);
    // The block is released while its pointer is still in the record; the field is zeroed only
    // afterwards.
    if (const u64 block = get<u64>(r, gb::kVehicleRecordRelease148Field))
        game_function<ReleaseRecordValueFn>(gb::kFnReleaseVehicleRecordBlock)(block);
    put<u32>(r, gb::kVehicleRecordRelease140Field, 0);
    put<u64>(r, gb::kVehicleRecordRelease148Field, 0);
    game_function<ReleaseRecordValueFn>(gb::kFnReleaseVehicleRecordValue)(
        get<u64>(r, gb::kVehicleRecordRelease130Field));
    put<u32>(r, gb::kVehicleRecordReleaseCCField, 0);
    if (const u64 block = get<u64>(r, gb::kVehicleRecordReleaseD0Field))
        game_function<ReleaseRecordValueFn>(gb::kFnReleaseVehicleRecordBlock)(block);
    // Last, because the steps above still read and write the record and hand parts of it to the
    // game.
    mem_free(r, gb::kVehicleRecordAlign);
}

Result<Ped> spawn_ped(ModCell& context, u64 now, u64 model_hash, const Vec3& position, float heading) {
    if (!finite_placement(position, heading))
        return Error::invalid_argument("position and heading must be finite");
    const ModelInfo model = TRY(model_of_kind(model_hash, ModelKind::Ped));
    // An error here returns before anything has been created, so the caller can repeat the call
    // with the same arguments.
    TRY(ensure_model_loaded(context, now, model_hash, model.index));

    const Placement where = placement(position, heading);
    // The stack is enough here: unlike a vehicle's, this record is cleaned up before the function
    // returns.
    alignas(16) u8 record[gb::kPedRecordBytes] = {};
    const u32 index = model.index;
    game_function<PreparePedRecordFn>(gb::kFnPreparePedRecord)(record, &index, where.m);
    // Written after the game has prepared the record, so that its preparation can't overwrite
    // these values.
    put<u16>(record, gb::kPedRecordField00, gb::kPedRecordValue00);
    put<u32>(record, gb::kPedRecordField04, gb::kPedRecordValue04);
    put<u16>(record, gb::kPedRecordField08, gb::kPedRecordValue08);
    put<u8>(record, gb::kPedRecordField60, gb::kPedRecordValue60);
    put<u8>(record, gb::kPedRecordField64, gb::kPedRecordValue64);
    put<u8>(record, gb::kPedRecordField69, gb::kPedRecordValue69);
    const u64 object = game_function<CreateFromRecordFn>(gb::kFnCreatePed)(record);
    if (game_address_ok(object))
        game_function<AfterPedCreatedFn>(gb::kFnAfterPedCreated)(object, 0, 0);
    // The record and the model are let go before the result is judged, so a refused creation
    // leaves neither behind.
    clean_up_ped_record(record);
    release_model_unless_kept(context, model_hash);

    // A non-zero answer is not enough: the object must also be recognised as a ped before it is
    // remembered or given an outfit.
    const auto ped = object != 0 ? Ped::of_object(object) : std::nullopt;
    if (!ped)
        return Error::refused("ped creation");
    remember_spawned(ped->object(), ped->handle());
    // Queued rather than applied, since the game may not have the outfit ready yet;
    // drain_pending_outfits puts it on.
    queue_spawn_outfit(context, now, *ped, ped->handle(), model_hash);
    log_fmt("spawned ped {} at ({:.1}, {:.1}, {:.1})", model_hash_display(model_hash), position.x, position.y,
            position.z);
    return *ped;
}

Result<Vehicle> spawn_vehicle(ModCell& context, u64 now, u64 model_hash, const Vec3& position, float heading) {
    if (!finite_placement(position, heading))
        return Error::invalid_argument("position and heading must be finite");
    const ModelInfo model = TRY(model_of_kind(model_hash, ModelKind::Vehicle));
    TRY(ensure_model_loaded(context, now, model_hash, model.index));

    VehicleCreationRecord record = VehicleCreationRecord::prepared();
    write_vehicle_record(record.bytes(), model.index, placement(position, heading));
    const u64 object = game_function<CreateFromRecordFn>(gb::kFnCreateVehicle)(record.bytes());
    // Works on this function's own record by reference. Once it has run, the record is empty and
    // the destructor has nothing left to do.
    auto refuse = [&]() -> Error {
        record.release();
        release_model_unless_kept(context, model_hash);
        return Error::refused("vehicle creation");
    };
    if (object == 0)
        return refuse();
    // Checked before the set-up sees the record: once the game holds it, it is no
    // longer ours to release.
    const auto vehicle = Vehicle::of_object(object);
    if (!vehicle) {
        give_back_unlisted_vehicle(object);
        return refuse();
    }

    const u64 setup_host = game_read<u64>(game_image_base() + gb::kVehicleSetupHost);
    // Without a usable host address the game function is not called at all, and the record is then
    // handled as not taken.
    const bool taken = game_address_ok(setup_host) && game_function<BeginVehicleSetupFn>(gb::kFnBeginVehicleSetup)(
                                                          setup_host, object, record.bytes(), gb::kBeginVehicleSetupAll);
    if (taken) {
        // The entry now owns the record and the model request.
        VehicleSetup setup;
        setup.model_held = true;
        setup.model_hash = model_hash;
        // The game was given this record's address, and the move keeps it valid until
        // drain_vehicle_setups releases it.
        setup.record = std::move(record);
        setup.vehicle = vehicle->object();
        setup.created_at = now;
        // Kept beside the address so that the drain can tell this vehicle from a later one at the
        // same place.
        setup.handle = vehicle->handle();
        context.borrow()->vehicle_setups.push_back(std::move(setup));
    } else {
        // The vehicle exists either way and is still returned; just the record and the model go
        // back now instead of later.
        record.release();
        release_model_unless_kept(context, model_hash);
    }
    log_fmt("spawned {} at ({:.1}, {:.1}, {:.1})", model_hash_display(model_hash), position.x, position.y, position.z);
    return *vehicle;
}

Result<Entity> spawn_object(u64 model_hash, const Vec3& position, float heading) {
    if (!finite_placement(position, heading))
        return Error::invalid_argument("position and heading must be finite");
    const auto model = find_model(model_hash);
    if (!model)
        return Error::unknown_model();
    if (model->kind != ModelKind::Object)
        return Error::wrong_model_kind();
    // There is no context here to request a model through, so it must already be loaded or be in
    // use by a drawn object. Otherwise the call fails at once and nothing is queued.
    if (!model_index_loaded(model->index) && !object_of_model_in_use(model_hash))
        return Error::model_not_loaded();

    const Placement where = placement(position, heading);
    const u32 word = game_read<u32>(game_image_base() + gb::kObjectCreationWord);
    const u64 object = game_function<CreateObjectFn>(gb::kFnCreateObject)(model_hash, where.m, 1, word);
    const auto entity = object != 0 ? entity_of_object(EntityKind::Object, object) : std::nullopt;
    if (!entity)
        return Error::refused("object creation");
    remember_spawned(entity->object, entity->handle);
    log_fmt("spawned object {} at ({:.1}, {:.1}, {:.1})", model_hash_display(model_hash), position.x, position.y,
            position.z);
    return *entity;
}

void queue_spawn_outfit(ModCell& context, u64 now, const Ped& ped, u32 pool_handle, u64 model_hash) {
    alignas(16) u8 key[16] = {};
    game_function<ModelOutfitKeyFn>(gb::kFnModelOutfitKey)(key, model_hash, 0);
    // A key whose first four bytes are 0 means there is no outfit to look up, and the ped is left
    // as created.
    if (get<u32>(key, 0) == 0)
        return;
    alignas(16) u8 out[16] = {};
    alignas(16) const u8 zeroed16[16] = {};
    alignas(16) const u8 zeroed32a[32] = {};
    alignas(16) const u8 zeroed32b[32] = {};
    game_function<ModelDefaultOutfitFn>(gb::kFnModelDefaultOutfit)(out, key, gb::kDefaultOutfitSet, zeroed16, zeroed32a,
                                                                   zeroed32b);
    // The answer is read as an 8-byte word followed by a 4-byte tail, the two parts of an
    // OutfitDescriptor; the last 4 bytes are ignored.
    const u64 descriptor = get<u64>(out, 0);
    const u32 tail = get<u32>(out, 8);
    // Both parts must be 0 to count as no outfit; a descriptor with just one of them set is
    // queued.
    if (descriptor == 0 && tail == 0)
        return;
    context.borrow()->pending_outfits.push_back({OutfitDescriptor{descriptor, tail}, ped.object(), now, pool_handle});
}

// Works in two passes: the first finishes set-ups whose vehicles are ready, the second frees
// entries that have reached their age limit. An entry that does both in one call is finished
// before its record goes.
void drain_vehicle_setups(ModContext& context, u64 now) {
    std::vector<VehicleSetup>& setups = context.vehicle_setups;
    if (setups.empty())
        return;
    for (VehicleSetup& s : setups) {
        // A finished entry stays in the list with its record until its lifetime is over, so this
        // flag is what stops a second finish.
        if (s.done)
            continue;
        const auto vehicle = Vehicle::of_object(s.vehicle);
        // An entry that fails here is skipped, not removed, and is looked at again on the next
        // pass until it expires.
        if (!vehicle || vehicle->handle() != s.handle || !vehicle_seating_ready(*vehicle))
            continue;
        game_function<FinishVehicleSetupFn>(gb::kFnFinishVehicleSetup)(s.vehicle, s.record.bytes());
        s.done = true;
    }
    for (usize i = 0; i < setups.size();) {
        // A clock behind created_at counts as age 0, so the entry stays. One whose age equals the
        // lifetime exactly is removed.
        if ((now > setups[i].created_at ? now - setups[i].created_at : 0) < kVehicleSetupLifetimeMs) {
            ++i;
            continue;
        }
        VehicleSetup gone = std::move(setups[i]);
        // The last entry fills the gap, so order is not kept: removing index 1 of four moves entry
        // 3 there. The index then stays put so that the moved entry is checked too. The test
        // avoids moving an entry onto itself.
        if (i + 1 != setups.size())
            setups[i] = std::move(setups.back());
        setups.pop_back();
        gone.record.release();
        // Pairs with the hold spawn_vehicle passed to this entry, which kept the model requested
        // for as long as the record lived.
        if (gone.model_held)
            release_model_request(context.model_requests, gone.model_hash, true);
    }
}

} // namespace ormel
