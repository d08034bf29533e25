// Investments and gang paint: the tier prices, the garage's job-speed bonus by the
// classes owned, and the gang colours with the map colours of crew markers.
#include <gtest/gtest.h>

#include "vellmark/core/job_tables.h"
#include "vellmark/investments/gang_colours.h"
#include "vellmark/investments/investments.h"

namespace ormel {
namespace {

TEST(Investments, LineNamesAndTierPrices) {
    EXPECT_EQ(investment_line_name(0), "Armory");
    EXPECT_EQ(investment_line_name(1), "Intel Network");
    EXPECT_EQ(investment_line_name(2), "Front Businesses");
    EXPECT_EQ(investment_line_name(7), "Front Businesses");
    const u32 prices[4][3] = {
        {40000, 120000, 300000}, {30000, 90000, 250000}, {50000, 150000, 400000}, {50000, 150000, 400000}};
    const u8 lines[4] = {0, 1, 2, 9};
    for (int l = 0; l < 4; ++l) {
        for (u8 level = 0; level < 3; ++level)
            EXPECT_EQ(investment_next_price(lines[l], level), prices[l][level]) << l << "/" << int(level);
        // A line at its top tier (or past it, as an outside value may be) has nothing to buy.
        EXPECT_EQ(investment_next_price(lines[l], 3), std::nullopt);
        EXPECT_EQ(investment_next_price(lines[l], 200), std::nullopt);
    }
}

TEST(Investments, LevelTextsTheyShow) {
    EXPECT_EQ(investment_level_name(investment::kIntelNetwork, 0), "None");
    EXPECT_EQ(investment_level_name(investment::kIntelNetwork, 1), "Lookouts");
    EXPECT_EQ(investment_effect_text(investment::kIntelNetwork, 1), "-10% time on site");
    EXPECT_EQ(investment_effect_text(investment::kFrontBusinesses, 3), "+35% on every score");
}

TEST(Investments, GarageBonusByTheClassesOwned) {
    const struct {
        u32 owned;
        u32 bonus;
    } cases[] = {
        {0, 0},
        {1u << 4, 25},                // the speedboat alone
        {(1u << 4) | (1u << 6), 50},  // and the plane
        {1u << 0, 25},                // a car
        {(1u << 10) | (1u << 3), 25}, // cars only
        {1u << 5, 50},                // helicopter
        {1u << 8, 50},                // seaplane
        {1u << 9, 50},                // sea helicopter
        {0x7FF, 50},
        {1u << 11, 0}, // bits past the catalog name no kind
        {0xFFFFF800u, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(garage_bonus(c.owned), c.bonus) << std::hex << c.owned;
}

TEST(GangColours, TableAndMarkerColours) {
    EXPECT_EQ(gang_colour(0).name, "Stock paint");
    EXPECT_EQ(gang_colour(1).name, "Red");
    EXPECT_EQ(gang_colour(1).r, 200);
    EXPECT_EQ(gang_colour(1).g, 16);
    EXPECT_EQ(gang_colour(1).b, 30);
    EXPECT_EQ(gang_colour(9).name, "Black");
    EXPECT_EQ(gang_colour(10).b, 235);
    EXPECT_EQ(gang_colour(11).name, "Stock paint");
    EXPECT_FALSE(gang_colour_paints(0));
    EXPECT_TRUE(gang_colour_paints(10));
    EXPECT_FALSE(gang_colour_paints(11));

    const u32 green = 0xA68C5F42;
    const u32 expect[12] = {green,      0x66C728B8, 0x29BD62ED, green, 0xA0F3C9B8, 0x9A7FB0BF,
                            0xA0F3C9B8, 0x9A7FB0BF, 0x29BD62ED, green, green,      green};
    for (u8 i = 0; i < 12; ++i)
        EXPECT_EQ(gang_blip_colour(i), expect[i]) << int(i);
    EXPECT_EQ(gang_blip_colour(8), gang_blip_colour(2)); // Teal marks like Blue
    EXPECT_EQ(gang_blip_colour(255), green);
}

} // namespace
} // namespace ormel
