// The hangout scan of the mod tick in the stand-in world: three gang members around the
// boss make a hangout at their mean position (logged, in the Ops Log, saved, told after
// the borrow), at most one scan per 5000 ms, 120 m between hangouts, the oldest of 48
// giving way, and the groups the scan learns (never the civil ones, at most 32).
#include <algorithm>

#include "tests/unit/vellmark/crew_world.h"
#include "ormel-rt/engine/command_hash.h"
#include "ormel/game/entities/entity_writes.h"
#include "ormel/store.h"
#include "vellmark/state/notices.h"
#include "vellmark/tick/tick_steps.h"

namespace {

using namespace ormel;

constexpr u64 kGangModel = 0x724ABB11BF7F968F;
constexpr u64 kCivilModel = 0x0000000000C1C1C1;
constexpr u32 kGangGroup = 0x11223344;
constexpr const char* kNotice =
    "Your crew noted a gang hangout here. Mark it on the map and you can send a Gang Base Raid (or lead one).";

class HangoutStep : public CrewWorld {
protected:
    void SetUp() override {
        CrewWorld::SetUp();
        game().know_group(kGangGroup);
        game().add_model({kGangModel, standin::ModelKind::Ped, 2, true});
        game().add_model({kCivilModel, standin::ModelKind::Ped, 2, true});
    }
    standin::EntityRef member(Vec3 at, u64 model = kGangModel, u32 group = kGangGroup) {
        standin::EntityRef g = game().spawn(standin::Kind::Ped, {{at.x, at.y, at.z}});
        game().set_model(g, model);
        game().know_group(group);
        game().set_ped_group(g, group);
        return g;
    }
    // Three members around (x, y), the boss among them.
    void gang_at(float x, float y) {
        for (float dx : {-6.0f, 0.0f, 6.0f})
            member({x + dx, y + 3, 10});
        ASSERT_TRUE(set_ped_position(ped(player()), {x, y, 10}).is_ok());
    }
    Notices step() {
        Notices notices;
        hangout_scan_step(ctx(), *cell().borrow(), notices);
        return notices;
    }
    std::vector<MapPoint> hangouts() { return cell().borrow()->hangouts; }
};

TEST_F(HangoutStep, ThreeMembersMakeAHangoutAtTheirMean) {
    member({110, 210, 10});
    member({120, 200, 10});
    Notices none = step(); // two are not enough
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(hangouts().empty());

    member({130, 220, 10});
    advance(5000);
    Notices told = step();
    EXPECT_EQ(hangouts(), (std::vector<MapPoint>{{120, 210}}));
    EXPECT_EQ(log_count("vellmark: gang hangout noted at (120, 210), 3 members"), 1u);
    EXPECT_EQ(cell().borrow()->ops_log.front(), "[INTEL] Gang hangout at (120, 210)");
    ASSERT_EQ(told.items.size(), 1u);
    EXPECT_EQ(told.items[0].text, kNotice);
    EXPECT_TRUE(store_get(context(), "ostrel.hangouts"));
    EXPECT_TRUE(notifications().empty()); // shown by the tick once the borrow is gone
}

TEST_F(HangoutStep, OneScanPerFiveSecondsAndHangouts120MetresApart) {
    gang_at(1000, 0);
    step();
    ASSERT_EQ(hangouts().size(), 1u);
    const struct {
        float dx;  // from the first hangout
        u64 after; // ms after the previous scan
        usize hangouts;
    } cases[] = {
        {500, 4999, 1}, // too soon: no scan at all
        {119, 5000, 1}, // 119 m from a noted one
        {121, 5000, 2},
    };
    u64 last = now();
    for (const auto& c : cases) {
        gang_at(1000 + c.dx, 0);
        advance(last + c.after - now());
        if (c.after >= 5000)
            last = now();
        step();
        EXPECT_EQ(hangouts().size(), c.hangouts) << c.dx;
        // Everyone goes home before the next case.
        for (const standin::EntityRef& e : game().live(standin::Kind::Ped))
            if (e.id != player().id)
                game().remove(e);
    }
    EXPECT_EQ(hangouts().back().x, 1121.0f);
}

TEST_F(HangoutStep, TheFortyNinthPushesOutTheFirst) {
    {
        auto s = cell().borrow();
        for (int i = 0; i < 48; ++i)
            s->hangouts.push_back({-5000.0f + 200.0f * i, -5000});
    }
    gang_at(3000, 3000);
    step();
    const std::vector<MapPoint> h = hangouts();
    ASSERT_EQ(h.size(), 48u);
    EXPECT_EQ(h.front().x, -4800.0f);
    EXPECT_EQ(h.back().x, 3000.0f);
}

TEST_F(HangoutStep, CivilGroupsAreNeverLearnedAndAtMost32Are) {
    // Gang-typed but in the police's group: counted, its group not learned.
    member({110, 200, 10}, kGangModel, joaat_lower("COP"));
    member({90, 200, 10});
    // Not gang-typed, of a learned group: counted once the group is learned.
    member({100, 210, 10}, kCivilModel, kGangGroup);
    step();
    EXPECT_EQ(cell().borrow()->gang_groups, (std::vector<u32>{kGangGroup}));
    EXPECT_EQ(hangouts(), (std::vector<MapPoint>{{100, 203.333333f}}));

    // 32 learned: a 33rd group's gang-typed ped is counted, its group not learned, and a
    // civilian of that group is no gang member.
    for (const standin::EntityRef& e : game().live(standin::Kind::Ped))
        if (e.id != player().id)
            game().remove(e);
    {
        auto s = cell().borrow();
        s->hangouts.clear();
        for (u32 g = 1; s->gang_groups.size() < 32; ++g)
            s->gang_groups.push_back(0x5000 + g);
    }
    constexpr u32 k33rd = 0x77777777;
    member({110, 200, 10}, kGangModel, k33rd);
    member({90, 200, 10}, kCivilModel, k33rd);
    member({100, 210, 10}, kCivilModel, 0x5001);
    member({100, 190, 10}, kGangModel, kGangGroup);
    advance(5000);
    step();
    auto s = cell().borrow();
    EXPECT_EQ(s->gang_groups.size(), 32u);
    EXPECT_EQ(std::count(s->gang_groups.begin(), s->gang_groups.end(), k33rd), 0);
    ASSERT_EQ(s->hangouts.size(), 1u); // three members: the 33rd's gang ped, 0x5001's and the gang's
    EXPECT_NEAR(s->hangouts[0].x, 103.33f, 0.01f);
    EXPECT_NEAR(s->hangouts[0].y, 200.0f, 0.01f);
}

} // namespace
