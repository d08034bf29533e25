// A session of the play command: the stand-in world with the boss in it, frames on the
// virtual clock, the keys and pad buttons of the command line at their times, and one
// printed line, with its time in the session, for each thing a player would see: the
// log's lines, the screen's texts, the menu panel, speech over the speakers, blips, the
// documents the phone app sends its page while the phone is up, and at the end the money
// and what the mod left in the world. Both stand-in hosts run it; they differ only in how
// the mod is reached (mapped from the DLL, or linked in).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "standin/game/game.h"
#include "standin/host/play_options.h"
#include "standin/host/play_world.h"

namespace standin {

struct PlayHost {
    std::function<void(std::uint64_t ms)> advance_ms;
    // One call of the game's cheat-input handler, which the mod's hook runs first.
    std::function<void()> game_input;
    std::function<std::string(std::string_view relative)> read_game_file;
    std::function<std::filesystem::path(std::string_view relative)> game_path;
    std::function<int()> unload;
    // Called with every debug line the library sends, as it comes; an empty one stops it.
    std::function<void(std::function<void(const std::string&)>)> set_debug_sink;
};

// Plays the session in `game`, whose world `world` is; the mod is linked to the game
// already. Answers the exit code: 0, or 1 after a fatal line.
int play_session(const PlayOptions& options, const PlayHost& host, Game& game, const PlayWorld& world);

// The phone surface's region as a surface host sees it: mapped from its file once the
// framework made it, the host marked up in it, and the messages to the page taken from
// it. Marked down again when it goes.
class PhoneWatch {
public:
    explicit PhoneWatch(std::filesystem::path region_file);
    ~PhoneWatch();
    PhoneWatch(const PhoneWatch&) = delete;
    PhoneWatch& operator=(const PhoneWatch&) = delete;

    bool mapped() const { return base_ != nullptr; }
    // Maps the region when it is there and fits, then takes the page's messages since the
    // last call; "(a message over 65536 bytes, skipped)" and "(the ring out of step)" stand
    // for what is not a message.
    std::vector<std::string> take_messages();

private:
    void try_map();

    std::filesystem::path file_;
    void* base_ = nullptr;
    std::uint64_t size_ = 0;
    std::uintptr_t handle_ = 0; // the mapping's handle or descriptor
};

} // namespace standin
