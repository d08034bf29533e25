/*
 * Plans a squad job and puts it under way on the mod state. dispatch_squad_on picks the crew,
 * resolves the target, has a waypoint checked against the game through DispatchWorld, and only
 * then calls start_job, which marks the soldiers and appends the ActiveOp. Each refusal comes
 * before start_job, so a refused dispatch adds no job and sends no soldier. Texts and log lines go
 * back in DispatchOutcome for the caller to show.
 */
#include "vellmark/jobs/dispatch.h"

#include <cmath>

#include "ormel-rt/text/format.h"
#include "vellmark/core/job_tables.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/investments/investments.h"
#include "vellmark/jobs/job_report.h"
#include "vellmark/state/mod_state.h"

namespace ormel {

namespace {

// The radii are kept squared to compare directly with dist_sq, without a square root: 260 * 260 =
// 67600.
constexpr float kSnapRadiusSq = 67600.0f;     // 260 m
constexpr float kHangoutRadiusSq = 25600.0f;  // 160 m
constexpr float kGangScanReachSq = 160000.0f; // the boss within 400 m
constexpr float kGangScanRadius = 90.0f;
constexpr float kConvoyRoadSq = 2025.0f;  // 45 m
constexpr float kRansomRoadSq = 14400.0f; // 120 m

// Keeps an outside kind usable as an index into the state's fences and in the duration formula.
u8 kind_index(u8 kind) { return kind < kJobKinds ? kind : job_kind::kGangBaseRaid; }

float dist_sq(float ax, float ay, float bx, float by) {
    const float dx = ax - bx, dy = ay - by;
    return dx * dx + dy * dy;
}

bool allows(u8 kind, u8 target) {
    for (u8 t : districts_for_job(kind))
        if (t == target)
            return true;
    return false;
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

std::string dispatch_target_names(u8 kind) {
    std::string out;
    for (u8 t : districts_for_job(kind)) {
        if (!out.empty())
            out.append(", ");
        // The pointer is used unchecked, so each district id listed for a job must have a row.
        out.append(district_of(t)->long_name);
    }
    return out;
}

std::vector<u32> pick_squad(std::span<const Soldier> roster, u64 squad_size) {
    const u64 n = squad_size == 0 ? 1 : squad_size > kSquadSizeMax ? kSquadSizeMax : squad_size;
    std::vector<u32> crew;
    // A short roster gives a smaller crew, and a roster with nobody Available an empty one, which
    // dispatch_squad_on refuses.
    for (const Soldier& s : roster) {
        if (crew.size() == n)
            break;
        if (s.status.is(SoldierStatus::Kind::Available))
            crew.push_back(s.id);
    }
    return crew;
}

u64 job_duration_min(const ModState& state, u8 kind, u32 distance_m, bool managed) {
    kind = kind_index(kind);
    // Integer minutes, rounded down at each division: 4000 m with a 25 percent garage bonus is 80
    // * 75 / 100 = 60.
    const u64 travel = u64{distance_m / 50} * (100 - garage_bonus(state.garage)) / 100;
    const u64 intel = 10u * u64{state.upgrades[investment::kIntelNetwork]};
    // Each Intel level takes ten percent off the site time. The cap at 90 keeps the unsigned
    // subtraction from wrapping and leaves at least a tenth of the time. Kind 1 at level 2 takes
    // 80 * 180 / 100 = 144 minutes.
    const u64 site = (100 - (intel < 90 ? intel : 90)) * (120 + 60 * u64{kind}) / 100;
    u64 base = travel + site;
    if (managed)
        base = base * 150 / 100;
    // A mission time of 0 counts as 1 percent. At 100 percent the 60 and 144 minutes above make
    // 204, shown as "3h 24m"; a managed job would take 306.
    const u64 pct = state.mission_time_pct > 1 ? state.mission_time_pct : 1;
    const u64 duration = base * pct / 100;
    return duration > 10 ? duration : 10;
}

std::string job_duration_text(u64 minutes) { return format("{}h {:02}m", minutes / 60, minutes % 60); }

u64 start_job(ModState& state, u8 kind, std::string label, u32 distance_m, std::vector<u32> crew,
              std::optional<JobManager> manager, std::optional<MapPoint> led_target) {
    kind = kind_index(kind);
    const u64 duration = job_duration_min(state, kind, distance_m, manager.has_value());
    const u64 end = state.game_minutes + duration;
    // This has to run before crew is moved into the op below. The soldiers get the same end minute
    // as the op, and an id that is not on the roster is passed over.
    for (Soldier& s : state.soldiers)
        for (u32 id : crew)
            if (s.id == id)
                s.status = SoldierStatus::on_mission(end);
    ActiveOp op;
    op.target = std::move(label);
    op.crew = std::move(crew);
    if (manager) {
        op.manager = manager->id;
        op.manager_cut = manager->cut;
    }
    op.start_min = state.game_minutes;
    op.end_min = end;
    op.target_pos = led_target;
    op.led = led_target.has_value();
    op.distance_m = distance_m;
    // Lethality and fence are copied, so the op keeps the values it left with when the state's
    // settings change later.
    op.lethality = state.lethality;
    op.kind = kind;
    op.fence = state.fences[kind];
    state.active_ops.push_back(std::move(op));
    return duration;
}

TargetCheck check_waypoint_target(u8 kind, MapPoint wp, std::span<const MapPoint> hangouts, DispatchWorld& world) {
    kind = kind_index(kind);
    TargetCheck out;
    bool snapped = false;
    // The snap only spares the waypoint the kind's own test; the answer is held back until the
    // water has been checked.
    for (u8 t : districts_for_job(kind)) {
        const District* d = district_of(t);
        if (dist_sq(wp.x, wp.y, d->x, d->y) <= kSnapRadiusSq) {
            snapped = true;
            break;
        }
    }
    const float h = world.ground_height(wp.x, wp.y);
    // A height that is not finite or is exactly 0 counts as no answer. The boss's height then
    // stands in for it, or 0 without a boss.
    const bool usable = std::isfinite(h) && h != 0.0f;
    const std::optional<Vec3> boss = world.boss_position();
    const float z0 = usable ? h : boss ? boss->z : 0.0f;
    // Snapped or not, a point out on the water has nothing to hit.
    const std::optional<float> water = world.water_height({wp.x, wp.y, z0 + 2.0f});
    // Over usable ground the surface must be more than 1 m higher to refuse: with ground at 5.0,
    // water at 5.8 passes and water at 6.5 does not. Without usable ground, any water found
    // refuses.
    if (water && (!usable || *water - 1.0f > h)) {
        out.refusal = "Your waypoint is out on the water: there is nothing there for a crew to hit.";
        return out;
    }
    if (snapped)
        return out;
    const float zs = usable ? h : (boss ? boss->z : 0.0f) + 2.0f;
    switch (kind) {
    case job_kind::kGangBaseRaid:
        for (const MapPoint& p : hangouts)
            if (dist_sq(wp.x, wp.y, p.x, p.y) <= kHangoutRadiusSq)
                return out;
        // The live scan is asked for only when no remembered hangout is within 160 m and the boss
        // is close enough. Two members are enough, and note_hangout lets the caller remember the
        // spot.
        if (boss && dist_sq(wp.x, wp.y, boss->x, boss->y) <= kGangScanReachSq &&
            world.gang_members_near({wp.x, wp.y, zs}, kGangScanRadius) >= 2) {
            out.note_hangout = true;
            return out;
        }
        out.refusal = format("Your crew knows no gang hangout there. Get close to a real gang hangout first (your "
                             "crew remembers it), mark it, then send them, or pick {}.",
                             dispatch_target_names(kind));
        return out;
    // Only a snapped waypoint can pass for this kind, so reaching this case is already a refusal.
    case job_kind::kJewelryHeist:
        out.refusal = format("No jewelry store there. Your crew knows the jewelry stores at {}: pick one or mark it.",
                             dispatch_target_names(kind));
        return out;
    default: {
        // A convoy must be within 45 m of a road node, the other kind within 120 m. The distance
        // is taken on the map plane, so a height difference doesn't count.
        const bool convoy = kind == job_kind::kArmoredConvoyHit;
        const std::optional<Vec3> node = world.nearest_road_node({wp.x, wp.y, zs});
        if (!node)
            out.refusal = convoy ? format("Your crew can't scout that road from here. Pick {}.",
                                          dispatch_target_names(kind))
                                 : format("Your crew can't find a mark there. Pick {}.", dispatch_target_names(kind));
        else if (dist_sq(wp.x, wp.y, node->x, node->y) > (convoy ? kConvoyRoadSq : kRansomRoadSq))
            out.refusal = convoy ? "Armored convoys stay on the roads: mark a spot on a road."
                                 : "Nobody worth a ransom lives out there: mark a street or a house.";
        return out;
    }
    }
}

DispatchOutcome dispatch_squad_on(ModState& state, DispatchWorld& world) {
    DispatchOutcome out;
    const u8 kind = kind_index(state.dispatch_kind);
    const std::string_view kind_name = job_kind_name(kind);
    std::vector<u32> crew = pick_squad(state.soldiers, state.squad_size);
    if (crew.empty()) {
        out.notification = "No Available soldiers! Recruit crew or wait for active ops to return.";
        return out;
    }
    // Any number above 5 is read as the waypoint.
    const u8 target = state.dispatch_target <= 5 ? state.dispatch_target : kWaypointTarget;
    std::string label;
    std::optional<MapPoint> pos;
    if (const District* d = district_of(target)) {
        label = std::string(d->long_name);
        pos = MapPoint{d->x, d->y};
    } else if (state.waypoint) {
        label = format("Waypoint ({:.0}, {:.0})", state.waypoint->x, state.waypoint->y);
        pos = state.waypoint;
    } else {
        // pos stays empty here, which refuses the job below: a led job gets only a notification,
        // any other also a subtitle and a log line.
        label = "Vice City (no waypoint)";
    }
    const u32 distance = target_distance_m(state, target);
    if (state.dispatch_lead && !pos) {
        out.notification = "Set a map waypoint (or pick a district) to lead the job yourself.";
        return out;
    }

    TargetCheck check;
    if (!pos)
        check.refusal = "Set a map waypoint on the place you want hit, or pick a district.";
    else if (target != kWaypointTarget && !allows(kind, target))
        check.refusal = format("No {} at {}. Districts for that job: {}.", lower_ascii(kind_name), label,
                               dispatch_target_names(kind));
    else if (target == kWaypointTarget)
        check = check_waypoint_target(kind, *pos, state.hangouts, world);
    if (!check.refusal.empty()) {
        out.log.push_back(format("vellmark: dispatch refused: {} -> {}: {}", kind_name, label, check.refusal));
        out.subtitle = check.refusal;
        out.notification = format("{} not sent. {}", kind_name, check.refusal);
        return out;
    }
    out.note_hangout = check.note_hangout;

    // Counted now because crew is moved into start_job, while the texts still need the number. The
    // led squad is copied before the move for the same reason.
    const usize count = crew.size();
    if (state.dispatch_lead) {
        // Set for a led job only. start_job takes its presence as the mark of a led op.
        out.led_target = pos;
        out.led_squad.assign(crew.begin(), crew.begin() + static_cast<std::ptrdiff_t>(count < 10 ? count : 10));
    }
    const u8 fence = state.fences[kind];
    const u64 duration = start_job(state, kind, label, distance, std::move(crew), std::nullopt, out.led_target);
    const float km = static_cast<float>(distance) / 1000.0f;
    const std::string duration_text = job_duration_text(duration);
    ops_log_push(state,
                 format("[DISPATCH] {} ({} crew) -> {} [{:.1} km, {}]", kind_name, count, label, km, duration_text));
    out.started = true;
    out.subtitle = state.dispatch_lead
                       ? format("Ostrel: {} soldier(s) ride with you to {} ({:.1} km, red blip). Get there and lead "
                                "the {}; if you don't show within {} game time, they go in without you.",
                                count, label, km, kind_name, duration_text)
                       : format("Ostrel: {} soldier(s) off to {} @ {} ({:.1} km). Back in about {} game time; loot "
                                "goes to {}.",
                                count, kind_name, label, km, duration_text, fence_name(fence, kind));
    out.log.push_back(format("vellmark: {}", out.subtitle));
    return out;
}

} // namespace ormel
