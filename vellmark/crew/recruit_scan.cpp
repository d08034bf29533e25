/*
 * Joins the recruiting rules to the live game. A scan turns the peds near the boss into plain
 * candidates, has them drawn and ranked, and then shows the best one or, on a second scan,
 * recruits prospect 0. Recruiting resolves the ped again, reads its outfit, moves the prospect
 * into the roster or the managers and ties the ped to its new id. In scan_for_recruits each borrow
 * of the mod state lasts for one statement, because recruit_prospect takes its own.
 */
#include "vellmark/crew/recruit_scan.h"

#include <algorithm>

#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/text/format.h"
#include "ormel-rt/game_build/mod_commands.h"
#include "ormel-rt/host/log.h"
#include "ormel/game/commands.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/spawning/outfits.h"
#include "ormel/game/entities/player.h"
#include "ormel/game/world/screen_text.h"
#include "ormel/game/world/world_queries.h"
#include "vellmark/core/draws.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/followers/follower_upkeep.h"
#include "vellmark/followers/followers.h"
#include "vellmark/crew/model_sex.h"
#include "vellmark/crew/recruiting.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/state/notices.h"

namespace ormel {

namespace {

constexpr u32 kScanSubtitleMs = 5000;
constexpr u32 kRecruitSubtitleMs = 4500;
constexpr u8 kManagerLineClass = 2;

constexpr std::string_view kManagerFirstLines[] = {"You won't regret this, boss.", "I'll keep the money moving.",
                                                   "Let's build something, boss."};

// What the scan needs of one ped; a read that fails only leaves that ped out.
ScanCandidate candidate_of(ModCell& context, const Ped& ped, const Vec3& boss, const std::optional<Handle>& partner,
                           const std::vector<Handle>& passed_by) {
    ScanCandidate c;
    Result<Handle> handle = script_handle(ped);
    // Without a handle the candidate is dropped by prospects_from_candidates, so its other
    // defaults, such as alive being true, don't matter.
    if (handle.is_error())
        return c;
    c.handle = handle.value();
    c.boss_or_partner = is_boss_or_partner(ped, partner);
    c.follower = std::find(passed_by.begin(), passed_by.end(), handle.value()) != passed_by.end();
    // The filter drops these peds anyway, so returning here and after the alive test spares the
    // remaining game reads.
    if (c.boss_or_partner || c.follower)
        return c;
    c.alive = entity_alive(ped);
    if (!c.alive)
        return c;
    c.human = ped_query_is_human(context, ped);
    c.model = entity_model(ped).value_or(0);
    // On failure the distance stays empty, and the filter refuses a candidate without one.
    if (Result<Vec3> at = ped_position(ped); at.is_ok())
        c.distance_m = math::distance(at.value(), boss);
    Result<Interior> in = entity_interior(ped);
    // A failed interior read counts as outdoors, which leaves the larger indoor share of managers
    // out of the draw.
    c.indoors = in.is_ok() && in.value().inside;
    c.female = ped_is_female(ped);
    return c;
}

// A stored handle can outlast its ped, so it must both resolve and be alive at the moment of use.
std::optional<Ped> live_ped(const Handle& handle) {
    std::optional<Ped> ped = ped_from_handle(handle);
    return ped && entity_alive(*ped) ? ped : std::nullopt;
}

} // namespace

std::optional<Handle> query_partner_ped(ModCell& context) {
    const CommandAnswer answer = call_command_by_hash(context, game_build::kHashPartnerPed, CommandArgs{}, 1);
    if (!answer.found || answer.results.words[0] == 0)
        return std::nullopt;
    // The query answers a single word; the second word of the handle is the fixed one for peds.
    return Handle{{answer.results.words[0], game_build::kPedHandleKindWord}};
}

std::vector<LookPair> read_outfit_pairs(const Ped& ped) {
    Result<u32> outfit = capture_ped_outfit(ped);
    if (outfit.is_error())
        return {};
    std::vector<Item> items = outfit_items(outfit.value());
    // The items are copied out first, since the captured outfit is given up here. The early return
    // above has no outfit to release.
    release_outfit(outfit.value());
    std::vector<LookPair> look;
    look.reserve(items.size());
    for (const Item& i : items)
        look.push_back({i.hash, i.variant});
    // A fixed order makes the same clothes give the same look, whatever order the game lists the
    // items in.
    std::sort(look.begin(), look.end(), [](const LookPair& a, const LookPair& b) {
        return a.component != b.component ? a.component < b.component : a.value < b.value;
    });
    return look;
}

Status scan_for_recruits(const CallCtx& ctx, ModStateCell& cell, bool allow_recruit) {
    std::optional<Ped> boss = player_ped();
    if (!boss)
        return Error::not_in_game();
    const Vec3 at = TRY(ped_position(*boss));
    const Handle boss_handle = TRY(script_handle(*boss));
    const std::optional<Handle> partner = query_partner_ped(ctx.context);
    // The crew and everyone else the mod holds, and civilians already recruited who still
    // stand about.
    const std::vector<Handle> passed_by = peds_held_by_mod(*cell.borrow_shared());
    // If the query for near peds fails, this stays empty and the scan goes on as one that found
    // nobody, which also clears the stored prospects.
    std::vector<ScanCandidate> candidates;
    if (Result<std::vector<Ped>> near = peds_near(at, kScanRadiusM); near.is_ok()) {
        candidates.reserve(near.value().size());
        for (const Ped& ped : near.value())
            candidates.push_back(candidate_of(ctx.context, ped, at, partner, passed_by));
    }
    std::vector<Prospect> prospects = prospects_from_candidates(candidates, boss_handle);
    const ScanResult result = apply_scan(*cell.borrow(), std::move(prospects), ctx.now, allow_recruit);
    // The borrow of the line above has ended by now, so recruit_prospect can take the state.
    if (result.recruit_first)
        return recruit_prospect(ctx, cell, 0);
    // Only an empty scan fills the notification, and failing to show it is an error. A subtitle
    // that can't be shown is ignored.
    if (!result.notification.empty())
        return show_notification(result.notification) ? Status{} : Status(Error::not_in_game());
    (void)show_subtitle(result.subtitle, kScanSubtitleMs);
    return {};
}

// A refusal is shown to the player and still returns success. The index may be out of range:
// recruit_prospect_into answers that with a message.
Status recruit_prospect(const CallCtx& ctx, ModStateCell& cell, usize index) {
    RecruitResult r;
    Notices notices;
    {
        auto s = cell.borrow();
        ModState& state = *s;
        std::optional<Ped> ped;
        bool wants_look = false;
        if (index < state.prospects.size()) {
            const Prospect& p = state.prospects[index];
            ped = live_ped(p.ped);
            // Asks the rule ahead of time so that an outfit isn't captured for a recruit about to
            // be refused, nor for a manager, who has no look stored.
            wants_look = p.tier != prospect_tier::kManager &&
                         recruit_rule(p.tier, state.rep, state.soldiers.size(), state.managers.size()).kind ==
                             RecruitCheck::Kind::Ok;
        }
        std::vector<LookPair> look = ped && wants_look ? read_outfit_pairs(*ped) : std::vector<LookPair>{};
        // This takes the prospect out of the state, so the code below uses the copy in r.
        r = recruit_prospect_into(state, index, std::move(look));
        if (!r.joined) {
            s.release();
            (void)show_notification(r.message);
            return {};
        }
        // A prospect whose ped has gone still joins; only the steps that need a body are skipped.
        if (ped) {
            if (state.recruited_peds.size() >= kRecruitedPedsMax)
                state.recruited_peds.erase(state.recruited_peds.begin());
            state.recruited_peds.push_back(r.prospect.ped);
        }
        if (r.manager && ped) {
            // Removing an entry with the same id first keeps one ped for each id.
            std::erase_if(state.spawned_soldiers, [&](const SpawnedSoldier& x) { return x.id == r.id; });
            state.spawned_soldiers.push_back({r.id, r.prospect.ped});
            (void)say_crew_line(ctx, state, r.prospect.ped, r.prospect.name, kManagerFirstLines[mix(ctx.now) % 3],
                                kManagerLineClass, 0);
        } else if (!r.manager) {
            const auto backup = std::count_if(state.followers.begin(), state.followers.end(),
                                              [](const Follower& f) { return f.kind == follower_kind::kBackup; });
            // The count is signed, so it is cast before it is compared with the limit. A full
            // backup still lets the soldier join, just without following.
            if (static_cast<u64>(backup) < state.max_backup) {
                prune_followers(ctx, state, notices);
                // Pruning may have taken the civilian too.
                std::optional<Ped> still = live_ped(r.prospect.ped);
                if (still && summon_follower(ctx, state, *still, r.id)) {
                    update_followers(ctx, state, ctx.now, notices);
                    r.message.append(" - following you");
                }
            }
        }
        // Saved last, so the new member, its ped and any follower go into one save. Refusals
        // return earlier and save nothing.
        save_mod_state(ctx, state);
    }
    // Notices are gathered while the state is borrowed and shown after the block has let it go.
    show_notices(notices);
    (void)show_subtitle(r.message, kRecruitSubtitleMs);
    log_fmt("vellmark: {}", r.message);
    return {};
}

} // namespace ormel
