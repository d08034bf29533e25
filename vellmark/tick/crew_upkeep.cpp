// Steps 12 to 15, 20 and 21 of the mod tick: the crew's morale per game day, the
// unanswered request, the family fund's weekly bill, the hangouts the crew notices, the
// boss's side as one companion group and the digest of what was held back.
#include "vellmark/tick/crew_upkeep.h"

#include <string>
#include <vector>

#include "ormel-rt/text/format.h"
#include "ormel-rt/game_build/world.h"
#include "ormel-rt/host/log.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/mod_commands.h"
#include "ormel/game/entities/player.h"
#include "ormel/game/world/world_queries.h"
#include "vellmark/core/draws.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/core/saturating.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/crew/recruit_scan.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/money/money_text.h"
#include "vellmark/money/pay.h"
#include "vellmark/tick/tick_steps.h"

namespace ormel {

namespace {

// The Min values count game minutes and are compared with game_minutes: 1440 is one day, 10080
// seven. The Ms values are milliseconds compared with ctx.now: 600000 is ten minutes, 180000
// three.
constexpr u64 kDayMin = 1440;
constexpr u64 kWeekMin = 10080;
constexpr u64 kRequestLifetimeMs = 600000;
constexpr u8 kMoraleMiddle = 55;
constexpr u32 kWeeklyFundBase = 6250;
constexpr u32 kWeeklyFundPerSoldier = 1000;
constexpr u64 kDigestWindowMs = 180000;

struct ExpiredRequest {
    i64 change;
    std::string_view reason;
};

// The switch has no default, so a compiler can warn when a new kind lacks a case. The return after
// it covers a value outside the listed kinds. The reasons are string literals, so the view stays
// valid.
ExpiredRequest expired_request(RequestKind kind) {
    switch (kind) {
    case RequestKind::Recruit: return {-1, "their cousin wants to join the crew"};
    case RequestKind::Bail: return {-2, "bail for their cousin"};
    case RequestKind::Surgery: return {-3, "their ma's surgery"};
    case RequestKind::Funeral: return {-2, "their uncle's funeral"};
    case RequestKind::Rent: return {-1, "their sister's back rent"};
    case RequestKind::Lawyer: return {-2, "a lawyer for their brother"};
    case RequestKind::GarageDebt: return {-1, "a mechanic lien on their personal ride"};
    case RequestKind::TrackEntry: return {-1, "an underground race buy-in"};
    case RequestKind::HarborSlip: return {-1, "dock & hangar clearance fees"};
    case RequestKind::FamilyBusiness: return {-2, "saving their uncle's bodega"};
    }
    return {-1, "their cousin wants to join the crew"};
}

std::string signed_text(i64 v) { return v < 0 ? format("{}", v) : format("+{}", v); }

} // namespace

// Moves morale up to 3 points toward kMoraleMiddle once a game day. morale_day holds the game
// minute of the last move, not a day number, and 0 means not started, which is why a clock at
// minute 0 is stored as 1.
void morale_drift_step(const CallCtx&, ModState& s) {
    const u64 m = s.game_minutes;
    if (s.morale_day == 0 || s.morale_day > m) {
        s.morale_day = m ? m : 1; // a fresh or a rewound clock starts the day
        return;
    }
    if (m < s.morale_day + kDayMin)
        return;
    // Counted from now rather than from the day that fell due, so a clock that jumps several days
    // ahead gives one move, not several.
    s.morale_day = m;
    const u8 floor = morale_floor(s.fund_on);
    u8 next;
    // Both directions stop at the middle: 50 becomes 53 and 53 becomes 55, while 60 becomes 57 and
    // 57 becomes 55. The lower branch also lifts the result to the morale floor. In the upper
    // branch morale is at least 56, so subtracting 3 cannot wrap.
    if (s.morale < kMoraleMiddle + 1) {
        const u8 up = s.morale < kMoraleMiddle - 3 ? static_cast<u8>(s.morale + 3) : kMoraleMiddle;
        next = up > floor ? up : floor;
    } else {
        const u8 down = static_cast<u8>(s.morale - 3);
        next = down > kMoraleMiddle ? down : kMoraleMiddle;
    }
    s.morale = next > kMoraleCeiling ? kMoraleCeiling : next;
}

void request_expiry_step(const CallCtx& ctx, ModState& s, Notices& notices) {
    // The test for a clock behind created_ms comes before the subtraction, which would otherwise
    // wrap and expire a new request at once.
    if (!s.open_request || ctx.now < s.open_request->created_ms ||
        ctx.now - s.open_request->created_ms < kRequestLifetimeMs)
        return;
    // Copied before the reset because the kind and the requester's name are still needed for the
    // morale change and both messages.
    const CrewRequest request = *s.open_request;
    s.open_request.reset();
    drop_ride_conversation_lines(s.talk);
    const ExpiredRequest e = expired_request(request.kind);
    s.morale = apply_morale(s.morale, e.change, s.fund_on);
    ops_log_push(s, format("[REQUEST] No answer to {} ({}): morale {} ({})", request.requester_name, e.reason, s.morale,
                           signed_text(e.change)));
    notices.notify(format("You never answered {} ({}). Crew morale {} ({}).", request.requester_name, e.reason, s.morale,
                          signed_text(e.change)));
}

void family_fund_step(const CallCtx&, ModState& s, Notices& notices) {
    if (!s.fund_on)
        return;
    const u64 m = s.game_minutes;
    const u64 n = s.fund_next_bill_min;
    // An unset due time, or one more than a week ahead as after a rewound clock, is set a week
    // from now without a charge. At minute 20000 a due time of 35000 is past 30080, so it becomes
    // 30080.
    if (n == 0 || n > m + kWeekMin) {
        s.fund_next_bill_min = m + kWeekMin;
        return;
    }
    if (m < n)
        return;
    // Set before the payment is tried, so it holds whether or not the money is there. Counting
    // from now means several missed weeks cost one bill.
    s.fund_next_bill_min = m + kWeekMin;
    // Four soldiers make 6250 + 4 * 1000 = 10250. The product is taken in 64 bits so that it
    // cannot wrap before the cast to u32.
    const u64 bill64 = kWeeklyFundBase + u64{kWeeklyFundPerSoldier} * s.soldiers.size();
    const u32 bill = sat_cast<u32>(bill64);
    if (pay_from_safe_then_wallet(s, bill).ok()) {
        ops_log_push(s, format("[FUND] Weekly {}", format_money(bill)));
        notices.notify(format("Family fund: this week's {} paid.", format_money(bill)));
        return;
    }
    s.fund_on = false;
    // Takes ten off, stopping at 10: 45 becomes 35 and 15 becomes 10. A value above the ceiling is
    // cut to it before the subtraction.
    s.morale = s.morale < 20 ? 10 : static_cast<u8>((s.morale > kMoraleCeiling ? kMoraleCeiling : s.morale) - 10);
    ops_log_push(s, format("[FUND] Couldn't pay {}: fund stopped", format_money(bill)));
    notices.notify(format("Couldn't pay the family fund this week ({}): it stopped. Crew morale {} (-10).",
                          format_money(bill), s.morale));
}

// Gathers the player group, the boss's current group and the partner's, then makes them companions
// of one another when the list differs from last time.
void companion_groups_step(const CallCtx& ctx, ModState& s) {
    std::vector<u32> groups{game_build::kPlayerGroup};
    // Skips group 0 and repeats, so a boss still in the player group adds nothing and no pair is
    // set twice.
    const auto add = [&](u32 g) {
        if (g == 0)
            return;
        for (u32 have : groups)
            if (have == g)
                return;
        groups.push_back(g);
    };
    if (std::optional<Ped> boss = player_ped()) {
        const GroupAnswer g = ped_relationship_group(ctx.context, *boss);
        if (g.found)
            add(g.group);
    }
    if (const std::optional<Handle> h = query_partner_ped(ctx.context))
        if (const std::optional<Ped> partner = ped_from_handle(*h)) {
            const GroupAnswer g = ped_relationship_group(ctx.context, *partner);
            if (g.found)
                add(g.group);
        }
    // The comparison depends on order, which holds because the groups are gathered in the same
    // sequence each time. An unchanged list costs no relation calls.
    if (groups == s.companion_groups)
        return;
    u32 set = 0;
    // Goes over ordered pairs, so both directions are set, and each group with itself as well: two
    // groups make 4 calls, three make 9. The count takes in only the calls that succeeded.
    for (u32 a : groups)
        for (u32 b : groups)
            set += set_group_relation(a, b, 0).is_ok() ? 1 : 0;
    std::string list;
    for (u32 g : groups)
        list += format(list.empty() ? "{:x}" : ", {:x}", g);
    log_fmt("vellmark: groups [{}] are companions both ways ({} relationships set)", list, set);
    s.companion_groups = groups;
}

void digest_step(const CallCtx& ctx, ModState& s, Notices& notices) {
    // Outside digest mode whatever was gathered is dropped, so switching the mode on later does
    // not report old events.
    if (s.notify != notify_mode::kDigest) {
        s.digest = {};
        s.new_recruit_names.clear();
        return;
    }
    // A reference, not a copy: the text must be finished before s.digest is cleared below.
    const DigestCounters& d = s.digest;
    if (d.jobs_paid == 0 && d.jobs_failed == 0 && s.new_recruit_names.empty())
        return;
    // The window runs from the last report, not from the first event held back. After three quiet
    // minutes the next event is reported on the first tick that sees it; sooner than that, the
    // counters go on adding up.
    if (ctx.now < s.digest_ms || ctx.now - s.digest_ms < kDigestWindowMs)
        return;
    std::vector<std::string> parts;
    if (d.jobs_paid) {
        std::string p = format("{} job(s) paid {} to you", d.jobs_paid, format_money(d.paid_to_player));
        if (d.put_in_safe)
            p += format(" ({} in the Safe)", format_money(d.put_in_safe));
        parts.push_back(p);
    }
    // Jailed and killed counts appear only beside failed jobs, and neither triggers a report by
    // itself.
    if (d.jobs_failed) {
        std::string p = format("{} job(s) failed", d.jobs_failed);
        if (d.jailed)
            p += format(", {} jailed", d.jailed);
        if (d.killed)
            p += format(", {} KIA", d.killed);
        parts.push_back(p);
    }
    if (s.new_recruit_names.size() == 1)
        parts.push_back(format("new recruit {}", s.new_recruit_names[0]));
    else if (s.new_recruit_names.size() > 1)
        parts.push_back(format("{} new recruits", s.new_recruit_names.size()));
    std::string joined;
    for (const std::string& p : parts) {
        if (!joined.empty())
            joined += "; ";
        joined += p;
    }
    s.digest = {};
    s.new_recruit_names.clear();
    // Starts the next window. Reached only when a report goes out, so ticks with nothing to tell
    // do not push it back.
    s.digest_ms = ctx.now;
    notices.notify(format("Ostrel report: {}.", joined));
}

} // namespace ormel
