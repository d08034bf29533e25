/*
 * Runs the mod's whole tick in a fixed order, from the job clock to the periodic save, and holds
 * the clock, called-vehicle and unlock steps itself. ModTickTask is the timer's entry: it calls
 * tick_world and then asks for its next run. Each step works on the one shared ModState through a
 * borrow that lasts for a step or a small group. Steps that have something to tell the player fill
 * a Notices object, which is shown once that borrow has ended. The order matters, since later
 * steps read the game minutes, vehicles and ops that earlier ones have just changed.
 */
#include "vellmark/tick/mod_tick.h"

#include "ormel-rt/engine/engine.h"
#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/text/format.h"
#include "ormel-rt/game_build/blip_colours.h"
#include "ormel-rt/game_build/mod_tick.h"
#include "ormel-rt/host/log.h"
#include "ormel/game/world/blips.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/entities/player.h"
#include "ormel/game/world/screen_text.h"
#include "vellmark/controls/controls.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/core/saturating.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/followers/follower_upkeep.h"
#include "vellmark/followers/followers.h"
#include "vellmark/jobs/job_report.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/testscript/quicktest.h"
#include "vellmark/tick/tick_steps.h"
#include "vellmark/vehicles/garage_classes.h"
#include "vellmark/vehicles/vehicle_services.h"

namespace ormel {

namespace {

constexpr u64 kMinutesPerDay = 1440;
// In game minutes, so thirteen hours. A clock set back an hour reads as 1380 minutes forward and
// falls above this limit.
constexpr u64 kLongestCountedJump = 780;
constexpr u64 kFrozenMinuteMs = 5000;
constexpr u64 kFrozenGapMs = 10000;
constexpr u64 kAutosaveMs = 60000;
constexpr u32 kBoardHelpMs = 5000;

struct Boss {
    Ped ped;
    Vec3 position;
};

// The boss counts as usable only with both a ped and a readable position, so callers can use the
// position without a further check.
std::optional<Boss> usable_boss() {
    std::optional<Ped> ped = player_ped();
    if (!ped)
        return std::nullopt;
    Result<Vec3> at = ped_position(*ped);
    if (at.is_error())
        return std::nullopt;
    return Boss{*ped, at.value()};
}

// A failed read and being on foot both come back as none.
std::optional<Vehicle> vehicle_of(const Ped& ped) {
    Result<std::optional<Vehicle>> in = ped_vehicle(ped);
    return in.is_ok() ? in.value() : std::nullopt;
}

// Step 3.
void led_job_blips(ModState& s, const std::optional<Boss>& boss) {
    for (ActiveOp& op : s.active_ops) {
        if (!op.led || !op.target_pos || op.blip)
            continue;
        // The target holds only x and y, so the boss's height stands in for z, or 0 while he is
        // missing.
        const Vec3 at{op.target_pos->x, op.target_pos->y, boss ? boss->position.z : 0.0f};
        Result<u32> blip = add_blip(game_build::kLedJobTargetSprite, at);
        if (blip.is_error())
            continue; // tried again next tick
        (void)set_blip_colour(blip.value(), game_build::kBlipColourRed);
        (void)set_blip_name(blip.value(), job_kind_name(op.kind));
        // Storing the blip is what stops the next tick from adding a second one for the same op.
        op.blip = blip.value();
    }
}

// How close the boss must stand to board a called vehicle, by its garage kind's class.
float boarding_distance_m(u64 kind) {
    // The bound check keeps an unknown kind from reading past the class table; it is treated as a
    // car, giving 10 m.
    switch (kind < kGarageKindCount ? kGarageKindClasses[kind] : VehicleClass::Car) {
    case VehicleClass::Boat: return 14.0f;
    case VehicleClass::Helicopter:
    case VehicleClass::Plane:
    case VehicleClass::Seaplane: return 12.0f;
    case VehicleClass::Car: break;
    }
    return 10.0f;
}

bool stage_in(RideStage stage, std::initializer_list<RideStage> stages) {
    for (RideStage s : stages)
        if (s == stage)
            return true;
    return false;
}

struct DriverSeat {
    bool living = false;
    bool in = false;
};

// Both flags stay false when there is no driver or his handle no longer resolves. A driver counts
// as living from 1 health up, and as in only when he sits in this very vehicle.
DriverSeat driver_seat(const std::optional<Handle>& driver, const Vehicle& vehicle) {
    DriverSeat seat;
    std::optional<Ped> ped = driver ? ped_from_handle(*driver) : std::nullopt;
    if (!ped)
        return seat;
    Result<Health> health = entity_health(*ped);
    seat.living = health.is_ok() && health.value().current >= 1.0f;
    std::optional<Vehicle> in = vehicle_of(*ped);
    seat.in = in && *in == vehicle;
    return seat;
}

// Step 7.3, over the records kept by the pass.
void boarding_watch(const CallCtx& ctx, ModState& s, const std::vector<CalledVehicle>& list, const Boss& boss) {
    std::optional<Handle> a;
    std::optional<Handle> b;
    for (const CalledVehicle& v : list) {
        if (a || (v.kind != 4 && v.kind != 8) ||
            !stage_in(v.stage, {RideStage::Waiting, RideStage::Arrived, RideStage::Parked}) || !v.vehicle)
            continue;
        std::optional<Vehicle> car = vehicle_from_handle(*v.vehicle);
        Result<Vec3> at = car ? vehicle_position(*car) : Result<Vec3>(Error::entity_gone());
        if (at.is_ok() && math::distance(at.value(), boss.position) <= 14.0f)
            a = v.vehicle;
    }
    for (const CalledVehicle& v : list) {
        if (b || !v.vehicle || !v.driver ||
            !stage_in(v.stage, {RideStage::Driving, RideStage::Waiting, RideStage::Arrived, RideStage::Parked}))
            continue;
        std::optional<Vehicle> car = vehicle_from_handle(*v.vehicle);
        if (!car)
            continue;
        DriverSeat seat = driver_seat(v.driver, *car);
        Result<Vec3> at = vehicle_position(*car);
        if (seat.living && seat.in && at.is_ok() &&
            math::distance(at.value(), boss.position) <= boarding_distance_m(v.kind))
            b = v.vehicle;
    }
    // The meeting's SUV is only a fallback, used when no called vehicle qualifies.
    if (!b && s.meeting &&
        (s.meeting->state == MeetingState::Approaching || s.meeting->state == MeetingState::WaitingForBoss) &&
        s.meeting->suv && s.meeting->driver) {
        if (std::optional<Vehicle> suv = vehicle_from_handle(*s.meeting->suv)) {
            DriverSeat seat = driver_seat(s.meeting->driver, *suv);
            Result<Vec3> at = vehicle_position(*suv);
            if (seat.living && seat.in && at.is_ok() && math::distance(at.value(), boss.position) <= 10.5f)
                b = s.meeting->suv;
        }
    }
    // Read before the watch is overwritten, so the help text and the log line below come when a
    // watch begins and not on every tick while it lasts.
    const bool watch_was_none = !s.boarding_watch;
    s.vehicle_mark = b;
    // If a and b are the same vehicle the mark already covers it, so the watch stays empty.
    s.boarding_watch = a && !(b && *a == *b) ? a : std::nullopt;
    if (!a || !watch_was_none)
        return;
    if (s.boarding_watch)
        (void)show_help_text(format("{}: board your speedboat.", enter_button_name(resolve_prompt_style(ctx))),
                             kBoardHelpMs);
    if (b)
        return;
    // Looks up the record of a again to log why it did not qualify as b. This is reached only with
    // a boat nearby and no b.
    for (const CalledVehicle& v : list) {
        if (!v.vehicle || !(*v.vehicle == *a))
            continue;
        std::optional<Vehicle> car = vehicle_from_handle(*v.vehicle);
        DriverSeat seat = car ? driver_seat(v.driver, *car) : DriverSeat{};
        Result<Vec3> at = car ? vehicle_position(*car) : Result<Vec3>(Error::entity_gone());
        log_fmt("vellmark: boat by the boss but no passenger boarding: stage {}, driver (living, in) ({}, {}), "
                "boat (addr, dist) ({}, {})",
                ride_stage_name(v.stage), seat.living, seat.in, car ? car->object() : 0,
                at.is_ok() ? math::distance(at.value(), boss.position) : 0.0f);
    }
}

// Step 7.
void called_vehicles_step(const CallCtx& ctx, ModState& s, Notices& notices) {
    std::optional<Boss> boss = usable_boss();
    if (!boss)
        return;
    std::optional<Vehicle> seated = vehicle_of(boss->ped);
    // Comes before the empty check, so the time is kept for any vehicle the boss sits in, also
    // with none called.
    if (seated)
        s.board_ms = ctx.now;
    if (s.vehicles.empty())
        return;
    std::vector<CalledVehicle> list;
    // The list is taken out of the state for the pass, so a step that adds to s.vehicles cannot
    // move the records being walked. Nothing may return between here and the hand-back at the end,
    // or the kept vehicles would be lost.
    list.swap(s.vehicles);
    // The talk state is also out for the pass. Whatever is written to s.talk meanwhile is
    // overwritten when this one is put back, so steps must use the one in the tick.
    TalkState talk = static_cast<TalkState&&>(s.talk);
    s.talk = TalkState{};
    RideTick tick{ctx,  s,        seated.has_value(), seated ? seated->object() : 0, boss->position, ctx.now, notices,
                  talk, s.speech, boss->ped};
    usize kept = 0;
    for (usize i = 0; i < list.size(); ++i) {
        // False drops the record. The kept ones close up in order, and the kept != i test avoids
        // moving a record onto itself.
        if (!update_called_vehicle(tick, list[i]))
            continue;
        if (kept != i)
            list[kept] = static_cast<CalledVehicle&&>(list[i]);
        ++kept;
    }
    list.resize(kept);
    if (seated) {
        // A seated boss needs no boarding help, so both marks are cleared.
        s.vehicle_mark.reset();
        s.boarding_watch.reset();
    } else {
        boarding_watch(ctx, s, list, *boss);
    }
    // A vehicle a step added meanwhile stays, behind the kept ones.
    for (CalledVehicle& added : s.vehicles)
        list.push_back(static_cast<CalledVehicle&&>(added));
    s.vehicles = static_cast<std::vector<CalledVehicle>&&>(list);
    s.talk = static_cast<TalkState&&>(talk);
}

} // namespace

// Leaves the boss position at its default; tick_world fills it in before the reading is used.
std::optional<ClockReading> read_game_clock() {
    const u64 base = game_image_base();
    if (!game_address_ok(base))
        return std::nullopt;
    ClockReading r;
    r.hour = game_read<u32>(base + game_build::kGameClockHour);
    r.minute = game_read<u32>(base + game_build::kGameClockMinute);
    r.frozen = (game_read<u8>(base + game_build::kClockFrozenByte) & game_build::kClockFrozenBit) != 0;
    return r;
}

void job_clock_step(ModState& s, u64 now, const std::optional<ClockReading>& reading) {
    if (!reading) {
        // Forgetting the last time makes the next reading a new starting point, so the minutes
        // that pass while the boss is missing are not counted.
        s.last_game_time.reset();
        return;
    }
    // A clock that went backwards gives 0, since the unsigned difference would otherwise be huge.
    const u64 elapsed = now > s.last_tick_ms ? now - s.last_tick_ms : 0;
    s.last_tick_ms = now;
    const GameTime seen{reading->hour, reading->minute};
    if (s.last_game_time) {
        const GameTime before = *s.last_game_time;
        const i64 delta_raw = static_cast<i64>(seen.hour % 24 * 60 + seen.minute % 60) -
                              static_cast<i64>(before.hour % 24 * 60 + before.minute % 60);
        // A negative difference means midnight has passed: from 23:50 to 00:10 is 10 - 1430 =
        // -1420, and adding 1440 gives 20 minutes.
        const u64 delta = static_cast<u64>(delta_raw < 0 ? delta_raw + static_cast<i64>(kMinutesPerDay) : delta_raw);
        if (delta >= 1 && delta <= kLongestCountedJump) {
            s.game_minutes = sat_add<u64>(s.game_minutes, delta);
            // A real minute step makes the carried time void, so the same span is not counted
            // twice.
            s.clock_carry_ms = 0;
        } else if (delta == 0 && elapsed < kFrozenGapMs && reading->frozen) {
            // Whole minutes are paid out and the rest is kept: 4200 ms carried plus 1000 ms
            // elapsed gives one minute and leaves 200 ms. Gaps of 10 seconds or more add nothing.
            s.clock_carry_ms += elapsed;
            s.game_minutes = sat_add<u64>(s.game_minutes, s.clock_carry_ms / kFrozenMinuteMs);
            s.clock_carry_ms %= kFrozenMinuteMs;
        }
    }
    // Updated even when the jump was not counted, so the next tick measures from the new time and
    // the jump is ignored just once.
    s.last_game_time = seen;
    s.player_pos = reading->boss;
}

void high_risk_unlock_notices(const CallCtx& ctx, ModState& s, Notices& notices) {
    const usize roster = s.soldiers.size();
    HeistState& h = s.heist;
    // Needs 10 successful ops and a roster of 25 together, or the force flag alone. The shown flag
    // is set before the save, so the saved state already has it.
    if (!h.yacht_pitch_shown && (h.force_unlocked || (s.successful_ops >= 10 && roster >= 25))) {
        h.yacht_pitch_shown = true;
        ops_log_push(s, "[HIGH-RISK] Managers want to discuss The Yacht Job!");
        save_mod_state(ctx, s);
        notices.notify("Your managers want to discuss a major high-risk op (Luxury Yacht). Open Operations Managers "
                       "-> Meet up with Managers!");
    }
    // Tested on its own, so with force_unlocked set both pitches can come in the same tick.
    if (!h.jet_pitch_shown && (h.force_unlocked || (s.successful_ops >= 30 && roster >= 50))) {
        h.jet_pitch_shown = true;
        ops_log_push(s, "[HIGH-RISK] Managers want to discuss the Military Jet Heist!");
        save_mod_state(ctx, s);
        notices.notify("Your managers have a massive target: stealing a Military Jet! Open Operations Managers -> "
                       "Meet up with Managers!");
    }
}

void periodic_save(const CallCtx& ctx, ModState& s) {
    const u64 now = ctx.now;
    if (now < s.autosave_ms || now - s.autosave_ms < kAutosaveMs)
        return;
    // Moved on even when there is nothing to save, so the next look is again a minute away.
    s.autosave_ms = now;
    if (!s.active_ops.empty() || !s.managers.empty())
        save_mod_state(ctx, s);
}

TickWorldResult tick_world(const CallCtx& ctx, ModStateCell& cell) {
    const u64 now = ctx.now;
    // 1. The job clock and the boss position.
    {
        std::optional<Boss> boss = usable_boss();
        std::optional<ClockReading> reading;
        // Without a boss the clock is not read at all, and the step below gets none and drops its
        // last time.
        if (boss) {
            reading = read_game_clock();
            if (reading)
                reading->boss = MapPoint{boss->position.x, boss->position.y};
        }
        job_clock_step(*cell.borrow(), now, reading);
    }
    // 2.
    finished_job_step(ctx, cell);
    // 3.
    led_job_blips(*cell.borrow(), usable_boss());
    // 4. It borrows the state itself.
    run_led_job(ctx, cell, now);
    // 5-6: both notices of a tick come before the op's result.
    {
        Notices notices;
        {
            auto s = cell.borrow();
            high_risk_unlock_notices(ctx, *s, notices);
            high_risk_outcome_step(ctx, *s, notices);
        }
        show_notices(notices);
    }
    // 7.
    {
        Notices notices;
        // The borrow is a temporary that ends with this statement, so the notices on the next line
        // are shown with the state free. The inner blocks of the other groups serve the same end.
        called_vehicles_step(ctx, *cell.borrow(), notices);
        show_notices(notices);
    }
    // 8-11.
    {
        auto s = cell.borrow();
        meeting_ride_step(ctx, *s);
        owned_yacht_step(ctx, *s);
        owned_jet_step(ctx, *s);
    }
    // 12-14.
    {
        Notices notices;
        {
            // One borrow covers the group, so these steps must take the state by reference and not
            // borrow the cell again.
            auto s = cell.borrow();
            morale_drift_step(ctx, *s);
            request_expiry_step(ctx, *s, notices);
            family_fund_step(ctx, *s, notices);
        }
        show_notices(notices);
    }
    // 15.
    {
        Notices notices;
        hangout_scan_step(ctx, *cell.borrow(), notices);
        show_notices(notices);
    }
    // 16-17.
    {
        Notices notices;
        {
            auto s = cell.borrow();
            managers_step(ctx, *s, notices);
            manager_lines_step(ctx, *s, notices);
        }
        show_notices(notices);
    }
    // 18-20.
    {
        Notices notices;
        {
            auto s = cell.borrow();
            prune_followers(ctx, *s, notices);
            (void)prune_led_job_squads(ctx, *s, nullptr);
            update_followers(ctx, *s, now, notices);
            fix_crew_relationships(ctx, *s);
            crew_looks_step(ctx, *s);
            companion_groups_step(ctx, *s);
        }
        show_notices(notices);
    }
    // 21.
    {
        Notices notices;
        digest_step(ctx, *cell.borrow(), notices);
        show_notices(notices);
    }
    // 22.
    periodic_save(ctx, *cell.borrow());
    return {};
}

TimerAnswer ModTickTask::operator()(const CallCtx& ctx, u64 now) {
    // The quick test runs ahead of the tick, and both get a context carrying this call's time, so
    // they agree on now.
    if (quick_test == 1)
        run_quicktest_script(CallCtx{ctx.context, now}, state);
    TickWorldResult r = tick_world(CallCtx{ctx.context, now}, state.cell());
    if (r.error) {
        log_fmt("repeating timer stopped: {}", *r.error);
        return TimerAnswer::stop();
    }
    // The next run is counted from this call's time: at 50000 with a period of 1000 it is due at
    // 51000, however long the steps took.
    return r.stop ? TimerAnswer::stop() : TimerAnswer::at(now + period);
}

} // namespace ormel
