// What the stand-in game keeps for its text language: the language table and the
// settings object whose apply operation switches it. Shared by the stand-in's own
// files only.
#pragma once

#include <cstdint>
#include <vector>

#include "standin/game/game.h"

namespace standin {

struct LanguageState {
    std::uint64_t language_rows = 0;
    std::uint64_t settings_holder = 0;
    std::uint64_t settings = 0;
    std::uint64_t settings_methods = 0;
    std::vector<std::uint32_t> applied_languages;
};

void init_language(Game::State& s);

} // namespace standin
