/*
 * Reads the player into a sample and turns the differences between two samples into game events.
 * The comparison works on plain data: ped, vehicle and state changes come first, then the
 * waypoint, then the zones. The watch carries what one sample cannot tell, namely the previous
 * sample, the waypoint last reported as reached and the names of the zones the player is in. Each
 * comparison ends by making the new sample the stored one, so a change is measured against the
 * sample just before it.
 */
#include "ormel/events/player_watch.h"

#include <algorithm>

#include "ormel-rt/engine/engine_math.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/ped_state.h"
#include "ormel/game/entities/player.h"
#include "ormel/game/tasks/seating.h"
#include "ormel/game/inventory/weapons.h"

namespace ormel {

namespace {

// The smaller radius applies while the waypoint is still set, the wider one in the sample where it
// has vanished.
constexpr float kReachedMetres = 25.0f;
constexpr float kReachedWhenClearedMetres = 60.0f;

// The handle is compared too, so another entity at a reused address does not pass for the old one.
bool same_entity(const Entity& a, const Entity& b) { return a.object == b.object && a.handle == b.handle; }

// Distance on the map (x and y only) at most `metres`.
bool within_on_map(const Vec3& p, const MapPoint& w, float metres) {
    // Squared distances are compared, which gives the same answer as the distances without a
    // square root.
    const float dx = p.x - w.x, dy = p.y - w.y;
    return dx * dx + dy * dy <= metres * metres;
}

GameEvent event(GameEventKind kind) {
    GameEvent e;
    e.kind = kind;
    return e;
}

bool zone_exists(std::span<const EventZone> zones, const std::string& name) {
    return std::any_of(zones.begin(), zones.end(), [&](const EventZone& z) { return z.name == name; });
}

// The caller must have checked n.ped. A different ped, or a first one after a sample without any,
// counts as a spawn; for the same ped only a flip of the dead flag raises an event.
void compare_ped(const PlayerSample& o, const PlayerSample& n, std::vector<GameEvent>& out) {
    if (o.ped && same_entity(*o.ped, *n.ped)) {
        if (!o.dead && n.dead) {
            out.push_back(event(GameEventKind::PlayerDied));
        } else if (o.dead && !n.dead) {
            out.push_back(event(GameEventKind::PlayerSpawned));
            out.back().entity = *n.ped;
        }
    } else {
        out.push_back(event(GameEventKind::PlayerSpawned));
        out.back().entity = *n.ped;
    }
    // With no earlier ped there is no model to have changed from. A model readable in only one of
    // the samples still differs, and the unread side is reported as 0.
    if (o.ped && o.model != n.model) {
        out.push_back(event(GameEventKind::PlayerModelChanged));
        out.back().old_model = o.model.value_or(0);
        out.back().new_model = n.model.value_or(0);
    }
}

void compare_vehicle(const PlayerSample& o, const PlayerSample& n, std::vector<GameEvent>& out) {
    const auto& ov = o.vehicle;
    const auto& nv = n.vehicle;
    auto entered = [&] {
        // A vehicle that failed its check when sampled is not handed to handlers. The left event
        // carries only a seat, so it needs no such test.
        if (!nv->live)
            return;
        out.push_back(event(GameEventKind::EnteredVehicle));
        out.back().new_seat = nv->seat;
        out.back().entity = nv->vehicle;
    };
    auto left = [&] {
        out.push_back(event(GameEventKind::LeftVehicle));
        out.back().old_seat = ov->seat;
    };
    if (!ov && nv) {
        entered();
    } else if (ov && !nv) {
        left();
    } else if (ov && nv) {
        // Going straight from one vehicle to another between samples raises both events, the left
        // one first.
        if (!same_entity(ov->vehicle, nv->vehicle)) {
            left();
            entered();
        } else if (ov->seat != nv->seat && nv->live) {
            out.push_back(event(GameEventKind::SwitchedSeat));
            out.back().old_seat = ov->seat;
            out.back().new_seat = nv->seat;
            out.back().entity = nv->vehicle;
        }
    }
}

void compare_state(const PlayerSample& o, const PlayerSample& n, std::vector<GameEvent>& out) {
    // Two unknown weapons never count as a change, whatever their hashes; known against unknown
    // does.
    if ((o.weapon.known || n.weapon.known) && o.weapon != n.weapon) {
        out.push_back(event(GameEventKind::WeaponChanged));
        out.back().old_weapon = o.weapon;
        out.back().new_weapon = n.weapon;
    }
    // A level that stops being readable is a change as well: 2 and then empty is reported as 2 to
    // 0.
    if (o.wanted != n.wanted) {
        out.push_back(event(GameEventKind::WantedLevelChanged));
        out.back().old_level = o.wanted.value_or(0);
        out.back().new_level = n.wanted.value_or(0);
    }
    // As for the weapon: being inside plays the part of being known.
    if ((o.interior.inside || n.interior.inside) && o.interior != n.interior) {
        out.push_back(event(GameEventKind::InteriorChanged));
        out.back().old_interior = o.interior;
        out.back().new_interior = n.interior;
    }
}

} // namespace

bool inside_zone(const EventZone& z, const Vec3& p) {
    switch (z.shape) {
    case EventZone::Shape::Sphere: {
        // Squaring drops the sign, so a radius of -5 would act as 5; the second test keeps such a
        // zone empty.
        return math::distance_sq(p, Vec3{z.n[0], z.n[1], z.n[2]}) <= z.n[3] * z.n[3] && z.n[3] >= 0;
    }
    case EventZone::Shape::Circle: {
        const float dx = p.x - z.n[0], dy = p.y - z.n[1];
        return dx * dx + dy * dy <= z.n[2] * z.n[2] && z.n[2] >= 0;
    }
    case EventZone::Shape::Box:
        // A box whose minimum exceeds its maximum on some axis contains no point.
        return p.x >= z.n[0] && p.y >= z.n[1] && p.z >= z.n[2] && p.x <= z.n[3] && p.y <= z.n[4] && p.z <= z.n[5];
    }
    return false;
}

PlayerSample read_player_sample() {
    PlayerSample s;
    // Read before the ped, so that a sample without a ped still carries the waypoint.
    s.waypoint = map_waypoint();
    const std::optional<Ped> ped = player_ped();
    if (!ped)
        return s;
    s.ped = ped->entity();
    if (Result<LifeState> life = ped_life_state(*ped); life.is_ok())
        s.dead = life.value().state_class == 2 || life.value().state_class == 3;
    s.model = entity_model(*ped);
    // A NaN coordinate would fail the zone tests and look like leaving a zone; an empty position
    // skips those tests instead.
    if (Result<Vec3> p = ped_position(*ped);
        p.is_ok() && math::finite(p.value().x) && math::finite(p.value().y) && math::finite(p.value().z))
        s.position = p.value();
    if (Result<std::optional<SeatedIn>> seated = ped_vehicle_seat(*ped); seated.is_ok() && seated.value()) {
        const SeatedIn& in = *seated.value();
        s.vehicle = PlayerVehicle{in.vehicle.entity(), in.seat, check_reference(in.vehicle).is_ok()};
    }
    if (Result<HeldWeapon> w = ped_weapon(*ped); w.is_ok())
        s.weapon = WeaponValue{true, w.value().hash};
    if (Result<u32> level = wanted_level(*ped); level.is_ok())
        s.wanted = level.value();
    if (Result<Interior> in = entity_interior(*ped); in.is_ok())
        s.interior = in.value();
    return s;
}

std::vector<GameEvent> compare_player_samples(PlayerWatch& w, PlayerSample n, std::span<const EventZone> zones) {
    std::vector<GameEvent> out;
    // Zones are not looked at here either: a player who starts inside one gets its entered event
    // from the second sample.
    if (!w.last) {
        w.last = std::move(n);
        return out;
    }
    const PlayerSample& o = *w.last;
    // Only the latest reached point is remembered, and it is compared by value.
    auto reported = [&](const MapPoint& p) { return w.reached && w.reached_at == p; };
    // Without a ped these changes are not raised, yet the sample is still stored, so the ped's
    // return is reported as a spawn.
    if (n.ped) {
        compare_ped(o, n, out);
        compare_vehicle(o, n, out);
        compare_state(o, n, out);
        // Moving the waypoint raises only the set event, with the new point and no cleared event.
        if (n.waypoint && (!o.waypoint || *o.waypoint != *n.waypoint)) {
            out.push_back(event(GameEventKind::WaypointSet));
            out.back().x = n.waypoint->x;
            out.back().y = n.waypoint->y;
        } else if (o.waypoint && !n.waypoint) {
            // A waypoint that vanishes near the player counts as reached: at 40 m, outside 25 but
            // within 60, reached is raised and then cleared.
            if (n.position && within_on_map(*n.position, *o.waypoint, kReachedWhenClearedMetres) &&
                !reported(*o.waypoint)) {
                out.push_back(event(GameEventKind::WaypointReached));
                out.back().x = o.waypoint->x;
                out.back().y = o.waypoint->y;
                w.reached = true;
                w.reached_at = *o.waypoint;
            }
            out.push_back(event(GameEventKind::WaypointCleared));
        }
    }
    if (n.position && n.waypoint && within_on_map(*n.position, *n.waypoint, kReachedMetres) && !reported(*n.waypoint)) {
        out.push_back(event(GameEventKind::WaypointReached));
        out.back().x = n.waypoint->x;
        out.back().y = n.waypoint->y;
        w.reached = true;
        w.reached_at = *n.waypoint;
    }
    // A zone no longer registered is forgotten without a left event, even when the position is
    // unknown.
    std::erase_if(w.zones_in, [&](const std::string& name) { return !zone_exists(zones, name); });
    if (n.position) {
        for (const EventZone& z : zones) {
            auto in = std::find(w.zones_in.begin(), w.zones_in.end(), z.name);
            const bool inside = inside_zone(z, *n.position);
            if (inside && in == w.zones_in.end()) {
                out.push_back(event(GameEventKind::ZoneEntered));
                out.back().zone = z.name;
                w.zones_in.push_back(z.name);
            } else if (!inside && in != w.zones_in.end()) {
                out.push_back(event(GameEventKind::ZoneLeft));
                out.back().zone = z.name;
                w.zones_in.erase(in);
            }
        }
    }
    // Must come after the last use of `o`, which refers to the sample being overwritten here.
    w.last = std::move(n);
    return out;
}

} // namespace ormel
