// The player's squad dispatch in the game: the snapshot of the waypoint and the boss, the
// target checks asked of the game's world, and a led job's red blip and waypoint.
#include "vellmark/jobs/dispatch_game.h"

#include <cmath>

#include "ormel-rt/game_build/blip_colours.h"
#include "ormel-rt/game_build/mod_tick.h"
#include "ormel-rt/host/log.h"
#include "ormel/game/world/blips.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/mod_commands.h"
#include "ormel/game/entities/player.h"
#include "ormel/game/world/probes.h"
#include "ormel/game/world/screen_text.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/crew/gang_scan.h"
#include "vellmark/jobs/dispatch.h"
#include "vellmark/jobs/job_report.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/state/mod_state.h"

namespace ormel {

namespace {

constexpr u32 kDispatchSubtitleMs = 6000;
constexpr u32 kRoadNodeType = 1;

// Empty both when there is no player ped and when its position can't be read.
std::optional<Vec3> boss_position() {
    std::optional<Ped> boss = player_ped();
    if (!boss)
        return std::nullopt;
    Result<Vec3> at = ped_position(*boss);
    return at.is_ok() ? std::optional<Vec3>(at.value()) : std::nullopt;
}

// Answers the target check from the game and turns a failed call into the answer
// check_waypoint_target expects: NaN for the ground, which it treats as unusable, and none for the
// water or the road. It holds a plain reference to the state, so it must not outlive the borrow it
// was made under.
class GameDispatchWorld final : public DispatchWorld {
public:
    GameDispatchWorld(const CallCtx& ctx, ModState& state) : ctx_(ctx), state_(state) {}

    float ground_height(float x, float y) override {
        Result<float> h = height_at(x, y);
        return h.is_ok() ? h.value() : __builtin_nanf("");
    }
    std::optional<float> water_height(Vec3 probe) override {
        Result<GroundZ> z = script_ground_z(probe);
        return z.is_ok() && z.value().found ? std::optional<float>(z.value().z) : std::nullopt;
    }
    // The qualified name picks the free function above; without it the method would call itself.
    std::optional<Vec3> boss_position() override { return ormel::boss_position(); }
    u32 gang_members_near(Vec3 point, float radius) override {
        return static_cast<u32>(scan_gang_members(ctx_, state_, point, radius).size());
    }
    std::optional<Vec3> nearest_road_node(Vec3 point) override {
        Result<std::optional<RoadNode>> node = ormel::nearest_road_node(ctx_.context, point, kRoadNodeType);
        if (node.is_error() || !node.value())
            return std::nullopt;
        return node.value()->position;
    }

private:
    const CallCtx& ctx_;
    ModState& state_;
};

} // namespace

void dispatch_squad(const CallCtx& ctx, const SharedModState& shared) {
    ModStateCell& cell = shared.cell();
    // Both are filled under the borrow and read after it, so they hold copies and no references
    // into the state.
    DispatchOutcome out;
    std::optional<ActiveOp> led;
    {
        auto s = cell.borrow();
        ModState& state = *s;
        // 1. What the distances are measured from.
        state.waypoint = map_waypoint();
        const std::optional<Vec3> boss = boss_position();
        // Without a position the stored one stays, and the distances are measured from that.
        if (boss)
            state.player_pos = MapPoint{boss->x, boss->y};
        GameDispatchWorld world(ctx, state);
        out = dispatch_squad_on(state, world);
        if (out.note_hangout && state.waypoint)
            (void)note_gang_hangout(state, state.waypoint->x, state.waypoint->y);
        if (out.started) {
            // start_job appends, so the new job is at the back. Nothing that adds or removes ops
            // may come between the dispatch and this line.
            ActiveOp& op = state.active_ops.back();
            if (out.led_target) {
                const Vec3 at{out.led_target->x, out.led_target->y, boss ? boss->z : 0.0f};
                // A blip that can't be made doesn't stop the job: the op goes on without a new
                // handle, and the waypoint is still set.
                if (Result<u32> blip = add_blip(game_build::kLedJobTargetSprite, at); blip.is_ok()) {
                    (void)set_blip_colour(blip.value(), game_build::kBlipColourRed);
                    (void)set_blip_name(blip.value(), job_kind_name(op.kind));
                    op.blip = blip.value();
                }
                (void)set_waypoint(at, 0);
                // Copied once the blip is stored, so that the copy carries it too.
                led = op;
            }
            // Saved last, after the hangout, the job and its blip handle are all in the state.
            save_mod_state(ctx, state);
        }
    }
    // An empty crew, or a led job without a target, has only a notification; a refused target
    // brings a log line and a subtitle as well.
    if (!out.started) {
        for (const std::string& line : out.log)
            log_fmt("{}", line);
        if (!out.subtitle.empty())
            (void)show_subtitle(out.subtitle, kDispatchSubtitleMs);
        (void)show_notification(out.notification);
        return;
    }
    // Called after the borrow has ended, since it is given the shared state itself. The job is
    // named by its start minute and first crew id, and the check keeps front() off an empty crew.
    if (led && !led->crew.empty())
        spawn_led_job_squad(ctx, shared, led->start_min, led->crew.front(), out.led_squad, 0);
    (void)show_subtitle(out.subtitle, kDispatchSubtitleMs);
    for (const std::string& line : out.log)
        log_fmt("{}", line);
}

} // namespace ormel
