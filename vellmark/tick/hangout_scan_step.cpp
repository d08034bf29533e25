/*
 * Looks for gang members around the boss at intervals of five seconds and turns a group of three
 * or more into one map point, the average of their positions. That point goes to
 * note_gang_hangout, and its answer decides whether the find is logged, saved and queued as a
 * notice. The caller shows the notice afterwards, so nothing is put on screen from here.
 */
#include "vellmark/tick/hangout_scan_step.h"

#include <vector>

#include "ormel-rt/text/format.h"
#include "ormel-rt/host/log.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/player.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/crew/gang_scan.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/tick/tick_steps.h"

namespace ormel {

namespace {
constexpr u64 kHangoutScanMs = 5000;
constexpr float kHangoutScanRadiusM = 70.0f;
constexpr usize kHangoutMembers = 3;
} // namespace

void hangout_scan_step(const CallCtx& ctx, ModState& s, Notices& notices) {
    const u64 now = ctx.now;
    // A clock behind the last scan (a new game session) scans at once.
    if (now >= s.hangout_scan_ms && now - s.hangout_scan_ms < kHangoutScanMs)
        return;
    const std::optional<Ped> boss = player_ped();
    if (!boss)
        return;
    Result<Vec3> at = ped_position(*boss);
    if (at.is_error())
        return;
    // Stamped only once the boss has a position, so a tick without him is tried again on the next
    // one instead of costing five seconds.
    s.hangout_scan_ms = now;
    const std::vector<Ped> members = scan_gang_members(ctx, s, at.value(), kHangoutScanRadiusM);
    if (members.size() < kHangoutMembers)
        return;
    float x = 0, y = 0;
    usize placed = 0;
    for (const Ped& p : members)
        if (Result<Vec3> m = ped_position(p); m.is_ok()) {
            x += m.value().x;
            y += m.value().y;
            ++placed;
        }
    // Members whose position cannot be read are left out of the average, and with none readable
    // the division below would be by zero.
    if (placed == 0)
        return;
    x /= static_cast<float>(placed);
    y /= static_cast<float>(placed);
    if (!note_gang_hangout(s, x, y))
        return;
    log_fmt("vellmark: gang hangout noted at ({:.0}, {:.0}), {} members", x, y, members.size());
    ops_log_push(s, format("[INTEL] Gang hangout at ({:.0}, {:.0})", x, y));
    save_mod_state(ctx, s);
    notices.notify("Your crew noted a gang hangout here. Mark it on the map and you can send a Gang Base Raid (or lead "
                   "one).");
}

} // namespace ormel
