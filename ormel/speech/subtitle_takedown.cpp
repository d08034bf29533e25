/*
 * Takes a line's game subtitle down at most once, then clears its flag and id.
 */
#include "ormel/speech/subtitle_takedown.h"

#include "ormel/speech/speech_game.h"

namespace ormel {

void take_down_speech_subtitle(ShownLine& line) {
    if (line.subtitle_shown)
        take_down_game_subtitle(line.subtitle_id);
    line.subtitle_shown = 0;
    line.subtitle_id = 0;
}

} // namespace ormel
