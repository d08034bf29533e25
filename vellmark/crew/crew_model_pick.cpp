#include "vellmark/crew/crew_model_pick.h"

#include <optional>

#include "ormel/game/streaming.h"
#include "vellmark/crew/crew_models.h"

namespace ormel {

u64 pick_crew_model(const CallCtx& ctx, u64 wanted, u64 start) {
    if (wanted != 0 && !is_refused_model(wanted)) {
        (void)request_model(ctx.context, ctx.now, wanted);
        return wanted;
    }
    constexpr u64 kCount = sizeof(kCrewModels) / sizeof(kCrewModels[0]);
    std::optional<u64> streaming;
    for (u64 k = 0; k < kCount; ++k) {
        const u64 model = kCrewModels[(start % kCount + k) % kCount];
        Result<bool> loaded = request_model(ctx.context, ctx.now, model);
        if (loaded.is_error())
            continue;
        if (loaded.value())
            return model;
        if (!streaming)
            streaming = model;
    }
    return streaming.value_or(kCrewModels[start % kCount]);
}

} // namespace ormel
