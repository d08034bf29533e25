#include "ormel-rt/pad/controls.h"

namespace ormel {

void block_game_control(u32) {}

void block_all_game_controls() {}

} // namespace ormel
