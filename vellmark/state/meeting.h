// The manager SUV meeting: the SUV that brings the managers to pitch a high-risk op.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "vellmark/state/called_vehicle.h"
#include "vellmark/state/heist_state.h"

namespace ormel {

enum class MeetingState : u8 {
    Loading = 0,
    Seating = 1,
    Approaching = 2,
    WaitingForBoss = 3,
    Cruising = 4,
    PullingOver = 5,
};

struct SeatedManager {
    std::string name;
    Handle ped;

    bool operator==(const SeatedManager&) const = default;
};

// Times are milliseconds of the tick clock.
struct Meeting {
    std::optional<Handle> suv;
    std::optional<Handle> driver;
    std::vector<u64> manager_models;
    std::vector<SeatedManager> seated; // in spawn order: the briefing's speaker order
    std::optional<u32> blip;
    ApproachWatch watch;
    u64 suv_model = 0;
    u64 driver_model = 0;
    u64 manager_count = 0;
    u64 created_ms = 0;
    u64 stage_ms = 0;
    u64 order_ms = 0; // last drive order, 0 = none
    u64 line = 0;     // briefing lines spoken, 0 to 7
    u64 next_line_ms = 0;
    u64 partner_ms = 0; // when the partner was sent to a seat, 0 = not yet
    Vec3 target;        // the boss position of the last drive order
    HighRiskOp op = HighRiskOp::Yacht;
    u8 beat_spoken = 0;
    MeetingState state = MeetingState::Loading;
    u8 beat = 0; // 0 to 3
};

} // namespace ormel
