/*
 * Decides whether a ride brings a crew request, draws its kind and cost from a seed, words it and
 * records it as the open one. The gate and the draw only read the state; store_request alone
 * writes it, and what it writes (ride key, time and kind) is what the next gate and draw compare
 * against. Each draw mixes the seed with its own salt, so equal inputs give equal requests.
 */
#include "vellmark/requests/requests.h"

#include "ormel-rt/text/format.h"
#include "ormel-rt/host/log.h"
#include "vellmark/core/draws.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/crew/recruiting.h"
#include "vellmark/money/money_text.h"
#include "vellmark/state/mod_state.h"

namespace ormel {

namespace {

// Indexed by the numeric value of RequestKind, so the rows must keep the order of the enum. Each
// cost sentence needs its one "{}", which request_pitch_text fills with the money text.
constexpr RequestKindRow kRows[kRequestKinds] = {
    {"Recruit", 2500, 6000, 3, -3, "their cousin wants to join the crew", "My cousin wants in, boss.",
     "He's solid. Drives, shoots, keeps quiet. {} gets him set up. Yes or no?"},
    {"Bail", 3000, 8000, 4, -4, "bail for their cousin", "Boss, my cousin got picked up last night.",
     "Bail's {}. Can you help him out?"},
    {"Surgery", 8000, 18000, 6, -6, "their ma's surgery", "Can I ask you something, boss? My ma needs surgery.",
     "Insurance won't cover it. {}. I'll work it off."},
    {"Funeral", 4000, 9000, 5, -5, "their uncle's funeral", "My uncle passed on Sunday, boss.",
     "Family can't cover the funeral. {}. Could you help?"},
    {"Rent", 2000, 5000, 3, -3, "their sister's back rent", "Landlord's throwing my sister out, boss.",
     "Three months behind. {} and she's good."},
    {"Lawyer", 5000, 12000, 4, -4, "a lawyer for their brother", "My little brother's got court next week.",
     "A real lawyer's {}. Public defender's a joke, boss."},
    {"GarageDebt", 3000, 7500, 4, -3, "a mechanic lien on their personal ride",
     "Boss, a crooked shop put a lien on my personal ride.", "Need {} to clear the parts bill before they strip it."},
    {"TrackEntry", 2500, 6500, 3, -2, "an underground race buy-in", "Midnight street-circuit buy-in is tonight, boss.",
     "Entry's {}. Front me and I'll fly our colors out front."},
    {"HarborSlip", 3500, 8500, 4, -3, "dock & hangar clearance fees",
     "Harbor master's threatening to impound our spare slip.",
     "{} keeps the dockmaster smiling and off our logs, boss."},
    {"FamilyBusiness", 4500, 11000, 5, -4, "saving their uncle's bodega",
     "Rival hoods are squeezing my uncle's bodega, boss.", "{} covers his arrears and puts our people on the door."},
};

// One salt for each draw keeps the chance, the kind and the cost from moving together, though they
// may share a seed.
constexpr u64 kGateSalt = 0xfa70;
constexpr u64 kKindSalt = 0xf1;
constexpr u64 kCostSalt = 0xc057;

} // namespace

const RequestKindRow& request_kind_row(RequestKind kind) {
    const u8 k = static_cast<u8>(kind);
    return kRows[k < kRequestKinds ? k : 0];
}

bool should_make_request(const ModState& state, u64 ride_key, u64 seed, u64 now) {
    if (state.open_request)
        return false;
    // A ride that has already brought a request does not bring another, even after the first is
    // answered.
    if (ride_key == state.last_requester)
        return false;
    // Zero means no request has been made yet, which skips both the gap and the chance.
    if (state.last_request_ms != 0) {
        const u64 since = now > state.last_request_ms ? now - state.last_request_ms : 0;
        // A request 299,999 ms after the last is too soon; at 300,000 ms the chance decides.
        if (since < kRequestGapMs)
            return false;
        // Remainders 0 to 59 of 100 pass, so about 60 in 100. Asking again with the same key and
        // seed gives the same answer, so repeated calls do not improve the odds.
        return mix(ride_key ^ seed ^ kGateSalt) % 100 < kRequestChancePct;
    }
    return true; // the first request of a run always comes
}

std::vector<RequestKind> request_candidates(const ModState& state) {
    // At the cap counts as full, the same limit that answer_request_yes applies, so a Recruit is
    // not offered when a yes would be refused for want of room.
    const bool full = state.soldiers.size() >= soldier_cap_for_rep(state.rep);
    std::vector<RequestKind> out;
    for (u8 k = 0; k < kRequestKinds; ++k) {
        // At most two kinds drop out of the table, so the list is not empty; roll_request relies
        // on that for its modulo.
        if (k == state.last_request_kind || (full && k == static_cast<u8>(RequestKind::Recruit)))
            continue;
        out.push_back(static_cast<RequestKind>(k));
    }
    return out;
}

CrewRequest roll_request(const ModState& state, std::string_view requester, const std::optional<Handle>& handle,
                         u64 seed, u64 now) {
    const std::vector<RequestKind> candidates = request_candidates(state);
    CrewRequest request;
    request.requester = handle;
    request.requester_name = std::string(requester);
    request.created_ms = now;
    request.seed = seed;
    // The draw picks a place in the filtered list, not a kind number, so the same seed can give
    // another kind when the last kind or the room in the crew differs.
    request.kind = candidates[mix(seed ^ kKindSalt) % candidates.size()];
    request.cost = request_cost(request.kind, seed).cost;
    return request;
}

RequestCost request_cost(RequestKind kind, u64 seed) {
    const RequestKindRow& row = request_kind_row(kind);
    const u64 draw = mix(seed ^ kCostSalt);
    // The extra step makes the maximum reachable. Recruit runs from 2500 to 6000, which is 36
    // steps: a remainder of 0 costs 2500 and one of 35 costs 6000.
    const u64 steps = (row.cost_max - row.cost_min) / 100 + 1;
    return RequestCost{static_cast<u32>(row.cost_min + 100 * (draw % steps)), draw};
}

std::vector<std::string> request_pitch_text(u32 cost, RequestKind kind) {
    const RequestKindRow& row = request_kind_row(kind);
    // In speaking order: the pitch, then the sentence that names the price.
    return {std::string(row.pitch), format(row.cost_sentence, format_money(cost))};
}

void store_request(ModState& state, CrewRequest request, u64 ride_key) {
    const RequestKindRow& row = request_kind_row(request.kind);
    // These three outlive the answer: they block this ride, start the gap and rule out the same
    // kind next time.
    state.last_requester = ride_key;
    state.last_request_ms = request.created_ms;
    state.last_request_kind = static_cast<u8>(request.kind);
    log_fmt("vellmark: request from {}: {} {} ({})", request.requester_name, row.name, request.cost, row.summary);
    ops_log_push(state,
                 format("[REQUEST] {}: {} ({})", request.requester_name, row.summary, format_money(request.cost)));
    // Moved last, because the log texts above still read the request.
    state.open_request = static_cast<CrewRequest&&>(request);
}

} // namespace ormel
