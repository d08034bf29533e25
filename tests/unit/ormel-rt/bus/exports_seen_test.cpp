// The look that tells a once-a-second reader of published values that nothing it
// decides from has changed: every change to a value of its kinds or to that value's
// owner is seen, values of other kinds are not its business.
#include <functional>

#include "tests/bus/bus_fixture.h"
#include "ormel-rt/bus/exports_seen.h"
#include "ormel-rt/bus/tables.h"

namespace {

using namespace ormel;
using namespace bus_test;

// One bit for each kind the look cares about: 3 and 4. Kind 5, used by export 301 below, is
// outside the mask.
constexpr u32 kMenuAndPad = (u32{1} << 3) | (u32{1} << 4);
constexpr u64 kNow = 3'600'000;

// Each test looks at one mapped block through `mine`, with `seen` carrying what the last look
// found over to the next one.
class BusExportsLook : public BusFixture {
protected:
    void SetUp() override {
        BusFixture::SetUp();
        b = map_region(0);
        write_header(b);
        remember_bus_block(b);
        mine = BusAttachment{BusState::Attached, 3, b, 1};
        fill();
    }
    // This mod in slot 3 with its menu; another mod in slot 0 with its menu, its chord
    // and a value of another kind.
    void fill() {
        // Clears what an earlier case changed in the exports, so fill() can be called again
        // between cases.
        std::memset(b->exports, 0, sizeof b->exports);
        occupy_slot(b, 3, "ormel-vellmark", kNow);
        occupy_slot(b, 0, "ormel-bravo", kNow);
        // An owner is a slot index plus one, with 0 for a free export: owner 1 is the mod in slot
        // 0, and owner 4 below is this mod in slot 3.
        put(40, 1, 3, "open_bravo", "Bravo");
        put(41, 1, 4, "pad_chord", "LB + RB;900");
        put(300, 4, 3, "menu", "Vellmark");
        put(301, 1, 5, "speech_host", "1");
    }
    // Zeroes the export first, so a shorter text leaves no old bytes behind it. The lengths aren't
    // checked against the fields; callers must pass texts that fit.
    void put(u32 slot, u16 owner, u8 kind, std::string_view name, std::string_view value) {
        bus::Export& e = b->exports[slot];
        std::memset(&e, 0, sizeof e);
        e.owner = owner;
        e.kind = kind;
        std::memcpy(e.name, name.data(), name.size());
        std::memcpy(e.value, value.data(), value.size());
    }
    // Not a pure question: the call also updates `seen`, so asking twice in a row can give two
    // answers.
    bool unchanged(u64 now = kNow) { return bus_exports_unchanged(mine, now, kMenuAndPad, seen); }

    bus::Block* b = nullptr;
    BusAttachment mine;
    BusExportsSeen seen;
};

TEST_F(BusExportsLook, EveryChangeToAValueOfItsKindsOrItsOwnerIsSeenOnce) {
    struct Case {
        const char* what;
        std::function<void(bus::Block&)> change;
        bool seen;
    };
    // The last column says whether the look must notice. A kind changed from 4 to 6 leaves the
    // mask, and its disappearance counts. The swap exchanges two values of kind 3, so the position
    // matters as well as the content. Owner 65 belongs to no mod slot, so its export is ignored
    // although kind 3 is in the mask.
    const Case cases[] = {
        {"a value's text in place", [](bus::Block& b) { b.exports[41].value[0] = 'X'; }, true},
        {"its last byte", [](bus::Block& b) { b.exports[41].value[119] = 'x'; }, true},
        {"a value's name", [](bus::Block& b) { b.exports[40].name[0] = 'O'; }, true},
        {"a kind", [](bus::Block& b) { b.exports[41].kind = 6; }, true},
        {"an owner", [](bus::Block& b) { b.exports[40].owner = 4; }, true},
        {"a new value", [](bus::Block& b) { b.exports[511].owner = 1, b.exports[511].kind = 4; }, true},
        {"a value withdrawn", [](bus::Block& b) { b.exports[41].owner = 0; }, true},
        {"two values swapped", [](bus::Block& b) { std::swap(b.exports[40], b.exports[300]); }, true},
        {"the owner's name", [](bus::Block& b) { b.mods[0].name[6] = 'B'; }, true},
        {"the owner's generation", [](bus::Block& b) { ++b.mods[0].generation; }, true},
        {"the owner's heartbeat, still alive", [](bus::Block& b) { b.mods[0].last_seen = kNow - 100; }, false},
        {"a value of another kind", [](bus::Block& b) { b.exports[301].value[0] = '2'; }, false},
        {"an owner out of range", [](bus::Block& b) { b.exports[200].owner = 65, b.exports[200].kind = 3; }, false},
    };
    for (const Case& c : cases) {
        fill();
        seen = BusExportsSeen{};
        EXPECT_FALSE(unchanged()) << c.what << ": the first look has nothing to compare with";
        EXPECT_TRUE(unchanged()) << c.what;
        c.change(*b);
        // A change that must be seen makes the look answer false, hence the negation.
        EXPECT_EQ(unchanged(), !c.seen) << c.what;
        // The look that reported the change has also stored it, so the same state is not reported
        // again.
        EXPECT_TRUE(unchanged()) << c.what << ", looked at again";
    }
}

TEST_F(BusExportsLook, AnOwnerThatStopsBeatingIsSeenWhenItStopsCountingAsAlive) {
    EXPECT_FALSE(unchanged());
    // The heartbeat is now 4000 ms old, still alive. At kNow + 999 it is 4999 ms old, and one
    // millisecond later the owner stops counting as alive.
    b->mods[0].last_seen = kNow - 4000;
    EXPECT_TRUE(unchanged());
    EXPECT_TRUE(unchanged(kNow + 999));
    EXPECT_FALSE(unchanged(kNow + 1000)); // 5000 ms since its last heartbeat
    // Without this, slot 3's own heartbeat would be 60,000 ms old at the next look. Slot 0 was
    // already seen as stopped, so nothing new remains.
    b->mods[3].last_seen = kNow + 60'000; // this mod beats on
    EXPECT_TRUE(unchanged(kNow + 60'000));
}

TEST_F(BusExportsLook, WithoutAModSlotNothingCountsAsUnchanged) {
    BusAttachment none{BusState::NotAttached, 0, nullptr, 0};
    EXPECT_FALSE(bus_exports_unchanged(none, kNow, kMenuAndPad, seen));
    // The second look matters: with an attachment the first one would have given it something to
    // compare with, but here the answer stays false.
    EXPECT_FALSE(bus_exports_unchanged(none, kNow, kMenuAndPad, seen));
}

} // namespace
