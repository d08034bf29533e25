/*
 * Answers questions about a model hash by comparing it with the fixed lists, without calling the
 * game.
 */
#include "vellmark/crew/crew_models.h"

namespace ormel {

bool is_refused_model(u64 model) {
    for (u64 m : kRefusedModels)
        if (m == model)
            return true;
    return false;
}

bool is_boss_model(u64 model) { return model == kBossModelFemale || model == kBossModelMale; }

std::optional<u8> known_model_sex(u64 model) {
    if (model == kBossModelFemale || model == kCrewModels[6] || model == kCrewModels[9])
        return model_sex::kFemale;
    if (model == kBossModelMale || model == kCrewModels[8])
        return model_sex::kMale;
    // Covers entries 0 to 7; entry 6 is female, so the check above must come first.
    for (usize i = 0; i < 8; ++i)
        if (model == kCrewModels[i])
            return model_sex::kMale;
    return std::nullopt;
}

} // namespace ormel
