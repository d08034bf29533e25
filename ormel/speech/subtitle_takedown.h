// Taking a shown line's game subtitle down: the drawing side owns the game's subtitles,
// the board calls this when it drops a line.
#pragma once

#include "ormel/speech/board.h"

namespace ormel {

// Takes down the line's game subtitle when one is up, and clears its flag.
void take_down_speech_subtitle(ShownLine& line);

} // namespace ormel
