/*
 * Turns a due high-risk op into changes of the mod state. The op is taken out of the state, its
 * crew is matched against the roster, and the pure roll answers in crew positions, which are
 * translated to soldier ids. Odds and seed are read first, because the later steps change the
 * morale, op count and prep flags they depend on. Casualties, roster, reward or reset, texts and
 * the save then follow in that order.
 */
#include "vellmark/core/high_risk_resolve.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ormel-rt/text/format.h"
#include "ormel/context.h"
#include "vellmark/core/draws.h"
#include "vellmark/core/high_risk_outcome.h"
#include "vellmark/core/job_tables.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/core/saturating.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/money/money_text.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/state/notices.h"

namespace ormel {

namespace {

// What differs between the two ops. Both morale values are signed changes, before the cost of the
// killed is taken off.
struct OpTerms {
    std::string_view name;
    std::string_view owned_text;
    u64 reward;
    u32 rep;
    i64 win_morale;
    i64 loss_morale;
};

constexpr OpTerms kYacht = {
    "The Yacht Job", "OWNED LUXURY YACHT off Ocean Beach (map blip added!)", 1250000, 500, 12, -10};
constexpr OpTerms kJet = {
    "Military Jet Heist", "OWNED MILITARY JET (P-996 LAZER at Wild Hog Airfield!)", 2500000, 1000, 15, -14};

bool contains(const std::vector<u32>& sorted, u32 id) { return std::binary_search(sorted.begin(), sorted.end(), id); }

} // namespace

// Gathers the inputs from the state at the moment of the call, so prep or morale changed since
// launch counts. Investment levels go in uncapped; the overload called at the end caps them at 3.
u32 high_risk_odds(const ModState& state, HighRiskOp op) {
    const HeistState& h = state.heist;
    HighRiskOddsInput in;
    in.jet = op == HighRiskOp::MilitaryJet;
    in.yacht_bribe = h.yacht_bribe;
    in.yacht_elite = h.yacht_elite;
    in.yacht_approach = h.yacht_approach;
    in.jet_inside = h.jet_inside;
    in.jet_elite = h.jet_elite;
    in.jet_jammer = h.jet_jammer;
    in.armory = state.upgrades[investment::kArmory];
    in.intel = state.upgrades[investment::kIntelNetwork];
    in.morale = state.morale;
    return high_risk_odds(in);
}

void resolve_high_risk_op(const CallCtx& ctx, ModState& state, Notices& notices) {
    if (!state.heist.op || state.game_minutes < state.heist.op->end_min)
        return;
    // Copied before the reset destroys it. With the op cleared, a later tick stops at the check
    // above and can't pay or punish twice.
    const OpUnderway op = *state.heist.op;
    state.heist.op.reset();
    const bool jet = op.op == HighRiskOp::MilitaryJet;
    const OpTerms& terms = jet ? kJet : kYacht;

    // Ids looked up by binary search: the crew list comes from the store.
    std::vector<u32> committed = op.crew;
    std::sort(committed.begin(), committed.end());
    std::vector<const Soldier*> crew;
    std::vector<CrewPick> picks;
    // Both lists grow together, so a position in picks is the same position in crew. They follow
    // roster order, and ids no longer on the roster drop out. The pointers hold only until the
    // roster is erased from below.
    for (const Soldier& s : state.soldiers)
        if (contains(committed, s.id)) {
            crew.push_back(&s);
            picks.push_back({s.id, s.cmb, s.elite});
        }

    const u32 odds = high_risk_odds(state, op.op);
    const u64 seed = high_risk_seed(state.total_ops, op.start_min, ctx.now);
    const u8 armory = state.upgrades[investment::kArmory];
    const HighRiskRoll roll = roll_high_risk(jet, odds, seed, picks, armory);

    // Crew positions of the killed and the jailed, then by id.
    std::vector<bool> killed_at(crew.size(), false), jailed_at(crew.size(), false);
    // Victims lists every crew position, the killed first and the jailed right after, so the two
    // ranges can't overlap.
    for (u32 i = 0; i < roll.killed; ++i)
        killed_at[roll.victims[i]] = true;
    for (u32 i = roll.killed; i < roll.killed + roll.jailed; ++i)
        jailed_at[roll.victims[i]] = true;
    std::vector<u32> killed_ids, jailed_ids;
    for (usize i = 0; i < crew.size(); ++i) {
        if (killed_at[i])
            killed_ids.push_back(crew[i]->id);
        else if (jailed_at[i])
            jailed_ids.push_back(crew[i]->id);
    }
    // Sorted because contains searches by halves, while the ids were gathered in roster order.
    std::sort(killed_ids.begin(), killed_ids.end());
    std::sort(jailed_ids.begin(), jailed_ids.end());

    sat_increment(state.total_ops);
    // Each death costs 2 more: a failed jet op with 5 killed passes -14 - 10 = -24 to
    // apply_morale.
    const i64 delta = (roll.success ? terms.win_morale : terms.loss_morale) - 2 * i64{roll.killed};
    state.morale = apply_morale(state.morale, delta, state.fund_on);

    // Must come before the erase below, as the names, ranks and job counts are read through
    // pointers into the roster.
    for (usize i = 0; i < crew.size(); ++i)
        if (killed_at[i])
            add_fallen_veteran(state, crew[i]->name, crew[i]->elite, crew[i]->jobs);

    const u32 bail = high_risk_bail(jet, state.fund_on);
    // From here on the crew pointers must not be used; the rest works by id.
    std::erase_if(state.soldiers, [&](const Soldier& s) { return contains(killed_ids, s.id); });
    for (Soldier& s : state.soldiers) {
        if (!contains(committed, s.id))
            continue;
        // Only survivors are left at this point. Every one of them leaves the op's status, but a
        // job is credited only for a win and only to those not jailed.
        s.status = contains(jailed_ids, s.id) ? SoldierStatus::imprisoned(bail) : SoldierStatus::available();
        if (roll.success && !contains(jailed_ids, s.id))
            sat_increment(s.jobs);
    }

    if (!roll.success) {
        // A retry needs these flags earned again; the elite flags and the yacht approach stay set.
        if (jet) {
            state.heist.jet_inside = false;
            state.heist.jet_jammer = false;
        } else {
            state.heist.yacht_bribe = false;
        }
        ops_log_push(state, format("[HIGH-RISK FAIL] {} failed (roll {}/{}): {} KIA, {} jailed. Prep reset for retry.",
                                   terms.name, roll.roll, odds, roll.killed, roll.jailed));
        notices.notify(format("{} FAILED! Heavy resistance: {} soldier(s) KIA, {} jailed. Rebuild and retry anytime.",
                              terms.name, roll.killed, roll.jailed));
    } else {
        sat_increment(state.successful_ops);
        // The reward goes to the safe and the lifetime total alike, and both stop at their type's
        // maximum instead of wrapping.
        state.safe = sat_add(state.safe, terms.reward);
        state.total_earned = sat_add(state.total_earned, terms.reward);
        state.rep = sat_add(state.rep, terms.rep);
        (jet ? state.heist.jet_owned : state.heist.yacht_owned) = true;
        const std::string losses = roll.killed + roll.jailed > 0 ? format("{} KIA, {} jailed.", roll.killed, roll.jailed)
                                                                 : std::string("Zero losses!");
        const std::string reward = format_money(terms.reward);
        ops_log_push(state, format("[HIGH-RISK WIN] {}: +{} Safe, +{} Rep, {} ({})", terms.name, reward, terms.rep,
                                   terms.owned_text, losses));
        notices.notify(format("{} SUCCEEDED! {} + {} to Safe! {}", terms.name, terms.owned_text, reward, losses));
    }
    // One save after the last change, for a win or a loss, so the stored state has the op gone
    // together with its results.
    save_mod_state(ctx, state);
}

} // namespace ormel
