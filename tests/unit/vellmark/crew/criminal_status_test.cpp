// The criminal status: tiers of the alignment at their edges, the throttled "stays"
// feedback, and writing the game's profile against a played profile that reads written
// values back as tiers through thresholds, as the game does.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <map>
#include <vector>

#include "vellmark/crew/criminal_status.h"

namespace ormel {
namespace {

constexpr u32 kFirstA = 0x072B3FF4, kFallbackA = 0x257E5BAC, kFirstB = 0xD058819F, kFallbackB = 0x2FE5AF54;
constexpr u64 kHoursAfterBoot = 5 * 3600 * 1000;

// Written values read back as raw tiers: below -30 2, below 15.5 4, below 42.25 5, else 7.
class PlayedProfile final : public CriminalProfile {
public:
    std::map<u32, float> values; // ids in use
    std::vector<u32> reads;      // every id read, in order
    std::map<u32, std::vector<float>> writes;
    std::vector<u32> prepared;
    float thresholds[3] = {-30.0f, 15.5f, 42.25f};
    int fail_write_at = -1; // the n-th write fails
    int fail_read_at = -1;  // the n-th read fails
    int writes_done = 0;
    int reads_done = 0;

    i32 raw(float w) const {
        if (w < thresholds[0])
            return 2;
        if (w < thresholds[1])
            return 4;
        if (w < thresholds[2])
            return 5;
        return 7;
    }
    Result<u8> tier() override {
        for (u32 id : {kFirstA, kFallbackA, kFirstB, kFallbackB}) {
            auto it = values.find(id);
            if (it == values.end())
                continue;
            switch (raw(it->second)) {
            case 2: return u8{1};
            case 4: return u8{2};
            case 5: return u8{3};
            default: return u8{4};
            }
        }
        return Error::not_found();
    }
    Result<i32> read(u32 id) override {
        reads.push_back(id);
        if (reads_done++ == fail_read_at)
            return Error::refused("read");
        auto it = values.find(id);
        return it == values.end() ? 6 : raw(it->second);
    }
    Status write(u32 id, float value) override {
        if (writes_done++ == fail_write_at)
            return Error::invalid_argument("write");
        writes[id].push_back(value);
        values[id] = value;
        return {};
    }
    Status prepare(u32 id) override {
        prepared.push_back(id);
        return {};
    }
    Result<u64> value_before(u32 id) override { return u64{std::bit_cast<u32>(values.at(id))}; }
};

TEST(CriminalTier, AlignmentEdges) {
    const struct {
        i32 a;
        u8 tier;
    } cases[] = {{100, 1}, {45, 1}, {44, 2}, {12, 2}, {11, 3}, {0, 3}, {-11, 3}, {-12, 4}, {-100, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(criminal_tier_for_alignment(c.a), c.tier) << c.a;
    EXPECT_EQ(criminal_tier_label(2), "2/4 - Violent");
    EXPECT_EQ(criminal_tier_name(4), "Professional");
    EXPECT_EQ(criminal_tier_raw(1), 2);
    EXPECT_EQ(criminal_tier_raw(4), 7);
}

TEST(CriminalStatus, StaysFeedbackAndItsThrottle) {
    PlayedProfile game;
    game.values[kFirstA] = 0.0f; // Violent
    CriminalFeedbackMemo memo;
    const u64 t = kHoursAfterBoot;

    CriminalSync s = sync_criminal_profile(game, memo, t, 40, 8);
    EXPECT_EQ(s.notification, "Ostrel alignment +8 (now 40): 5 more to Psycho (profile now 2/4 - Violent).");
    EXPECT_EQ(s.log, (std::vector<std::string>{"vellmark: alignment +8 -> 40 (criminal profile stays Violent)"}));
    s = sync_criminal_profile(game, memo, t + 59999, 42, 2);
    EXPECT_TRUE(s.notification.empty());
    EXPECT_EQ(s.log.size(), 1u);
    s = sync_criminal_profile(game, memo, t + 70000, 42, 0);
    EXPECT_TRUE(s.notification.empty());
    EXPECT_TRUE(s.log.empty());
    s = sync_criminal_profile(game, memo, t + 60000, 30, -2);
    EXPECT_EQ(s.notification, "Ostrel alignment -2 (now 30): 19 less to Hardened (profile now 2/4 - Violent).");
    EXPECT_TRUE(game.writes.empty());

    // Feedback at clock 0 counts as given.
    CriminalFeedbackMemo at_zero;
    EXPECT_FALSE(sync_criminal_profile(game, at_zero, 0, 40, 1).notification.empty());
    EXPECT_TRUE(sync_criminal_profile(game, at_zero, 30000, 40, 1).notification.empty());

    const struct {
        float stored;
        i32 a, change;
        const char* text;
    } texts[] = {
        {500, -20, -4, "Ostrel alignment -4 (now -20): already Professional."},
        {-500, 60, 5, "Ostrel alignment +5 (now 60): already Psycho."},
        {30, 5, 3, "Ostrel alignment +3 (now 5): 7 more to Violent (profile now 3/4 - Hardened)."},
        {30, 0, -1, "Ostrel alignment -1 (now 0): 12 less to Professional (profile now 3/4 - Hardened)."},
    };
    for (const auto& c : texts) {
        PlayedProfile g;
        g.values[kFirstA] = c.stored;
        CriminalFeedbackMemo fresh;
        EXPECT_EQ(sync_criminal_profile(g, fresh, t, c.a, c.change).notification, c.text);
    }
}

TEST(CriminalStatus, BisectsToTheMiddleOfTheBand) {
    const struct {
        i32 alignment;
        float low, high; // the band that reads as the tier
        const char* label;
    } cases[] = {{20, -30.0f, 15.5f, "2/4 - Violent"}, {0, 15.5f, 42.25f, "3/4 - Hardened"}};
    for (const auto& c : cases) {
        PlayedProfile game;
        game.values[kFirstA] = 900.0f;     // Professional
        game.values[kFallbackB] = -900.0f; // the second pair's first id is not in use
        CriminalFeedbackMemo memo;
        const CriminalSync s = sync_criminal_profile(game, memo, kHoursAfterBoot, c.alignment, 3);
        ASSERT_FALSE(s.error) << s.log.back();
        EXPECT_EQ(s.notification, std::string("Your criminal profile is now ") + c.label + " (Ostrel alignment " +
                                      std::to_string(c.alignment) + ").");
        EXPECT_NEAR(game.values[kFirstA], (c.low + c.high) * 0.5f, 0.2f);
        EXPECT_NEAR(game.values[kFallbackB], (c.low + c.high) * 0.5f, 0.2f);
        // 14 + 14 steps and the middle.
        EXPECT_EQ(game.writes[kFirstA].size(), 29u);
        EXPECT_EQ(game.writes.count(kFallbackA), 0u);
        EXPECT_EQ(game.writes.count(kFirstB), 0u);
    }
    PlayedProfile game;
    game.values[kFirstA] = 900.0f;
    CriminalFeedbackMemo memo;
    const CriminalSync s = sync_criminal_profile(game, memo, kHoursAfterBoot, 20, 3);
    EXPECT_EQ(s.log.back(), "vellmark: criminal status Ok(4) -> Violent (alignment 20), reads back Ok(2)");
}

TEST(CriminalStatus, EdgeTiersAndMatchedIds) {
    PlayedProfile game;
    game.values[kFirstA] = 30.0f;   // Hardened
    game.values[kFirstB] = -100.0f; // already reads Psycho
    CriminalFeedbackMemo memo;
    CriminalSync s = sync_criminal_profile(game, memo, kHoursAfterBoot, 80, 10);
    EXPECT_FALSE(s.error);
    EXPECT_EQ(game.writes[kFirstA], (std::vector<float>{-100.0f}));
    EXPECT_EQ(game.writes.count(kFirstB), 0u); // matched as it was, only prepared
    EXPECT_EQ(game.prepared, (std::vector<u32>{kFirstA, kFirstB}));
    // A fallback is never read when its first id is in use.
    for (u32 id : game.reads)
        EXPECT_TRUE(id == kFirstA || id == kFirstB);

    // Professional: 100 is not enough when the top band starts higher, 1000 is.
    PlayedProfile high;
    high.values[kFirstA] = 0.0f;
    high.values[kFirstB] = 0.0f;
    high.thresholds[2] = 150.0f;
    s = sync_criminal_profile(high, memo, kHoursAfterBoot, -50, -10);
    EXPECT_FALSE(s.error);
    EXPECT_EQ(high.writes[kFirstA], (std::vector<float>{100.0f, 1000.0f}));
}

TEST(CriminalStatus, ErrorsEndItAndNothingStaysHalfWritten) {
    CriminalFeedbackMemo memo;
    {
        PlayedProfile nothing; // every id reads 6
        const CriminalSync s = sync_criminal_profile(nothing, memo, kHoursAfterBoot, 20, 3);
        ASSERT_TRUE(s.error);
        EXPECT_EQ(s.error->kind(), ErrorKind::NotFound);
        EXPECT_EQ(s.log, (std::vector<std::string>{"vellmark: criminal status not writable here: NotFound"}));
        EXPECT_TRUE(s.notification.empty());
    }
    {
        // No band reads as Violent: the game shows another tier after the last write.
        PlayedProfile odd;
        odd.values[kFirstA] = 900.0f;
        odd.thresholds[1] = -30.0f;
        const CriminalSync s = sync_criminal_profile(odd, memo, kHoursAfterBoot, 20, 3);
        ASSERT_TRUE(s.error);
        EXPECT_EQ(*s.error, Error::refused("could not match criminal status tier"));
        EXPECT_EQ(odd.values[kFirstA], 900.0f);
        EXPECT_EQ(s.log.back(),
                  "vellmark: criminal status not writable here: Refused(\"could not match criminal status tier\")");
    }
    {
        // A write refused half-way through the bisection puts the old value back.
        PlayedProfile broken;
        broken.values[kFirstA] = 900.0f;
        broken.fail_write_at = 5;
        const CriminalSync s = sync_criminal_profile(broken, memo, kHoursAfterBoot, 20, 3);
        ASSERT_TRUE(s.error);
        EXPECT_EQ(*s.error, Error::invalid_argument("write"));
        EXPECT_EQ(broken.values[kFirstA], 900.0f);
        EXPECT_EQ(broken.writes[kFirstA].back(), 900.0f);
    }
    {
        // A read-back refused half-way: the same.
        PlayedProfile broken;
        broken.values[kFirstA] = 900.0f;
        broken.fail_read_at = 9;
        const CriminalSync s = sync_criminal_profile(broken, memo, kHoursAfterBoot, 0, -3);
        ASSERT_TRUE(s.error);
        EXPECT_EQ(broken.values[kFirstA], 900.0f);
    }
    {
        // The second pair fails after the first was matched: both hold their old values
        // again, so the game never shows a tier the operation reported as not written.
        PlayedProfile broken;
        broken.values[kFirstA] = 900.0f;
        broken.values[kFirstB] = 900.0f;
        broken.fail_write_at = 29; // the first pair took 14 + 14 + 1 writes
        const CriminalSync s = sync_criminal_profile(broken, memo, kHoursAfterBoot, 20, 3);
        ASSERT_TRUE(s.error);
        EXPECT_EQ(broken.writes[kFirstA].size(), 30u);
        EXPECT_EQ(broken.values[kFirstA], 900.0f);
        EXPECT_EQ(broken.values[kFirstB], 900.0f);
        EXPECT_EQ(broken.tier().value(), 4);
    }
    {
        // The first read fails: nothing is written.
        PlayedProfile broken;
        broken.values[kFirstA] = 900.0f;
        broken.fail_read_at = 0;
        const CriminalSync s = sync_criminal_profile(broken, memo, kHoursAfterBoot, 0, -3);
        ASSERT_TRUE(s.error);
        EXPECT_TRUE(broken.writes.empty());
    }
}

} // namespace
} // namespace ormel
