// What the stand-in game keeps for drawing UI movies into render targets on its
// render thread: the targets with their pixels, the frame's draws, the images made
// on request, the render thread's graphics context and its call log. Everything here
// is shared between the game's thread and the render thread, under one lock. Shared
// by the stand-in's own files only.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "standin/game/game.h"

namespace standin {

struct TargetState {
    std::uint64_t image = 0;          // its Image record in the heap
    std::vector<std::uint8_t> pixels; // R, G, B, A
    std::uint64_t record = 0;         // the record the draw commands point at
    std::uint64_t command_a = 0, command_b = 0;
};

struct MadeImage {
    std::vector<std::uint8_t> pixels; // rows of kStagingPitch bytes
    std::uint16_t height = 0;
    bool mapped = false;
    bool released = false;
};

struct PhoneDrawState {
    mutable std::mutex lock;
    std::condition_variable wake;  // the render thread: a frame was posted, or stop
    std::condition_variable drawn; // the game's thread: a frame was drawn; a draw was released
    std::thread render_thread;
    std::thread::id render_id;
    bool stop = false;
    std::uint32_t posted = 0;
    bool hold = false;
    std::uint32_t held = 0;

    std::vector<TargetState> targets;
    std::vector<FrameDraw> draws;
    std::map<std::uint64_t, std::uint32_t> states; // resource-state slot -> state
    std::map<std::uint64_t, MadeImage> images;     // by Image record
    std::vector<std::uint64_t> free_records;       // Image records not handed out yet
    std::uint64_t image_methods = 0;
    std::uint16_t next_slot = 0;
    std::optional<std::uint8_t> refused_format;
    bool refuse_all = false;
    bool fail_map = false;
    std::uint64_t described = 0; // the last description the initialiser filled

    std::uint64_t context = 0;
    std::uint64_t render_tls = 0; // the render thread's array of kTlsSlots words
    std::uint64_t other_tls = 0;  // every other thread's
    std::uint64_t game_block = 0, foreign_block = 0;
    TlsContext where = TlsContext::AtGameIndex;

    std::vector<GameCall> calls;
    std::uint64_t foreign_calls = 0;
};

void init_phone_draw(Game::State& s);
// Stops the render thread; a held draw is let go first.
void end_phone_draw(Game::State& s);

} // namespace standin
