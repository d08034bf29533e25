// Crew parachute support: the game build's parachute functions are checked by their
// first bytes once per run before any is called, and a ped's parachute state is read
// through them.
#pragma once

#include "ormel-rt/base.h"
#include "ormel/game/entities/entity.h"

namespace ormel {

struct ParachuteState {
    u8 has_parachute = 2; // 0 no, 1 yes, 2 unknown (support off, or the ped is gone)
    i32 state = 0;        // the game's; negative while no parachute is in use

    bool operator==(const ParachuteState&) const = default;
};

// True when this game build has the four functions; the first answer is kept for the run.
bool parachute_support_probe();
ParachuteState ped_parachute_state(const Ped& ped);

#if ORMEL_TEST_SEAMS
namespace testing_only {
// The next probe compares the functions again.
void forget_parachute_probe();
} // namespace testing_only
#endif

} // namespace ormel
