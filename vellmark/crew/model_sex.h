// Whether a ped model is a woman's or a man's: the models the mod knows, else the
// gender word of the game's model info.
#pragma once

#include "ormel-rt/base.h"
#include "ormel/game/entities/entity.h"

namespace ormel {

// model_sex::kFemale, kMale, or kUnknown when the game's data tells neither (or its model
// info can't be read safely).
u8 ped_model_sex(u64 model);

// A woman's model, for a ped still live: false for a man's, an unknown one or a ped gone.
bool ped_is_female(const Ped& ped);

// The sex a model info's gender word gives.
u8 sex_of_gender_word(u32 word);

} // namespace ormel
