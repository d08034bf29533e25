// The one open crew request: a driver asks the boss to pay for something.
#pragma once

#include <optional>
#include <string>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"

namespace ormel {

enum class RequestKind : u8 {
    Recruit = 0,
    Bail = 1,
    Surgery = 2,
    Funeral = 3,
    Rent = 4,
    Lawyer = 5,
    GarageDebt = 6,
    TrackEntry = 7,
    HarborSlip = 8,
    FamilyBusiness = 9,
};
inline constexpr u8 kRequestKinds = 10;
inline constexpr u8 kNoRequestKind = 255;

struct CrewRequest {
    std::optional<Handle> requester; // the requesting driver
    std::string requester_name;
    u64 created_ms = 0;
    u64 seed = 0; // kind and cost draws, the reaction line
    u32 cost = 0; // dollars
    RequestKind kind = RequestKind::Recruit;

    bool operator==(const CrewRequest&) const = default;
};

} // namespace ormel
