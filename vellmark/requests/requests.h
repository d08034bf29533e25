// Crew requests: what a driver asks the boss to pay for, the gate that lets a ride bring
// one, the seeded draw of its kind and cost, the pitch the driver says, and recording it
// as the one open request.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ormel-rt/base.h"
#include "vellmark/state/crew_request.h"

namespace ormel {

struct ModState;

// Everything the mod knows of one request kind.
struct RequestKindRow {
    std::string_view name; // as the log and the debug lines print it
    u32 cost_min = 0;      // dollars, on a $100 grid
    u32 cost_max = 0;
    i8 morale_yes = 0;
    i8 morale_no = 0;
    std::string_view summary; // also what a yes paid for (Recruit has no paid-for label)
    std::string_view pitch;
    std::string_view cost_sentence; // "{}" is the cost as money text
};

// A kind read from outside past the table counts as the first.
const RequestKindRow& request_kind_row(RequestKind kind);

inline constexpr u64 kRequestGapMs = 300000;
inline constexpr u64 kRequestChancePct = 60;

// Whether the ride with this key (the time its driver talk began) brings a request now.
bool should_make_request(const ModState& state, u64 ride_key, u64 seed, u64 now);

// The kinds a new request may have: never the last kind, and no Recruit while the roster
// is at its cap.
std::vector<RequestKind> request_candidates(const ModState& state);

} // namespace ormel
