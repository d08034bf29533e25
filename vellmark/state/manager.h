// An Operations Manager, the orders a manager can hold, and the codes under which the
// store keeps those orders.
#pragma once

#include <optional>
#include <string>

#include "ormel-rt/base.h"

namespace ormel {

// A manager's order: 0 idle, 1 to 4 runs jobs of kind role - 1, 5 recruits.
namespace manager_role {
inline constexpr u8 kNone = 0;
inline constexpr u8 kFirstJob = 1;
inline constexpr u8 kLastJob = 4;
inline constexpr u8 kRecruiter = 5;
inline constexpr bool runs_jobs(u8 role) { return role >= kFirstJob && role <= kLastJob; }
} // namespace manager_role

inline constexpr u8 kManagerCutMax = 40;

struct Manager {
    std::string name;
    u64 next_free_min = 0; // job minute at which the manager acts again
    u32 id = 0;            // same id space as soldiers
    u16 jobs = 0;
    u8 role = manager_role::kNone;
    u8 cut = 12; // percent, 0 to 40

    bool operator==(const Manager&) const = default;
};

// Saved stores keep the orders under their own codes (0, 1, 2, 5, 3, 4 for roles 0 to 5);
// a role outside 0 to 5 is stored as idle.
u8 manager_role_store_code(u8 role);
// The role of a stored code; any code outside 0 to 5 is none.
std::optional<u8> manager_role_from_store_code(i64 code);

} // namespace ormel
