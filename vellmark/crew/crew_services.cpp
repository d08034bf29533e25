#include "vellmark/crew/crew_services.h"

#include "vellmark/followers/followers.h"

namespace ormel {

u64 send_followers_home(const CallCtx& ctx, ModStateCell& state, std::optional<u32> soldier, bool quiet) {
    return send_followers_home(ctx, *state.borrow(), soldier, quiet);
}

// The manager meeting and the owned yacht and jet fill these.
void clear_meetup_entities(const CallCtx&, Meeting&) {}
void clear_yacht_visit(const CallCtx&, OwnedYachtState&) {}
void clear_jet_entities(const CallCtx&, OwnedJetState&) {}


// The manager meeting and briefing fill these two, the owned yacht and jet the others.
Status call_manager_suv(const CallCtx&, ModStateCell&, HighRiskOp) { return {}; }
bool heist_briefing_step(const CallCtx&, ModStateCell&, u64) { return false; }
Status travel_to_yacht(const CallCtx&, ModStateCell&) { return {}; }
Status deliver_jet(const CallCtx&, ModStateCell&) { return {}; }


} // namespace ormel
