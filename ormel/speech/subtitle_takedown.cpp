#include "ormel/speech/board.h"

namespace ormel {

// Lines reach the game's subtitles only through the drawing side, which brings the
// real take-down; until then no line has a subtitle up.
void take_down_speech_subtitle(ShownLine& line) {
    line.subtitle_shown = 0;
    line.subtitle_id = 0;
}

} // namespace ormel
