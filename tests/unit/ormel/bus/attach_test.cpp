// Finding or creating the bus block and taking a mod slot.
#include <sys/mman.h>

#include "tests/bus/bus_fixture.h"
#include "ormel-rt/bus/tables.h"
#include "ormel/bus/attach.h"

namespace {

using namespace ormel;
using namespace bus_test;

// Attaches to bus blocks that are absent, shaped by hand or spoiled, and checks the returned
// attachment, the bytes in the block and the exact log lines. A test usually maps a candidate
// address with map_region, fills it through write_header or occupy_slot, then calls bus_attach and
// looks at which block and slot came back. The blocks live at fixed addresses, so loops over cases
// call release_bus_blocks and reinstall before each case; otherwise a block, a sleep count or a
// message of the previous case would show up in the next.
const std::vector<BusValue> kSpeech = {{bus::kKindSpeech, "speech_host", "1"}};

class BusAttach : public BusFixture {};

// With nothing mapped, the attach itself has to create the block, fill the header and take the
// first slot, all in one call.
TEST_F(BusAttach, CreatesTheBlockAtTheFirstAddress) {
    host().advance_ms(1234);
    BusAttachment att = bus_attach("ormel-vellmark", "0.5.8", kSpeech);
    ASSERT_EQ(att.state, BusState::Attached);
    auto* b = reinterpret_cast<bus::Block*>(bus::candidate_address(0));
    EXPECT_EQ(att.block, b);
    EXPECT_EQ(bus_block(), b);
    EXPECT_EQ(std::memcmp(&b->magic, "ORMLBUS1", 8), 0);
    EXPECT_EQ(b->version, 1u);
    EXPECT_EQ(b->size, 0x40000u);
    EXPECT_EQ(b->ready, 1u);
    EXPECT_EQ(b->event_counter, 1u);
    EXPECT_EQ(att.slot, 0u);
    // The counter holds the sequence number of the next event to be sent, so a reader that starts
    // at its value sees only events sent after it attached.
    EXPECT_EQ(att.read_position, 1u);
    const bus::ModSlot& m = b->mods[0];
    EXPECT_EQ(field(m.name, 48), "ormel-vellmark");
    EXPECT_EQ(field(m.version, 16), "0.5.8");
    EXPECT_EQ(m.generation, 1u);
    // The heartbeat is the host clock in milliseconds, which is why the clock is moved to 1234
    // before attaching.
    EXPECT_EQ(m.last_seen, 1234u);
    EXPECT_EQ(m.entry, reinterpret_cast<u64>(&bus_inbound_call));
    // An owner is the slot number plus one, so slot 0 writes 1 and the value 0 is left to mean a
    // free row.
    EXPECT_EQ(b->exports[0].owner, 1);
    EXPECT_EQ(b->exports[0].kind, 5);
    EXPECT_EQ(field(b->exports[0].name, 48), "speech_host");
    EXPECT_EQ(field(b->exports[0].value, 120), "1");
    EXPECT_EQ(b->exports[1].owner, 0);
    EXPECT_EQ(messages(),
              (std::vector<std::string>{
                  "bus: at 0x4f5250000000, mod slot 0 (generation 1), 1 export(s); 0 other mod(s) running"}));
}

TEST_F(BusAttach, FindingABlockNeverCreatesOne) {
    EXPECT_EQ(find_bus_block(), nullptr);
    MemoryRegion first = memory_region(reinterpret_cast<void*>(bus::candidate_address(0)));
    // The search has looked at this address and must leave it uncommitted; only an attach may
    // create a block.
    EXPECT_EQ(first.state, RegionState::NotCommitted);

    // Address 0 holds a foreign magic and address 1 is not mapped, so the search has to pass both
    // kinds of miss to reach the block at address 2.
    std::memcpy(&map_region(0)->magic, "NOTOURS!", 8);
    bus::Block* valid = map_region(2);
    write_header(valid);
    EXPECT_EQ(find_bus_block(), valid);
    EXPECT_EQ(bus_block(), valid); // cached for code without a context
    // The valid block stays mapped. With the cached pointer forgotten and VirtualQueryEx gone, an
    // address can no longer be checked, and the search must answer null instead of reading it
    // blindly.
    testing_only::forget_bus_block();
    standin::GameImports::clear_slot(GameImport::VirtualQueryEx);
    testing_only::reset_win32_cells();
    EXPECT_EQ(find_bus_block(), nullptr);
}

// Each case spoils the first address in one way and leaves the second free, so a correct attach
// always ends at candidate 1.
TEST_F(BusAttach, MovesOnFromAddressesItCannotUse) {
    struct Case {
        const char* what;
        void (*prepare)(bus::Block*);
        int prot;
        u64 size;
        // Sleeps expected before the address is given up; 0 means it is rejected at once.
        u64 sleeps;
    };
    // Only the block with the right magic and no ready flag is waited for, 49 sleeps long, since
    // its creator might still finish it. The read-only and the short region carry no header
    // either, yet cost no sleep: protection and size are judged before any waiting.
    const Case cases[] = {
        {"another layout's magic", [](bus::Block* b) { std::memcpy(&b->magic, "OTHERMAG", 8); }, PROT_READ | PROT_WRITE,
         bus::kBlockSize, 0},
        {"version 2 of this layout",
         [](bus::Block* b) {
             write_header(b);
             b->version = 2;
         },
         PROT_READ | PROT_WRITE, bus::kBlockSize, 0},
        {"a header with another size",
         [](bus::Block* b) {
             write_header(b);
             b->size = 0x1000;
         },
         PROT_READ | PROT_WRITE, bus::kBlockSize, 0},
        {"a block never made ready", [](bus::Block* b) { b->magic = bus::kMagicWord; }, PROT_READ | PROT_WRITE,
         bus::kBlockSize, 49},
        {"a read-only region", nullptr, PROT_READ, bus::kBlockSize, 0},
        {"a region shorter than a block", nullptr, PROT_READ | PROT_WRITE, 0x20000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        release_bus_blocks();
        reinstall({});
        bus::Block* first = map_region(0, PROT_READ | PROT_WRITE, c.size);
        ASSERT_NE(first, nullptr);
        if (c.prepare)
            c.prepare(first);
        // The protection is applied last because prepare writes into the region.
        mprotect(first, c.size, c.prot);
        BusAttachment att = bus_attach("ormel-vellmark", "0.5.8", kSpeech);
        EXPECT_EQ(att.state, BusState::Attached);
        EXPECT_EQ(reinterpret_cast<u64>(att.block), bus::candidate_address(1));
        EXPECT_EQ(host().sleep_calls(), c.sleeps);
    }
}

// The header appears during the third sleep. The attach must then take this block after exactly 3
// sleeps and not go on to the next address, which would leave two copies on separate blocks.
TEST_F(BusAttach, WaitsForACopyStillWritingTheHeader) {
    bus::Block* b = map_region(0);
    ASSERT_NE(b, nullptr);
    host().on_sleep([b](u64 calls) {
        if (calls == 3)
            write_header(b);
    });
    BusAttachment att = bus_attach("ormel-vellmark", "0.5.8", kSpeech);
    EXPECT_EQ(att.block, b);
    EXPECT_EQ(att.slot, 0u);
    EXPECT_EQ(host().sleep_calls(), 3u);
}

TEST_F(BusAttach, GivesUpWithItsReason) {
    struct Case {
        const char* what;
        bool taken;       // another copy's block holds the first address
        bool clear_alloc; // the game imports no VirtualAlloc
        bool clear_query; // nor VirtualQueryEx
        const char* line;
    };
    // In the first case a valid block exists and VirtualAlloc works, but without VirtualQueryEx
    // the taken address cannot be examined, so the attach ends with NoImports.
    const Case cases[] = {
        {"no query for a taken address", true, false, true,
         "bus: not available (NoImports); events and exports stay inside this mod"},
        {"neither function", false, true, true,
         "bus: not available (NoImports); events and exports stay inside this mod"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        release_bus_blocks();
        reinstall({});
        if (c.taken)
            write_header(map_region(0));
        if (c.clear_alloc)
            standin::GameImports::clear_slot(GameImport::VirtualAlloc);
        if (c.clear_query)
            standin::GameImports::clear_slot(GameImport::VirtualQueryEx);
        BusAttachment att = bus_attach("ormel-vellmark", "0.5.8", kSpeech);
        EXPECT_EQ(att.state, BusState::NotAttached);
        EXPECT_EQ(att.block, nullptr);
        EXPECT_EQ(messages(), std::vector<std::string>{c.line});
    }
    release_bus_blocks();
    reinstall({});
    // All four candidates hold a foreign magic, so there is neither a block to join nor a place to
    // create one. The reason becomes NoAddress, although both imports are present.
    for (u32 k = 0; k < 4; ++k)
        std::memcpy(&map_region(k)->magic, "NOTOURS!", 8);
    BusAttachment att = bus_attach("ormel-vellmark", "0.5.8", kSpeech);
    EXPECT_EQ(att.state, BusState::NotAttached);
    EXPECT_EQ(messages(),
              std::vector<std::string>{"bus: not available (NoAddress); events and exports stay inside this mod"});
}

TEST_F(BusAttach, ALoadedAgainModTakesBackItsSlot) {
    struct Case {
        u32 old_generation;
        u32 new_generation;
    };
    // The generation goes up by one at each load. From 0xFFFFFFFF it goes to 1 and skips 0,
    // because generation 0 marks a slot as free and another mod could then take it.
    for (Case c : {Case{7, 8}, Case{0xFFFFFFFF, 1}}) {
        release_bus_blocks();
        reinstall({});
        bus::Block* b = map_region(0);
        write_header(b);
        occupy_slot(b, 0, "ormel-other", 0);
        occupy_slot(b, 2, "ormel-vellmark", 0, c.old_generation);
        BusAttachment att = bus_attach("ormel-vellmark", "0.5.8", kSpeech);
        EXPECT_EQ(att.slot, 2u);
        EXPECT_EQ(b->mods[2].generation, c.new_generation);
        // Slot 1 is free and comes before slot 2, so its untouched generation shows that a
        // matching name wins over the first free slot.
        EXPECT_EQ(b->mods[1].generation, 0u);
    }
}

TEST_F(BusAttach, AModIdLongerThanItsFieldFindsItsSlotAgain) {
    // The field keeps the id cut to 47 bytes; a reload must still find that slot
    // and not count its own old slot as another mod.
    const std::string id = "ormel-" + std::string(60, 'x');
    BusAttachment first = bus_attach(id, "1", kSpeech);
    ASSERT_TRUE(first.attached());
    BusAttachment again = bus_attach(id, "1", kSpeech);
    EXPECT_EQ(again.slot, first.slot);
    // The second attach raised the generation of the same slot from 1 to 2 instead of opening slot
    // 1.
    EXPECT_EQ(again.block->mods[again.slot].generation, 2u);
    EXPECT_EQ(again.block->mods[1].generation, 0u);
    ASSERT_FALSE(messages().empty());
    EXPECT_TRUE(messages().back().ends_with("; 0 other mod(s) running")) << messages().back();
}

TEST_F(BusAttach, AFullModTableKeepsTheModOffTheBus) {
    bus::Block* b = map_region(0);
    write_header(b);
    for (u32 i = 0; i < 64; ++i)
        occupy_slot(b, i, format("mod-{}", i), 0);
    BusAttachment att = bus_attach("ormel-vellmark", "0.5.8", kSpeech);
    // No slot means not attached, but the block pointer is still handed out, so callers must test
    // the state and not the pointer before using a slot.
    EXPECT_EQ(att.state, BusState::NotAttached);
    EXPECT_EQ(att.block, b); // the shared words are still used
    EXPECT_EQ(bus_block(), b);
    EXPECT_EQ(b->exports[0].owner, 0);
    EXPECT_EQ(messages(),
              std::vector<std::string>{"bus: every mod slot is taken; events and exports stay inside this mod"});
    // Without a slot there is no owner number to write, so publishing stores nothing and reports
    // 0.
    EXPECT_EQ(bus_publish(att, kSpeech), 0u);
}

TEST_F(BusAttach, TextsAreCutToTheirFieldsOnCharacterBoundaries) {
    // 14 ASCII bytes and a two-byte character: the version field keeps 15 bytes at most.
    std::string version = "0.5.8-beta.123\xC3\xA9";
    // The two-byte character fills bytes 46 and 47, but the field keeps only 47 bytes plus a zero.
    // A plain cut would leave half a character, so the name ends after the 46 letters.
    std::string id = std::string(46, 'm') + "\xC3\xA9" + "tail";
    BusAttachment att = bus_attach(id, version, kSpeech);
    const bus::ModSlot& m = att.block->mods[att.slot];
    EXPECT_EQ(field(m.version, 16), "0.5.8-beta.123");
    EXPECT_EQ(m.version[15], 0);
    EXPECT_EQ(field(m.name, 48), std::string(46, 'm'));
    EXPECT_EQ(m.name[47], 0);
}

TEST_F(BusAttach, CountsOtherLiveModsAndReportsExportsThatDoNotFit) {
    host().advance_ms(10000);
    bus::Block* b = map_region(0);
    write_header(b);
    // At time 10000 this heartbeat is 1000 ms old and the one in slot 3 is 0 ms old, which gives
    // the 2 running mods in the log line.
    occupy_slot(b, 0, "ormel-alive", 9000);
    occupy_slot(b, 1, "ormel-stale", 5000); // 5000 ms old: no longer alive
    occupy_slot(b, 3, "ormel-alive-too", 10000);
    // Rows 1 to 511 belong to slot 0, leaving only row 0 free for the three exports.
    for (u32 i = 1; i < 512; ++i)
        b->exports[i].owner = 1;
    // The chord area counts as present only with this word; the leftover key bit below stands for
    // a former user of slot 2.
    b->chord_magic = bus::kChordMagicWord;
    b->chords[2].keys[1] = 0xFF;
    b->chords[2].refreshed_ms = 77;
    std::vector<BusValue> three = {{1, "a", "x"}, {1, "b", "y"}, {1, "c", "z"}};
    BusAttachment att = bus_attach("ormel-vellmark", "0.5.8", three);
    EXPECT_EQ(att.slot, 2u);
    EXPECT_EQ(b->chords[2].keys[1], 0u);       // the key words of a slot taken over start empty
    EXPECT_EQ(b->chords[2].refreshed_ms, 77u); // the time is not a key word
    EXPECT_EQ(messages(),
              (std::vector<std::string>{
                  "bus: only 1 of 3 exports fit",
                  "bus: at 0x4f5250000000, mod slot 2 (generation 1), 1 export(s); 2 other mod(s) running"}));
}

} // namespace
