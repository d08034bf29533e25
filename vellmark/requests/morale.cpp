/*
 * Applies a job's result to state.morale and, after a win, may remove one soldier of the crew for
 * good. The chance comes from the morale before the job, so the win's own gain doesn't lower it.
 * The random choices derive from the caller's seed, not from stored generator state.
 */
#include "vellmark/requests/morale.h"

#include <algorithm>

#include "ormel-rt/text/format.h"
#include "vellmark/core/draws.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/state/mod_state.h"

namespace ormel {

namespace {

constexpr u64 kWalkOffSalt = 0x5eedb7a1;

} // namespace

// Morale 40 leaves a gap of 20: 5 percent, or 2 with the fund, as the shift rounds down. From 60
// up the chance is 0.
u32 walk_off_chance_pct(u8 morale, bool fund_on) {
    const u32 m = morale > kMoraleCeiling ? kMoraleCeiling : morale;
    const u32 gap = m < kWalkOffMorale ? kWalkOffMorale - m : 0;
    return gap >> (fund_on ? 3 : 2);
}

std::optional<std::string> morale_after_job(ModState& state, std::span<const u32> crew, bool success, u32 lost,
                                            u64 seed) {
    const u8 before = state.morale;
    // A win with one soldier lost gives -6 + 2 = -4.
    const i64 delta = kMoralePerLost * i64{lost} + (success ? kMoraleWin : kMoraleLoss);
    std::optional<u32> walks;
    if (success && !crew.empty()) {
        const u64 h = mix(seed ^ kWalkOffSalt);
        // The remainder decides whether someone walks, the quotient who: h = 1203 rolls 3, and
        // with a crew of five 12 % 5 picks crew[2].
        if (h % 100 < walk_off_chance_pct(before, state.fund_on))
            walks = crew[(h / 100) % crew.size()];
    }
    state.morale = apply_morale(before, delta, state.fund_on);
    if (!walks)
        return std::nullopt;
    auto it = std::find_if(state.soldiers.begin(), state.soldiers.end(),
                           [&](const Soldier& s) { return s.id == *walks; });
    // A drawn id that is no longer among the soldiers ends it here; the job's morale change stays.
    if (it == state.soldiers.end())
        return std::nullopt;
    // Copied first, because erase invalidates the iterator.
    const std::string name = it->name;
    state.soldiers.erase(it);
    state.morale = apply_morale(state.morale, kMoraleWalkOff, state.fund_on);
    ops_log_push(state, format("[BETRAYAL] {} walked off after the job (morale {})", name, state.morale));
    return format("{} walked off after the job: crew morale is low ({}). Saying yes to your people's requests, a "
                  "party, funerals and the family fund keep them loyal.",
                  name, state.morale);
}

std::optional<std::string> morale_after_won_job(ModState& state, const ResolvedJob& job) {
    return morale_after_job(state, job.op.crew, true, 0, job.seed);
}

} // namespace ormel
