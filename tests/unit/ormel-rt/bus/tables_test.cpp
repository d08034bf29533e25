// Publishing and listing on the bus, liveness, and the pad-host and menu-order rules.
#include "tests/bus/bus_fixture.h"
#include "ormel-rt/bus/tables.h"

namespace {

using namespace ormel;
using namespace bus_test;

// Drives the bus tables as one attached mod and checks what lands in the shared block or comes
// back from the listing calls. Fixture tests start from a fresh header and one occupied slot, then
// plant other mods' slots and entries directly in the block's arrays. An export names its owner as
// slot index plus one, so slot 3 writes 4, and an owner of 0 marks a free entry. Times are passed
// in as plain numbers, so no test waits on a clock. The pad-host cases need no block, since that
// rule works on an already listed set of exports.
class BusTables : public BusFixture {
protected:
    void SetUp() override {
        BusFixture::SetUp();
        b = map_region(0);
        write_header(b);
        remember_bus_block(b);
        // The attachment is built by hand, so its slot number must match the slot occupied on the
        // next line.
        mine = BusAttachment{BusState::Attached, 3, b, 1};
        occupy_slot(b, 3, "ormel-vellmark", 0);
    }
    bus::Block* b = nullptr;
    BusAttachment mine;
};

// Publishing is a full replacement: the list passed in becomes everything this mod has on the bus,
// and the return value is how many values were written.
TEST_F(BusTables, PublishingReplacesOnlyThisModsValues) {
    occupy_slot(b, 0, "ormel-other", 0);
    b->exports[1].owner = 1; // another mod's value between two of ours
    b->exports[1].kind = 9;
    // Entry 1 is taken, so the three values go to entries 0, 2 and 3.
    std::vector<BusValue> first = {{3, "menu", "Vellmark"}, {4, "pad_host", "4"}, {5, "speech_host", "1"}};
    EXPECT_EQ(bus_publish(mine, first), 3u);
    EXPECT_EQ(b->exports[0].owner, 4);
    EXPECT_EQ(b->exports[2].owner, 4);
    EXPECT_EQ(field(b->exports[3].name, 48), "speech_host");
    std::vector<BusValue> second = {{5, "speech_host", "1"}};
    EXPECT_EQ(bus_publish(mine, second), 1u);
    // The value sat in entry 3 before; the second publish puts it in the lowest free entry, and
    // entries 2 and 3 are given back.
    EXPECT_EQ(field(b->exports[0].name, 48), "speech_host");
    EXPECT_EQ(b->exports[1].owner, 1);
    EXPECT_EQ(b->exports[1].kind, 9);
    EXPECT_EQ(b->exports[2].owner, 0);
    EXPECT_EQ(b->exports[3].owner, 0);
    // An empty list withdraws all of this mod's values and still leaves the other mod's entry
    // alone.
    EXPECT_EQ(bus_publish(mine, {}), 0u);
    EXPECT_EQ(b->exports[0].owner, 0);
    EXPECT_EQ(b->exports[1].owner, 1);
}

// The value field has 120 bytes, the last kept for the terminator. The character fills bytes 117
// to 119, so a plain cut at 119 would keep two of its three bytes; the whole character goes
// instead and 117 bytes remain.
TEST_F(BusTables, AValueTextIsCutOnACharacterBoundary) {
    // 117 ASCII bytes, then a three-byte character that would end past byte 119.
    std::string value = std::string(117, 'v') + "\xE2\x82\xAC" + std::string(10, 'w');
    ASSERT_EQ(value.size(), 130u);
    std::vector<BusValue> one = {{1, "long", value}};
    bus_publish(mine, one);
    EXPECT_EQ(field(b->exports[0].value, 120), std::string(117, 'v'));
    std::vector<BusExportInfo> listed = bus_list_exports(mine, 0);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].value, std::string(117, 'v'));
}

// A mod counts as alive while its heartbeat is less than 5000 old: 14999 - 10000 = 4999 is alive,
// 15000 - 10000 = 5000 is not. At 9000 an unsigned subtraction would wrap to a huge age, hence the
// first case.
TEST_F(BusTables, ListingFollowsTheHeartbeatsAndSkipsWhatIsOutOfRange) {
    occupy_slot(b, 0, "ormel-a", 10000);
    occupy_slot(b, 5, "ormel-b", 10000);
    std::memcpy(b->mods[5].version, "1.0", 3);
    occupy_slot(b, 7, "\xFF\xFE broken", 10000);
    b->exports[0] = {};
    b->exports[0].owner = 6;
    b->exports[0].kind = 4;
    std::memcpy(b->exports[0].name, "pad_host", 8);
    // Owner 65 would mean slot index 64, past the end of the slots.
    b->exports[1].owner = 65; // no such slot
    b->exports[2].owner = 0xFFFF;
    b->exports[3].owner = 7; // an owner whose slot is free
    std::memcpy(b->exports[3].name, "orphan", 6);

    struct Case {
        u64 now;
        bool alive;
    };
    // A heartbeat from the reader's future counts as now.
    for (Case c : {Case{9000, true}, Case{14999, true}, Case{15000, false}}) {
        SCOPED_TRACE(c.now);
        std::vector<BusModInfo> mods = bus_list_mods(mine, c.now);
        // Slots 0, 3, 5 and 7 are listed in slot order; the one with the unreadable name still
        // counts, with an empty name.
        ASSERT_EQ(mods.size(), 4u);
        EXPECT_EQ(mods[0].name, "ormel-a");
        EXPECT_EQ(mods[0].alive, c.alive);
        EXPECT_EQ(mods[1].name, "ormel-vellmark");
        EXPECT_EQ(mods[2].name, "ormel-b");
        EXPECT_EQ(mods[2].version, "1.0");
        EXPECT_EQ(mods[3].name, ""); // not UTF-8
        std::vector<BusExportInfo> exports = bus_list_exports(mine, c.now);
        // Entries 1 and 2 are dropped for their owner numbers. Entry 3 has an owner in range, so
        // it stays listed, with no owner name and not alive.
        ASSERT_EQ(exports.size(), 2u);
        EXPECT_EQ(exports[0].owner, "ormel-b");
        EXPECT_EQ(exports[0].name, "pad_host");
        EXPECT_EQ(exports[0].owner_alive, c.alive);
        EXPECT_EQ(exports[1].owner, "");
        EXPECT_FALSE(exports[1].owner_alive);
    }
    EXPECT_TRUE(bus_list_mods(BusAttachment{}, 0).empty());
}

// An export counts when it belongs to the named mod, is alive, has kind 4 and is called pad_host;
// the largest level wins and no match gives 0.
TEST(BusPadHost, HighestAliveLevelOfTheMod) {
    auto pad = [](std::string owner, std::string value, bool alive = true, u8 kind = 4, std::string name = "pad_host") {
        return BusExportInfo{owner, kind, name, value, alive};
    };
    struct Case {
        std::vector<BusExportInfo> exports;
        u32 level;
    };
    // Blanks around the number and a leading plus are accepted. Text that is not wholly a number
    // is ignored, not read in part: "2x" as 2 would beat the 1 expected there. 4294967296 is one
    // more than a u32 holds and is ignored too, neither wrapped nor clamped.
    const Case cases[] = {
        {{}, 0},
        {{pad("m", "4")}, 4},
        {{pad("m", " +7 "), pad("m", "3")}, 7},
        {{pad("m", "9", false)}, 0},
        {{pad("other", "9")}, 0},
        {{pad("m", "9", true, 3)}, 0},
        {{pad("m", "9", true, 4, "pad_chord")}, 0},
        {{pad("m", ""), pad("m", "+"), pad("m", "-1"), pad("m", "2x"), pad("m", "4294967296"), pad("m", "1")}, 1},
        {{pad("m", "4294967295")}, 4294967295u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pad_host_level(c.exports, "m"), c.level);
}

TEST_F(BusTables, ThisModsMenuMovesBeforeOtherMenus) {
    occupy_slot(b, 0, "ormel-other", 0);
    auto put = [&](usize i, u16 owner, u8 kind, const char* name) {
        b->exports[i] = {};
        b->exports[i].owner = owner;
        b->exports[i].kind = kind;
        std::memcpy(b->exports[i].name, name, std::strlen(name));
    };
    // If this entry were taken for a menu, this mod's menu would have to move to entry 0 and not
    // to entry 2.
    put(0, 70, 3, "garbage"); // an owner out of range is not a menu of anyone
    put(1, 4, 5, "speech_host");
    put(2, 1, 3, "other_menu");
    put(3, 4, 3, "menu");
    // The menu in entry 3 trades places with the other mod's in entry 2. The result tells whether
    // anything moved, so the repeated call below returns false.
    EXPECT_TRUE(bus_move_menu_first(mine));
    EXPECT_EQ(field(b->exports[2].name, 48), "menu");
    EXPECT_EQ(b->exports[2].owner, 4);
    EXPECT_EQ(field(b->exports[3].name, 48), "other_menu");
    EXPECT_EQ(b->exports[3].owner, 1);
    EXPECT_EQ(b->exports[0].owner, 70);
    EXPECT_FALSE(bus_move_menu_first(mine));
}

TEST_F(BusTables, HeartbeatIsThisSlotsLastSeenOnly) {
    // The neighbouring slot shows that the write does not land one slot too far.
    occupy_slot(b, 4, "ormel-next", 5);
    bus_heartbeat(mine, 4242);
    EXPECT_EQ(b->mods[3].last_seen, 4242u);
    EXPECT_EQ(b->mods[4].last_seen, 5u);
    bus_heartbeat(BusAttachment{}, 1); // no slot: nothing to write
}

} // namespace
