// Creating peds, vehicles and objects through the game's own creation functions,
// and the follow-up a new vehicle leaves for the tick. Every failure after the game
// was asked leaves nothing behind: the creation record is released and the model
// request given back unless it is kept.
#pragma once

#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel-rt/error.h"
#include "ormel/game/entities/entity.h"

namespace ormel {

class ModCell;
struct ModContext;

// The game's 2048-byte vehicle creation record, from the host allocator. Releasing
// it gives the game's parts of it back and frees the memory; an owner that still
// holds it at its end releases it then (only while a game is linked).
class VehicleCreationRecord {
public:
    VehicleCreationRecord() = default;
    // A zeroed record prepared by the game.
    static VehicleCreationRecord prepared();
    VehicleCreationRecord(VehicleCreationRecord&& o) noexcept : bytes_(o.bytes_) { o.bytes_ = nullptr; }
    VehicleCreationRecord& operator=(VehicleCreationRecord&& o) noexcept;
    VehicleCreationRecord(const VehicleCreationRecord&) = delete;
    VehicleCreationRecord& operator=(const VehicleCreationRecord&) = delete;
    ~VehicleCreationRecord();

    u8* bytes() const { return bytes_; }
    explicit operator bool() const { return bytes_ != nullptr; }
    void release();

private:
    u8* bytes_ = nullptr;
};

// A vehicle just created, until it is 3000 ms old.
struct VehicleSetup {
    bool model_held = false; // the entry gives the model request back (unless kept)
    u64 model_hash = 0;
    VehicleCreationRecord record;
    u64 vehicle = 0; // object address
    u64 created_at = 0;
    u32 handle = 0; // pool handle
    bool done = false;
};

inline constexpr u64 kVehicleSetupLifetimeMs = 3000;

// InvalidArgument, UnknownModel, WrongModelKind, ModelStreaming (a request is then
// out), the request's Refused, or Refused "ped creation".
Result<Ped> spawn_ped(ModCell& context, u64 now, u64 model_hash, const Vec3& position, float heading);
// As spawn_ped, with Refused "vehicle creation".
Result<Vehicle> spawn_vehicle(ModCell& context, u64 now, u64 model_hash, const Vec3& position, float heading);
// No request is made: the model must be loaded or in use by a live object
// (ModelNotLoaded otherwise); Refused "object creation".
Result<Entity> spawn_object(u64 model_hash, const Vec3& position, float heading);

// Queues the model's default outfit for a new ped, when the model has one.
void queue_spawn_outfit(ModCell& context, u64 now, const Ped& ped, u32 pool_handle, u64 model_hash);

// Frame upkeep: a vehicle whose seats are ready gets the game's set-up completion;
// every entry 3000 ms old goes, its record released and the model given back.
void drain_vehicle_setups(ModContext& context, u64 now);

} // namespace ormel
