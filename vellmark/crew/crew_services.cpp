#include "vellmark/crew/crew_services.h"

namespace ormel {

// Recruiting fills this.
Status scan_for_recruits(const CallCtx&, ModStateCell&, bool) { return {}; }
// Followers and backup fill these.
Status call_backup_with_retry(const CallCtx&, const SharedModState&, BackupTarget) { return {}; }
u64 send_followers_home(const CallCtx&, ModStateCell&, std::optional<u32>, bool) { return 0; }
// Crew requests fill these.
Status answer_request_yes(const CallCtx&, ModStateCell&) { return {}; }
Status answer_request_no(const CallCtx&, ModStateCell&) { return {}; }
// Driver dialogue fills this.
Status ask_driver_to_talk(const CallCtx&, ModStateCell&) { return {}; }
// Crew talk fills this.
void register_crew_speech_style(const CallCtx&, u8) {}

// The led job fills these two.
std::vector<u32> clear_led_job_site(const CallCtx&, ModState&, LedJob&, bool) { return {}; }
void run_led_job(const CallCtx&, ModStateCell&, u64) {}
// The manager meeting and the owned yacht and jet fill these.
void clear_meetup_entities(const CallCtx&, Meeting&) {}
void clear_yacht_visit(const CallCtx&, OwnedYachtState&) {}
void clear_jet_entities(const CallCtx&, OwnedJetState&) {}

// Follower upkeep fills these.
void prune_followers(const CallCtx&, ModState&) {}
std::vector<Follower> prune_led_job_squads(const CallCtx&, ModState&, const ActiveOp*) { return {}; }
void update_followers(const CallCtx&, ModState&, u64) {}
void fix_crew_relationships(const CallCtx&, ModState&) {}

} // namespace ormel
