// Models: finding a model by hash and streaming it in. A mod keeps one request per
// model in its context; a request made only so that a creation could go ahead is
// given back by that creation, or by the tick a minute later when nothing used it.
#pragma once

#include <optional>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"

namespace ormel {

class ModCell;
struct ModContext;

enum class ModelKind : u8 { Object, Vehicle, Ped };

struct ModelInfo {
    u64 address = 0;
    u32 index = 0;
    ModelKind kind = ModelKind::Object;
};

// None when the game has no such model (or answers an address that fails the check).
std::optional<ModelInfo> find_model(u64 model_hash);

struct ModelRequest {
    u64 model_hash = 0;
    u64 requested_at = 0;
    u64 loaded_at = 0;
    u16 request_word = 0; // low 14 bits are the game's request index, never 0 here
    u8 keep = 0;          // a kept request survives release_model_unless_kept
    // Whether the "loaded after" line was written: a clock at 0 ms must not write it twice.
    bool load_seen = false;
};

using ModelRequests = std::vector<ModelRequest>;

inline constexpr u64 kUnusedRequestLifetimeMs = 60000;

// An existing request of the model only takes the keep flag; otherwise the game is
// asked, the answer logged, and a request word the game did not fill is Refused.
Status issue_model_request(ModelRequests& requests, u64 model_hash, u32 model_index, bool keep, u64 now);

// Success when the model is loaded; ModelStreaming after making sure a request is out.
Status ensure_model_loaded(ModCell& context, u64 now, u64 model_hash, u32 model_index);

// A kept request; true once the model is loaded (logged once per request).
Result<bool> request_model(ModCell& context, u64 now, u64 model_hash);
// The game's answer without a request.
Result<bool> model_loaded(u64 model_hash);
bool model_index_loaded(u32 model_index);

// Gives the model's request back, kept or not.
void release_model(ModCell& context, u64 model_hash);
void release_model_unless_kept(ModCell& context, u64 model_hash);
// The same on a list already borrowed.
void release_model_request(ModelRequests& requests, u64 model_hash, bool unless_kept);

// Frame upkeep: unkept requests made a minute or more ago are given back.
void release_unused_model_requests(ModContext& context, u64 now);

} // namespace ormel
