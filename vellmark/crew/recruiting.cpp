/*
 * The rules of recruiting, worked on plain records without asking the game anything. Tier, stats
 * and name are hashed from the model and a seed, so the same ped scanned again in the same
 * surroundings draws the same prospect. prospects_from_candidates filters, draws and ranks;
 * apply_scan stores that list and spots a second scan; recruit_prospect_into turns one stored
 * entry into a Soldier or a Manager. Scan text and joining both go through recruit_rule, so the
 * player is told by the same rule that decides.
 */
#include "vellmark/crew/recruiting.h"

#include <algorithm>
#include <cmath>

#include "ormel-rt/text/format.h"
#include "vellmark/core/draws.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/crew/crew_models.h"
#include "vellmark/state/mod_state.h"

namespace ormel {

namespace {

// The count that holds from a given Rep upward, until the next step.
struct RepStep {
    u32 from;
    u32 count;
};

// The last step reached wins, so steps must be listed in rising Rep; below the first one the
// answer is 0. With 300 Rep the soldier steps at 0, 100 and 250 are reached, which gives 16.
template <usize N>
u32 by_rep(const RepStep (&steps)[N], u32 rep) {
    u32 count = 0;
    for (const RepStep& s : steps)
        if (rep >= s.from)
            count = s.count;
    return count;
}

constexpr RepStep kSoldierCaps[] = {{0, 6},     {100, 10},  {250, 16},  {500, 24},  {800, 32},
                                    {1200, 40}, {1600, 48}, {2000, 64}, {2500, 80}, {3000, 96}};
constexpr RepStep kRecruiterSlots[] = {{250, 1}, {1200, 2}};
constexpr RepStep kJobSlots[] = {{250, 1}, {500, 2}, {800, 3}, {1200, 4}, {2000, 5}, {3000, 6}};

// Sorting rank: Manager first, then Elite, Soldier, Uninterested.
u8 tier_rank(u8 tier) {
    switch (tier) {
    case prospect_tier::kManager: return 0;
    case prospect_tier::kElite: return 1;
    case prospect_tier::kSoldier: return 2;
    default: return 3;
    }
}

// The meaning of check.value follows the kind: Rep needed, soldier cap or manager slots. Ok has no
// refusal and gives an empty text.
std::string refusal_text(const RecruitCheck& check, const Prospect& p, const ModState& state) {
    switch (check.kind) {
    case RecruitCheck::Kind::Uninterested: return format("{} is uninterested in joining.", p.name);
    case RecruitCheck::Kind::NeedRep:
        return format("{} requires {} Rep to recruit (you have {} Rep).", p.name, check.value, state.rep);
    case RecruitCheck::Kind::RosterFull:
        return format("Soldier roster full ({}/{}). Earn more Rep to expand!", state.soldiers.size(), check.value);
    case RecruitCheck::Kind::ManagerSlotsFull:
        return format("Operations Manager slots full ({}/{}). Earn more Rep!", state.managers.size(), check.value);
    case RecruitCheck::Kind::Ok: break;
    }
    return {};
}

std::string scan_subtitle(const RecruitCheck& check, const Prospect& p, const ModState& state) {
    const std::string_view label = prospect_tier_label(p.tier);
    switch (check.kind) {
    case RecruitCheck::Kind::Uninterested:
        return format("Scan ({}m): {} - Uninterested in ostrel work.", p.distance_m, p.name);
    case RecruitCheck::Kind::Ok:
        return format("Scan ({}m): [{}] {} | CMB {} STL {} DRV {} | Cut {}% - scan again to recruit", p.distance_m,
                      label, p.name, p.cmb, p.stl, p.drv, p.cut);
    case RecruitCheck::Kind::NeedRep:
        return format("Scan ({}m): [{}] {} - Requires {} Rep (Current: {}).", p.distance_m, label, p.name, check.value,
                      state.rep);
    case RecruitCheck::Kind::RosterFull:
        return format("Scan: [{}] {} - Soldier roster full ({}/{}). Raise Rep!", label, p.name, state.soldiers.size(),
                      check.value);
    case RecruitCheck::Kind::ManagerSlotsFull:
        return format("Scan: [{}] {} - Manager slots full ({}/{}).", label, p.name, state.managers.size(), check.value);
    }
    return {};
}

} // namespace

u32 soldier_cap_for_rep(u32 rep) { return by_rep(kSoldierCaps, rep); }
u32 recruiter_slots_for_rep(u32 rep) { return by_rep(kRecruiterSlots, rep); }
u32 job_slots_for_rep(u32 rep) { return by_rep(kJobSlots, rep); }
// A manager can be a recruiter or run a job, so both kinds of slot add up: 1 + 1 = 2 at 250 Rep, 2
// + 4 = 6 at 1200, 2 + 6 = 8 at 3000.
u32 manager_slots_for_rep(u32 rep) { return recruiter_slots_for_rep(rep) + job_slots_for_rep(rep); }

std::string_view prospect_tier_label(u8 tier) {
    switch (tier) {
    case prospect_tier::kSoldier: return "Willing Soldier";
    case prospect_tier::kElite: return "Elite Soldier";
    case prospect_tier::kManager: return "Operations Manager";
    default: return {};
    }
}

// Nothing here depends on the time or on stored state. Changing a constant, a range or the order
// of the names changes what each ped draws.
Prospect generate_prospect(u64 model, u64 seed, bool indoors, bool female) {
    const u64 h1 = mix(model ^ (seed * 0x9e3779b97f4a7c15ull));
    const u64 h2 = mix(h1 ^ 0x517cc1b727220a95ull);
    const u64 h3 = mix(h2 + 0xd6e8feb86659fd93ull);
    // Outdoors the roll gives 44 in 100 Soldiers (0 to 43), 18 Elites (44 to 61), 14 Managers (62
    // to 75) and 24 uninterested.
    u64 roll = h1 % 100;
    // Indoors, part of the uninterested draw becomes managers.
    if (indoors && roll >= 75 && roll <= 84)
        roll = 68;
    const u64 b0 = h2 & 0xFF, b1 = (h2 >> 8) & 0xFF, b2 = (h2 >> 16) & 0xFF, c0 = h3 & 0xFF;
    // The masks keep the indexes in 0 to 15 and 0 to 7, so the first-name lists need at least 16
    // entries and the surnames at least 8.
    const u64 i16 = (h3 >> 16) & 15, i8 = (h3 >> 16) & 7;
    // Gives 10 to 99, so the number in a name has two digits.
    const u32 nn = static_cast<u32>(h3 >> 32) % 90 + 10;
    const std::string_view first = female ? kFemaleFirstNames[i16] : kMaleFirstNames[i16];

    Prospect p;
    p.seed = seed;
    p.model = model;
    auto stats = [&](u64 cmb, u64 stl, u64 drv, u64 cut) {
        p.cmb = static_cast<u8>(cmb);
        p.stl = static_cast<u8>(stl);
        p.drv = static_cast<u8>(drv);
        p.cut = static_cast<u8>(cut);
    };
    if (roll <= 43) {
        p.tier = prospect_tier::kSoldier;
        // CMB 3 to 8, STL and DRV 2 to 8, cut 10 to 20.
        stats(b0 % 6 + 3, b1 % 7 + 2, b2 % 7 + 2, c0 % 11 + 10);
        p.name = format("{}-{}", first, nn);
    } else if (roll <= 61) {
        p.tier = prospect_tier::kElite;
        // CMB 7 to 10, STL and DRV 6 to 10, cut 18 to 27: better than a Soldier, and dearer.
        stats((h2 & 3) + 7, b1 % 5 + 6, b2 % 5 + 6, c0 % 10 + 18);
        p.name = format("Elite {}-{}", first, nn);
    } else if (roll <= 75) {
        p.tier = prospect_tier::kManager;
        // CMB 4 to 8, STL 6 to 10, DRV 5 to 9, cut 10 to 18.
        stats(b0 % 5 + 4, b1 % 5 + 6, b2 % 5 + 5, c0 % 9 + 10);
        p.name = format("Mgr {}-{}", kManagerSurnames[i8], nn);
    } else {
        p.tier = prospect_tier::kUninterested;
        stats(b0 % 5 + 1, b1 % 5 + 1, b2 % 5 + 1, 0);
        p.name = std::string(first);
    }
    return p;
}

Prospect make_soldier_prospect(u64 seed, u32 rep, u64 model, bool female) {
    // Tries seeds one after another until a fitting tier comes up. Below 150 Rep an Elite draw is
    // passed over like a Manager or an uninterested one.
    for (u64 i = 0; i < 64; ++i) {
        Prospect p = generate_prospect(seed ^ model, seed + i, false, female);
        if (p.tier == prospect_tier::kSoldier || (p.tier == prospect_tier::kElite && rep >= kEliteRep)) {
            // The draw was given seed ^ model in place of the model, so the real one has to be put
            // back.
            p.model = model;
            return p;
        }
    }
    // After 64 misses the tier is set by hand, so the search ends and the caller still gets a
    // Soldier.
    Prospect p = generate_prospect(seed, 1, false, female);
    p.tier = prospect_tier::kSoldier;
    p.cut = 15;
    p.model = model;
    return p;
}

RecruitCheck recruit_rule(u8 tier, u32 rep, usize soldiers, usize managers) {
    using K = RecruitCheck::Kind;
    switch (tier) {
    case prospect_tier::kElite:
        // An Elite needs the Rep first and then shares the Soldiers' cap. With 200 Rep the cap is
        // 10, so an eleventh of either tier gets RosterFull with 10.
        if (rep < kEliteRep)
            return {K::NeedRep, kEliteRep};
        [[fallthrough]];
    case prospect_tier::kSoldier: {
        const u32 cap = soldier_cap_for_rep(rep);
        return soldiers >= cap ? RecruitCheck{K::RosterFull, cap} : RecruitCheck{};
    }
    case prospect_tier::kManager: {
        // Below 250 Rep there are no manager slots at all, so this test comes first and names the
        // Rep needed instead of reporting 0 slots as full.
        if (rep < kManagerRep)
            return {K::NeedRep, kManagerRep};
        const u32 slots = manager_slots_for_rep(rep);
        return managers >= slots ? RecruitCheck{K::ManagerSlotsFull, slots} : RecruitCheck{};
    }
    default: return {K::Uninterested, 0};
    }
}

u32 whole_metres(float distance) {
    // Written as a negation so that a value that is not a number also gives 0.
    if (!(distance > 0.0f))
        return 0;
    // Converting a float beyond the u32 range is undefined in C++, so 2^32 and up stop here.
    if (distance >= 4294967296.0f)
        return 0xFFFFFFFFu;
    return static_cast<u32>(distance);
}

std::vector<Prospect> prospects_from_candidates(std::span<const ScanCandidate> candidates, Handle boss) {
    std::vector<Prospect> out;
    for (const ScanCandidate& c : candidates) {
        // The handle is tested for presence before it is read, and the draw below relies on it
        // being there.
        if (!c.handle || c.handle->empty() || *c.handle == boss || c.boss_or_partner || c.follower || !c.alive)
            continue;
        // A failed query keeps the ped.
        if (c.human && !*c.human)
            continue;
        if (is_refused_model(c.model) || is_boss_model(c.model))
            continue;
        // Exactly 12 m is in; a distance that is not a number is as unreadable as none.
        if (!c.distance_m || !std::isfinite(*c.distance_m) || *c.distance_m > kScanRadiusM)
            continue;
        // The seed comes from both handle words, so two peds of one model normally draw
        // differently, and one ped keeps its draw from scan to scan.
        Prospect p = generate_prospect(c.model, c.handle->words[0] ^ c.handle->words[1], c.indoors, c.female);
        p.ped = *c.handle;
        p.distance_m = whole_metres(*c.distance_m);
        out.push_back(std::move(p));
    }
    // Distances are compared in whole metres: peds of one tier at 3.2 m and 3.9 m are equal at 3
    // and stay in the order they came.
    std::stable_sort(out.begin(), out.end(), [](const Prospect& a, const Prospect& b) {
        const u8 ra = tier_rank(a.tier), rb = tier_rank(b.tier);
        return ra != rb ? ra < rb : a.distance_m < b.distance_m;
    });
    // Cut only after sorting, so the ones lost are the lowest ranked.
    if (out.size() > kProspectsMax)
        out.resize(kProspectsMax);
    return out;
}

ScanResult apply_scan(ModState& state, std::vector<Prospect> prospects, u64 now, bool allow_recruit) {
    ScanResult result;
    if (prospects.empty()) {
        state.prospects.clear();
        // Forgets the pick, so the next scan that finds somebody counts as a first one.
        state.scan_pick.reset();
        result.notification = "Scan: No eligible civilian NPCs within 12m.";
        return result;
    }
    const Prospect& best = prospects.front();
    // If the clock reads earlier than the last scan, 0 is used; the unsigned subtraction would
    // otherwise wrap to a huge time.
    const u64 since = now >= state.scan_ms ? now - state.scan_ms : 0;
    // Must be worked out before the lines below overwrite the pick and the time. The same ped has
    // to be best again: 15000 ms later still recruits, 15001 ms doesn't.
    const bool second = allow_recruit && state.scan_pick == best.ped && since < kSecondScanWindowMs &&
                        best.tier != prospect_tier::kUninterested;
    state.prospects = std::move(prospects);
    state.scan_pick = state.prospects.front().ped;
    state.scan_ms = now;
    if (second) {
        result.recruit_first = true;
        return result;
    }
    const Prospect& shown = state.prospects.front();
    result.subtitle = scan_subtitle(recruit_rule(shown.tier, state.rep, state.soldiers.size(), state.managers.size()),
                                    shown, state);
    return result;
}

RecruitResult recruit_prospect_into(ModState& state, usize index, std::vector<LookPair> look) {
    RecruitResult result;
    if (index >= state.prospects.size()) {
        result.message = "No scanned prospect selected.";
        return result;
    }
    const Prospect& p = state.prospects[index];
    // Asked again here because Rep and the rosters may have changed since the scan that stored the
    // prospect.
    const RecruitCheck check = recruit_rule(p.tier, state.rep, state.soldiers.size(), state.managers.size());
    if (check.kind != RecruitCheck::Kind::Ok) {
        result.message = refusal_text(check, p, state);
        return result;
    }
    // The last id would be given twice: the one after it cannot be counted.
    if (!crew_id_left(state)) {
        result.message = format("No new crew id is left for {}: nobody more can join.", p.name);
        return result;
    }
    result.joined = true;
    // Taken after the last possible refusal, so a refused recruit uses up no id.
    result.id = take_crew_id(state);
    result.prospect = std::move(state.prospects[index]);
    // The erase shifts the later prospects down by one, so p no longer stands for the recruit; r
    // does from here on.
    state.prospects.erase(state.prospects.begin() + static_cast<std::ptrdiff_t>(index));
    const Prospect& r = result.prospect;

    if (r.tier == prospect_tier::kManager) {
        result.manager = true;
        Manager m;
        m.name = r.name;
        m.id = result.id;
        m.cut = r.cut;
        state.managers.push_back(std::move(m));
        result.message = format("Recruited Operations Manager {} (Cut {}%). Give them a job or make them your "
                                "Recruiter on the Managers page.",
                                r.name, r.cut);
        ops_log_push(state, format("[RECRUIT] +Manager {}", r.name));
        return result;
    }
    // Sorted here too, so a stored look is in order whatever order the caller hands it in.
    std::sort(look.begin(), look.end(), [](const LookPair& a, const LookPair& b) {
        return a.component != b.component ? a.component < b.component : a.value < b.value;
    });
    Soldier s;
    s.name = r.name;
    s.look = std::move(look);
    s.model = r.model;
    s.id = result.id;
    s.elite = r.tier == prospect_tier::kElite;
    s.cmb = r.cmb;
    s.stl = r.stl;
    s.drv = r.drv;
    s.cut = r.cut;
    state.soldiers.push_back(std::move(s));
    // Built from r, as s has been moved into the roster.
    result.message = format("Recruited {} (CMB {} STL {} DRV {} | Cut {}%)", r.name, r.cmb, r.stl, r.drv, r.cut);
    ops_log_push(state, format("[RECRUIT] +Soldier {}", r.name));
    return result;
}

} // namespace ormel
