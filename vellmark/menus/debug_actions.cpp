// The Debug page's actions, one operation for the menu, the phone and the test script:
// each changes the state under one borrow, pushes its message onto the Ops Log, saves,
// and shows the message once the borrow has ended. Every count saturates.
#include "vellmark/menus/debug_actions.h"

#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/host/log.h"
#include "ormel-rt/text/format.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/entities/player.h"
#include "ormel/game/world/screen_text.h"
#include "vellmark/core/draws.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/core/saturating.h"
#include "vellmark/crew/crew_models.h"
#include "vellmark/crew/recruiting.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/money/money_text.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/vehicles/vehicle_services.h"

namespace ormel {

namespace {

// Turns a row number from the Debug page into a change to ModState or a report about the game.
// run_debug_action borrows the state and lets the switch in debug_row_outcome pick a helper, which
// hands back its message text. The DebugOutcome around that text decides the ending: Ops Log and
// save, or the mod log alone. The helpers receive the state already borrowed, so none of them
// borrows it again. If the position row cannot read its data it ends with an error, and then
// nothing is pushed, saved or shown.
constexpr u32 kTopTierRep = 3000;
// In game minutes, the unit of the clock it is added to: 3 hours times 60.
constexpr u64 kSkipMinutes = 180;
// The cash row's message spells this amount out as $250,000, so the two have to change together.
constexpr u64 kTestCash = 250000;
constexpr u32 kTestSoldiers = 4;
constexpr float kCheckRangeM = 5000.0f;
// 180 divided by pi: a heading of 1.5708 radians prints as 90.
constexpr float kDegreesPerRadian = 57.29578f;
constexpr VehicleClass kEveryClass[] = {VehicleClass::Car, VehicleClass::Boat, VehicleClass::Helicopter,
                                        VehicleClass::Plane, VehicleClass::Seaplane};

// What a row hands the common ending.
struct DebugOutcome {
    // Used twice: written to a log while the state is borrowed, then shown on screen afterwards.
    std::string message;
    bool log_and_save = true; // onto the Ops Log and saved; else written to the mod log
};

// The sum stops at the largest u32 instead of wrapping round to a small Rep. The message gives the
// amount asked for and the value stored: from Rep 120, the 250 row reports "+250 Rep (now 370)".
std::string add_rep(ModState& s, u32 amount) {
    s.rep = sat_add(s.rep, amount);
    return format("[Debug] +{} Rep (now {}).", amount, s.rep);
}

// Pulls the end times back to the current game minute and resolves nothing here, so the results
// still come from the code that handles a job whose time is up.
std::string finish_jobs(ModState& s) {
    for (ActiveOp& op : s.active_ops)
        op.end_min = s.game_minutes;
    usize count = s.active_ops.size();
    // The heist operation is kept apart from active_ops and may be absent, so it needs its own
    // step: two jobs and a running heist report 3.
    if (s.heist.op) {
        s.heist.op->end_min = s.game_minutes;
        ++count;
    }
    return format("[Debug] {} running job(s) come back now.", count);
}

// Only soldiers with the status Imprisoned are changed and counted; the others keep the status
// they have. No money moves.
std::string release_jailed(ModState& s) {
    usize released = 0;
    for (Soldier& soldier : s.soldiers) {
        if (!soldier.status.is(SoldierStatus::Kind::Imprisoned))
            continue;
        soldier.status = SoldierStatus::available();
        ++released;
    }
    return format("[Debug] Released {} jailed soldier(s).", released);
}

// Writes one mod log line for each garage kind, found or not, so the message needs to carry only
// the totals.
std::string check_garage_models(ModState& s) {
    u64 found = 0;
    for (u64 kind = 0; kind < kGarageKindCount; ++kind) {
        // An empty result is an ordinary answer: the kind gets its "no model" line and the loop
        // goes on, so one missing model does not hide the kinds after it.
        std::optional<GarageModel> model = resolve_garage_model(s, kind);
        if (!model) {
            log_fmt("vellmark: garage {} -> no model", garage_kind_name(kind));
            continue;
        }
        ++found;
        log_fmt("vellmark: garage {} -> {} (model 0x{:016x})", garage_kind_name(kind), model->list_text, model->model);
    }
    return format("[Debug] Garage models found: {}/{} (see the mod log).", found, kGarageKindCount);
}

// Test soldiers while the roster has room; the ids go on from `next_id` and stop at the
// last one, which is never given.
std::string add_test_soldiers(ModState& s, u64 now) {
    // The cap follows the current Rep, so using a Rep row first changes how many can join. A
    // roster already above the cap, possible after Rep was set to 0, gets nobody.
    const u32 cap = soldier_cap_for_rep(s.rep);
    u32 added = 0;
    // The first limit reached ends the loop, and the roster size is read afresh on each pass: with
    // 94 soldiers and a cap of 96 it adds 2, not 4.
    while (added < kTestSoldiers && s.soldiers.size() < cap && s.next_id != kLastCrewId) {
        // All soldiers of one call share the same `now`, so the id is mixed in to give each a
        // different seed. Widening to u64 comes before the shift, so the upper bits of the id are
        // not lost.
        const u64 seed = now ^ (u64{s.next_id} << 20);
        const u64 draw = mix(seed);
        // The remainder is 0 to 9, so kCrewModels needs at least ten entries; a draw ending in 7
        // takes index 7.
        const u64 model = kCrewModels[draw % 10];
        const Prospect p = make_soldier_prospect(draw, s.rep, model, known_model_sex(model) == model_sex::kFemale);
        Soldier soldier;
        soldier.name = p.name;
        soldier.model = p.model;
        soldier.id = s.next_id;
        soldier.elite = p.tier == prospect_tier::kElite;
        soldier.cmb = p.cmb;
        soldier.stl = p.stl;
        soldier.drv = p.drv;
        soldier.cut = p.cut;
        s.soldiers.push_back(static_cast<Soldier&&>(soldier));
        // Raised only after the soldier has taken the old value, so the loop test checks the next
        // id before it is used.
        ++s.next_id;
        ++added;
    }
    return format("[Debug] +{} soldier(s) (crew {}/{}).", added, s.soldiers.size(), cap);
}

std::string entity_text(const Ped& ped) { return format("Ped(0x{:x}, handle 0x{:x})", ped.object(), ped.handle()); }

// A lock state that is absent reads "none", which keeps it apart from real zeros. The order of the
// three values matches the "lock/stolen/drivable" label in check_called_vehicle.
std::string lock_text(const std::optional<VehicleLockState>& lock) {
    if (!lock)
        return "none";
    return format("{}/{}/{}", lock->lock_status, lock->stolen, lock->drivable);
}

// Works from the boss's position to the nearest record and then to its live vehicle, and each of
// these has its own message when it is missing. Later details fall back to a placeholder, so the
// report still appears when one of them cannot be read.
std::string check_called_vehicle(const CallCtx& ctx, const ModState& s) {
    const std::optional<Ped> boss = player_ped();
    // A missing boss becomes the same kind of error result as a failed position read, so the one
    // test below covers both.
    Result<Vec3> at = boss ? ped_position(*boss) : Result<Vec3>(Error::not_in_game());
    if (at.is_error())
        return "[Debug] Not in the world.";
    const Vec3 boss_at = at.value();
    // The result is an index into s.vehicles. When there is none, the message adds the tracked
    // count, which tells an empty list from records that gave no match.
    const std::optional<usize> nearest = nearest_called_vehicle(s.vehicles, boss_at, kCheckRangeM, kEveryClass);
    if (!nearest)
        return format("[Debug] No called vehicle in the world ({} tracked).", s.vehicles.size());
    const CalledVehicle& record = s.vehicles[*nearest];
    // The record may hold no handle, the handle may not resolve, and the entity may no longer be
    // alive; all three end in "Vehicle gone."
    const std::optional<Vehicle> vehicle = record.vehicle ? vehicle_from_handle(*record.vehicle) : std::nullopt;
    if (!vehicle || !entity_alive(*vehicle))
        return "[Debug] Vehicle gone.";
    Result<Vec3> vehicle_at = vehicle_position(*vehicle);
    // Real distances are never negative, so -1 marks a vehicle position that could not be read.
    const float distance = vehicle_at.is_ok() ? math::distance(vehicle_at.value(), boss_at) : -1.0f;
    std::string driver = "no driver";
    if (std::optional<Ped> ped = record.driver ? ped_from_handle(*record.driver) : std::nullopt) {
        Result<std::optional<Vehicle>> in = ped_vehicle(*ped);
        // The read can fail, or succeed and find no vehicle; both count as on foot.
        const bool seated = in.is_ok() && in.value().has_value();
        driver = format("driver {} {}", entity_text(*ped), seated ? "seated" : "on foot");
    }
    return format("[Debug] {} {} {:.0} m: lock/stolen/drivable {}, {}", garage_kind_name(record.kind),
                  ride_stage_name(record.stage), distance, lock_text(vehicle_lock_state(ctx, *vehicle)), driver);
}

std::string reset_investments(ModState& s) {
    // Copied before the levels are cleared, because the message prints each old level next to the
    // new 0. The order is Armory, Intel Network, Front Businesses.
    const std::array<u8, kInvestments> old = s.upgrades;
    s.upgrades = {0, 0, 0};
    return format("[Debug] Gang investments reset (Armory {} -> 0, Intel Network {} -> 0, Front Businesses {} -> 0). "
                  "No money refunded.",
                  old[0], old[1], old[2]);
}

// Only the boss and his position are required. An unreadable heading prints as 0, and an
// unreadable vehicle just leaves out the "(in a vehicle)" ending.
Result<std::string> position_text() {
    const std::optional<Ped> boss = player_ped();
    if (!boss)
        return Error::not_in_game();
    const Vec3 at = TRY(ped_position(*boss));
    Result<float> heading = ped_heading(*boss);
    const float degrees = heading.is_ok() ? heading.value() * kDegreesPerRadian : 0.0f;
    Result<std::optional<Vehicle>> in = ped_vehicle(*boss);
    const bool seated = in.is_ok() && in.value().has_value();
    return format("Position x {:.1}, y {:.1}, z {:.1}, heading {:.0}{}", at.x, at.y, at.z, degrees,
                  seated ? " (in a vehicle)" : "");
}

// Cases that change the state do so before the message is built, so the figures in it are the new
// ones. A DebugOutcome made from a message alone keeps log_and_save at true.
Result<DebugOutcome> debug_row_outcome(const CallCtx& ctx, ModState& s, u64 row) {
    switch (row) {
    case debug_row::kRep50: return DebugOutcome{add_rep(s, 50)};
    case debug_row::kRep250: return DebugOutcome{add_rep(s, 250)};
    case debug_row::kRep1000: return DebugOutcome{add_rep(s, 1000)};
    case debug_row::kRepZero: s.rep = 0; return DebugOutcome{"[Debug] Rep set to 0."};
    case debug_row::kUnlockTiers:
        // Taking the larger value means the row never lowers Rep: 1200 becomes 3000, while 5000
        // stays 5000.
        s.rep = std::max(s.rep, kTopTierRep);
        return DebugOutcome{format("[Debug] All tiers unlocked (Rep {}).", s.rep)};
    case debug_row::kFinishJobs: return DebugOutcome{finish_jobs(s)};
    case debug_row::kReleaseJailed: return DebugOutcome{release_jailed(s)};
    case debug_row::kSkipThreeHours:
        // Only the clock moves. Job end times and managers' rest times are compared with it, so
        // they all come 180 minutes nearer.
        s.game_minutes = sat_add(s.game_minutes, kSkipMinutes);
        return DebugOutcome{"[Debug] Ostrel clock +3 game hours (jobs, managers, recruiter)."};
    case debug_row::kCashToSafe:
        s.safe = sat_add(s.safe, kTestCash);
        return DebugOutcome{format("[Debug] +$250,000 to the Safe (now {}).", format_money(s.safe))};
    case debug_row::kCheckGarageModels: return DebugOutcome{check_garage_models(s)};
    case debug_row::kFourSoldiers: return DebugOutcome{add_test_soldiers(s, ctx.now)};
    case debug_row::kOwnEveryVehicle:
        // Assigned, not merged, so the result is the same whatever was owned before.
        s.garage = kGarageKindsMask;
        return DebugOutcome{"[Debug] You own every garage vehicle."};
    // This row only reads, so there is nothing to save; false sends its message to the mod log.
    case debug_row::kCheckCalledVehicle: return DebugOutcome{check_called_vehicle(ctx, s), false};
    case debug_row::kResetInvestments: return DebugOutcome{reset_investments(s)};
    case debug_row::kLogPosition: {
        // A failed read leaves here, before either log has been written.
        const std::string position = TRY(position_text());
        ops_log_push(s, format("[POS] {}", position));
        log_fmt("vellmark: {}", position);
        return DebugOutcome{format("{}. Also in the Ops Log and the mod log.", position)};
    }
    case debug_row::kUnlockHighRisk:
        // Using the row again turns the unlock off, and the message is chosen from the new value.
        s.heist.force_unlocked = !s.heist.force_unlocked;
        return DebugOutcome{s.heist.force_unlocked
                                ? "[Debug] High-Risk Ops (Yacht Job & Military Jet Heist) force-unlocked!"
                                : "[Debug] High-Risk Ops returned to normal unlock thresholds."};
    case debug_row::kFreeCalls:
        s.free_calls = !s.free_calls;
        return DebugOutcome{s.free_calls ? "[Debug] Vehicle call-in fees waived for this session."
                                         : "[Debug] Vehicle call-in fees restored."};
    case debug_row::kOwnYacht:
        // The unlock and acceptance flags are set along with ownership, so the state does not show
        // a yacht that is owned but was never accepted.
        s.heist.force_unlocked = s.heist.yacht_accepted = s.heist.yacht_owned = true;
        return DebugOutcome{
            "[Debug] Owned Luxury Yacht unlocked! Open High-Risk Ops -> The Yacht Job or Garage to travel there."};
    case debug_row::kOwnJet:
        s.heist.force_unlocked = s.heist.jet_accepted = s.heist.jet_owned = true;
        return DebugOutcome{"[Debug] Owned Military Jet (P-996 LAZER) unlocked! Call it from High-Risk Ops or Garage."};
    // run_debug_action stops rows from kCount up, and the rows below it all have a case. A row
    // added without one would land here and log an empty message.
    default: return DebugOutcome{};
    }
}

} // namespace

Status run_debug_action(const CallCtx& ctx, ModStateCell& state, u64 row) {
    if (row >= debug_row::kCount)
        return {};
    // Declared outside the block so that the text outlives the borrow.
    std::string message;
    {
        auto s = state.borrow();
        // An error returns at once, and leaving the block ends the borrow too.
        DebugOutcome outcome = TRY(debug_row_outcome(ctx, *s, row));
        message = static_cast<std::string&&>(outcome.message);
        if (outcome.log_and_save) {
            // Pushed before the save, so the state handed to save_mod_state already holds the new
            // entry.
            ops_log_push(*s, message);
            save_mod_state(ctx, *s);
        } else {
            log_fmt("vellmark: {}", message);
        }
    }
    if (!show_notification(message))
        return Error::not_in_game();
    return {};
}

} // namespace ormel
