/*
 * Compares the tier an alignment calls for with the one the profile shows, then either words
 * feedback on the distance to another tier or writes the profile until it matches.
 * sync_criminal_status drives sync_criminal_profile, which hands two id pairs to match_pair; that
 * chooses an id, notes its old value and lets match_id find a value to write. Everything to log or
 * show gathers in a CriminalSync and goes out after the profile work has ended. The feedback
 * throttle is the only state kept here between calls.
 */
#include "vellmark/crew/criminal_status.h"

#include <bit>

#include "ormel-rt/text/format.h"
#include "ormel-rt/game_build/commands.h"
#include "ormel-rt/game_build/world.h"
#include "ormel-rt/host/log.h"
#include "ormel/game/commands.h"
#include "ormel/game/world/screen_text.h"
#include "ormel/game/world/world_queries.h"

namespace ormel {

namespace {

constinit CriminalFeedbackMemo g_feedback;

constexpr u32 kBisectionSteps = 14;
constexpr float kWriteLow = -1000.0f;
constexpr float kWriteHigh = 1000.0f;

// The ids in pairs: a first choice and its fallback, used when the first reads as
// not in use.
constexpr u32 kPairs[2][2] = {
    {game_build::kCriminalStatusValues[0], game_build::kCriminalStatusValues[1]},
    {game_build::kCriminalStatusValues[2], game_build::kCriminalStatusValues[3]},
};

std::string tier_result_debug(const Result<u8>& r) {
    return r.is_ok() ? format("Ok({})", r.value()) : format("Err({:?})", r.error());
}

// Reached only with a non-zero change and a profile already on the alignment's tier. Distances
// count to the first alignment inside the named tier: at 5, a rise reports 7 more to Violent (12)
// and a fall reports 17 less to Professional (-12).
std::string stays_feedback(i32 a, i32 change, u8 tier) {
    const std::string_view label = criminal_tier_label(tier);
    if (change > 0) {
        if (a >= 45)
            return "already Psycho";
        if (a <= 11)
            return format("{} more to {} (profile now {})", 12 - a, "Violent", label);
        return format("{} more to {} (profile now {})", 45 - a, "Psycho", label);
    }
    if (a >= 12)
        return format("{} less to Hardened (profile now {})", a - 11, label);
    if (a >= -11)
        return format("{} less to Professional (profile now {})", a + 12, "3/4 - Hardened");
    return "already Professional";
}

// Writes and reads back one id until the game shows the tier's raw value.
Status match_id(CriminalProfile& p, u32 id, u8 tier) {
    const i32 target = criminal_tier_raw(tier);
    auto write_read = [&](float value) -> Result<i32> {
        TRY(p.write(id, value));
        return p.read(id);
    };
    // The end tiers have the lowest and highest raw values, so a far enough write reaches them
    // without a search. The limit of 1000 either way is written only when 100 does not read back
    // as the tier.
    if (tier == 1 || tier == 4) {
        const float near = tier == 1 ? -100.0f : 100.0f;
        if (TRY(write_read(near)) == target)
            return {};
        TRY(p.write(id, tier == 1 ? kWriteLow : kWriteHigh));
    } else {
        // The band of written values the game reads as the tier: its lower edge, then its
        // upper edge, then the middle.
        float lo = kWriteLow, hi = kWriteHigh;
        // Each probe really writes the profile, and the search relies on the value read never
        // falling as the written one rises. Fourteen halvings shrink the 2000-wide range to about
        // 0.12. A first probe of 0 that reads below the target moves `lo` to 0, so the next probe
        // is 500.
        for (u32 i = 0; i < kBisectionSteps; ++i) {
            const float mid = (lo + hi) * 0.5f;
            if (TRY(write_read(mid)) < target)
                lo = mid;
            else
                hi = mid;
        }
        const float lower = hi;
        lo = lower;
        hi = kWriteHigh;
        for (u32 i = 0; i < kBisectionSteps; ++i) {
            const float mid = (lo + hi) * 0.5f;
            if (TRY(write_read(mid)) > target)
                hi = mid;
            else
                lo = mid;
        }
        // The last probe may lie outside the band, so the middle has to be written afterwards; it
        // also stays clear of both edges.
        TRY(p.write(id, (lower + lo) * 0.5f));
    }
    // Covers both branches: neither the far write nor the middle of the band has been read back
    // yet.
    if (TRY(p.read(id)) != target)
        return Error::refused("could not match criminal status tier");
    return {};
}

// An id written to match, with the value it held before.
struct WrittenId {
    u32 id = 0;
    u64 before = 0;
};

// Puts back what the id held (the word carries the value's float bits).
void put_back(CriminalProfile& p, const WrittenId& w, CriminalSync& out) {
    // Only the low 32 bits of the word are used. A failure is just logged, because the callers are
    // already returning the error that led here.
    const Status back = p.write(w.id, std::bit_cast<float>(static_cast<u32>(w.before)));
    if (back.is_error())
        out.log.push_back(format("vellmark: criminal status: could not put 0x{:08x} back: {:?}", w.id, back.error()));
}

// One pair: its first id, or its fallback when the first is not in use. Answers whether
// an id matched; `written` is the id it wrote, if any.
Result<bool> match_pair(CriminalProfile& p, const u32 (&pair)[2], u8 tier, CriminalSync& out,
                        std::optional<WrittenId>& written) {
    for (u32 id : pair) {
        const i32 v = TRY(p.read(id));
        if (v == game_build::kCriminalStatusNext)
            continue;
        TRY(p.prepare(id));
        // `written` stays empty here, so a later failure in the other pair does not touch an id
        // that was right already.
        if (v == criminal_tier_raw(tier))
            return true;
        // Has to be taken before match_id, whose probes overwrite the value.
        const WrittenId w{id, TRY(p.value_before(id))};
        Status matched = match_id(p, id, tier);
        if (matched.is_error()) {
            // Never leave a value half-written.
            put_back(p, w, out);
            return matched.release_error();
        }
        // Set only on success: a failed id has been put back above, and the caller restores just
        // what is recorded here.
        written = w;
        return true;
    }
    return false;
}

} // namespace

// The bounds meet without gaps: 45 is tier 1, 44 and 12 are tier 2, 11 and -11 are tier 3, -12 is
// tier 4.
u8 criminal_tier_for_alignment(i32 a) {
    if (a > 44)
        return 1;
    if (a >= 12)
        return 2;
    if (a >= -11)
        return 3;
    return 4;
}

std::string_view criminal_tier_name(u8 tier) {
    switch (tier) {
    case 1: return "Psycho";
    case 2: return "Violent";
    case 3: return "Hardened";
    default: return "Professional";
    }
}

std::string_view criminal_tier_label(u8 tier) {
    switch (tier) {
    case 1: return "1/4 - Psycho";
    case 2: return "2/4 - Violent";
    case 3: return "3/4 - Hardened";
    default: return "4/4 - Professional";
    }
}

// A tier outside 1 to 4 counts as Professional, as in the name and label functions.
i32 criminal_tier_raw(u8 tier) { return game_build::kCriminalStatusTiers[tier >= 1 && tier <= 4 ? tier - 1 : 3]; }

CriminalSync sync_criminal_profile(CriminalProfile& profile, CriminalFeedbackMemo& memo, u64 now, i32 alignment,
                                   i32 change) {
    CriminalSync out;
    const u8 tier = criminal_tier_for_alignment(alignment);
    const Result<u8> first = profile.tier();
    // A tier that cannot be read does not end the sync; it goes on to the write path.
    if (first.is_ok() && first.value() == tier) {
        if (change == 0)
            return out;
        out.log.push_back(format("vellmark: alignment {:+} -> {} (criminal profile stays {})", change, alignment,
                                 criminal_tier_name(tier)));
        // The log line above is kept even when the notification is held back. After one at 100000
        // the next can show from 160000. A clock behind the stored time counts as no time passed,
        // which avoids an unsigned wrap.
        if (memo.last_ms && (now >= *memo.last_ms ? now - *memo.last_ms : 0) < kCriminalFeedbackGapMs)
            return out;
        memo.last_ms = now;
        out.notification = format("Ostrel alignment {:+} (now {}): {}.", change, alignment,
                                  stays_feedback(alignment, change, tier));
        return out;
    }

    // Lines already logged by put_back stay in front of this one, and the notification stays
    // empty.
    auto fail = [&](Error e) {
        out.log.push_back(format("vellmark: criminal status not writable here: {:?}", e));
        out.error = std::move(e);
        return out;
    };
    bool matched = false;
    std::optional<WrittenId> written[2];
    for (usize i = 0; i < 2; ++i) {
        Result<bool> r = match_pair(profile, kPairs[i], tier, out, written[i]);
        if (r.is_error()) {
            // A pair already matched goes back too: the game would read its tier while the
            // other pair holds the old one, and the next sync would see nothing to do.
            for (const std::optional<WrittenId>& w : written)
                if (w)
                    put_back(profile, *w, out);
            return fail(r.release_error());
        }
        matched = matched || r.value();
    }
    // Every id of both pairs read as not in use, so nothing was written and there is nothing to
    // put back.
    if (!matched)
        return fail(Error::not_found());
    const Result<u8> now_tier = profile.tier();
    out.log.push_back(format("vellmark: criminal status {} -> {} (alignment {}), reads back {}",
                             tier_result_debug(first), criminal_tier_name(tier), alignment,
                             tier_result_debug(now_tier)));
    out.notification = format("Your criminal profile is now {} (Ostrel alignment {}).", criminal_tier_label(tier),
                              alignment);
    return out;
}

Result<u8> GameCriminalProfile::tier() { return criminal_status_tier(context_); }
Result<i32> GameCriminalProfile::read(u32 id) { return read_profile_stat(context_, id); }
Status GameCriminalProfile::write(u32 id, float value) { return write_profile_stat(context_, id, value); }

Status GameCriminalProfile::prepare(u32 id) {
    CommandArgs args;
    args.push_hash(id).push_u32(0);
    if (!call_command_by_hash(context_, game_build::kHashPrepareProfileStat, args, 1).found)
        return Error::not_found();
    return {};
}

Result<u64> GameCriminalProfile::value_before(u32 id) {
    CommandArgs args;
    args.push_hash(id);
    const CommandAnswer answer = call_command_by_hash(context_, game_build::kHashProfileStatBefore, args, 1);
    if (!answer.found)
        return Error::not_found();
    // The raw word is passed on unconverted, since put_back reads the float from its bits.
    return answer.results.words[0];
}

CriminalFeedbackMemo& criminal_feedback_memo() { return g_feedback; }

void sync_criminal_status(ModCell& context, u64 now, i32 alignment, i32 change) {
    GameCriminalProfile profile(context);
    const CriminalSync sync = sync_criminal_profile(profile, g_feedback, now, alignment, change);
    // A failed sync shows up only in these lines; its error is not passed on to the caller.
    for (const std::string& line : sync.log)
        log_line(line);
    if (!sync.notification.empty())
        show_notification(sync.notification);
}

} // namespace ormel
