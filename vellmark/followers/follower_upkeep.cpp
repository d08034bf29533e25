/*
 * Decides, once per run, what each follower of the boss should do next. A run first gathers shared
 * facts: the boss's position, speed, vehicle and swimming state, the hostiles around him, and the
 * free seats in his vehicle. Each follower is then sorted into one case, starting with lost or
 * airborne and ending with on foot, and is given an order only when its activity, its distance and
 * the time since its last order call for one. The run's seat list is used up as followers claim
 * from it, so the order of the followers matters. Fight timing and health memory persist in the
 * mod state.
 */
#include "vellmark/followers/follower_upkeep.h"

#include <optional>
#include <vector>

#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/text/format.h"
#include "ormel-rt/game_build/tasks.h"
#include "ormel-rt/host/log.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/entity_writes.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/mod_commands.h"
#include "ormel/game/entities/player.h"
#include "ormel/game/world/probes.h"
#include "ormel/game/tasks/seating.h"
#include "ormel/game/tasks/tasks.h"
#include "ormel/game/entities/vehicles.h"
#include "ormel/game/world/world_queries.h"
#include "vellmark/core/fast_sin.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/followers/followers.h"
#include "vellmark/crew/ground.h"
#include "vellmark/followers/parachute_state.h"
#include "vellmark/crew/recruit_scan.h"
#include "vellmark/vehicles/usable_seats.h"

namespace ormel {

namespace {

namespace gb = game_build;

// How long after the boss steps out his followers in vehicles are left alone.
constexpr u64 kSettleMs = 1500;
// Minimum age of the last order before most orders are repeated, so that a task has time to take
// effect before it is replaced.
constexpr u64 kOrderSpacingMs = 4000;
constexpr u64 kWalkInWaitMs = 7000;
constexpr u64 kFightBackMs = 15000;
constexpr float kHostileRadiusM = 40.0f;
constexpr float kBossStillSpeed = 0.6f;
constexpr float kVehicleSlowSpeed = 2.0f;
// Waiting starts within 5.5 m but ends only beyond 8 m. The gap keeps a follower near the edge
// from switching back and forth.
constexpr float kWaitM = 5.5f;
constexpr float kResumeM = 8.0f;
constexpr float kRegroupM = 35.0f;
constexpr float kFarM = 45.0f;
constexpr float kSwimPullM = 14.0f;
constexpr float kWalkInM = 15.0f;
constexpr float kSeatingM = 80.0f;
constexpr float kLostDepthM = -2.0f;
// Stands in for a distance that could not be read. It lies beyond every range used here, so such a
// follower counts as far away.
constexpr float kUnreadableM = 999.0f;
constexpr u8 kSeatAttempts = 6;
constexpr u32 kHealthDrop = 3;
constexpr float kGoToBossSpeed = 40.0f;
constexpr float kHighAboveWaterM = 15.0f;
constexpr float kPartnerSeatM = 30.0f;

float distance_to(const Ped& ped, const Vec3& at) {
    Result<Vec3> p = ped_position(ped);
    return p.is_ok() ? math::distance(p.value(), at) : kUnreadableM;
}

// Any failure to read the task counts as not running, so callers may issue the order again.
bool task_runs(const Ped& ped, u32 type) {
    Result<TaskRef> ref = make_task_ref(ped, type);
    if (ref.is_error())
        return false;
    Result<TaskStatus> status = task_status(ref.value());
    return status.is_ok() && status.value() < kTaskFinished;
}

std::string status_debug(const Status& s) { return s.is_ok() ? std::string("Ok(())") : format("Err({:?})", s.error()); }

// Above the water level under it, as the game's water height answers there; 0 where the
// game has no usable height, so the rule never holds there.
float height_above_water(const Vec3& at) {
    Result<float> w = height_at(at.x, at.y);
    if (w.is_error() || !math::finite(w.value()) || w.value() == 0.0f)
        return 0.0f;
    // Water below zero is measured as zero. At z = 20, a level of 3 gives 17 and a level of -1
    // gives 20.
    return at.z - (w.value() > 0.0f ? w.value() : 0.0f);
}

bool parachuting(const Ped& ped) {
    if (!parachute_support_probe())
        return false;
    const ParachuteState p = ped_parachute_state(ped);
    // Either sign is enough: wearing a parachute, or a state that is not negative.
    return p.has_parachute == 1 || p.state >= 0;
}

// The other playable character standing near the boss, not in a vehicle: she gets the
// front passenger seat.
bool partner_needs_seat(ModCell& context, const Vec3& boss) {
    const std::optional<Handle> h = query_partner_ped(context);
    if (!h)
        return false;
    const std::optional<Ped> partner = ped_from_handle(*h);
    if (!partner)
        return false;
    Result<std::optional<Vehicle>> in = ped_vehicle(*partner);
    // A vehicle that cannot be read counts as no need for a seat, so no seat is held back on a
    // guess.
    if (in.is_error() || in.value())
        return false;
    return distance_to(*partner, boss) <= kPartnerSeatM;
}

// What one run knows about the boss. It is filled in before the first follower is handled and only
// read after that.
struct Boss {
    Ped ped;
    Vec3 at;
    float heading = 0;
    bool still = false;
    std::optional<Vehicle> vehicle;
    // True for the first 1500 ms of the boss being on foot.
    bool just_out = false;
    bool swimming = false;
};

// Where a follower is put back: behind its slot (2 m further back, on the ground) or on it.
Vec3 placement(const Boss& boss, u64 slot, bool behind) {
    const FormationOffset o = follower_offset(slot);
    const float s = fast_sin(boss.heading);
    // The cosine, taken as a sine a quarter turn ahead; the heading is therefore in radians.
    const float c = fast_sin(boss.heading + kPi / 2);
    const float forward = behind ? o.y - 2.0f : o.y;
    // Turns the slot offset by the boss's heading. For slot 0, placed behind, the offset is (1.6,
    // -4.6): heading 0 adds exactly that, while a quarter turn adds (4.6, 1.6).
    const float x = boss.at.x + o.x * c + forward * -s;
    const float y = boss.at.y + o.x * s + forward * c;
    return {x, y, behind ? ground_z_at(x, y, boss.at.z) : boss.at.z};
}

bool follow(const Ped& ped, const Boss& boss, u64 slot) {
    const FormationOffset o = follower_offset(slot);
    return task_follow_entity(ped, boss.ped, {o.x, o.y, 0}).is_ok();
}

// A ped fighting the boss, read once a run: every fighting follower picks among them.
struct Hostile {
    Ped ped;
    Vec3 at;
    // False when the position read failed; `at` is then a zero vector and must not be used for
    // distance.
    bool readable = false;
};

// Shared by all followers of one run. It refers to the caller's Boss and state, so it must not
// outlive update_followers.
struct Run {
    const CallCtx& ctx;
    ModState& s;
    u64 now;
    const Boss& boss;
    bool fighting = false;
    std::vector<Hostile> hostiles;
    std::vector<u8> seats; // free passenger seats, in the order they are handed out
    bool vehicle_slow = false;
    // Followers who found no seat left in this run; the notice afterwards prints this number.
    u64 seatless = 0;
};

void in_boss_vehicle(Run& run, Follower& f, const Ped& ped, u64 since) {
    // First run with the boss in a vehicle: a fresh count of attempts. Setting the order time to
    // zero makes the last order look old, so no earlier order delays this one.
    if (f.activity != BackupActivity::Riding) {
        f.activity = BackupActivity::Riding;
        f.seat_retries = 0;
        f.since_ms = 0;
        since = run.now;
    }
    Result<std::optional<Vehicle>> in = ped_vehicle(ped);
    // A follower already aboard claims nothing from the list; his seat was not free when the list
    // was built.
    if (in.is_ok() && in.value() && *in.value() == *run.boss.vehicle)
        return;
    if (run.seats.empty()) {
        ++run.seatless;
        return;
    }
    // The seat is claimed before it is known whether an order follows, so the next follower in
    // this run is not sent to the same one.
    const u8 seat = run.seats.front();
    run.seats.erase(run.seats.begin());
    const float d = distance_to(ped, run.boss.at);
    const bool entering = task_runs(ped, gb::kTaskEnterVehicle) && run.vehicle_slow;
    bool place = false;
    // Close to a slow vehicle, the first attempt is to walk in. If the order fails, the count
    // stays at 0 and the next run tries it again.
    if (d <= kWalkInM && run.vehicle_slow && f.seat_retries == 0) {
        if (task_enter_vehicle(ped, *run.boss.vehicle, seat, 1, kWalkInWaitMs).is_ok()) {
            f.seat_retries = 1;
            f.since_ms = run.now;
        }
        return;
    }
    // Nearby, a follower still walking in gets 7000 ms before he is put in the seat directly. If
    // he is not entering, or the vehicle has picked up speed, he is placed at once.
    if (d <= kWalkInM)
        place = !(entering && since <= kWalkInWaitMs);
    else
        place = d <= kSeatingM;
    // The walk-in counts as an attempt, so at most five placements follow it. The count starts
    // again once the boss is on foot.
    if (!place || f.seat_retries >= kSeatAttempts)
        return;
    (void)cancel_ped_tasks(ped);
    const Status seated = seat_ped(ped, *run.boss.vehicle, seat);
    log_fmt("vellmark: follower {} into seat {}: {}", f.soldier_id, seat, status_debug(seated));
    ++f.seat_retries;
    f.since_ms = run.now;
}

void out_of_vehicle(Run& run, Follower& f, const Ped& ped, const Vehicle& vehicle, u64 since) {
    if (run.boss.just_out)
        return;
    f.activity = BackupActivity::Following;
    if (task_runs(ped, gb::kTaskAttack) || since < kOrderSpacingMs)
        return;
    if (task_attack(ped, vehicle, 0).is_ok())
        f.since_ms = run.now;
}

void on_foot(Run& run, Follower& f, const Ped& ped, u64 since) {
    const Boss& boss = run.boss;
    // Left behind by the vehicle he was meant to ride in: he is moved up behind his slot before
    // his distance is measured below.
    if (f.activity == BackupActivity::Riding && distance_to(ped, boss.at) > kFarM)
        (void)set_ped_position(ped, placement(boss, f.slot, true));
    f.seat_retries = 0;
    const float d = distance_to(ped, boss.at);
    // Activity and order time change only if the order was accepted, so a refused follow order
    // does not hold back the next try.
    const auto followed = [&] {
        if (!follow(ped, boss, f.slot))
            return;
        f.activity = BackupActivity::Following;
        f.since_ms = run.now;
    };
    // Over 14 m from a swimming boss, the follower is set on his slot at the boss's own height,
    // not on the ground below.
    if (since >= kOrderSpacingMs && d > kSwimPullM && boss.swimming) {
        (void)set_ped_position(ped, placement(boss, f.slot, false));
        (void)follow(ped, boss, f.slot);
        f.activity = BackupActivity::Following;
        f.since_ms = run.now;
        log_fmt("vellmark: follower {} brought into the water by the swimming boss ({:.0} m off)", f.soldier_id, d);
        return;
    }
    // Beyond 45 m, rejoining the boss comes before the fight. A follower not yet Following is
    // ordered at once, others only every 4000 ms.
    if (run.fighting && d > kFarM) {
        if (since >= kOrderSpacingMs || f.activity != BackupActivity::Following)
            followed();
        return;
    }
    if (run.fighting) {
        if (f.activity == BackupActivity::Fighting && ped_in_combat_with(run.ctx.context, ped, std::nullopt))
            return;
        Result<Vec3> me = ped_position(ped);
        const Ped* target = nullptr;
        float best = 0;
        for (const Hostile& h : run.hostiles) {
            const float dh = me.is_ok() && h.readable ? math::distance(me.value(), h.at) : kUnreadableM;
            // The first hostile is taken whatever its distance, so one is chosen even when no
            // position could be read; after that only a strictly nearer one replaces it.
            if (!target || dh < best) {
                target = &h.ped;
                best = dh;
            }
        }
        const bool ordered = target ? task_go_to_entity(ped, *target).is_ok()
                                    : task_go_to(ped, boss.at, kGoToBossSpeed).is_ok();
        if (ordered) {
            f.activity = BackupActivity::Fighting;
            f.since_ms = run.now;
        }
        return;
    }
    const bool follow_runs = task_runs(ped, gb::kTaskFollowEntity);
    if (f.activity == BackupActivity::Waiting) {
        // Moving off ends the wait at once, without the order spacing, so followers do not lag
        // behind a boss who starts walking.
        if (!(boss.still && d <= kResumeM))
            followed();
        return;
    }
    if (boss.still && d <= kWaitM) {
        if (since < kOrderSpacingMs)
            return;
        (void)cancel_ped_tasks(ped);
        (void)task_wait_by(ped, boss.ped);
        f.activity = BackupActivity::Waiting;
        f.since_ms = run.now;
        return;
    }
    // A follow task that is running is left alone; it is renewed only when he has dropped more
    // than 35 m behind.
    if (f.activity == BackupActivity::Following && follow_runs) {
        if (since >= kOrderSpacingMs && d > kRegroupM)
            followed();
        return;
    }
    // The follow task has stopped, but the last order is recent: it gets its 4000 ms before
    // another is given.
    if (f.activity == BackupActivity::Following && since < kOrderSpacingMs)
        return;
    followed();
}

void one_follower(Run& run, Follower& f) {
    const std::optional<Ped> ped = ped_from_handle(f.ped);
    if (!ped || !entity_alive(*ped))
        return; // pruning takes it
    // An order time later than `now` gives 0 instead of a huge unsigned age.
    const u64 since = run.now > f.since_ms ? run.now - f.since_ms : 0;
    Result<Vec3> at = ped_position(*ped);
    bool lost = false;
    if (at.is_ok() && at.value().z < kLostDepthM) {
        Result<GroundZ> ground = script_ground_z(at.value());
        // Being deep is not enough: the probe must answer and find no ground. A failed probe does
        // not count as lost.
        lost = ground.is_ok() && !ground.value().found;
    }
    Result<std::optional<Vehicle>> seated = ped_vehicle(*ped);
    // Only a ped known to be out of any vehicle can count as high, so riding over a tall bridge
    // does not.
    const bool afoot = seated.is_ok() && !seated.value();
    const bool high = afoot && at.is_ok() && height_above_water(at.value()) > kHighAboveWaterM;
    // Falling or under a canopy: no order, unless it fell through the map.
    if (parachuting(*ped) && !(lost && !high)) {
        f.activity = BackupActivity::Following;
        return;
    }
    if (lost) {
        (void)cancel_ped_tasks(*ped);
        (void)set_ped_position(*ped, placement(run.boss, f.slot, true));
        return;
    }
    if (high) {
        f.activity = BackupActivity::Following;
        return;
    }
    if (run.boss.vehicle) {
        in_boss_vehicle(run, f, *ped, since);
        return;
    }
    Result<std::optional<Vehicle>> in = ped_vehicle(*ped);
    if (in.is_ok() && in.value()) {
        out_of_vehicle(run, f, *ped, *in.value(), since);
        return;
    }
    on_foot(run, f, *ped, since);
}

bool is_follower(const ModState& s, const Ped& ped) {
    Result<Handle> h = script_handle(ped);
    if (h.is_error())
        return false;
    for (const Follower& f : s.followers)
        if (f.ped == h.value())
            return true;
    return false;
}

} // namespace

void update_followers(const CallCtx& ctx, ModState& s, u64 now, Notices& notices) {
    if (s.followers.empty()) {
        // With no followers the health memory is dropped, so a wound taken while alone does not
        // start a fight when the next one joins.
        s.boss_health.known = 0;
        return;
    }
    const std::optional<Ped> boss_ped = player_ped();
    if (!boss_ped)
        return;
    Result<Vec3> boss_at = ped_position(*boss_ped);
    if (boss_at.is_error())
        return;
    Boss boss{*boss_ped, boss_at.value()};
    Result<float> heading = ped_heading(*boss_ped);
    boss.heading = heading.is_ok() ? heading.value() : 0.0f;
    Result<float> speed = entity_speed(*boss_ped);
    // An unreadable speed counts as standing still.
    boss.still = speed.is_error() || speed.value() < kBossStillSpeed;
    Result<std::optional<Vehicle>> seated = ped_vehicle(*boss_ped);
    if (seated.is_ok())
        boss.vehicle = seated.value();
    const bool on_foot = !boss.vehicle;
    if (boss.vehicle) {
        s.follow_update_ms = 0;
    } else {
        // Zero marks that the boss was last seen in a vehicle; the first run on foot stamps the
        // time that just_out is measured from.
        if (s.follow_update_ms == 0)
            s.follow_update_ms = now;
        boss.just_out = now - s.follow_update_ms < kSettleMs;
        Result<GroundZ> water = script_ground_z(boss.at);
        // Swimming needs a surface close to the boss and ground well below him. At z = 0, a
        // surface at 0.3 with ground at -6 counts; ground at -1 does not.
        boss.swimming = water.is_ok() && water.value().found && water.value().z > boss.at.z - 1.2f &&
                        water.value().z < boss.at.z + 2.5f &&
                        ground_z_at(boss.at.x, boss.at.y, boss.at.z) < boss.at.z - 1.5f;
    }

    Run run{ctx, s, now, boss};
    Result<u32> health = script_health(*boss_ped);
    if (health.is_ok()) {
        // The drop must exceed 3 points: from 200 to 197 is ignored, 196 counts.
        if (s.boss_health.known && s.boss_health.last > health.value() + kHealthDrop && !s.hang_out && on_foot)
            s.fight_back_until = now + kFightBackMs;
        // Recorded even when the drop is not acted on, so damage taken while hanging out or riding
        // is not counted later.
        s.boss_health.last = health.value();
    }
    s.boss_health.known = health.is_ok() ? 1 : 0;
    if (on_foot && !s.hang_out) {
        Result<std::vector<Ped>> near = peds_near(boss.at, kHostileRadiusM);
        // Followers are left out, so one who has turned on the boss does not become a target for
        // the rest.
        if (near.is_ok())
            for (const Ped& p : near.value())
                if (entity_alive(p) && !is_follower(s, p) && ped_in_combat_with(ctx.context, p, *boss_ped)) {
                    Result<Vec3> at = ped_position(p);
                    run.hostiles.push_back({p, at.is_ok() ? at.value() : Vec3{}, at.is_ok()});
                }
        if (!run.hostiles.empty())
            s.fight_back_until = now + kFightBackMs;
    }
    // Fighting lasts 15000 ms past the latest sign of it, so it does not stop the moment no
    // hostile is listed.
    run.fighting = !s.hang_out && now < s.fight_back_until;

    if (boss.vehicle) {
        const u32 usable = usable_seat_count(*boss.vehicle);
        const u32 lowest = partner_needs_seat(ctx.context, boss.at) ? 1 : 0;
        // Seats are listed from the highest number down. With 3 usable seats that is 2, 1, 0, or
        // 2, 1 when seat 0 is kept for the partner. The test comes before the decrement, so a
        // count of 0 ends the loop.
        for (u32 n = usable; n-- > lowest;) {
            Result<bool> free = is_seat_free(*boss.vehicle, Seat::passenger(static_cast<u8>(n)));
            if (free.is_ok() && free.value())
                run.seats.push_back(static_cast<u8>(n));
        }
        Result<float> vspeed = entity_speed(*boss.vehicle);
        run.vehicle_slow = vspeed.is_error() || vspeed.value() < kVehicleSlowSpeed;
    }

    for (Follower& f : s.followers)
        one_follower(run, f);

    if (!boss.vehicle) {
        s.noseat_memo.reset();
        return;
    }
    Result<Handle> vehicle_handle = script_handle(*boss.vehicle);
    const Handle vh = vehicle_handle.is_ok() ? vehicle_handle.value() : Handle{};
    // One notice per vehicle: the memo holds until the boss is on foot or in another vehicle, even
    // if the number without seats changes.
    if (run.seatless > 0 && !(s.noseat_memo && s.noseat_memo->vehicle == vh)) {
        notices.notify(format("No seat for {} of your soldiers in this car: they'll catch up with you when you get out.",
                              run.seatless));
        s.noseat_memo = NoSeatMemo{run.seatless, vh};
    }
}

} // namespace ormel
