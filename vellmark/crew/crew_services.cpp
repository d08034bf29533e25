#include "vellmark/crew/crew_services.h"

#include "vellmark/crew/followers.h"

namespace ormel {

u64 send_followers_home(const CallCtx& ctx, ModStateCell& state, std::optional<u32> soldier, bool quiet) {
    return send_followers_home(ctx, *state.borrow(), soldier, quiet);
}
// The morale rules fill this.
std::optional<std::string> morale_after_won_job(ModState&, const ResolvedJob&) { return std::nullopt; }
// Crew requests fill these.
Status answer_request_yes(const CallCtx&, ModStateCell&) { return {}; }
Status answer_request_no(const CallCtx&, ModStateCell&) { return {}; }
// Driver dialogue fills this.
Status ask_driver_to_talk(const CallCtx&, ModStateCell&) { return {}; }

// The manager meeting and the owned yacht and jet fill these.
void clear_meetup_entities(const CallCtx&, Meeting&) {}
void clear_yacht_visit(const CallCtx&, OwnedYachtState&) {}
void clear_jet_entities(const CallCtx&, OwnedJetState&) {}


// The manager meeting and briefing fill these two, the owned yacht and jet the others.
Status call_manager_suv(const CallCtx&, ModStateCell&, HighRiskOp) { return {}; }
bool heist_briefing_step(const CallCtx&, ModStateCell&, u64) { return false; }
Status travel_to_yacht(const CallCtx&, ModStateCell&) { return {}; }
Status deliver_jet(const CallCtx&, ModStateCell&) { return {}; }


// Crew requests fill these; until then a request is the first kind at no cost, and
// storing it only records it.
CrewRequest roll_request(const ModState&, std::string_view requester, const std::optional<Handle>& handle, u64 seed,
                         u64 now) {
    CrewRequest request;
    request.requester = handle;
    request.requester_name = std::string(requester);
    request.created_ms = now;
    request.seed = seed;
    return request;
}
RequestCost request_cost(RequestKind, u64 seed) { return RequestCost{0, seed}; }
std::vector<std::string> request_pitch_text(u32, RequestKind) { return {}; }
void store_request(ModState& state, CrewRequest request, u64) {
    state.open_request = static_cast<CrewRequest&&>(request);
}

// The morale rules fill this.
std::optional<std::string> morale_after_job(ModState&, std::span<const u32>, bool, u32, u64) { return std::nullopt; }

// Party, funerals and the family fund fill these.
Status throw_crew_party(const CallCtx&, ModStateCell&) { return {}; }
Status hold_funeral(const CallCtx&, ModStateCell&, u64) { return {}; }
Status toggle_family_fund(const CallCtx&, ModStateCell&) { return {}; }

} // namespace ormel
