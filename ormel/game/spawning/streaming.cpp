/*
 * Finds models by hash through the game's own lookup and keeps the mod's list of model requests in
 * step with the requests the game holds. The lookup turns a hash into a model index, and the
 * loaded test and the request function work on that index. issue_model_request adds an entry once
 * the game has filled its request word; release_model_request and the frame upkeep hand that word
 * back before the entry goes. The list lives in the mod's context, so the functions taking a
 * ModCell borrow it first, while the others expect a list or context already in hand.
 */
#include "ormel/game/spawning/streaming.h"

#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/spawning.h"
#include "ormel-rt/host/log.h"
#include "ormel/context.h"
#include "ormel/game/inventory/hash_display.h"

namespace ormel {

namespace gb = game_build;

namespace {

using ModelLookupFn = u64(ORMEL_MSABI*)(u64 model_hash, u32* model_index, u64 zero);
using ModelLoadedFn = bool(ORMEL_MSABI*)(u32 model_index);
using RequestModelFn = void(ORMEL_MSABI*)(u16* request_word, const u32* model_index, u64 streaming_context, u32* zero,
                                          u32 a, u32 b, u32 c, u8* zeroed16);
using RequestFinishedFn = bool(ORMEL_MSABI*)(const u16* request_word);
using ReleaseRequestFn = void(ORMEL_MSABI*)(const u16* request_word);

// The pointer points into the vector, so it is good only until a request is added or removed.
ModelRequest* find_request(ModelRequests& requests, u64 model_hash) {
    for (ModelRequest& r : requests)
        if (r.model_hash == model_hash)
            return &r;
    return nullptr;
}

void give_back(u16 request_word) {
    const u16 word = request_word;
    game_function<ReleaseRequestFn>(gb::kFnReleaseModelRequest)(&word);
}

// Removal swaps the last request into the hole.
void remove_at(ModelRequests& requests, usize i) {
    // The order of requests is not kept. With three requests, removing index 0 moves the third
    // into its place; removing the last needs no copy.
    if (i + 1 != requests.size())
        requests[i] = requests.back();
    requests.pop_back();
}

// A clock that reads earlier than the start counts as no time passed, since the unsigned
// subtraction would otherwise wrap to a huge age.
u64 elapsed(u64 now, u64 since) { return now > since ? now - since : 0; }

} // namespace

bool model_index_loaded(u32 model_index) { return game_function<ModelLoadedFn>(gb::kFnModelLoaded)(model_index); }

std::optional<ModelInfo> find_model(u64 model_hash) {
    // Starting from the "none" index means a lookup that leaves the index unwritten is rejected
    // below along with one that answers no model.
    u32 index = gb::kModelIndexNone;
    const u64 info = game_function<ModelLookupFn>(gb::kFnModelLookup)(model_hash, &index, 0);
    // The kind is read through the answer, so it has to be a real address.
    if (!game_address_ok(info) || (index & gb::kModelIndexMask) == gb::kModelIndexMask)
        return std::nullopt;
    const u8 kind = game_read<u8>(info + gb::kModelInfoKindField) & gb::kModelKindMask;
    // Object is the fallback: a kind that is neither vehicle nor ped stays an Object.
    ModelInfo m{info, index, ModelKind::Object};
    if (kind == gb::kModelKindVehicle)
        m.kind = ModelKind::Vehicle;
    else if (kind == gb::kModelKindPed)
        m.kind = ModelKind::Ped;
    return m;
}

Status issue_model_request(ModelRequests& requests, u64 model_hash, u32 model_index, bool keep, u64 now) {
    if (ModelRequest* r = find_request(requests, model_hash)) {
        // The flag can be raised but not lowered here, so a spawn asking with keep false leaves a
        // kept request kept. The request time also stays that of the first call.
        r->keep |= keep ? 1 : 0;
        return {};
    }
    u16 word = 0;
    u32 zero = 0;
    u8 zeroed16[16] = {};
    game_function<RequestModelFn>(gb::kFnRequestModel)(&word, &model_index, game_image_base() + gb::kStreamingContext,
                                                       &zero, gb::kRequestModelFlags[0], gb::kRequestModelFlags[1],
                                                       gb::kRequestModelFlags[2], zeroed16);
    log_fmt("{}: requested (id {:#x}, request word {:#06x})", model_hash_display(model_hash), model_index, word);
    // The word is logged before this test, so a refused request still shows in the log. Nothing
    // has been stored yet, so there is no entry to take back.
    if ((word & gb::kRequestIndexMask) == 0)
        return Error::refused("model request");
    ModelRequest r;
    r.model_hash = model_hash;
    r.requested_at = now;
    r.request_word = word;
    r.keep = keep ? 1 : 0;
    requests.push_back(r);
    return {};
}

Status ensure_model_loaded(ModCell& context, u64 now, u64 model_hash, u32 model_index) {
    auto ctx = context.borrow();
    ModelRequests& requests = ctx->model_requests;
    // Without a request of our own, the game's loaded answer is enough. With one, the request must
    // also have finished; until then the call below finds the existing entry, changes nothing, and
    // the caller is told the model is still streaming.
    bool ask_loaded = true;
    if (ModelRequest* r = find_request(requests, model_hash)) {
        const u16 word = r->request_word;
        ask_loaded = game_function<RequestFinishedFn>(gb::kFnModelRequestFinished)(&word);
    }
    if (ask_loaded && model_index_loaded(model_index))
        return {};
    TRY(issue_model_request(requests, model_hash, model_index, false, now));
    return Error::model_streaming();
}

Result<bool> request_model(ModCell& context, u64 now, u64 model_hash) {
    const auto model = find_model(model_hash);
    if (!model)
        return Error::unknown_model();
    auto ctx = context.borrow();
    ModelRequests& requests = ctx->model_requests;
    // Repeated calls are cheap polls: the first one asks the game, later ones find the entry and
    // go on to the loaded test.
    TRY(issue_model_request(requests, model_hash, model->index, true, now));
    const bool loaded = model_index_loaded(model->index);
    // Looked up afresh because issuing the request may have grown the vector and moved its
    // entries.
    ModelRequest* r = find_request(requests, model_hash);
    if (loaded && r && !r->load_seen) {
        r->load_seen = true;
        r->loaded_at = now;
        log_fmt("{}: loaded after {} ms", model_hash_display(model_hash), elapsed(now, r->requested_at));
    }
    return loaded;
}

Result<bool> model_loaded(u64 model_hash) {
    const auto model = find_model(model_hash);
    if (!model)
        return Error::unknown_model();
    return model_index_loaded(model->index);
}

void release_model_request(ModelRequests& requests, u64 model_hash, bool unless_kept) {
    for (usize i = 0; i < requests.size(); ++i) {
        const ModelRequest& r = requests[i];
        // A kept entry is passed over when unless_kept is set, and the list then stays as it was.
        if (r.model_hash != model_hash || (unless_kept && r.keep))
            continue;
        // The word must go back before the removal, which overwrites or destroys the entry r
        // refers to.
        give_back(r.request_word);
        remove_at(requests, i);
        return;
    }
}

void release_model(ModCell& context, u64 model_hash) {
    release_model_request(context.borrow()->model_requests, model_hash, false);
}

void release_model_unless_kept(ModCell& context, u64 model_hash) {
    release_model_request(context.borrow()->model_requests, model_hash, true);
}

void release_unused_model_requests(ModContext& context, u64 now) {
    ModelRequests& requests = context.model_requests;
    // Surviving entries are packed towards the front in their order. If the second of three has
    // expired, the third is copied to index 1, kept ends at 2 and the resize cuts off the
    // leftover.
    usize kept = 0;
    for (usize i = 0; i < requests.size(); ++i) {
        const ModelRequest& r = requests[i];
        if (!r.keep && elapsed(now, r.requested_at) >= kUnusedRequestLifetimeMs) {
            give_back(r.request_word);
            log_fmt("{}: released the automatic request (no spawn used it)", model_hash_display(r.model_hash));
            continue;
        }
        if (kept != i)
            requests[kept] = requests[i];
        ++kept;
    }
    requests.resize(kept);
}

} // namespace ormel
