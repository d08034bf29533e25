/*
 * Tells a model's sex from the mod's own list first, and from the game's model info only when the
 * list has no answer. The memory path checks the image base, the looked-up address and the page
 * before it reads, and ends in unknown if one of them fails.
 */
#include "vellmark/crew/model_sex.h"

#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/spawning.h"
#include "ormel-rt/windows/win32.h"
#include "ormel/game/entities/entity_reads.h"
#include "vellmark/crew/crew_models.h"

namespace ormel {

namespace {

namespace gb = game_build;

using ModelLookupFn = u64(ORMEL_MSABI*)(u64 model_hash, u32* model_index, u64 zero);

// Leaves out 0x01 (no access) and 0x10 (execute only).
constexpr u32 kReadable = 0xEE; // any of the read, write-copy and execute-read protections
// Touching a guard page raises an exception even when its protection allows reading.
constexpr u32 kGuard = 0x100;

// The gender word is read only from committed, readable memory that holds all of it.
bool word_readable(u64 address) {
    // The region must reach past the word's last byte: a word starting two bytes before the
    // region's end is refused.
    const MemoryRegion r = memory_region(reinterpret_cast<const void*>(address));
    return r.state == RegionState::Committed && (r.protection & kReadable) != 0 && (r.protection & kGuard) == 0 &&
           r.base <= address && r.base + r.size >= address + sizeof(u32);
}

} // namespace

u8 ped_model_sex(u64 model) {
    if (const std::optional<u8> known = known_model_sex(model))
        return *known;
    if (game_image_base() == 0)
        return model_sex::kUnknown;
    u32 index = gb::kModelIndexNone;
    const u64 info = game_function<ModelLookupFn>(gb::kFnModelLookup)(model, &index, 0);
    if (!game_address_ok(info) || !word_readable(info + gb::kModelInfoGenderField))
        return model_sex::kUnknown;
    return sex_of_gender_word(game_read<u32>(info + gb::kModelInfoGenderField));
}

bool ped_is_female(const Ped& ped) {
    const std::optional<u64> model = entity_model(ped);
    return model && ped_model_sex(*model) == model_sex::kFemale;
}

// A word in neither list is unknown, not a guess at one sex.
u8 sex_of_gender_word(u32 word) {
    for (u32 w : gb::kGenderFemaleWords)
        if (word == w)
            return model_sex::kFemale;
    for (u32 w : gb::kGenderMaleWords)
        if (word == w)
            return model_sex::kMale;
    return model_sex::kUnknown;
}

} // namespace ormel
