// The organisation's lasting state in the mod's store: 32 keys written in a fixed order and
// read back with every value clamped and every bad record skipped, so that a damaged or
// hand-edited store never stops the mod.
#pragma once

#include <array>
#include <string_view>

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"
#include "ormel/context.h"
#include "ormel/store.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

// In save order.
inline constexpr std::array<std::string_view, 32> kPersistedKeys = {
    "ostrel.rep",
    "ostrel.alignment",
    "ostrel.lethality",
    "ostrel.fences",
    "ostrel.notify",
    "ostrel.safe",
    "ostrel.game_minutes",
    "ostrel.active_ops",
    "ostrel.next_id",
    "ostrel.total_earned",
    "ostrel.total_ops",
    "ostrel.soldiers",
    "ostrel.managers",
    "ostrel.ops_log",
    "ostrel.upgrades",
    "ostrel.garage",
    "ostrel.colour",
    "ostrel.hangouts",
    "ostrel.garage_tune",
    "ostrel.crew_markers",
    "ostrel.speech",
    "ostrel.morale",
    "ostrel.fund",
    "ostrel.fallen",
    "ostrel.last_called",
    "ostrel.morale_day",
    "ostrel.prompt_style",
    "ostrel.pad_menu_chord",
    "ostrel.heli_cam",
    "ostrel.phone_ui_default",
    "ostrel.successful_ops",
    "ostrel.heist",
};
// Read only when the four fence choices are missing or bad; never written.
inline constexpr std::string_view kLegacyFenceKey = "ostrel.fence";

// Writes the 32 keys into the store (marking it changed at `now`). A refused set does not
// stop the others; the first refusal is answered.
Status put_persisted_state(Store& store, u64 now, const ModState& state);
// The same through the mod's context, then the store is committed at once: answers the
// first refused set, else the commit's result.
Status save_persisted_state(ModCell& context, u64 now, const ModState& state);

struct PersistedLoad {
    bool prompt_style_present = false; // the caller publishes the style then
    u32 skipped_records = 0;
};

// Replaces the persisted members from the store's values, then mends what a damaged store
// can leave: soldiers on no job come back, jobs lose crew that is gone, the next id is
// raised above every id loaded. Never fails.
PersistedLoad load_persisted_values(Store& store, ModState& state);
// The same with the state borrowed for the whole load.
PersistedLoad load_persisted_state(ModCell& context, ModStateCell& state);

} // namespace ormel
