/*
 * Settles on one crew ped model and leaves only that model's request standing: a usable wanted
 * model is answered at once, otherwise the fixed list is walked in a ring.
 */
#include "vellmark/crew/crew_model_pick.h"

#include <optional>

#include "ormel/game/spawning/streaming.h"
#include "vellmark/crew/crew_models.h"

namespace ormel {

u64 pick_crew_model(const CallCtx& ctx, u64 wanted, u64 start) {
    if (wanted != 0 && !is_refused_model(wanted)) {
        (void)request_model(ctx.context, ctx.now, wanted);
        return wanted;
    }
    constexpr u64 kCount = sizeof(kCrewModels) / sizeof(kCrewModels[0]);
    std::optional<u64> picked;
    std::optional<u64> streaming;
    u64 asked = 0;
    // Goes on past a model that is still streaming, since a later one may be loaded already.
    for (; asked < kCount && !picked; ++asked) {
        // Reducing `start` first keeps the sum from overflowing: start 12 with asked 9 gives entry
        // 1.
        const u64 model = kCrewModels[(start % kCount + asked) % kCount];
        Result<bool> loaded = request_model(ctx.context, ctx.now, model);
        if (loaded.is_error())
            continue;
        if (loaded.value())
            picked = model;
        else if (!streaming)
            streaming = model;
    }
    const u64 answer = picked ? *picked : streaming.value_or(kCrewModels[start % kCount]);
    // Only the answer's request is kept for the spawn; the others would never be given back.
    for (u64 k = 0; k < asked; ++k)
        if (const u64 model = kCrewModels[(start % kCount + k) % kCount]; model != answer)
            release_model(ctx.context, model);
    return answer;
}

} // namespace ormel
