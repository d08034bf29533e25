// Recruiting: the civilian's draw against values worked out apart from the code, the
// Rep caps at their edges, the prospects' order, the second scan's window and joining.
#include <gtest/gtest.h>

#include <vector>

#include "ormel-rt/text/format.h"
#include "vellmark/crew/crew_models.h"
#include "vellmark/crew/recruiting.h"
#include "vellmark/state/mod_state.h"

namespace ormel {
namespace {

// Checks how a civilian becomes a crew member, calling the draw, the Rep rules, the scan and the
// joining directly, with no game world. A seed fixes a whole draw, and a scan takes its seed from
// the ped's handle, so the helpers below pick a tier by picking a handle word. Candidates go
// through prospects_from_candidates, which filters and ranks them; apply_scan puts the result into
// a ModState, and recruit_prospect_into moves one prospect from there to the soldiers or the
// managers. Expected numbers and texts are written out in full, so a change to the draw shows up
// in several tests at once.
constexpr u64 kModel = 0xf469f100a0c99134;

// The parts of a prospect that come out of the draw. The model is absent because the caller passes
// it in, so tests compare it separately.
struct Drawn {
    u8 tier, cmb, stl, drv, cut;
    const char* name;
};

// Uses EXPECT rather than ASSERT so that one wrong draw lists each field that differs, labelled
// with the expected name.
void expect_drawn(const Prospect& p, const Drawn& d) {
    EXPECT_EQ(p.tier, d.tier) << d.name;
    EXPECT_EQ(p.cmb, d.cmb) << d.name;
    EXPECT_EQ(p.stl, d.stl) << d.name;
    EXPECT_EQ(p.drv, d.drv) << d.name;
    EXPECT_EQ(p.cut, d.cut) << d.name;
    EXPECT_EQ(p.name, d.name);
}

// One seed must give the same prospect on each run, because the second scan draws the ped again
// and expects the same person. The rows reach all four tiers: seeds 0, 3 and 8 give Soldiers, 1 an
// Elite, 4 a manager, 2 and 10 the uninterested, who have a cut of 0 and a name without a number.
TEST(ProspectDraw, GoldenSeeds) {
    const struct {
        u64 seed;
        bool female;
        Drawn d;
    } cases[] = {
        {0, false, {0, 5, 8, 2, 17, "Raze-73"}},      {1, true, {1, 7, 8, 7, 27, "Elite Vera-26"}},
        {2, false, {3, 3, 2, 2, 0, "Fury"}},          {3, true, {0, 4, 4, 8, 19, "Jinx-61"}},
        {4, false, {2, 7, 7, 8, 10, "Mgr Vance-17"}}, {8, false, {0, 7, 2, 3, 20, "Dex-24"}},
        {10, false, {3, 1, 3, 2, 0, "Dex"}},
    };
    // The model must come back as it was passed in, whatever the seed; it does not choose the sex
    // here, the last argument does.
    for (const auto& c : cases) {
        const Prospect p = generate_prospect(kModel, c.seed, false, c.female);
        expect_drawn(p, c.d);
        EXPECT_EQ(p.model, kModel);
    }
}

TEST(ProspectDraw, IndoorsTurnsPartOfTheUninterestedIntoManagers) {
    // Seed 63 rolls 80: uninterested outdoors, a manager indoors.
    expect_drawn(generate_prospect(kModel, 63, false, false), {3, 5, 4, 1, 0, "Marco"});
    // The tier changes more than the label: with the same seed 63 the stats go from 5/4/1 to
    // 8/9/5, the cut from 0 to 12, and the name changes too. Code that only rewrote the tier after
    // an outdoor draw would fail here.
    expect_drawn(generate_prospect(kModel, 63, true, false), {2, 8, 9, 5, 12, "Mgr Serrano-86"});
    // Rolls 75 (already a manager) and 85 (past the band) are the same either way.
    expect_drawn(generate_prospect(kModel, 126, true, false), {2, 7, 9, 9, 14, "Mgr Sterling-22"});
    // With roll 85 being indoors makes no difference, so the band that turns into managers ends
    // somewhere above 80 and no later than 85.
    expect_drawn(generate_prospect(kModel, 141, true, false), {3, 3, 5, 4, 0, "Toro"});
}

// make_soldier_prospect repeats the draw until it gets a tier it may hand out, so its result is a
// Soldier, or an Elite once Rep allows one. It never hands back the first draw blindly.
TEST(ProspectDraw, MadeSoldiers) {
    const u64 female_model = kCrewModels[6];
    // Seed 7: three draws pass before a Soldier; from Rep 150 the first, an Elite, is taken.
    Prospect p = make_soldier_prospect(7, 149, female_model, true);
    // At 149 Rep the Elite that seed 7 draws first is passed over, and the drawing goes on to
    // Camila-29 with tier 0.
    expect_drawn(p, {0, 7, 5, 7, 17, "Camila-29"});
    EXPECT_EQ(p.model, female_model);
    p = make_soldier_prospect(7, 150, female_model, true);
    // One more point of Rep reaches the Elite limit of 150, the same limit recruit_rule uses, so
    // the first draw stands.
    expect_drawn(p, {1, 7, 6, 8, 20, "Elite Luna-56"});
    EXPECT_EQ(p.model, female_model);
    expect_drawn(make_soldier_prospect(12345, 0, female_model, true), {0, 5, 4, 6, 15, "Sofia-31"});
}

// The table of known models answers without the game. A model it does not hold gives nullopt
// rather than kUnknown, which lets a caller tell "not in the table" from an answer and ask
// elsewhere.
TEST(ModelSex, KnownModels) {
    EXPECT_EQ(known_model_sex(kBossModelFemale), model_sex::kFemale);
    EXPECT_EQ(known_model_sex(kBossModelMale), model_sex::kMale);
    // Among the ten crew models just indexes 6 and 9 are female, so reordering kCrewModels breaks
    // this and the tests that pick a model by index.
    for (usize i = 0; i < 10; ++i)
        EXPECT_EQ(known_model_sex(kCrewModels[i]), (i == 6 || i == 9) ? model_sex::kFemale : model_sex::kMale) << i;
    EXPECT_EQ(known_model_sex(0x1234), std::nullopt);
    EXPECT_TRUE(is_refused_model(0x15f5fcd02a72293b));
    EXPECT_FALSE(is_refused_model(kCrewModels[0]));
}

// Each threshold is tested on both sides: 99 Rep still gives 6 soldiers and 100 gives 10. The four
// limits do not move together: at 1600 Rep the soldier cap goes from 40 to 48 while the other
// three stay. The largest u32 must land on the 3000 row, without overflow.
TEST(RecruitCaps, AtTheirEdges) {
    const struct {
        u32 rep, soldiers, recruiters, jobs, managers;
    } cases[] = {
        {0, 6, 0, 0, 0},     {99, 6, 0, 0, 0},    {100, 10, 0, 0, 0},  {249, 16 - 6, 0, 0, 0}, {250, 16, 1, 1, 2},
        {499, 16, 1, 1, 2},  {500, 24, 1, 2, 3},  {799, 24, 1, 2, 3},  {800, 32, 1, 3, 4},     {1199, 32, 1, 3, 4},
        {1200, 40, 2, 4, 6}, {1599, 40, 2, 4, 6}, {1600, 48, 2, 4, 6}, {1999, 48, 2, 4, 6},    {2000, 64, 2, 5, 7},
        {2499, 64, 2, 5, 7}, {2500, 80, 2, 5, 7}, {2999, 80, 2, 5, 7}, {3000, 96, 2, 6, 8},    {0xFFFFFFFF, 96, 2, 6, 8},
    };
    // All four functions are asked with the same Rep, so a threshold moved in one of them shows
    // against its own column.
    for (const auto& c : cases) {
        EXPECT_EQ(soldier_cap_for_rep(c.rep), c.soldiers) << c.rep;
        EXPECT_EQ(recruiter_slots_for_rep(c.rep), c.recruiters) << c.rep;
        EXPECT_EQ(job_slots_for_rep(c.rep), c.jobs) << c.rep;
        EXPECT_EQ(manager_slots_for_rep(c.rep), c.managers) << c.rep;
    }
}

// The number in a check is the limit that was missed: the Rep needed, or the cap that is full. An
// empty check means the prospect may join. Elites use the soldier roster, so at 150 Rep, where the
// cap is 10, the tenth fits (9 held) and the eleventh is refused.
TEST(RecruitRule, Table) {
    using K = RecruitCheck::Kind;
    const struct {
        u8 tier;
        u32 rep;
        usize soldiers, managers;
        RecruitCheck check;
    } cases[] = {
        {prospect_tier::kUninterested, 5000, 0, 0, {K::Uninterested, 0}},
        {prospect_tier::kElite, 149, 0, 0, {K::NeedRep, 150}},
        {prospect_tier::kElite, 150, 9, 0, {}},
        {prospect_tier::kElite, 150, 10, 0, {K::RosterFull, 10}},
        {prospect_tier::kSoldier, 0, 5, 0, {}},
        {prospect_tier::kSoldier, 0, 6, 0, {K::RosterFull, 6}},
        {prospect_tier::kManager, 249, 0, 0, {K::NeedRep, 250}},
        {prospect_tier::kManager, 250, 0, 1, {}},
        {prospect_tier::kManager, 250, 0, 2, {K::ManagerSlotsFull, 2}},
        {7, 5000, 0, 0, {K::Uninterested, 0}}, // an unknown tier never joins
    };
    // The soldier and manager counts are what is held before joining, so a count equal to the cap
    // already means full.
    for (const auto& c : cases)
        EXPECT_EQ(recruit_rule(c.tier, c.rep, c.soldiers, c.managers), c.check) << int(c.tier) << " " << c.rep;
}

// A handle whose two words XOR to `word` (a first word of 0 is an empty handle).
constexpr u64 kSecondWord = 0x5000;
// For example word 4 gives the words 0x5004 and 0x5000, which XOR back to 4. Word 0 still makes a
// usable handle, but word 0x5000 would make the first word 0 and so an empty one.
Handle handle_for(u64 word) { return Handle{{word ^ kSecondWord, kSecondWord}}; }

// Sets only what the draw and the ranking need. The other fields keep their defaults, and with
// those a candidate is eligible, so a test changes just the field it is about.
ScanCandidate candidate(u64 word, float distance, bool indoors = false) {
    ScanCandidate c;
    c.handle = handle_for(word);
    c.model = kModel;
    c.distance_m = distance;
    c.indoors = indoors;
    return c;
}

// The candidate's draw is seeded with its handle's two words XORed.
u8 tier_of(u64 word, bool indoors = false) { return generate_prospect(kModel, word, indoors, false).tier; }

// Tier is compared before distance: the manager at 11.9 m goes ahead of the soldier at 2.5 m. The
// ASSERTs first make sure that words 0 and 4 still draw these tiers, since otherwise the order
// would prove nothing. The second argument is the boss's handle, which matches neither candidate.
TEST(ScanRanking, AFartherManagerBeatsACloserSoldier) {
    ASSERT_EQ(tier_of(0), prospect_tier::kSoldier);
    ASSERT_EQ(tier_of(4), prospect_tier::kManager);
    const std::vector<ScanCandidate> found = {candidate(0, 2.5f), candidate(4, 11.9f)};
    const std::vector<Prospect> ranked = prospects_from_candidates(found, Handle{{99, 0}});
    ASSERT_EQ(ranked.size(), 2u);
    EXPECT_EQ(ranked[0].ped, handle_for(4));
    EXPECT_EQ(ranked[0].distance_m, 11u);
    EXPECT_EQ(ranked[1].distance_m, 2u);
}

TEST(ScanRanking, NineKeepEight) {
    // Nine soldiers: words whose draw is a Soldier.
    std::vector<u64> words;
    // Searches for the words instead of listing them, so the test holds even if the draw changes.
    // With one tier for all nine, distance alone decides the order.
    for (u64 w = 0; words.size() < 9; ++w)
        if (tier_of(w) == prospect_tier::kSoldier)
            words.push_back(w);
    std::vector<ScanCandidate> found;
    const float distances[9] = {3, 9.5f, 1, 4, 12, 4, 7, 2, 6};
    for (usize i = 0; i < 9; ++i)
        found.push_back(candidate(words[i], distances[i]));
    // The list must be sorted before it is cut to eight. Cutting first would drop the last
    // candidate, at 6 m, and keep the one at 12 m.
    const std::vector<Prospect> ranked = prospects_from_candidates(found, Handle{});
    ASSERT_EQ(ranked.size(), 8u);
    std::vector<u32> metres;
    for (const Prospect& p : ranked)
        metres.push_back(p.distance_m);
    // Metres are whole and rounded down, so 9.5 m shows as 9, but the sort has to give the same
    // order as the exact distances.
    EXPECT_EQ(metres, (std::vector<u32>{1, 2, 3, 4, 4, 6, 7, 9})); // the one at 12 m goes
    // Equals keep the list's order.
    EXPECT_EQ(ranked[3].ped, handle_for(words[3]));
    // Indexes 3 and 5 are both at 4 m, so the sort must be stable. If equals could swap, the best
    // prospect might differ between two scans of the same crowd and the second would not recruit.
    EXPECT_EQ(ranked[4].ped, handle_for(words[5]));
}

// Each candidate differs from an eligible one in a single field, so each reason for leaving a ped
// out is tested by itself. The first eleven must go and the last four must stay.
TEST(ScanRanking, WhoIsLeftOut) {
    const Handle boss{{77, 0}};
    std::vector<ScanCandidate> found;
    auto add = [&](auto change) {
        // The size is read before the push, so the word is 1000 plus the candidate's index. That
        // lets the end of the test tell from the handle alone who came through.
        ScanCandidate c = candidate(found.size() + 1000, 5.0f);
        change(c);
        found.push_back(c);
    };
    add([](ScanCandidate& c) { c.handle.reset(); });
    // Here the boss is recognised by handle, from the second argument; the next two lines reach
    // the same refusal through the flag and through the boss model.
    add([&](ScanCandidate& c) { c.handle = boss; });
    add([](ScanCandidate& c) { c.boss_or_partner = true; });
    add([](ScanCandidate& c) { c.model = kBossModelMale; });
    add([](ScanCandidate& c) { c.follower = true; });
    add([](ScanCandidate& c) { c.alive = false; });
    add([](ScanCandidate& c) { c.human = false; });
    add([](ScanCandidate& c) { c.model = kRefusedModels[17]; });
    add([](ScanCandidate& c) { c.distance_m.reset(); });
    add([](ScanCandidate& c) { c.distance_m = 12.001f; });
    // A comparison with NaN is false, so a check written as "farther than 12" would let this one
    // in. The range test has to be one that NaN fails.
    add([](ScanCandidate& c) { c.distance_m = __builtin_nanf(""); });
    const usize left_out = found.size();
    add([](ScanCandidate& c) { c.human = true; });
    add([](ScanCandidate& c) { c.human.reset(); }); // a failed query keeps the ped
    // The range includes its edge: 12.0 stays while 12.001 above is dropped. A negative distance
    // also stays and counts as 0 whole metres.
    add([](ScanCandidate& c) { c.distance_m = 12.0f; });
    add([](ScanCandidate& c) { c.distance_m = -0.5f; });
    const std::vector<Prospect> ranked = prospects_from_candidates(found, boss);
    EXPECT_EQ(ranked.size(), found.size() - left_out);
    // Kept words start at 1000 + 11 = 1011. Together with the count this proves that the right
    // four are left, and four is below the limit of eight, so the cut hides nothing.
    for (const Prospect& p : ranked)
        EXPECT_GE(p.ped.words[0] ^ p.ped.words[1], 1000u + left_out);
}

// Rounds down and clamps instead of casting blindly, because converting a float outside the range
// of u32 is undefined in C++. 5e9 is above 4294967295 and gives the maximum, a negative gives 0,
// and NaN gives 0.
TEST(ScanRanking, WholeMetres) {
    EXPECT_EQ(whole_metres(11.99f), 11u);
    EXPECT_EQ(whole_metres(-3.0f), 0u);
    EXPECT_EQ(whole_metres(5e9f), 0xFFFFFFFFu);
    EXPECT_EQ(whole_metres(__builtin_inff()), 0xFFFFFFFFu);
    EXPECT_EQ(whole_metres(__builtin_nanf("")), 0u);
}

// The same word gives the same handle and the same draw on each call, so calling this twice plays
// the same ped being scanned twice.
std::vector<Prospect> one_prospect(u64 word, float distance = 3.0f) {
    const std::vector<ScanCandidate> found = {candidate(word, distance)};
    return prospects_from_candidates(found, Handle{});
}

// A second scan recruits when the best prospect is the same ped, at most 15000 ms have passed and
// the caller allows it. 15000 still counts and 15001 does not; the last row is well within the
// time but is not allowed.
TEST(SecondScan, WindowOf15000Ms) {
    const u64 t0 = 7'200'000; // hours after boot
    const struct {
        u64 gap;
        bool allow;
        bool recruits;
    } cases[] = {{15000, true, true}, {15001, true, false}, {0, true, true}, {100, false, false}};
    for (const auto& c : cases) {
        // A new state for each row, since a pick left from the row before would make the first
        // scan count as a second one.
        ModState state;
        state.rep = 300;
        ScanResult first = apply_scan(state, one_prospect(0), t0, true);
        EXPECT_FALSE(first.recruit_first);
        EXPECT_EQ(first.subtitle,
                  "Scan (3m): [Willing Soldier] Raze-73 | CMB 5 STL 8 DRV 2 | Cut 17% - scan again to recruit");
        ScanResult second = apply_scan(state, one_prospect(0), t0 + c.gap, c.allow);
        EXPECT_EQ(second.recruit_first, c.recruits) << c.gap;
        EXPECT_EQ(state.scan_ms, t0 + c.gap); // a scan that shows it again restarts the window
    }
    // Another best prospect, or a clock that went back (counts as no time passed).
    ModState state;
    apply_scan(state, one_prospect(0), t0, true);
    EXPECT_FALSE(apply_scan(state, one_prospect(3), t0 + 10, true).recruit_first);
    // The last scan was at t0 + 10, so the clock has gone back 5010 ms. A plain unsigned
    // subtraction would wrap to a huge gap and refuse; the gap has to be taken as 0.
    EXPECT_TRUE(apply_scan(state, one_prospect(3), t0 - 5000, true).recruit_first);
}

TEST(SecondScan, TheUninterestedNeverJoinAndAnEmptyScanClears) {
    ASSERT_EQ(tier_of(2), prospect_tier::kUninterested);
    ModState state;
    apply_scan(state, one_prospect(2, 4.2f), 1000, true);
    // Same ped, 1000 ms later and allowed, so only the tier stops the recruiting.
    const ScanResult again = apply_scan(state, one_prospect(2, 4.2f), 2000, true);
    EXPECT_FALSE(again.recruit_first);
    EXPECT_EQ(again.subtitle, "Scan (4m): Fury - Uninterested in ostrel work.");

    // Clearing the pick is what ends the window. The scan time stays at 2000, so code that asks
    // whether a second scan is due must look at the pick and not at the time alone.
    const ScanResult empty = apply_scan(state, {}, 3000, true);
    EXPECT_EQ(empty.notification, "Scan: No eligible civilian NPCs within 12m.");
    EXPECT_TRUE(state.prospects.empty());
    EXPECT_EQ(state.scan_pick, std::nullopt);
    EXPECT_EQ(state.scan_ms, 2000u); // untouched
}

// The texts come from recruit_rule's answer. The one for missing Rep shows the distance, those for
// full slots do not.
TEST(SecondScan, SubtitlesOfTheRule) {
    ModState state;
    state.rep = 249;
    EXPECT_EQ(apply_scan(state, one_prospect(4, 6.0f), 1000, true).subtitle,
              "Scan (6m): [Operations Manager] Mgr Vance-17 - Requires 250 Rep (Current: 249).");
    state.rep = 250;
    state.managers.resize(2);
    EXPECT_EQ(apply_scan(state, one_prospect(4, 6.0f), 1000, false).subtitle,
              "Scan: [Operations Manager] Mgr Vance-17 - Manager slots full (2/2).");
    state.soldiers.resize(6);
    // Rep has to drop as well: at 250 the cap is 16 and six soldiers would leave room, at 0 the
    // cap is 6 and the roster is full.
    state.rep = 0;
    EXPECT_EQ(apply_scan(state, one_prospect(0), 1000, false).subtitle,
              "Scan: [Willing Soldier] Raze-73 - Soldier roster full (6/6). Raise Rep!");
}

// Joining takes the prospect out of the list, so indexes after it move down by one. Soldiers and
// managers draw their ids from the same counter: the soldier gets 41, the manager 42, and 43 is
// next.
TEST(Recruit, JoinsTheRosterOrTheManagers) {
    ModState state;
    state.rep = 250;
    state.next_id = 41;
    std::vector<Prospect> ps = one_prospect(0);
    const std::vector<Prospect> mgr = one_prospect(4);
    ps.insert(ps.begin(), mgr.front());
    ps.push_back(one_prospect(3).front());
    state.prospects = ps;

    // Index 1 is Raze-73, between the manager and another soldier. The look pairs are passed
    // unsorted and must be stored in order, by first value and then by second.
    RecruitResult r = recruit_prospect_into(state, 1, {{9, 2}, {3, 7}, {3, 1}});
    EXPECT_TRUE(r.joined);
    EXPECT_FALSE(r.manager);
    EXPECT_EQ(r.id, 41u);
    EXPECT_EQ(r.message, "Recruited Raze-73 (CMB 5 STL 8 DRV 2 | Cut 17%)");
    ASSERT_EQ(state.soldiers.size(), 1u);
    const Soldier& s = state.soldiers[0];
    EXPECT_EQ(s.id, 41u);
    EXPECT_EQ(s.model, kModel);
    EXPECT_EQ(s.status, SoldierStatus::available());
    EXPECT_EQ(s.look, (std::vector<LookPair>{{3, 1}, {3, 7}, {9, 2}}));
    EXPECT_EQ(state.ops_log.front(), "[RECRUIT] +Soldier Raze-73");
    EXPECT_EQ(state.prospects.size(), 2u); // the others keep their order
    EXPECT_EQ(state.prospects[1].name, ps[2].name);

    // The manager was at index 0, before the one removed, so the index is unchanged. 250 Rep is
    // exactly what a manager needs.
    r = recruit_prospect_into(state, 0, {});
    EXPECT_TRUE(r.manager);
    EXPECT_EQ(r.message, "Recruited Operations Manager Mgr Vance-17 (Cut 10%). Give them a job or make them your "
                         "Recruiter on the Managers page.");
    ASSERT_EQ(state.managers.size(), 1u);
    EXPECT_EQ(state.managers[0].id, 42u);
    EXPECT_EQ(state.managers[0].role, 0);
    EXPECT_EQ(state.managers[0].cut, 10);
    EXPECT_EQ(state.ops_log.front(), "[RECRUIT] +Manager Mgr Vance-17");
    EXPECT_EQ(state.next_id, 43u);

    // One prospect is left, so index 5 is past the end and must give a message instead of a read
    // out of range.
    EXPECT_EQ(recruit_prospect_into(state, 5, {}).message, "No scanned prospect selected.");
}

// A refusal must come before the first change to the state: otherwise a prospect could vanish, or
// an id be used up, without anyone joining.
TEST(Recruit, RefusalsChangeNothing) {
    ModState state;
    state.prospects = one_prospect(4);
    state.prospects.push_back(one_prospect(2).front());
    state.prospects.push_back(one_prospect(3).front());
    ASSERT_EQ(state.prospects[2].tier, prospect_tier::kSoldier);
    state.soldiers.resize(6);
    const std::vector<Prospect> prospects = state.prospects;
    EXPECT_EQ(recruit_prospect_into(state, 0, {}).message, "Mgr Vance-17 requires 250 Rep to recruit (you have 0 Rep).");
    EXPECT_EQ(recruit_prospect_into(state, 1, {}).message, "Fury is uninterested in joining.");
    EXPECT_EQ(recruit_prospect_into(state, 2, {}).message, "Soldier roster full (6/6). Earn more Rep to expand!");
    // Raises Rep to the manager limit so that the check gets past Rep and reaches the slots, two
    // of two taken.
    state.rep = 250;
    state.managers.resize(2);
    EXPECT_EQ(recruit_prospect_into(state, 0, {}).message, "Operations Manager slots full (2/2). Earn more Rep!");
    EXPECT_EQ(state.prospects, prospects);
    EXPECT_EQ(state.soldiers.size(), 6u);
    EXPECT_EQ(state.managers.size(), 2u);
    EXPECT_EQ(state.next_id, 1u);
    EXPECT_TRUE(state.ops_log.empty());
}

// The largest u32 is never handed out, because the counter could not move past it. 0xFFFFFFFE is
// therefore the last id given, and the next recruit is refused with the prospect list, roster and
// log as they were.
TEST(Recruit, RecruitingStopsWhenTheNextIdCannotAdvance) {
    ModState state;
    state.next_id = 0xFFFFFFFEu;
    state.prospects = one_prospect(0);
    // Both entries are the same ped. The first join must remove by index, not by handle, or nobody
    // would be left for the second attempt.
    state.prospects.push_back(one_prospect(0).front());
    const RecruitResult first = recruit_prospect_into(state, 0, {});
    ASSERT_TRUE(first.joined);
    EXPECT_EQ(first.id, 0xFFFFFFFEu);
    EXPECT_EQ(state.next_id, 0xFFFFFFFFu);
    // The id left would be one already given: refused, and nothing moves.
    const std::vector<Prospect> left = state.prospects;
    const RecruitResult second = recruit_prospect_into(state, 0, {});
    EXPECT_FALSE(second.joined);
    EXPECT_EQ(second.message, format("No new crew id is left for {}: nobody more can join.", left[0].name));
    EXPECT_EQ(state.prospects, left);
    EXPECT_EQ(state.soldiers.size(), 1u);
    EXPECT_EQ(state.next_id, 0xFFFFFFFFu);
    EXPECT_EQ(state.ops_log.size(), 1u);
}

} // namespace
} // namespace ormel
