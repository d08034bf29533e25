// What the stand-in game keeps for on-screen text and text labels. Shared by the
// stand-in's own files only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "standin/game/game.h"

namespace standin {

struct TextState {
    std::map<std::uint32_t, std::uint64_t> labels; // label hash -> text in the heap
    std::uint64_t feed = 0;
    std::uint64_t subtitles = 0;
    std::uint32_t subtitle_answer = 0x40;
    std::vector<ScreenText> screen;
};

void init_text(Game::State& s);

} // namespace standin
