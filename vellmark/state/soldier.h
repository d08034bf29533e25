// A crew soldier and the status that says where the soldier is.
#pragma once

#include <string>
#include <vector>

#include "ormel-rt/base.h"

namespace ormel {

// Tagged value: only the field of the current kind is meaningful, the other stays 0.
struct SoldierStatus {
    enum class Kind : u8 { Available = 0, OnMission = 1, StreetBackup = 2, Imprisoned = 3 };

    Kind kind = Kind::Available;
    u64 return_at_min = 0; // OnMission: job minute of the return
    u32 bail_cost = 0;     // Imprisoned: dollars

    static SoldierStatus available() { return {}; }
    static SoldierStatus on_mission(u64 return_at_min) { return {Kind::OnMission, return_at_min, 0}; }
    static SoldierStatus street_backup() { return {Kind::StreetBackup, 0, 0}; }
    static SoldierStatus imprisoned(u32 bail_cost) { return {Kind::Imprisoned, 0, bail_cost}; }

    bool is(Kind k) const { return kind == k; }
    bool operator==(const SoldierStatus&) const = default;
};

// One piece of a recorded outfit: the game's component and the value worn in it.
struct LookPair {
    u32 component = 0;
    u32 value = 0;

    bool operator==(const LookPair&) const = default;
};

inline constexpr u8 kStatMin = 1;
inline constexpr u8 kStatMax = 10;
inline constexpr u8 kSoldierCutMax = 50;

struct Soldier {
    std::string name;
    std::vector<LookPair> look; // sorted by component, then value
    SoldierStatus status;
    u64 model = 0; // ped model hash
    u32 id = 0;    // from ModState::next_id; never reused
    u16 jobs = 0;
    bool elite = false;
    u8 cmb = 5; // combat, stealth, driving: 1 to 10
    u8 stl = 5;
    u8 drv = 5;
    u8 cut = 15; // percent of a job's pay-out, 0 to 50

    bool operator==(const Soldier&) const = default;
};

} // namespace ormel
