// What the stand-in game keeps for models and streaming, creation records and
// removal. Shared by the stand-in's own files only.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "standin/game/game.h"
#include "standin/game/layout/all.h"

namespace standin {

struct ModelState {
    ModelSpec spec;
    std::uint64_t info = 0;  // the model info in the model-info pool
    std::uint32_t index = 0; // the model index the game hands out
    bool loaded = false;
    std::uint64_t streaming_since = 0; // frame of the first request while not loaded
    bool streaming = false;
};

struct SpawningState {
    std::map<std::uint64_t, ModelState> models; // by hash
    std::uint16_t next_request = 1;
    std::map<std::uint16_t, std::uint64_t> requests; // request word -> model hash

    std::map<std::uint32_t, bool> mission_held; // by entity id
    bool setup_accepts = true;
    std::uint64_t setup_host = 0;
    // A vehicle created while set is kept out of its pool's live slots, as a creation
    // that went wrong in the game leaves it: it exists, but no vehicle lookup finds it.
    bool vehicles_unlisted = false;
    std::uint64_t ped_record_methods = 0;
    std::set<std::uint64_t> vehicle_records; // prepared and not released
    // The blocks and values the vehicle records handed out: token -> (record, which part).
    std::map<std::uint64_t, std::pair<std::uint64_t, spawning::RecordPart>> record_parts;
};

void init_spawning(Game::State& s);
// Streaming goes on between frames: a model requested long enough ago is in.
void stream_models(Game::State& s);
ModelState* model_by_index(Game::State& s, std::uint32_t index);

} // namespace standin
