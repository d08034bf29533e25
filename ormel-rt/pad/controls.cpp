#include "ormel-rt/pad/controls.h"

#include <atomic>

#include "ormel-rt/engine/command.h"
#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/commands.h"
#include "ormel-rt/game_build/pads.h"
#include "ormel-rt/host/host.h"
#include "ormel-rt/host/link.h"
#include "ormel-rt/host/log.h"

namespace ormel {

namespace gb = game_build;

namespace {

enum : u8 { kBuildNotChecked = 0, kBuildMatches = 1, kBuildDiffers = 2 };
constinit std::atomic<u8> g_build{kBuildNotChecked};

using PlayerControlsFn = u64(ORMEL_MSABI*)(u32 pad);
using DisableAllForFn = void(ORMEL_MSABI*)(u64 controls, u32 frames, u32 mode);

// Calling the game needs its image; without one there is nothing to hold back.
bool game_linked() { return link_ready() && game_address_ok(game_image_base()); }

void disable(u32 control, u32 hold) {
    CommandArgs args;
    args.push_u32(0).push_hash(control).push_u32(hold);
    call_command_at(gb::kCmdDisableControl, args, 0);
}

// The listed controls are held back on every frame a menu owns the input: one
// argument block for all of them, only the control's word changing between calls.
void disable_listed(u32 hold) {
    const auto handler = reinterpret_cast<CommandHandlerFn>(game_code_address(gb::kCmdDisableControl));
    u64 words[3];
    u64 results[gb::kCallResultWords];
    for (u32 control : gb::kBlanketControls) {
        words[0] = 0;
        words[1] = control;
        words[2] = hold;
        CommandCall call{reinterpret_cast<u64>(words), reinterpret_cast<u64>(results), 3, 0};
        handler(&call);
    }
}

template <usize N>
bool head_matches(u64 offset, const std::array<u8, N>& head) {
    return host::memcmp(reinterpret_cast<const void*>(game_code_address(offset)), head.data(), N) == 0;
}

// Checked once for the process: the two routines start as in the measured build.
bool player_routines_match() {
    u8 known = g_build.load(std::memory_order_acquire);
    if (known == kBuildNotChecked) {
        const bool match = head_matches(gb::kFnPlayerControls, gb::kPlayerControlsHead) &&
                           head_matches(gb::kFnControlsDisableAllFor, gb::kControlsDisableAllForHead);
        u8 expected = kBuildNotChecked;
        known = match ? kBuildMatches : kBuildDiffers;
        if (g_build.compare_exchange_strong(expected, known, std::memory_order_acq_rel) && !match)
            log_line("controls: the player-control routines differ from the known game build; only the listed "
                     "controls are held back");
        else if (expected != kBuildNotChecked)
            known = expected;
    }
    return known == kBuildMatches;
}

} // namespace

void block_game_control(u32 control) {
    if (game_linked())
        disable(control, 0);
}

void block_all_game_controls() {
    if (!game_linked())
        return;
    if (player_routines_match()) {
        const u64 controls = game_function<PlayerControlsFn>(gb::kFnPlayerControls)(0);
        if (game_address_ok(controls))
            game_function<DisableAllForFn>(gb::kFnControlsDisableAllFor)(
                controls, gb::kControlsDisableAllFrames,
                game_read<u32>(game_image_base() + gb::kControlsDisableAllMode));
    }
    disable_listed(1);
}

#if ORMEL_TEST_SEAMS
namespace testing_only {
void reset_control_cells() { g_build.store(kBuildNotChecked); }
} // namespace testing_only
#endif

} // namespace ormel
