// What the events pump hands to a mod: events from the bus and the mod's own
// queue, game events derived from the player, entities that came or went; and the
// handler lists and zones a mod registers for them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/bus/values.h"
#include "ormel-rt/callable.h"
#include "ormel-rt/error.h"
#include "ormel/context.h"
#include "ormel/game/entities/entity.h"
#include "ormel/game/entities/seat.h"
#include "ormel/game/world/world_queries.h"

namespace ormel {

struct ReceivedEvent {
    std::string name;
    // Empty when the sender held no bus slot; this mod's id for its own queue.
    std::string sender;
    std::vector<EventValue> values;
};

// "*" as the name takes every event.
inline constexpr std::string_view kEveryEvent = "*";

using EventHandlerFn = Callable<Status(const CallCtx&, const ReceivedEvent&)>;
struct EventHandler {
    std::string name;
    EventHandlerFn handler;
};

enum class GameEventKind : u8 {
    PlayerSpawned = 0,
    PlayerDied = 1,
    PlayerModelChanged = 2,
    EnteredVehicle = 3,
    LeftVehicle = 4,
    SwitchedSeat = 5,
    WeaponChanged = 6,
    WantedLevelChanged = 7,
    InteriorChanged = 8,
    WaypointSet = 9,
    WaypointCleared = 10,
    WaypointReached = 11,
    ZoneEntered = 12,
    ZoneLeft = 13,
};

// "player_spawned", "player_died", ...: the name in log lines and profile scopes.
std::string_view game_event_name(GameEventKind kind);

// What the player holds: known while the game answered, the hash as it answered.
struct WeaponValue {
    bool known = false;
    u32 hash = 0;
    bool operator==(const WeaponValue&) const = default;
};

// One derived game event; only the fields of its kind mean anything.
struct GameEvent {
    GameEventKind kind = GameEventKind::PlayerSpawned;
    Entity entity;     // spawned: the player ped; entered, switched seat: the vehicle
    u64 old_model = 0; // model changed
    u64 new_model = 0;
    Seat old_seat; // left vehicle, switched seat
    Seat new_seat; // entered vehicle, switched seat
    WeaponValue old_weapon;
    WeaponValue new_weapon;
    u32 old_level = 0; // wanted level (0 while it cannot be read)
    u32 new_level = 0;
    Interior old_interior;
    Interior new_interior;
    float x = 0; // waypoint set, reached
    float y = 0;
    std::string zone; // zone entered, left
};

using GameEventHandler = Callable<Status(const CallCtx&, const GameEvent&)>;

// An entity as it was at the last sample that saw it; its game object is gone.
struct RemovedEntity {
    bool model_known = false;
    u64 model = 0;
    Entity entity;
};

using EntityCreatedFn = Callable<Status(const CallCtx&, const Entity&)>;
using EntityRemovedFn = Callable<Status(const CallCtx&, const RemovedEntity&)>;
struct EntityCreatedHandler {
    EntityKind kind = EntityKind::None;
    EntityCreatedFn handler;
};
struct EntityRemovedHandler {
    EntityKind kind = EntityKind::None;
    EntityRemovedFn handler;
};

// A named zone in metres. Sphere: centre x, y, z and radius; circle on the map:
// centre x, y and radius; box: minimum x, y, z, then maximum x, y, z.
struct EventZone {
    enum class Shape : u8 { Sphere = 0, Circle = 1, Box = 2 };
    std::string name;
    Shape shape = Shape::Sphere;
    float n[6] = {0, 0, 0, 0, 0, 0};
};

} // namespace ormel
