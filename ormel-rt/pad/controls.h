// Holding back the game's controls while the framework owns the input.
#pragma once

#include "ormel-rt/base.h"

namespace ormel {

// Holds back one game control for this frame; callers repeat it every frame.
void block_game_control(u32 control);

// Holds back the game's controls for this frame while a framework menu owns the
// input: the player-controls routines of the measured build (after a one-time
// check of their leading bytes) and the blanket list of controls.
void block_all_game_controls();

} // namespace ormel

#if ORMEL_TEST_SEAMS
namespace ormel::testing_only {
// Forgets the game-build check of the player-control routines.
void reset_control_cells();
} // namespace ormel::testing_only
#endif
