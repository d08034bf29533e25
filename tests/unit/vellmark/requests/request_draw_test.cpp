// A crew request's gate, draw and texts: one request per ride and 300 s apart, the first
// of a run always, never the last kind, no cousin while the roster is full, costs on the
// $100 grid of each kind, the pitch with its cost, and recording the open request.
#include <set>

#include "tests/unit/ormel/game/fixture_play.h"

#include "vellmark/core/mod_helpers.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/crew/recruiting.h"
#include "vellmark/requests/requests.h"
#include "vellmark/state/mod_state.h"

namespace ormel {
namespace {

// 18,000,000 ms, large enough that the stamps set an hour back stay above zero.
constexpr u64 kNow = 5 * 3600 * 1000; // hours after boot

// Fills exactly to the cap that the state's own Rep allows, with ids from 1, so the roster counts
// as full.
void fill_roster(ModState& s) {
    s.soldiers.resize(soldier_cap_for_rep(s.rep));
    for (usize i = 0; i < s.soldiers.size(); ++i)
        s.soldiers[i].id = static_cast<u32>(i + 1);
}

TEST(RequestGate, ChecksInOrderAndTheFirstRequestAlwaysComes) {
    // A fresh state has no request behind it, so neither the gap nor the draw may refuse: all 200
    // seeds must pass.
    ModState s;
    for (u64 seed = 0; seed < 200; ++seed)
        EXPECT_TRUE(should_make_request(s, kNow - 20000, seed, kNow)) << "the first request of a run, seed " << seed;

    s.open_request = CrewRequest{};
    EXPECT_FALSE(should_make_request(s, kNow - 20000, 1, kNow)) << "one open at a time";
    s.open_request.reset();

    // The ride is known by its time stamp. The last request lies an hour back, so the gap is long
    // over and the repeated ride alone refuses.
    s.last_requester = kNow - 20000;
    s.last_request_ms = kNow - 3600000;
    for (u64 seed = 0; seed < 200; ++seed)
        EXPECT_FALSE(should_make_request(s, kNow - 20000, seed, kNow)) << "the same ride never asks twice";

    // Another ride: at least 300,000 ms after the last request, then 60 in 100 pass.
    const u64 ride = kNow - 10000;
    // One millisecond short of the gap, where no seed may pass.
    s.last_request_ms = kNow - 299999;
    for (u64 seed = 0; seed < 200; ++seed)
        EXPECT_FALSE(should_make_request(s, ride, seed, kNow));
    // Subtracting a later stamp from the clock in unsigned numbers would wrap to a huge gap and
    // let the request through.
    s.last_request_ms = kNow + 5000; // a stamp ahead of the clock counts as just now
    EXPECT_FALSE(should_make_request(s, ride, 1, kNow));
    // Exactly at the gap the draw begins. Of 2000 seeds about 1200 should pass, and the limits
    // leave 100 on either side.
    s.last_request_ms = kNow - 300000;
    u32 passed = 0;
    for (u64 seed = 0; seed < 2000; ++seed)
        passed += should_make_request(s, ride, seed, kNow) ? 1 : 0;
    EXPECT_GT(passed, 1100u);
    EXPECT_LT(passed, 1300u);
}

// A fresh state bars none of the ten kinds. The last kind and the full roster each take one away,
// leaving eight, or nine when both point at Recruit.
TEST(RequestDraw, NeverTheLastKindAndNoCousinAtTheCap) {
    ModState s;
    EXPECT_EQ(request_candidates(s).size(), 10u);
    s.last_request_kind = static_cast<u8>(RequestKind::Lawyer);
    std::vector<RequestKind> c = request_candidates(s);
    EXPECT_EQ(c.size(), 9u);
    EXPECT_EQ(std::count(c.begin(), c.end(), RequestKind::Lawyer), 0);

    fill_roster(s);
    c = request_candidates(s);
    EXPECT_EQ(c.size(), 8u) << "full roster: neither the last kind nor Recruit";
    // Recruit comes first in the list, so with it gone the list begins with Bail.
    EXPECT_EQ(c.front(), RequestKind::Bail);
    s.last_request_kind = static_cast<u8>(RequestKind::Recruit);
    EXPECT_EQ(request_candidates(s).size(), 9u) << "both rules leave out the same kind";

    s.last_request_kind = static_cast<u8>(RequestKind::Surgery);
    std::set<u8> drawn;
    for (u64 seed = 0; seed < 3000; ++seed) {
        const CrewRequest r = roll_request(s, "Rico", std::nullopt, seed, kNow);
        ASSERT_NE(r.kind, RequestKind::Recruit);
        ASSERT_NE(r.kind, RequestKind::Surgery);
        drawn.insert(static_cast<u8>(r.kind));
        // The cost must follow from the kind and the same seed, so that a stored request can be
        // worked out again from its seed.
        ASSERT_EQ(r.cost, request_cost(r.kind, seed).cost);
        ASSERT_EQ(r.seed, seed);
        ASSERT_EQ(r.created_ms, kNow);
        ASSERT_EQ(r.requester_name, "Rico");
    }
    // Ten kinds less Recruit and Surgery. The loop above proves that the two stay out, this that
    // none of the others is missing.
    EXPECT_EQ(drawn.size(), 8u) << "every other kind comes up";
}

TEST(RequestDraw, CostsLieOnEachKindsHundredDollarGrid) {
    const struct {
        RequestKind kind;
        u32 min, max;
    } kinds[] = {{RequestKind::Recruit, 2500, 6000},    {RequestKind::Bail, 3000, 8000},
                 {RequestKind::Surgery, 8000, 18000},   {RequestKind::Funeral, 4000, 9000},
                 {RequestKind::Rent, 2000, 5000},       {RequestKind::Lawyer, 5000, 12000},
                 {RequestKind::GarageDebt, 3000, 7500}, {RequestKind::TrackEntry, 2500, 6500},
                 {RequestKind::HarborSlip, 3500, 8500}, {RequestKind::FamilyBusiness, 4500, 11000}};
    for (const auto& k : kinds) {
        std::set<u32> seen;
        for (u64 seed = 0; seed < 4000; ++seed) {
            // The multiplication wraps in 64 bits and spreads the small loop numbers over the
            // whole range, while different numbers still give different seeds.
            const u32 cost = request_cost(k.kind, seed * 0x9E3779B97F4A7C15ull).cost;
            ASSERT_GE(cost, k.min);
            ASSERT_LE(cost, k.max);
            ASSERT_EQ(cost % 100, 0u);
            seen.insert(cost);
        }
        // Both ends belong to the grid: for Recruit (6000 - 2500) / 100 + 1 = 36 costs, for
        // Surgery 101. Together with the limits above, an equal count means that every step of the
        // grid is reached.
        EXPECT_EQ(seen.size(), (k.max - k.min) / 100 + 1) << request_kind_row(k.kind).name;
    }
}

// The pitch is two lines, the opening and then the sentence with the cost, in which the amount is
// written with a thousands comma.
TEST(RequestTexts, PitchAndCostSentence) {
    const struct {
        RequestKind kind;
        u32 cost;
        const char* pitch;
        const char* sentence;
    } cases[] = {
        {RequestKind::Recruit, 4200, "My cousin wants in, boss.",
         "He's solid. Drives, shoots, keeps quiet. $4,200 gets him set up. Yes or no?"},
        {RequestKind::Surgery, 18000, "Can I ask you something, boss? My ma needs surgery.",
         "Insurance won't cover it. $18,000. I'll work it off."},
        {RequestKind::HarborSlip, 3500, "Harbor master's threatening to impound our spare slip.",
         "$3,500 keeps the dockmaster smiling and off our logs, boss."},
        {RequestKind::FamilyBusiness, 11000, "Rival hoods are squeezing my uncle's bodega, boss.",
         "$11,000 covers his arrears and puts our people on the door."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(request_pitch_text(c.cost, c.kind), (std::vector<std::string>{c.pitch, c.sentence}));
    // A kind byte from outside the table reads as the first kind.
    EXPECT_EQ(request_kind_row(static_cast<RequestKind>(200)).name, "Recruit");
}

// Storing logs, so it runs with a host.
class RequestStore : public GamePlayWorld {};

TEST_F(RequestStore, RecordsTheRideAndOpensTheRequest) {
    ModState s;
    // The cost lies above the range a lawyer is drawn from, so storing must take it as given and
    // not draw or limit it again.
    CrewRequest r{std::nullopt, "Dante", kNow, 77, 12500, RequestKind::Lawyer};
    store_request(s, r, kNow - 30000);
    EXPECT_EQ(s.open_request, r);
    // The ride's stamp is kept here, not the name, which is what lets the gate recognise the same
    // ride.
    EXPECT_EQ(s.last_requester, kNow - 30000);
    EXPECT_EQ(s.last_request_ms, kNow);
    EXPECT_EQ(s.last_request_kind, static_cast<u8>(RequestKind::Lawyer));
    ASSERT_FALSE(s.ops_log.empty());
    EXPECT_EQ(s.ops_log.front(), "[REQUEST] Dante: a lawyer for their brother ($12,500)");
    // Asked for another ride and with the gap over, so neither of those two rules stands in the
    // way.
    EXPECT_FALSE(should_make_request(s, kNow, 1, kNow + kRequestGapMs)) << "open";
}

} // namespace
} // namespace ormel
