/*
 * Takes a high-risk op from its paid preparations to its launch. Each action goes through its
 * refusals first, takes the payment if there is one, and only then changes flags, soldiers or the
 * op, so a refusal leaves those as they were. The purchases, the Elite Unit and the staged
 * approach set the fields that all_preps demands, and the launch then books the crew and stores
 * the op in the heist state. All of it works on the one ModState the caller passes in.
 */
#include "vellmark/high_risk/high_risk_ops.h"

#include <algorithm>
#include <vector>

#include "ormel-rt/text/format.h"
#include "vellmark/core/high_risk_resolve.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/core/saturating.h"
#include "vellmark/money/money_text.h"
#include "vellmark/money/pay.h"
#include "vellmark/state/mod_state.h"

namespace ormel {

namespace {

constexpr std::string_view kNotAccepted = "Meet up with your managers first to green-light this op.";

struct OpRules {
    usize crew;          // committed at launch, and the roster an Elite Unit needs
    u64 duration_min;    // job minutes from the launch to the resolution
    usize elite_trained; // soldiers the Elite Unit promotes
    u32 elite_price;
};

// The yacht job runs 8 hours of job time (480 minutes) and the jet 12 (720). Keep elite_trained no
// larger than crew: train_elite_unit checks the roster against crew alone before it promotes that
// many.
constexpr OpRules kYachtRules = {12, 480, 6, 150000};
constexpr OpRules kJetRules = {20, 720, 8, 300000};

// Here, as in the helpers below, whatever isn't MilitaryJet is handled as the yacht.
const OpRules& rules(HighRiskOp op) { return op == HighRiskOp::MilitaryJet ? kJetRules : kYachtRules; }

bool accepted(const HeistState& h, HighRiskOp op) {
    return op == HighRiskOp::MilitaryJet ? h.jet_accepted : h.yacht_accepted;
}
bool& elite_flag(HeistState& h, HighRiskOp op) { return op == HighRiskOp::MilitaryJet ? h.jet_elite : h.yacht_elite; }

bool all_preps(const HeistState& h, HighRiskOp op) {
    if (op == HighRiskOp::MilitaryJet)
        return h.jet_inside && h.jet_elite && h.jet_jammer;
    return h.yacht_elite && h.yacht_bribe && h.yacht_approach != yacht_approach::kNone;
}

// The flag is a pointer to member, so one purchase path can test and set whichever HeistState
// field the prep belongs to.
struct Prep {
    std::string_view name;
    u32 price;
    bool HeistState::*flag;
};

// Answers null for a number that isn't bought this way, such as yacht prep 1, which
// stage_approach_vehicle handles. buy_heist_prep turns that null into an empty outcome with no
// notification. The entries are static, so the returned pointer stays valid after the call.
const Prep* find_prep(HighRiskOp op, u64 prep) {
    static constexpr Prep kBribe = {"Harbor Patrol Bribe & Coastal Intel", 120000, &HeistState::yacht_bribe};
    static constexpr Prep kInside = {"Airfield Inside Man & Security Keycards", 250000, &HeistState::jet_inside};
    static constexpr Prep kJammer = {"Radar Jammer & Extraction Chopper", 350000, &HeistState::jet_jammer};
    if (op == HighRiskOp::Yacht)
        return prep == 3 ? &kBribe : nullptr;
    if (prep == 1)
        return &kInside;
    return prep == 3 ? &kJammer : nullptr;
}

HeistActionOutcome refused(std::string text) { return {false, static_cast<std::string&&>(text), true}; }

// A stat already at kStatMax stays there, so a promotion can't push it past the limit.
u8 stat_up(u8 stat) { return stat < kStatMax ? static_cast<u8>(stat + 1) : kStatMax; }

} // namespace

std::string_view high_risk_op_name(HighRiskOp op) {
    return op == HighRiskOp::MilitaryJet ? "Military Jet Heist" : "The Yacht Job";
}

HeistActionOutcome buy_heist_prep(ModState& state, HighRiskOp op, u64 prep_number) {
    const Prep* prep = find_prep(op, prep_number);
    if (!prep)
        return {};
    HeistState& h = state.heist;
    if (!accepted(h, op))
        return refused(std::string(kNotAccepted));
    if (h.*prep->flag)
        return refused(format("{} is already complete.", prep->name));
    // Payment is the last thing that can refuse; the flag is set only after it, so a prep is never
    // marked complete without being paid.
    if (PayOutcome paid = pay_from_safe_then_wallet(state, prep->price); !paid.ok())
        return refused(*paid.refusal);
    h.*prep->flag = true;
    ops_log_push(state, format("[HIGH-RISK] Completed {} ({})", prep->name, format_money(prep->price)));
    return {true, format("{} complete!", prep->name)};
}

HeistActionOutcome train_elite_unit(ModState& state, HighRiskOp op) {
    HeistState& h = state.heist;
    const OpRules& r = rules(op);
    if (!accepted(h, op))
        return refused(std::string(kNotAccepted));
    if (elite_flag(h, op))
        return refused("Your Elite Unit is already trained for this op.");
    // The whole roster counts, whatever each soldier is doing.
    if (state.soldiers.size() < r.crew)
        return refused(format("Need at least {} soldiers in your crew to train an Elite Unit (have {}).", r.crew,
                              state.soldiers.size()));
    if (PayOutcome paid = pay_from_safe_then_wallet(state, r.elite_price); !paid.ok())
        return refused(*paid.refusal);

    // Sorts pointers instead of the soldiers, which leaves the roster's own order alone. They
    // point into state.soldiers, so nothing may be added to or removed from it while they are in
    // use.
    std::vector<Soldier*> ranked;
    ranked.reserve(state.soldiers.size());
    for (Soldier& s : state.soldiers)
        ranked.push_back(&s);
    std::stable_sort(ranked.begin(), ranked.end(), [](const Soldier* a, const Soldier* b) { return a->cmb > b->cmb; });
    // Indexing needs no further check: the roster holds at least r.crew soldiers (12 or 20) and
    // only 6 or 8 are promoted.
    for (usize i = 0; i < r.elite_trained; ++i) {
        Soldier& s = *ranked[i];
        s.elite = true;
        s.cmb = stat_up(s.cmb);
        s.stl = stat_up(s.stl);
    }
    elite_flag(h, op) = true;
    const std::string_view name = high_risk_op_name(op);
    ops_log_push(state, format("[HIGH-RISK] Trained {} Elite soldiers for {} ({})", r.elite_trained, name,
                               format_money(r.elite_price)));
    return {true, format("Elite Unit ready! {} veterans promoted to Elite for {}.", r.elite_trained, name)};
}

HeistActionOutcome stage_approach_vehicle(ModState& state, u64 wanted) {
    HeistState& h = state.heist;
    if (h.yacht_owned)
        return refused("You already own the Luxury Yacht!");
    if (!h.yacht_accepted)
        return refused("Meet up with your managers first (Managers -> Meet up with Managers).");
    // Relies on the approach values being ordered, with the Sea Heli the highest.
    const bool heli_staged = h.yacht_approach >= yacht_approach::kSeaHeli;
    u8 target = yacht_approach::kNone;
    if (wanted == yacht_approach::kSpeedboat || wanted == yacht_approach::kSeaHeli)
        target = static_cast<u8>(wanted);
    else if (heli_staged && wanted != yacht_approach::kNone)
        target = yacht_approach::kSpeedboat; // anything but none or the heli steps down
    // An unknown number ends here when no heli is staged: 7 leaves the target at none and nothing
    // is shown. With the heli staged, the same 7 has already become the Speedboat.
    if (target == yacht_approach::kNone)
        return {};
    if (target == h.yacht_approach)
        return refused("That approach vehicle is already staged.");

    // Stepping down from the Sea Heli is free and refunds nothing.
    u32 price = 0;
    // The Sea Heli costs 220000 outright or 135000 on top of a staged Speedboat, which comes to
    // the same total (85000 + 135000). With the heli staged the only target left at this point is
    // the Speedboat, so the price stays 0.
    if (!heli_staged)
        price = target == yacht_approach::kSpeedboat
                    ? 85000
                    : (h.yacht_approach == yacht_approach::kSpeedboat ? 135000 : 220000);
    if (price > 0)
        if (PayOutcome paid = pay_from_safe_then_wallet(state, price); !paid.ok())
            return refused(*paid.refusal);
    h.yacht_approach = target;
    const std::string_view craft = target == yacht_approach::kSpeedboat ? "Speedboat (+10%)" : "Sea Heli (+20%)";
    ops_log_push(state, format("[YACHT PREP] Approach staged: {} ({})", craft, format_money(price)));
    return {true, format("Yacht Prep 1/3 complete: {} staged.", craft)};
}

HeistActionOutcome launch_high_risk_op(ModState& state, HighRiskOp op) {
    HeistState& h = state.heist;
    // One op at a time, whichever it is.
    if (h.op)
        return refused("A High-Risk Op is already underway!");
    const bool owned = op == HighRiskOp::MilitaryJet ? h.jet_owned : h.yacht_owned;
    if (owned || !accepted(h, op) || !all_preps(h, op))
        return refused("Finish the Manager Briefing and all 3 prep steps before launching.");
    const OpRules& r = rules(op);
    const std::string_view name = high_risk_op_name(op);
    std::vector<Soldier*> ready;
    for (Soldier& s : state.soldiers)
        if (s.status.is(SoldierStatus::Kind::Available))
            ready.push_back(&s);
    if (ready.size() < r.crew)
        return refused(format("Need {} Available soldiers to launch {} (have {}).", r.crew, name, ready.size()));

    // The Elite Unit goes in first, whatever a non-elite's combat.
    std::stable_sort(ready.begin(), ready.end(), [](const Soldier* a, const Soldier* b) {
        // An elite with combat 4 goes before a non-elite with combat 9; combat decides only within
        // each group, and equal soldiers keep their roster order.
        if (a->elite != b->elite)
            return a->elite;
        return a->cmb > b->cmb;
    });
    const u64 start = state.game_minutes;
    const u64 end = sat_add<u64>(start, r.duration_min);
    OpUnderway under;
    under.crew.reserve(r.crew);
    for (usize i = 0; i < r.crew; ++i) {
        // Each soldier's status carries the op's end minute, and the id is recorded alongside, so
        // the op and the roster agree on who is away. The size check above guarantees that r.crew
        // entries exist.
        ready[i]->status = SoldierStatus::on_mission(end);
        under.crew.push_back(ready[i]->id);
    }
    under.start_min = start;
    under.end_min = end;
    under.op = op;
    // Once this is set, the check at the top refuses a launch of either op.
    h.op = static_cast<OpUnderway&&>(under);

    // Asked for after the crew is committed, so the state it receives already holds the running
    // op.
    const u32 odds = high_risk_odds(state, op);
    // The minutes are a fixed 0, which is right only while durations are whole hours: 480 shows as
    // 8h 00m. A duration of 500 would also show as 8h 00m.
    const std::string duration = format("{}h {:02}m", r.duration_min / 60, 0);
    ops_log_push(state, format("[HIGH-RISK] Launched {} ({} crew, {}% odds, ~{})", name, r.crew, odds, duration));
    return {true, format("{} launched! {} soldiers committed ({}% odds, ~{}). Expect heavy resistance.", name, r.crew,
                         odds, duration)};
}

} // namespace ormel
