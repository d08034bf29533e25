// Recruiting: a scanned civilian's draw (tier, stats, cut, name), the order of the
// prospects, the joining rule with the Rep caps, the second scan that recruits, and
// recruiting a prospect into the roster or the managers. The game side (the peds near
// the boss, their outfits, following, the lines they say) hands in and takes out
// plain records.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "vellmark/state/prospect.h"
#include "vellmark/state/soldier.h"

namespace ormel {

struct ModState;

inline constexpr float kScanRadiusM = 12.0f;
// A second scan of the same best prospect recruits it while less than this has passed.
inline constexpr u64 kSecondScanWindowMs = 15001;
inline constexpr u32 kEliteRep = 150;
inline constexpr u32 kManagerRep = 250;

u32 soldier_cap_for_rep(u32 rep);
u32 recruiter_slots_for_rep(u32 rep);
u32 job_slots_for_rep(u32 rep);
u32 manager_slots_for_rep(u32 rep);

// "Willing Soldier", "Elite Soldier", "Operations Manager"; empty for the uninterested.
std::string_view prospect_tier_label(u8 tier);

// The draw of one civilian: everything but the ped and the distance.
Prospect generate_prospect(u64 model, u64 seed, bool indoors, bool female);

// A recruit that is always a Soldier or, from Rep 150, possibly an Elite. `female` is
// whether the model is a female one.
Prospect make_soldier_prospect(u64 seed, u32 rep, u64 model, bool female);

struct RecruitCheck {
    enum class Kind : u8 { Ok, Uninterested, NeedRep, RosterFull, ManagerSlotsFull };
    Kind kind = Kind::Ok;
    u32 value = 0; // the Rep needed, the soldier cap or the manager slots

    bool operator==(const RecruitCheck&) const = default;
};

RecruitCheck recruit_rule(u8 tier, u32 rep, usize soldiers, usize managers);

// One ped near the boss as the scan found it.
struct ScanCandidate {
    std::optional<Handle> handle; // none: it has no script handle
    u64 model = 0;
    bool boss_or_partner = false;
    bool follower = false;
    bool alive = true;
    std::optional<bool> human;       // the game's answer; none when the query failed
    std::optional<float> distance_m; // 3D to the boss; none when its position can't be read
    bool indoors = false;
    bool female = false;
};

// Whole metres of a distance: the fraction cut off, negative reads 0, beyond the u32
// range 4294967295.
u32 whole_metres(float distance);

// The scan's prospects: the eligible candidates drawn, the best first (Manager, Elite,
// Soldier, Uninterested; nearest first within a tier; equals keep their order), at most 8.
std::vector<Prospect> prospects_from_candidates(std::span<const ScanCandidate> candidates, Handle boss);

// What a scan shows or does once its prospects are known.
struct ScanResult {
    bool recruit_first = false; // a second scan: recruit prospect 0
    std::string notification;   // an empty scan
    std::string subtitle;       // otherwise, for 5000 ms
};

// Takes the scan's prospects into the state (or clears them when there are none) and
// says what follows.
ScanResult apply_scan(ModState& state, std::vector<Prospect> prospects, u64 now, bool allow_recruit);

// The recruit step on the state; the game side then records the manager's ped, or dresses
// the soldier and lets it follow.
struct RecruitResult {
    bool joined = false;
    bool manager = false;
    u32 id = 0;
    Prospect prospect;   // the recruited one
    std::string message; // the refusal's notification, or the joining message
};

// `look` is the civilian's outfit as read (empty when the ped has gone).
RecruitResult recruit_prospect_into(ModState& state, usize index, std::vector<LookPair> look);

} // namespace ormel
