// The mod's one shared state: the organisation, its lists and sub-records, the settings
// of the mod's section and the run-time stamps of the tick and the tasks.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "vellmark/state/active_op.h"
#include "vellmark/state/called_vehicle.h"
#include "vellmark/state/control_settings.h"
#include "vellmark/state/crew_request.h"
#include "vellmark/state/follower.h"
#include "vellmark/state/heist_state.h"
#include "vellmark/state/led_job.h"
#include "vellmark/state/manager.h"
#include "ormel/game/world/blips.h" // MapPoint
#include "vellmark/state/meeting.h"
#include "vellmark/state/owned_jet.h"
#include "vellmark/state/owned_yacht.h"
#include "vellmark/state/prospect.h"
#include "vellmark/state/soldier.h"
#include "vellmark/state/talk_state.h"

namespace ormel {

// Limits of the lists.
inline constexpr usize kOpsLogMax = 30;
inline constexpr usize kProspectsMax = 8;
inline constexpr usize kRecruitedPedsMax = 64;
inline constexpr usize kHangoutsMax = 48;
inline constexpr usize kGangGroupsMax = 32;
inline constexpr usize kFallenMax = 6;
inline constexpr u8 kColourMax = 10;
inline constexpr u8 kUpgradeMax = 3;
inline constexpr i32 kAlignmentLimit = 100;
inline constexpr u8 kMoraleMax = 100;
inline constexpr u8 kMoraleFloor = 10;

// Loot kinds, in the order of ModState::fences.
inline constexpr usize kLootKinds = 4;
inline constexpr usize kLootRansom = 3;
// Investments, in the order of ModState::upgrades.
inline constexpr usize kInvestments = 3;

struct ModelCacheEntry {
    u64 hash = 0;
    std::optional<std::string> name; // none until resolved

    bool operator==(const ModelCacheEntry&) const = default;
};

struct DressAttempt {
    Handle ped;
    u64 last_ms = 0;
    u8 tries = 0;

    bool operator==(const DressAttempt&) const = default;
};

struct SpawnedSoldier {
    u32 id = 0; // soldier or manager id
    Handle ped;

    bool operator==(const SpawnedSoldier&) const = default;
};

// Since the last digest.
struct DigestCounters {
    u64 paid_to_player = 0; // dollars
    u64 put_in_safe = 0;    // dollars
    u32 jobs_paid = 0;
    u32 jobs_failed = 0;
    u32 jailed = 0;
    u32 killed = 0;

    bool operator==(const DigestCounters&) const = default;
};

struct GameTime {
    u32 hour = 0;
    u32 minute = 0;

    bool operator==(const GameTime&) const = default;
};

struct PendingBoard {
    Handle vehicle;
    u8 seat = 0;
    u64 start_ms = 0;
};

struct PartnerBoard {
    Handle vehicle;
    u64 ms = 0;
};

// The bogus-wanted-level rule: the boss in an owned vehicle.
struct OwnedBoardMemo {
    bool in_owned = false;
    u64 vehicle = 0; // the vehicle's game object
    u64 deadline_ms = 0;
    u32 wanted_before = 0;
};

struct NoSeatMemo {
    u64 count = 0;
    Handle vehicle;
};

struct BossHealth {
    u32 known = 0;
    u32 last = 0;
};

struct RideChat {
    std::string driver; // empty = none
    u64 window_end_ms = 0;
    u64 last_ask_ms = 0; // asks at least 800 ms apart
};

struct PullOverWindow {
    std::string name; // empty = none
    u64 until_ms = 0;
};

namespace notify_mode {
inline constexpr u8 kEverything = 0;
inline constexpr u8 kDigest = 1;
inline constexpr u8 kQuiet = 2;
} // namespace notify_mode

namespace lethality {
inline constexpr u8 kLow = 0;
inline constexpr u8 kBalanced = 1;
inline constexpr u8 kHigh = 2;
} // namespace lethality

struct ModState {
    // Organisation and money (persisted).
    u32 rep = 0;
    i32 alignment = 0; // -100 to 100
    u64 safe = 0;      // dollars in the Ostrel Safe
    u64 total_earned = 0;
    u32 total_ops = 0;
    u32 successful_ops = 0;
    u32 next_id = 1; // next soldier or manager id; ids are never reused
    u64 game_minutes = 0;
    u8 morale = 60;
    u64 morale_day = 0;
    std::array<u8, kInvestments> upgrades = {0, 0, 0}; // Armory, Intel Network, Front Businesses
    u32 garage = 0;                                    // bit k = garage kind k
    u8 colour = 0;                                     // 0 = "Stock paint"
    u8 lethality = lethality::kBalanced;
    u8 notify = notify_mode::kDigest;
    std::array<u8, kLootKinds> fences = {1, 1, 1, 1}; // Drugs, Jewelry, Marked Bills, Ransom
    bool fund_on = false;
    u64 fund_next_bill_min = 0;
    u64 last_party_min = 0;
    std::optional<u64> last_called; // garage kind, below 11

    // Player settings kept with the organisation (persisted).
    bool garage_tune = true;
    bool crew_markers = true;
    bool speech = true;
    bool heli_cam = true;
    bool phone_ui_default = true;
    PromptStyleSetting prompt_style = PromptStyleSetting::Auto;
    PadChord pad_menu_chord = PadChord::LbUp;
    PromptStyle prompt_style_resolved = PromptStyle::Keyboard; // the last resolution

    // Set by the start's load: until then the members are defaults, and a save would write
    // them over the player's store (an unload at the title screen).
    bool loaded = false;

    // The mod's settings (never persisted).
    u64 max_backup = 3;         // 1 to 3
    u32 mission_time_pct = 100; // 25 to 1000
    bool hang_out = false;      // backup stance: Hang Out, else Reinforcements
    std::optional<std::string> menu_key;
    std::array<std::string, 3> key_texts = {"O", "I", "U"}; // scan, backup, dismiss
    bool free_calls = false;
    u32 quicktest_value = 0;

    // Lists.
    std::vector<Soldier> soldiers;
    std::vector<Manager> managers;
    std::vector<std::string> ops_log; // newest first, at most 30
    std::vector<ActiveOp> active_ops;
    std::vector<CalledVehicle> vehicles;
    std::vector<ModelCacheEntry> model_cache; // by garage kind
    std::vector<u32> crew_blips;
    std::vector<Prospect> prospects; // at most 8, best first
    // Civilians taken into the crew this run, newest last (at most 64): a scan passes them
    // by, so a ped who stays standing there is never recruited twice.
    std::vector<Handle> recruited_peds;
    std::vector<Follower> followers;
    std::vector<Handle> looks_done;
    std::vector<u32> companion_groups;
    std::vector<DressAttempt> dress_attempts;
    std::vector<std::string> new_recruit_names;
    std::vector<MapPoint> hangouts; // at most 48
    std::vector<u32> gang_groups;   // at most 32
    std::vector<SpawnedSoldier> spawned_soldiers;
    std::vector<std::string> fallen; // the 6 most recent

    // Sub-records.
    HeistState heist;
    std::optional<CrewRequest> open_request;
    std::optional<Meeting> meeting;
    std::optional<LedJob> led_job;
    TalkState talk;
    OwnedYachtState owned_yacht;
    OwnedJetState owned_jet;
    DigestCounters digest;

    // Dispatch choices (never persisted).
    u8 dispatch_kind = 0;   // job kind 0 to 3
    u8 dispatch_target = 0; // 0 the map waypoint, 1 to 5 the districts
    bool dispatch_lead = false;
    u64 squad_size = 2; // 1 to 10

    // Clock, timers and stamps: frame-clock milliseconds, 0 = not yet.
    std::optional<u64> tick_timer; // the 1000 ms tick task, cancelled at unload
    u64 last_tick_ms = 0;
    u64 clock_carry_ms = 0; // real time not yet turned into a job minute
    std::optional<GameTime> last_game_time;
    u64 digest_ms = 0;
    u64 autosave_ms = 0;
    u64 hangout_scan_ms = 0;
    u64 scan_ms = 0;
    u64 board_ms = 0;
    u64 fight_back_until = 0;
    u64 follow_update_ms = 0;
    u64 last_requester = 0; // the requesting ride's talk start time
    u64 last_request_ms = 0;
    u64 last_answer_ms = 0;
    u64 pull_over_ms = 0;
    u64 boarding_watch_ms = 0;
    u64 board_hold_ms = 0; // when the current enter press began, 0 = none
    u64 board_help_ms = 0;
    std::optional<u64> led_job_stamp;
    std::vector<u64> led_setup_models; // model requests a led job's set-up holds while it waits
    std::vector<u64> led_squad_models; // and those a led job's squad holds between its tries
    std::optional<u64> chord_hold_since;
    bool chord_fired = false;
    u64 chord_last_open_ms = 0;

    // Other run-time members.
    std::optional<Handle> scan_pick;
    std::optional<Handle> boarding_watch;
    std::optional<Handle> vehicle_mark;
    std::optional<Handle> board_target;
    std::optional<PendingBoard> pending_board;
    std::optional<Handle> partner;
    std::optional<PartnerBoard> partner_board;
    OwnedBoardMemo owned_board;
    StopMemo stop_memo;
    std::optional<NoSeatMemo> noseat_memo;
    BossHealth boss_health;
    u16 pad_prev = 0;
    bool board_latch = false;
    bool request_prompt_up = false;
    std::string prompt_text;
    std::optional<MapPoint> waypoint;
    std::optional<MapPoint> player_pos;
    RideChat ride_chat;
    PullOverWindow pull_over;
    u8 talks_left = 0;
    u8 last_request_kind = kNoRequestKind;
    std::optional<u32> selected_soldier; // on the menu's roster page
};

// The next id stays here once reached: the id after it cannot be counted, so giving it
// would give it twice.
inline constexpr u32 kLastCrewId = 0xFFFFFFFFu;
// Whether a new soldier or manager can still get an id of his own.
inline bool crew_id_left(const ModState& s) { return s.next_id != kLastCrewId; }
// The next id, for a new member; only while crew_id_left.
inline u32 take_crew_id(ModState& s) { return s.next_id++; }

} // namespace ormel
