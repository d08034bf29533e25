// References to game entities. An entity is a plain value that may outlive the
// object it names, so every use checks it against the game's pools again.
#pragma once

#include <optional>

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"

namespace ormel {

// The kind of an entity, which is also the index of its pool.
enum class EntityKind : u8 { Ped = 0, Vehicle = 1, Object = 2, Building = 3, None = 255 };

inline constexpr u32 kModelInfoPool = 4;

inline u32 pool_of(EntityKind kind) { return static_cast<u32>(kind); }

struct Entity {
    u64 object = 0;
    u32 handle = 0; // pool handle: generation bits | index
    EntityKind kind = EntityKind::None;

    bool operator==(const Entity&) const = default;
};

// The entity when `object` is a live item of the kind's pool.
std::optional<Entity> entity_of_object(EntityKind kind, u64 object);

// Success while the reference still names the live object it was made for;
// EntityGone with the reference's address otherwise (a slot the game freed and
// reused has other generation bits). Reads the pools afresh, never calls the game.
Status check_reference(const Entity& entity);

// A ped or vehicle reference, made only by a lookup that found a live object of
// that kind.
template <EntityKind K>
class TypedEntity {
public:
    static std::optional<TypedEntity> of_object(u64 object) {
        auto e = entity_of_object(K, object);
        if (!e)
            return std::nullopt;
        return TypedEntity(*e);
    }

    u64 object() const { return entity_.object; }
    u32 handle() const { return entity_.handle; }
    const Entity& entity() const { return entity_; }
    operator const Entity&() const { return entity_; }
    bool operator==(const TypedEntity&) const = default;

private:
    explicit TypedEntity(const Entity& e) : entity_(e) {}
    Entity entity_;
};

using Ped = TypedEntity<EntityKind::Ped>;
using Vehicle = TypedEntity<EntityKind::Vehicle>;

} // namespace ormel
