// What the stand-in game keeps for speech drawing: its frame value and pause, the
// cutscene objects and list behind the game lock, the game subtitles taken down and
// the players stopped. Shared by the stand-in's own files only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "standin/game/game.h"

namespace standin {

struct ProbeResult;

struct SpeechGameState {
    std::uint32_t frame_value = 0x1000;
    bool paused = false;
    std::uint64_t cutscene_objects[3] = {};
    std::uint64_t list = 0;
    std::uint64_t groups = 0; // the list points at them only while the game lock is held
    std::uint32_t lock_depth = 0;
    std::uint32_t lock_faults = 0;
    std::vector<std::uint32_t> subtitles_taken_down;
};

void init_speech(Game::State& s);
// The frame value moves on each frame unless the game is paused.
void step_speech(Game::State& s);

} // namespace standin
