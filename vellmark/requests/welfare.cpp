// The boss's care for his crew: the all-night party once a game day, the funeral of the
// oldest fallen veteran, the family fund switch, and the crew member near the boss who
// answers them.
#include "vellmark/requests/welfare.h"

#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/text/format.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/entities/player.h"
#include "ormel/game/world/screen_text.h"
#include "vellmark/core/draws.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/core/saturating.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/requests/morale.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/money/money_text.h"
#include "vellmark/money/pay.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/talk/crew_speech.h"

namespace ormel {

namespace {

constexpr std::string_view kPartyLines[] = {"Best night ever, boss!", "Now THAT was a party.", "We ride for you, boss!"};
constexpr u32 kSubtitleMs = 5000;


// A success text: a notification when a crew member answered aloud, else a subtitle.
void show_result(bool spoke, std::string_view text) {
    if (spoke)
        (void)show_notification(text);
    else
        (void)show_subtitle(text, kSubtitleMs);
}

// Shows the text and returns the same text as the error, so a caller can refuse in one statement.
Status refuse(std::string_view text) {
    (void)show_notification(text);
    return Error::refused(text);
}

} // namespace

// The product is worked out in 64 bits and held at the largest u32 instead of wrapping. A crew of
// 10 costs 150,000.
u32 party_cost(usize crew) { return sat_cast<u32>(100000 + 5000 * u64{crew}); }

// A crew of 10 comes to 65,000 a month, of which toggle_family_fund takes 16,250 on switching on.
u32 family_fund_monthly(usize crew) { return sat_cast<u32>(25000 + 4000 * u64{crew}); }

bool crew_line_nearby(ModCell& context, u64 now, ModState& state, std::span<const std::string_view> lines) {
    if (lines.empty())
        return false;
    const std::optional<Ped> boss = player_ped();
    if (!boss)
        return false;
    const Result<Vec3> at = ped_position(*boss);
    if (at.is_error())
        return false;
    // Takes the first fitting follower in list order, not the nearest one.
    for (const Follower& f : state.followers) {
        const std::optional<Ped> ped = ped_from_handle(f.ped);
        if (!ped || !entity_alive(*ped))
            continue;
        const Result<Vec3> p = ped_position(*ped);
        if (p.is_error())
            continue;
        // Squares are compared, and a follower at exactly the limit still counts as near.
        if (math::distance_sq(p.value(), at.value()) > kCrewNearM * kCrewNearM)
            continue;
        std::string name;
        // A follower carries only the soldier's id, so the name is looked up in the roster; it
        // stays empty when no soldier has that id.
        for (const Soldier& s : state.soldiers)
            if (s.id == f.soldier_id)
                name = s.name;
        // The clock picks the line. The search ends here whatever the result, so if this follower
        // does not get to speak, no other is tried.
        return say_crew_line(context, now, state.talk, state.speech, f.ped, name, lines[mix(now) % lines.size()],
                             {3, 0});
    }
    return false;
}

Status throw_crew_party(const CallCtx& ctx, ModStateCell& state) {
    auto s = state.borrow();
    // Measured in game minutes, not real time. Zero means there has been no party yet, so the
    // first one is not held up by the gap.
    if (s->last_party_min != 0 && s->game_minutes < s->last_party_min + kPartyGapMin)
        return refuse("The crew is still sleeping off the last party. One a day.");
    const u32 cost = party_cost(s->soldiers.size());
    // Paid before anything else changes, so a refusal leaves morale and the party time as they
    // were.
    const PayOutcome paid = pay_from_safe_then_wallet(*s, cost);
    if (!paid.ok())
        return refuse(*paid.refusal);
    // A party in minute 0 is stored as minute 1, because 0 would read as no party and allow
    // another at once.
    s->last_party_min = s->game_minutes ? s->game_minutes : 1;
    s->morale = apply_morale(s->morale, kPartyMorale, s->fund_on);
    ops_log_push(*s, format("[PARTY] All night ({})", format_money(cost)));
    const bool spoke = crew_line_nearby(ctx.context, ctx.now, *s, kPartyLines);
    save_mod_state(ctx, *s);
    // The morale shown is the value after the change, and the text takes the quieter place of a
    // subtitle when nobody spoke.
    show_result(spoke, format("All-night party for the whole crew: {}. Morale {}.", format_money(cost), s->morale));
    return {};
}

Status hold_funeral(const CallCtx& ctx, ModStateCell& state, u64 tier_index) {
    // An index past the three tiers is ignored with success and without a text, before it can
    // reach the table.
    if (tier_index > 2)
        return {};
    const FuneralTier& tier = kFuneralTiers[tier_index];
    auto s = state.borrow();
    if (s->fallen.empty())
        return refuse("No fallen veteran waits for a funeral.");
    // A copy, because erasing the entry below destroys the string while the log and the texts
    // still need the name.
    const std::string name = s->fallen.front();
    const PayOutcome paid = pay_from_safe_then_wallet(*s, tier.cost);
    if (!paid.ok())
        return refuse(*paid.refusal);
    // Removed only after payment, so a boss who cannot pay keeps the veteran waiting at the head
    // of the list.
    s->fallen.erase(s->fallen.begin());
    s->morale = apply_morale(s->morale, tier.morale, s->fund_on);
    ops_log_push(*s, format("[FUNERAL] {} for {} ({})", tier.name, name, format_money(tier.cost)));
    // Kept in a variable of its own: the array below holds only views, and a temporary string
    // would be gone before the line is spoken.
    const std::string rest = format("Rest easy, {}.", name);
    const std::string_view lines[] = {rest, "We won't forget.", "Gone too soon."};
    const bool spoke = crew_line_nearby(ctx.context, ctx.now, *s, lines);
    save_mod_state(ctx, *s);
    show_result(spoke, format("{} for {}: {}. The crew saw you pay your respects. Morale {}.", tier.name, name,
                              format_money(tier.cost), s->morale));
    return {};
}

Status toggle_family_fund(const CallCtx& ctx, ModStateCell& state) {
    auto s = state.borrow();
    const u32 monthly = family_fund_monthly(s->soldiers.size());
    // Switching off is free and immediate, and nothing already paid is returned.
    if (s->fund_on) {
        s->fund_on = false;
        ops_log_push(*s, "[FUND] Off");
        save_mod_state(ctx, *s);
        (void)show_notification("Family fund off. Morale can fall further, and bail is full price again.");
        return {};
    }
    // The first week is paid on switching on, and the fund stays off if that fails. Switching off
    // and on again therefore costs another quarter.
    const PayOutcome paid = pay_from_safe_then_wallet(*s, monthly / 4);
    if (!paid.ok())
        return refuse(*paid.refusal);
    s->fund_on = true;
    // The next bill is counted from now, since the first week has just been paid.
    s->fund_next_bill_min = s->game_minutes + kFundBillGapMin;
    // Lifts a morale already under the fund's floor up to it at once, without waiting for the next
    // morale change.
    if (s->morale < kMoraleFloorFundOn)
        s->morale = kMoraleFloorFundOn;
    ops_log_push(*s, format("[FUND] On ({} a month)", format_money(monthly)));
    save_mod_state(ctx, *s);
    (void)show_notification(format("Family fund on: {} a month for your crew of {} (healthcare, housing, a legal "
                                   "fund), billed weekly. Morale never falls under {}, the walk-off chance is halved "
                                   "and bail is half price.",
                                   format_money(monthly), s->soldiers.size(), kMoraleFloorFundOn));
    return {};
}

} // namespace ormel
