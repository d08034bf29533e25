/*
 * Reads a ped's parachute state by calling functions inside the game image at known offsets. Those
 * offsets fit only a matching build, so the leading bytes of the listed functions are compared
 * first and the answer is kept in g_support. Each read passes through that answer before it calls
 * anything.
 */
#include "vellmark/followers/parachute_state.h"

#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/parachutes.h"
#include "ormel-rt/host/host.h"
#include "ormel-rt/host/log.h"

namespace ormel {

namespace {

namespace gb = game_build;

using HasParachuteFn = u8(ORMEL_MSABI*)(u64 ped);
using ParachuteStateFn = i32(ORMEL_MSABI*)(u64 ped);

enum : u8 { kNotProbed = 0, kSupported = 1, kUnsupported = 2 };
constinit u8 g_support = kNotProbed;

// Both ends of the compared range are checked first, so an offset outside the image counts as a
// mismatch instead of a bad read.
bool head_matches(const gb::LeadingBytes& f) {
    const u64 at = game_image_base() + f.offset;
    if (!game_range_ok(at) || !game_range_ok(at + f.count))
        return false;
    return host::memcmp(reinterpret_cast<const void*>(at), f.bytes.data(), f.count) == 0;
}

} // namespace

bool parachute_support_probe() {
    if (g_support == kNotProbed) {
        g_support = kSupported;
        for (const gb::LeadingBytes& f : gb::kParachuteFunctionHeads)
            if (!head_matches(f)) {
                log_line("vellmark: parachute functions not found in this game build: crew parachutes off");
                g_support = kUnsupported;
                break;
            }
    }
    return g_support == kSupported;
}

ParachuteState ped_parachute_state(const Ped& ped) {
    // The default answer is has_parachute 2 (unknown) with state 0, so callers must not take state
    // 0 alone as a reading.
    if (!parachute_support_probe() || check_reference(ped).is_error())
        return {};
    const u8 has = game_function<HasParachuteFn>(gb::kFnHasParachute)(ped.object());
    const i32 state = game_function<ParachuteStateFn>(gb::kFnParachuteState)(ped.object());
    return {static_cast<u8>(has != 0 ? 1 : 0), state};
}

#if ORMEL_TEST_SEAMS
namespace testing_only {
void forget_parachute_probe() { g_support = kNotProbed; }
} // namespace testing_only
#endif

} // namespace ormel
