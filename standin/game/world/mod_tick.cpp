// The game clock as the game keeps it: hour and minute in two words, a byte whose low
// bit holds it still.
#include "standin/game/world/mod_tick.h"

#include "standin/game/game_state.h"

namespace standin {

namespace {

namespace mt = layout::mod_tick;

// Advances an hour and minute held in the game's own data from elapsed play time, carrying the
// milliseconds short of a game minute over to the next step. init_mod_tick must commit that data
// before the other functions touch it.
std::uint32_t& hour(const Game::State& s) { return data_at<std::uint32_t>(s, mt::Data::ClockHour); }
std::uint32_t& minute(const Game::State& s) { return data_at<std::uint32_t>(s, mt::Data::ClockMinute); }
bool frozen(const Game::State& s) {
    return (data_at<std::uint8_t>(s, mt::Data::ClockFrozen) & mt::kClockFrozenMask) != 0;
}

} // namespace

void init_mod_tick(Game::State& s) {
    commit_data(s, mt::kData);
    hour(s) = 12;
    s.mod_tick = {};
}

void step_mod_tick(Game::State& s, std::uint64_t ms) {
    if (frozen(s))
        return;
    s.mod_tick.clock_ms += ms;
    // The subtraction sits in the loop header so that continue still performs it. At 23:59 one
    // more minute makes 60, which becomes 0, and the hour goes from 24 to 0.
    for (; s.mod_tick.clock_ms >= mt::kMsPerGameMinute; s.mod_tick.clock_ms -= mt::kMsPerGameMinute) {
        if (++minute(s) < 60)
            continue;
        minute(s) = 0;
        hour(s) = (hour(s) + 1) % 24;
    }
}

void Game::set_clock(std::uint32_t h, std::uint32_t m) {
    hour(*state_) = h;
    minute(*state_) = m;
    state_->mod_tick.clock_ms = 0;
}

std::pair<std::uint32_t, std::uint32_t> Game::clock() const { return {hour(*state_), minute(*state_)}; }

// Changes just the masked bit and keeps the rest of the byte.
void Game::set_clock_frozen(bool on) {
    auto& b = data_at<std::uint8_t>(*state_, mt::Data::ClockFrozen);
    b = on ? static_cast<std::uint8_t>(b | mt::kClockFrozenMask) : static_cast<std::uint8_t>(b & ~mt::kClockFrozenMask);
}

} // namespace standin
