// The script-command handlers of the library's binding against the stand-in game's
// own table: the call record, the handlers at fixed offsets, the profile commands
// by hash and the measured build's image view.
#include "tests/unit/ormel-rt/game_build/compare.h"

#include <cstring>

#include "ormel-rt/engine/command.h"
#include "ormel-rt/game_build/commands.h"
#include "standin/game/layout/commands.h"

namespace {

namespace gb = ormel::game_build;
namespace sc = standin::layout::commands;
using binding_test::expect_functions;
using ormel::u64;

const sc::CommandSlot& command(sc::Cmd c) { return sc::kCommands[static_cast<int>(c)]; }

TEST(BindingCommands, FunctionOffsets) {
    expect_functions<sc::Fn>({{gb::kFnRelationshipGroupKnown, sc::Fn::RelationshipGroupKnown}}, sc::kFunctions);
}

TEST(BindingCommands, CommandsAtFixedOffsetsAndByHash) {
    // The record's place in the library's array decides its command: 0 is the relationship group,
    // 1 the default group. Both handlers are expected to begin with the same 16 bytes.
    for (int i = 0; i < 2; ++i) {
        const gb::CommandRecord& r = gb::kRelationshipRecords[i];
        const sc::CommandSlot& c = command(i == 0 ? sc::Cmd::SetPedRelationshipGroup
                                                  : sc::Cmd::SetPedDefaultRelationshipGroup);
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.handler, c.rva);
        EXPECT_EQ(r.hash, c.hash);
        EXPECT_EQ(r.hash_load_offset, c.hash_load_rva);
        EXPECT_EQ(0, std::memcmp(r.prologue.data(), sc::kRelationshipPrologue, 16));
    }
    EXPECT_EQ(gb::kCmdDisableControl, command(sc::Cmd::DisableControl).rva);
    EXPECT_EQ(gb::kCmdControlActive, command(sc::Cmd::ControlActive).rva);

    const u64 library_hashes[] = {gb::kHashReadProfileStat, gb::kHashWriteProfileStat, gb::kHashPrepareProfileStat,
                                  gb::kHashProfileStatBefore};
    ASSERT_EQ(std::size(sc::kHashedCommands), std::size(library_hashes));
    for (size_t i = 0; i < std::size(library_hashes); ++i)
        EXPECT_EQ(library_hashes[i], sc::kHashedCommands[i].hash) << sc::kHashedCommands[i].name;
}

TEST(BindingCommands, CallRecord) {
    EXPECT_EQ(gb::kCallArgsField, offsetof(sc::CommandCall, args));
    EXPECT_EQ(gb::kCallResultsField, offsetof(sc::CommandCall, results));
    EXPECT_EQ(gb::kCallArgCountField, offsetof(sc::CommandCall, arg_count));
    EXPECT_EQ(gb::kCallResultCountField, offsetof(sc::CommandCall, result_count));
    // Equal sizes also catch a member added at the end, which the four offsets above would not
    // show.
    EXPECT_EQ(sizeof(ormel::CommandCall), sizeof(sc::CommandCall));
}

TEST(BindingCommands, TheMeasuredImageView) {
    EXPECT_EQ(gb::kFallbackCodeStart, sc::kTextRva);
    EXPECT_EQ(gb::kFallbackCodeEnd, sc::kTextEnd);
    EXPECT_EQ(gb::kFallbackExceptionTable, sc::kExceptionTableRva);
    EXPECT_EQ(gb::kFallbackExceptionCount, sc::kFixedExceptionCount);
    EXPECT_EQ(0, std::memcmp(gb::kRelationshipHandlerPrologue.data(), sc::kRelationshipPrologue, 16));
}

} // namespace
