// A block another copy filled with garbage, or a foreign layout at every address:
// the mod neither crashes nor writes anywhere but its own rows.
#include <algorithm>
#include <utility>

#include "tests/bus/bus_fixture.h"
#include "ormel-rt/bus/ring.h"
#include "ormel-rt/bus/tables.h"
#include "ormel-rt/bus/words.h"
#include "ormel/bus/call.h"
#include "ormel/runtime.h"

// Runs the mod on blocks whose contents make no sense and proves that it changes only bytes it may
// change. fill_garbage writes seeded random words under a valid header, start() attaches to the
// single free slot, and use_the_bus goes through the bus operations up to unload. The block is
// copied before the start, and changed_outside then compares it byte by byte, passing over the
// ranges that own_ranges allows. The second test puts a foreign magic at every candidate address
// and expects no byte to change.
extern "C" ORMEL_MSABI ormel::i32 ormel_unload();

namespace {

using namespace ormel;
using namespace bus_test;

// The one slot fill_garbage leaves with generation 0, so the attach has to land here.
constexpr u32 kFreeSlot = 9;

// Advances the state by a fixed step and mixes it, so the same seed always gives the same block
// and a failing case can be repeated.
u64 splitmix(u64& s) {
    u64 z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void fill_garbage(bus::Block* b, u64 seed) {
    auto* words = reinterpret_cast<u64*>(b);
    for (usize i = 0; i < bus::kBlockSize / 8; ++i)
        words[i] = splitmix(seed);
    // The header goes in after the random words; without it the block would be rejected and the
    // rest of the test would never meet the garbage.
    write_header(b);
    b->lock = 0;                    // a held lock is not garbage: every mod would wait on it
    // The value is 2^64 - 2, so three sends run over the end of the counter; their ring rows are
    // 254, 255 and 0.
    b->event_counter = ~u64{0} - 1; // wraps while the mod sends
    // Setting the lowest bit makes each generation nonzero, so no other slot looks free by chance.
    for (bus::ModSlot& m : b->mods)
        m.generation |= 1;
    b->mods[kFreeSlot].generation = 0;
}

void plain_mod(Registrar& r) {
    r.register_action("go", {KeyBinding{0, 0, 0, key::F5}}, [](const CallCtx&) -> Status { return {}; });
}

class BusGarbage : public BusFixture {
protected:
    void TearDown() override {
        testing_only::set_registration(nullptr);
        BusFixture::TearDown();
    }
    void start() {
        testing_only::set_registration(plain_mod);
        ormel_input_hook_entry();
        ASSERT_EQ(runtime_cell().tag, RuntimeTag::Running);
    }
    void tick() {
        host().advance_ms(16);
        ormel_input_hook_entry();
    }
    BusAttachment attachment() { return runtime_cell().state->context.borrow_shared()->bus; }

    // Every operation a mod makes on the bus, on whatever the block holds.
    void use_the_bus() {
        BusAttachment att = attachment();
        key(0x74, true); // the action's F5: a chord goes down
        tick();
        key(0x74, false);
        tick();
        // The times 0 here and the largest u64 below bring the age calculation to both ends while
        // the stored heartbeats are random.
        bus_list_mods(att, 0);
        bus_list_exports(att, ~u64{0});
        // plain_mod registers no menu, so there is nothing to move.
        EXPECT_FALSE(bus_move_menu_first(att));
        for (int i = 0; i < 3; ++i) {
            std::vector<EventValue> v = {EventValue::of_int(i)};
            EXPECT_TRUE(bus_send_event(att, "garbage.test", v).is_ok());
        }
        {
            // The exclusive borrow ends with this scope, before the calls into other slots and the
            // unload that follow.
            auto ctx = runtime_cell().state->context.borrow();
            BusEventBatch got = bus_read_events(ctx->bus);
            // The stored lengths are random too, so a reader that believed them would return more
            // than the 448 bytes accepted here.
            for (const BusEventRead& e : got.events)
                EXPECT_LE(e.payload.size(), 448u);
        }
        // Names and entry addresses are random, so the result does not matter; the test only has
        // to survive the attempt.
        for (const BusModInfo& m : bus_list_mods(att, 0))
            (void)call_mod_entry(att, m.name, 1, "x", {}, 16, 0);
        bus_raise_menu_open_until(att.block, 1);
        (void)bus_pad_buttons(att.block, 0);
        // Unload comes last so that the rows it withdraws are part of the comparison as well.
        EXPECT_EQ(ormel_unload(), 0);
    }
};

// The byte ranges this mod may change in a block it shares.
std::vector<std::pair<usize, usize>> own_ranges(const bus::Block& before, u32 slot, u64 first_seq, int events) {
    std::vector<std::pair<usize, usize>> ok = {
        {offsetof(bus::Block, lock), 8},
        {offsetof(bus::Block, event_counter), 8},
        {offsetof(bus::Block, menu_open_until), 8},
        {offsetof(bus::Block, mods) + slot * sizeof(bus::ModSlot), sizeof(bus::ModSlot)},
        {offsetof(bus::Block, chords) + slot * sizeof(bus::ChordSlot), sizeof(bus::ChordSlot)},
    };
    // Ownership is read from the copy made before the start. A row counts if it was free or
    // already carried slot + 1, which is 10 for slot 9; a row the mod wrongly claimed later still
    // shows up as a stray write.
    for (u32 i = 0; i < bus::kExportSlots; ++i)
        if (before.exports[i].owner == 0 || before.exports[i].owner == slot + 1)
            ok.push_back({offsetof(bus::Block, exports) + i * sizeof(bus::Export), sizeof(bus::Export)});
    // The u64 sum may wrap, and the row stays right because 256 divides 2^64.
    for (int i = 0; i < events; ++i)
        ok.push_back({offsetof(bus::Block, ring) + ((first_seq + i) % 256) * sizeof(bus::Event), sizeof(bus::Event)});
    return ok;
}

// Returns the offset of each changed byte outside the allowed ranges, so a failure shows where the
// stray write went.
std::vector<usize> changed_outside(const std::vector<u8>& before, const bus::Block* after,
                                   const std::vector<std::pair<usize, usize>>& ok) {
    const u8* now = reinterpret_cast<const u8*>(after);
    std::vector<usize> out;
    for (usize i = 0; i < before.size(); ++i) {
        if (before[i] == now[i])
            continue;
        bool allowed = std::any_of(ok.begin(), ok.end(), [&](auto r) { return i >= r.first && i < r.first + r.second; });
        if (!allowed)
            out.push_back(i);
    }
    return out;
}

TEST_F(BusGarbage, AGarbageBlockIsUsedWithoutCrashOrStrayWrites) {
    for (bool chord_area : {false, true}) {
        for (u64 seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(seed);
            release_bus_blocks();
            reinstall({});
            bus::Block* b = map_region(0); // inaccessible pages on both sides
            ASSERT_NE(b, nullptr);
            fill_garbage(b, seed);
            // Without this word the random value marks the chord area as another layout, which
            // must stay untouched; with it the mod may write its own chord slot.
            if (chord_area)
                b->chord_magic = bus::kChordMagicWord;
            std::vector<u8> before(reinterpret_cast<u8*>(b), reinterpret_cast<u8*>(b) + bus::kBlockSize);
            const bus::Block& was = *reinterpret_cast<const bus::Block*>(before.data());
            start();
            ASSERT_EQ(attachment().slot, kFreeSlot);
            use_the_bus();
            // The 3 is the number of events use_the_bus sends, and the two must change together.
            EXPECT_EQ(changed_outside(before, b, own_ranges(was, kFreeSlot, was.event_counter, 3)),
                      std::vector<usize>{});
            EXPECT_EQ(b->mods[kFreeSlot].generation, 1u);
            // The next round needs a runtime that starts anew and attaches to the new block.
            testing_only::reset_runtime_cells();
        }
    }
}

TEST_F(BusGarbage, ForeignLayoutsAtEveryAddressStayUntouched) {
    std::vector<std::vector<u8>> before;
    for (u32 k = 0; k < 4; ++k) {
        bus::Block* b = map_region(k);
        fill_garbage(b, 10 + k);
        // The rest of the header stays valid, so the magic alone has to be enough to reject the
        // block.
        std::memcpy(&b->magic, "FOREIGN!", 8);
        before.emplace_back(reinterpret_cast<u8*>(b), reinterpret_cast<u8*>(b) + bus::kBlockSize);
    }
    start();
    EXPECT_EQ(attachment().state, BusState::NotAttached);
    EXPECT_TRUE(logged("bus: not available (NoAddress); events and exports stay inside this mod"));
    tick();
    EXPECT_EQ(ormel_unload(), 0);
    EXPECT_EQ(find_bus_block(), nullptr);
    // The whole block is compared, lock word included: a foreign block may not even be locked.
    for (u32 k = 0; k < 4; ++k)
        EXPECT_EQ(std::memcmp(before[k].data(), reinterpret_cast<void*>(bus::candidate_address(k)), bus::kBlockSize), 0);
}

} // namespace
