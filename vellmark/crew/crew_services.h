// What the mod core calls of the crew, jobs and high-risk ops: the key actions, the
// request answers, the crew's speech style, the sites cleared at unload and the led
// job and follower steps of the mod tick. The crew features fill these bodies; until
// then each does nothing and succeeds.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"
#include "ormel/context.h"
#include "ormel/game/entities/entity.h"
#include "vellmark/jobs/finished_job.h"
#include "vellmark/state/state_cell.h"
#include "vellmark/followers/led_squad.h"
#include "vellmark/followers/led_squad_spawn.h"
#include "vellmark/jobs/dispatch_game.h"
#include "vellmark/high_risk/high_risk_services.h"
#include "vellmark/talk/talk_services.h"
#include "vellmark/requests/welfare.h"
#include "vellmark/jobs/led_job_site.h"

namespace ormel {

// Every soldier, or one soldier id.
struct BackupTarget {
    std::optional<u32> soldier;
};

// Scans civilians near the boss into the prospects; with `recruit_on_second_scan`,
// scanning the same nearest ped again within 15000 ms recruits it. Borrows the state.
Status scan_for_recruits(const CallCtx& ctx, ModStateCell& state, bool recruit_on_second_scan);
// Recruits the prospect at that index of the last scan.
Status recruit_prospect(const CallCtx& ctx, ModStateCell& state, usize index);
// After a won job: the morale rule; a text when a soldier walked off.
std::optional<std::string> morale_after_won_job(ModState& state, const ResolvedJob& job);
// Spawns backup soldiers as followers, retrying 250 ms later while models stream.
Status call_backup_with_retry(const CallCtx& ctx, const SharedModState& state, BackupTarget target);
// Answers how many followers were sent home. Quiet (unload): every follower, peds
// deleted. Borrows the state.
u64 send_followers_home(const CallCtx& ctx, ModStateCell& state, std::optional<u32> soldier, bool quiet);
// The boss's answers to the open crew request, and asking the driver for news. Each
// borrows the state and shows its own texts; the answers' reactions keep the state.
Status answer_request_yes(const CallCtx& ctx, const SharedModState& state);
Status answer_request_no(const CallCtx& ctx, const SharedModState& state);
Status ask_driver_to_talk(const CallCtx& ctx, const SharedModState& state);
// Defines or updates the speech style "crew", its bubble in the gang colour.
void register_crew_speech_style(const CallCtx& ctx, u8 colour);

void clear_meetup_entities(const CallCtx& ctx, Meeting& meeting);
void clear_yacht_visit(const CallCtx& ctx, OwnedYachtState& yacht);
void clear_jet_entities(const CallCtx& ctx, OwnedJetState& jet);

// The job the boss leads on site, for one tick; borrows the state itself.
void run_led_job(const CallCtx& ctx, ModStateCell& state, u64 now);

// The weapon hash a crew member of combat `stat` carries at Armory `tier` (the led-job
// squad's weapons); none when the crew goes unarmed.
std::optional<u32> crew_weapon_for_tier(u8 stat, u8 tier);

// The high-risk ops' manager meeting, briefing and owned yacht and jet. Each borrows
// the state itself.
Status call_manager_suv(const CallCtx& ctx, ModStateCell& state, HighRiskOp op);
// True when the option was valid and the briefing moved on.
bool heist_briefing_step(const CallCtx& ctx, ModStateCell& state, u64 option);
Status travel_to_yacht(const CallCtx& ctx, ModStateCell& state);
Status deliver_jet(const CallCtx& ctx, ModStateCell& state);

// Crew talk: the name a driver is spoken of by.
std::string speaker_display_name(const std::optional<Handle>& driver, u64 seed);
// Driver dialogue: the queued lines of the ride conversations dropped (a request expired).
void drop_ride_conversation_lines(TalkState& talk);
// Driver dialogue: the lines said one after another, 5500 ms apart, as one ride
// conversation by the driver (named by speaker_display_name with the seed).
void start_ride_conversation(const CallCtx& ctx, TalkState& talk, bool speech, const std::optional<Handle>& driver,
                             const std::optional<Handle>& vehicle, u64 seed, std::span<const std::string> lines);

// Crew requests: a new request drawn for the requester, a kind's cost, the pitch the
// driver says (the pitch and the cost sentence) and recording the open request.
CrewRequest roll_request(const ModState& state, std::string_view requester, const std::optional<Handle>& handle,
                         u64 seed, u64 now);
struct RequestCost {
    u32 cost = 0;
    u64 draw = 0;
};
RequestCost request_cost(RequestKind kind, u64 seed);
std::vector<std::string> request_pitch_text(u32 cost, RequestKind kind);
void store_request(ModState& state, CrewRequest request, u64 ride_key);

// After a job: the morale rule (the crew given may walk off); a text when someone did.
std::optional<std::string> morale_after_job(ModState& state, std::span<const u32> crew, bool success, u32 lost,
                                            u64 seed);

} // namespace ormel
