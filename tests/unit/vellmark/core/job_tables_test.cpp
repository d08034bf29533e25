// The fixed tables of jobs: districts, fences and investments.
#include <gtest/gtest.h>

#include <vector>

#include "vellmark/core/job_tables.h"

namespace ormel {
namespace {

// Pins the fixed job tables row by row, with the answers they give for numbers outside their
// range. The lookups take plain u8 values, so most tests also pass one that has no row and expect
// an empty list, a null pointer or a fallback row. This helper copies a span into a vector,
// because std::span has no equality operator.
std::vector<u8> list(std::span<const u8> s) { return {s.begin(), s.end()}; }

TEST(JobTables, DistrictsByJobKind) {
    EXPECT_EQ(list(districts_for_job(job_kind::kGangBaseRaid)), (std::vector<u8>{2, 5}));
    EXPECT_EQ(list(districts_for_job(job_kind::kJewelryHeist)), (std::vector<u8>{1, 3}));
    EXPECT_EQ(list(districts_for_job(job_kind::kArmoredConvoyHit)), (std::vector<u8>{2, 4, 5}));
    EXPECT_EQ(list(districts_for_job(job_kind::kVipRansomOp)), (std::vector<u8>{1, 3}));
    EXPECT_TRUE(districts_for_job(4).empty());
    EXPECT_EQ(district_of(2)->name, "Port Gellhorn");
    // District numbers start at 1, and the job lists above use 1 to 5, so 0 and 6 lie just outside
    // on either side.
    EXPECT_EQ(district_of(0), nullptr);
    EXPECT_EQ(district_of(6), nullptr);
}

TEST(JobTables, FencePricesAndNames) {
    // Rows: fence 0 to 4 and one past the table; columns: Drugs, Jewelry, Marked Bills, Ransom.
    const u32 pct[6][4] = {{80, 80, 80, 80},   {100, 100, 100, 100}, {110, 125, 110, 125},
                           {130, 90, 105, 90}, {90, 130, 115, 90},   {80, 80, 80, 80}};
    // Fence 5 has no row and must price like fence 0. The u8 indices are cast for the message,
    // since a stream would print them as characters.
    for (u8 fence = 0; fence < 6; ++fence)
        for (u8 loot = 0; loot < 4; ++loot)
            EXPECT_EQ(fence_price_pct(fence, loot), pct[fence][loot]) << int(fence) << "/" << int(loot);
    // The name depends on the loot as well as on the fence: fence 2 answers differently for
    // jewelry and ransom.
    EXPECT_EQ(fence_name(2, loot_kind::kJewelry), "High-End Collector");
    EXPECT_EQ(fence_name(2, loot_kind::kRansom), "High-Value (risky)");
    EXPECT_EQ(fence_name(200, loot_kind::kDrugs), "Street Fence");
}

TEST(JobTables, FenceLabels) {
    const struct {
        u8 fence, loot;
        const char* text;
    } cases[] = {
        {3, loot_kind::kDrugs, "Tyrone (130%, risky)"},
        {0, loot_kind::kRansom, "Fast & Safe drop (80%, safer)"},
        {1, loot_kind::kMarkedBills, "Black Market Broker (100%)"},
        {2, loot_kind::kRansom, "High-Value (risky) (125%, risky)"},
        {4, loot_kind::kJewelry, "Yasmani (130%, risky)"},
        // Past the table: fence 0's name and price, without its suffix.
        {9, loot_kind::kDrugs, "Street Fence (80%)"},
    };
    // A label is the name followed by the price and, for some fences, a risk word. Fence 2 with
    // ransom shows two brackets because its name already holds one.
    for (const auto& c : cases)
        EXPECT_EQ(fence_label(c.fence, c.loot), c.text);
}

// One value is spread over the four loot kinds. Fences 3 and 4 are not taken for ransom, the last
// slot, which gets 1 instead; 5 is past the table and gives 1 throughout.
TEST(JobTables, FenceChoicesFromOneValue) {
    const struct {
        u8 value;
        u8 expect[4];
    } cases[] = {
        {3, {3, 3, 3, 1}}, {5, {1, 1, 1, 1}}, {2, {2, 2, 2, 2}}, {0, {0, 0, 0, 0}}, {4, {4, 4, 4, 1}},
    };
    for (const auto& c : cases) {
        u8 out[4];
        fence_choices_from(c.value, out);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], c.expect[i]) << int(c.value) << " loot " << i;
    }
}

TEST(JobTables, InvestmentNamesAndEffects) {
    EXPECT_EQ(investment_level_name(investment::kArmory, 0), "Street pistols");
    EXPECT_EQ(investment_level_name(investment::kIntelNetwork, 2), "Informants");
    EXPECT_EQ(investment_level_name(investment::kFrontBusinesses, 3), "Import business");
    // An index with no investment still gets a name instead of an error.
    EXPECT_EQ(investment_level_name(7, 1), "Car wash");
    // Bonuses are not a fixed step per level: front businesses give 10% at level 1 and 35% at
    // level 3. Index 9 answers in the same wording as front businesses, and the armory text
    // includes its level's weapon name.
    const struct {
        u8 index, level;
        const char* text;
    } cases[] = {
        {investment::kArmory, 0, "+0% job odds, backup carries Street pistols"},
        {investment::kArmory, 5, "+15% job odds, backup carries Military grade"},
        {investment::kIntelNetwork, 2, "-20% time on site"},
        {investment::kFrontBusinesses, 1, "+10% on every score"},
        {investment::kFrontBusinesses, 3, "+35% on every score"},
        {9, 2, "+20% on every score"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(investment_effect_text(c.index, c.level), c.text);
}

} // namespace
} // namespace ormel
