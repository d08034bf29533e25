/*
 * Keeps each crew member in the clothes recorded for them, whichever ped currently plays them. A
 * pass over the crew records a missing look, accepts a matching one, or starts a dressing. A
 * dressing runs as a chain of timers: one waits for the outfit to stream in and applies it, the
 * next waits until the ped shows it. The outfit's ownership travels along the chain and is given
 * back at its end. Settled peds and attempts are kept in the state by ped handle, which is how
 * passes know what is finished.
 */
#include "vellmark/crew/crew_looks.h"

#include <algorithm>

#include "ormel-rt/text/format.h"
#include "ormel-rt/host/log.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/handles.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/crew/recruit_scan.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/state/mod_state.h"

namespace ormel {

namespace {

// Component first, then value. Looks are compared element by element, so the same items in another
// order would count as different.
bool pair_less(const LookPair& a, const LookPair& b) {
    return a.component != b.component ? a.component < b.component : a.value < b.value;
}

// The result of a chain as its one log line shows it.
void log_dressed(const std::string& name, const std::optional<Error>& error) {
    if (error)
        log_fmt("vellmark: {} dressed in their look: Err({:?})", name, *error);
    else
        log_fmt("vellmark: {} dressed in their look: Ok(())", name);
}

// A new game outfit of these items; given back when an item is refused.
Result<HeldOutfit> build_outfit(const std::vector<Item>& items) {
    HeldOutfit outfit(TRY(new_outfit()));
    for (const Item& item : items)
        TRY(outfit_add_item(*outfit.id(), item));
    return outfit;
}

struct CrewPedRef {
    u32 soldier_id;
    Handle ped;
};

// Followers and the led job's crew, each ped tied to the roster entry whose look it should wear.
std::vector<CrewPedRef> crew_peds(const ModState& s) {
    std::vector<CrewPedRef> out;
    for (const Follower& f : s.followers)
        out.push_back({f.soldier_id, f.ped});
    if (s.led_job)
        for (const CrewPed& c : s.led_job->crew)
            out.push_back({c.soldier_id, c.ped});
    return out;
}

bool among(const std::vector<CrewPedRef>& crew, const Handle& h) {
    for (const CrewPedRef& c : crew)
        if (c.ped == h)
            return true;
    return false;
}

bool settled(const ModState& s, const Handle& h) {
    return std::find(s.looks_done.begin(), s.looks_done.end(), h) != s.looks_done.end();
}

// Builds the look's outfit, lets the game list what it took of it, and asks the game to
// stream a second outfit of those items; that one goes to the chain.
Status dress(const CallCtx& ctx, const Soldier& soldier, const Handle& handle) {
    std::vector<Item> wanted;
    wanted.reserve(soldier.look.size());
    for (const LookPair& p : soldier.look)
        wanted.push_back({p.component, p.value});
    HeldOutfit first = TRY(build_outfit(wanted));
    // Read back before the release, because the game may not have taken every item asked for. The
    // list is a copy and outlives the outfit.
    const std::vector<Item> taken = outfit_items(*first.id());
    first.release();
    if (taken.empty())
        return Error::refused("the outfit is empty");
    HeldOutfit prepared = TRY(build_outfit(taken));
    if (!request_outfit_stream(*prepared.id()))
        return Error::refused("the game won't stream the outfit");
    // The task now owns the prepared outfit. It carries the full recorded look, not just the items
    // taken, and that look is what the ped is later compared with.
    OutfitStreamTask task{soldier.name, std::move(prepared), soldier.look, handle, ctx.now + kDressStepMs, 1};
    schedule_timer(ctx.context.borrow()->schedule, ctx.now, TimerTask(std::move(task)));
    return {};
}

// The reason of a failed dressing: the text of a refusal of ours, else the error.
std::string reason(const Error& e) { return e.kind() == ErrorKind::Refused ? std::string(e.text()) : e.display(); }

} // namespace

// The id is cleared before the outfit is handed back, so a second call finds nothing and no outfit
// is released twice.
void HeldOutfit::release() {
    if (!id_)
        return;
    const u32 id = *id_;
    id_.reset();
    release_outfit(id);
}

TimerAnswer OutfitStreamTask::operator()(const CallCtx& ctx, u64 now) {
    if (!outfit.id())
        return TimerAnswer::stop();
    const OutfitDescriptor descriptor = outfit_descriptor(*outfit.id());
    const bool ready = outfit_ready(descriptor);
    // Asks again each period until the deadline. An outfit found ready on the very run that passes
    // the deadline is still used.
    if (!ready && now < deadline)
        return TimerAnswer::at(now + period);
    if (!name)
        return TimerAnswer::stop();
    // Taking the name marks this task as finished, so its result is logged at most once.
    std::string who = std::move(*name);
    name.reset();
    if (!ready) {
        outfit.release();
        log_dressed(who, Error::refused("the outfit didn't stream in in time"));
        return TimerAnswer::stop();
    }
    // The handle is resolved only now, because the ped may have vanished while the outfit
    // streamed. A missing ped and a refused outfit end the same way.
    const std::optional<Ped> target = ped_from_handle(ped);
    Result<bool> applied = target ? apply_outfit(*target, descriptor) : Result<bool>(false);
    if (applied.is_error() || !applied.value()) {
        outfit.release();
        log_dressed(who, Error::entity_gone());
        return TimerAnswer::stop();
    }
    // Sorted for the equality test in the next task, which depends on order.
    std::sort(look.begin(), look.end(), pair_less);
    // The outfit moves on instead of being released, so it stays held while the ped changes. The
    // next task gets a fresh deadline counted from this run.
    OutfitApplyTask next{std::move(look), ped, std::move(who), std::move(outfit), now + kDressStepMs, 1};
    schedule_timer(ctx.context.borrow()->schedule, now, TimerTask(std::move(next)));
    return TimerAnswer::stop();
}

// Watches the ped until its items equal the look or time runs out. An empty or dead handle never
// matches, so it simply waits for the deadline. Both endings release the outfit and log one line.
TimerAnswer OutfitApplyTask::operator()(const CallCtx&, u64 now) {
    bool match = false;
    if (!ped.empty())
        if (const std::optional<Ped> target = ped_from_handle(ped))
            match = read_outfit_pairs(*target) == look;
    if (!match && now < deadline)
        return TimerAnswer::at(now + period);
    if (!name)
        return TimerAnswer::stop();
    const std::string who = std::move(*name);
    name.reset();
    outfit.release();
    log_dressed(who, match ? std::nullopt : std::optional<Error>(Error::refused("the ped didn't change in time")));
    return TimerAnswer::stop();
}

void keep_crew_looks(const CallCtx& ctx, ModState& s) {
    const std::vector<CrewPedRef> crew = crew_peds(s);
    // Peds that left the crew are forgotten, so a handle that comes back later is looked at
    // afresh.
    std::erase_if(s.looks_done, [&](const Handle& h) { return !among(crew, h); });
    std::erase_if(s.dress_attempts, [&](const DressAttempt& a) { return !among(crew, a.ped); });
    bool recorded = false;
    for (const CrewPedRef& c : crew) {
        if (settled(s, c.ped))
            continue;
        const std::optional<Ped> ped = ped_from_handle(c.ped);
        // Skipped without being settled or counted as a try; the next pass looks again.
        if (!ped || !entity_alive(*ped))
            continue;
        Soldier* soldier = nullptr;
        for (Soldier& candidate : s.soldiers)
            if (candidate.id == c.soldier_id)
                soldier = &candidate;
        if (!soldier)
            continue;
        std::vector<LookPair> pairs = read_outfit_pairs(*ped);
        if (pairs.empty())
            continue;
        const u64 model = entity_model(*ped).value_or(0);
        // The first look seen becomes the soldier's own, and a different model replaces it. Model
        // 0 means unknown: it neither forces a new recording nor overwrites the stored model.
        if (soldier->look.empty() || (model != 0 && model != soldier->model)) {
            log_fmt("vellmark: look of {} recorded: model {:#x}, {} items", soldier->name, model, pairs.size());
            if (model != 0)
                soldier->model = model;
            soldier->look = std::move(pairs);
            s.looks_done.push_back(c.ped);
            recorded = true;
            continue;
        }
        // Tested before the attempts, so a dressing that worked since the last pass settles here
        // and uses no further try.
        if (pairs == soldier->look) {
            log_fmt("vellmark: {} wears their look ({} items, model {:#x})", soldier->name, pairs.size(), model);
            s.looks_done.push_back(c.ped);
            continue;
        }
        auto attempt = std::find_if(s.dress_attempts.begin(), s.dress_attempts.end(),
                                    [&](const DressAttempt& a) { return a.ped == c.ped; });
        u8 tries = 0;
        if (attempt != s.dress_attempts.end()) {
            // The first half guards the unsigned subtraction: with a clock behind the last attempt
            // it would wrap, so the wait is treated as over.
            if (ctx.now >= attempt->last_ms && ctx.now - attempt->last_ms < kDressRetryMs)
                continue;
            // Comes after the wait, so the last try also gets its full time before the ped is
            // settled as it is.
            if (attempt->tries >= kDressTries) {
                log_fmt("vellmark: {} could not be dressed in their look ({} tries)", soldier->name, attempt->tries);
                s.looks_done.push_back(c.ped);
                continue;
            }
            tries = attempt->tries;
            s.dress_attempts.erase(attempt);
        }
        usize not_theirs = 0;
        for (const LookPair& p : pairs)
            not_theirs += std::find(soldier->look.begin(), soldier->look.end(), p) == soldier->look.end() ? 1 : 0;
        log_fmt("vellmark: {} spawned wearing {} of {} items not theirs: dressing (try {})", soldier->name, not_theirs,
                pairs.size(), tries + 1);
        // Noted before dressing starts, so an immediate refusal uses up a try and waits like any
        // other. The old entry was erased above, leaving one per ped.
        s.dress_attempts.push_back({c.ped, ctx.now, static_cast<u8>(tries + 1)});
        const Status dressed = dress(ctx, *soldier, c.ped);
        if (dressed.is_error())
            log_fmt("vellmark: dressing {} failed: {}", soldier->name, reason(dressed.error()));
    }
    // One save for the whole pass, and only when a look was recorded; settled peds and attempts
    // alone don't cause one.
    if (recorded)
        save_mod_state(ctx, s);
}

} // namespace ormel
