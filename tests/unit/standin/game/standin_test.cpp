// The stand-in game itself: what it does when the library calls something it does
// not know, calls it from the wrong thread, or calls it in a way the game would not
// take.
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <thread>

#include "tests/unit/host_fixture.h"
#include "ormel-rt/engine/command.h"
#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/commands.h"
#include "ormel-rt/game_build/mod_commands.h"
#include "ormel-rt/game_build/spawning.h"
#include "ormel-rt/game_build/tasks.h"
#include "ormel-rt/game_build/world.h"
#include "ormel-rt/game_build/inventory.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/handles.h"
#include "standin/game/game.h"

namespace {

using namespace ormel;

class GameStandIn : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        game_ = std::make_unique<standin::Game>();
        ORMEL_LINK.image_base = game_->base();
    }
    void TearDown() override {
        game_.reset();
        ORMEL_LINK.image_base = 0;
        HostFixture::TearDown();
    }
    std::unique_ptr<standin::Game> game_;
};

using GameStandInDeathTest = GameStandIn;

TEST_F(GameStandInDeathTest, AnUnknownOffsetFailsLoudlyWithTheOffset) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using Fn = void(ORMEL_MSABI*)();
    // A page the stand-in never committed, a byte of int3 in one of its code pages, and data.
    EXPECT_DEATH(game_function<Fn>(0x123450)(), "call of unknown game offset 0x123450");
    EXPECT_DEATH(game_function<Fn>(0x2A6540)(), "call of unknown game offset 0x2a6540");
    EXPECT_DEATH(
        {
            volatile u64 value = game_read<u64>(game_image_base() + 0x8000000);
            (void)value;
        },
        "access to unknown game offset 0x8000000");
}

// Every handler takes exactly its command's argument words and fills exactly its
// results: a call record with another count stops the program with the command's name.
TEST_F(GameStandInDeathTest, ACallRecordWithTheWrongCountsIsRefused) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    namespace gb = game_build;
    auto p = game_->spawn(standin::Kind::Ped, {{1, 2, 3}});
    const Handle ped = script_handle(entity_of_object(EntityKind::Ped, p.object).value()).value();
    auto by_hash = [&](u64 hash) { return game_->hashed_handler_rva(hash); };
    struct Case {
        const char* message;
        std::function<void()> call;
    };
    const Case cases[] = {
        // Result counts, one command of each table.
        {"control_active fills 1 result words, not 0",
         [&] { call_command_at(gb::kCmdControlActive, CommandArgs().push_u32(0).push_u32(1), 0); }},
        {"task_status fills 1 result words, not 2",
         [&] { call_command_at(gb::kCmdTaskStatus, CommandArgs().push(ped).push_u32(21), 2); }},
        {"new_outfit fills 1 result words, not 0", [&] { call_command_at(gb::kCmdNewOutfit, CommandArgs(), 0); }},
        {"camera_fov fills 1 result words, not 2", [&] { call_command_at(gb::kGameCamera.fov, CommandArgs(), 2); }},
        {"read_profile_stat fills 1 result words, not 0",
         [&] { call_command_at(by_hash(gb::kHashReadProfileStat), CommandArgs().push_u32(7), 0); }},
        {"write_profile_stat fills 0 result words, not 1",
         [&] { call_command_at(by_hash(gb::kHashWriteProfileStat), CommandArgs().push_u32(7).push_f32(1), 1); }},
        {"set_vehicle_on_wheels fills 1 result words, not 0",
         [&] {
             call_command_at(by_hash(gb::kHashSetVehicleOnWheels), CommandArgs().push(ped).push_words({0, 0, 0}), 0);
         }},
        // Argument counts of the relationship, control and profile handlers.
        {"set_ped_relationship_group takes 3 argument words, not 2",
         [&] { call_command_at(gb::kRelationshipRecords[0].handler, CommandArgs().push(ped), 0); }},
        {"set_ped_default_relationship_group takes 3 argument words, not 4",
         [&] {
             call_command_at(gb::kRelationshipRecords[1].handler, CommandArgs().push(ped).push_words({1, 2}), 0);
         }},
        {"disable_control takes 3 argument words, not 2",
         [&] { call_command_at(gb::kCmdDisableControl, CommandArgs().push_u32(0).push_u32(1), 0); }},
        {"control_active takes 2 argument words, not 1",
         [&] { call_command_at(gb::kCmdControlActive, CommandArgs().push_u32(1), 1); }},
        {"read_profile_stat takes 1 argument words, not 0",
         [&] { call_command_at(by_hash(gb::kHashReadProfileStat), CommandArgs(), 1); }},
        {"write_profile_stat takes 2 argument words, not 1",
         [&] { call_command_at(by_hash(gb::kHashWriteProfileStat), CommandArgs().push_u32(7), 0); }},
    };
    for (const Case& c : cases)
        EXPECT_DEATH(c.call(), c.message);
}

// Giving a vehicle creation record back takes writes into it between the calls; a
// write left out is counted among the game's bad releases, each on its own.
TEST_F(GameStandIn, AVehicleRecordGivenBackWithoutAWriteTheReleaseWantsIsReported) {
    namespace gb = game_build;
    using RecordFn = void(ORMEL_MSABI*)(u8 * record);
    using ValueFn = void(ORMEL_MSABI*)(u64 value);
    struct Case {
        u64 left_out; // 0: every write made
        const char* report;
    };
    const Case cases[] = {
        {0, nullptr},
        {gb::kVehicleRecordRelease350Field, "vehicle record part released before it was releasable"},
        {gb::kVehicleRecordRelease158Field, "vehicle record: 0x158 not 0x10 when its block at 0x148 went back"},
        {gb::kVehicleRecordRelease144Field, "vehicle record: 0x144 not 0 when its block at 0x148 went back"},
        {gb::kVehicleRecordRelease140Field, "vehicle record: 0x140 not 0 when its value at 0x130 went back"},
        {gb::kVehicleRecordRelease148Field, "vehicle record: 0x148 not 0 when its value at 0x130 went back"},
        {gb::kVehicleRecordReleaseCCField, "vehicle record: 0xcc not 0 when its block at 0xd0 went back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left_out);
        game_.reset();
        game_ = std::make_unique<standin::Game>();
        ORMEL_LINK.image_base = game_->base();
        // From the heap: g++ 12 misplaces a realigned stack frame's locals after an ms_abi call.
        std::vector<u8> storage(gb::kVehicleRecordBytes + gb::kVehicleRecordAlign);
        u8* record = storage.data() + (-reinterpret_cast<uintptr_t>(storage.data()) & (gb::kVehicleRecordAlign - 1));
        auto put = [&](u64 field, u64 value, usize width) {
            if (field != c.left_out)
                std::memcpy(record + field, &value, width);
        };
        auto get = [&](u64 field) {
            u64 v;
            std::memcpy(&v, record + field, 8);
            return v;
        };
        game_function<RecordFn>(gb::kFnPrepareVehicleRecord)(record);
        put(gb::kVehicleRecordRelease350Field, gb::kVehicleRecordRelease350Value, 8);
        game_function<RecordFn>(gb::kFnReleaseVehicleRecordPart)(record + gb::kVehicleRecordRelease280Field);
        put(gb::kVehicleRecordRelease158Field, gb::kVehicleRecordRelease158Value, 8);
        put(gb::kVehicleRecordRelease144Field, 0, 4);
        game_function<ValueFn>(gb::kFnReleaseVehicleRecordBlock)(get(gb::kVehicleRecordRelease148Field));
        put(gb::kVehicleRecordRelease140Field, 0, 4);
        put(gb::kVehicleRecordRelease148Field, 0, 8);
        game_function<ValueFn>(gb::kFnReleaseVehicleRecordValue)(get(gb::kVehicleRecordRelease130Field));
        put(gb::kVehicleRecordReleaseCCField, 0, 4);
        game_function<ValueFn>(gb::kFnReleaseVehicleRecordBlock)(get(gb::kVehicleRecordReleaseD0Field));

        std::map<std::string, std::int64_t> expected;
        if (c.report)
            expected[c.report] = 1;
        if (c.left_out == gb::kVehicleRecordRelease350Field)
            expected["vehicle record part"] = 1; // the part the game refused stays out
        EXPECT_EQ(game_->unreleased(), expected);
    }
}

// The ped creation record comes zeroed, and what neither the preparation nor the
// caller's flags fill stays zero until the ped is created.
TEST_F(GameStandInDeathTest, APedCreationRecordThatIsNotZeroedIsRefused) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    namespace gb = game_build;
    using PrepareFn = void(ORMEL_MSABI*)(u8 * record, const u32* index, const float* placement);
    using CreateFn = u64(ORMEL_MSABI*)(u8 * record);
    const u32 index = 0x1000;
    const float placement[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 0};
    std::vector<u8> record(gb::kPedRecordBytes);
    auto prepare = [&] { game_function<PrepareFn>(gb::kFnPreparePedRecord)(record.data(), &index, placement); };
    auto create = [&] {
        auto put = [&](u64 field, auto value) { std::memcpy(record.data() + field, &value, sizeof value); };
        put(gb::kPedRecordField00, gb::kPedRecordValue00);
        put(gb::kPedRecordField04, gb::kPedRecordValue04);
        put(gb::kPedRecordField08, gb::kPedRecordValue08);
        put(gb::kPedRecordField60, gb::kPedRecordValue60);
        put(gb::kPedRecordField64, gb::kPedRecordValue64);
        put(gb::kPedRecordField69, gb::kPedRecordValue69);
        game_function<CreateFn>(gb::kFnCreatePed)(record.data());
    };

    record[0x3FF] = 1;
    EXPECT_DEATH(prepare(), "prepare_ped_record: the record does not come zeroed");
    record[0x3FF] = 0;
    prepare();
    const std::vector<u8> prepared = record;
    for (u64 stray : {0x02, 0x0A, 0x50, 0x61, 0x6A, 0x118, 0x138, 0x3FF}) {
        SCOPED_TRACE(stray);
        record = prepared;
        record[stray] = 0x5A;
        char message[64];
        std::snprintf(message, sizeof message, "create_ped: the record's byte at %#llx is not zero",
                      static_cast<unsigned long long>(stray));
        EXPECT_DEATH(create(), message);
    }
    // Only the preparation's parts and the flags: the game goes on (and, with no such model, creates nothing).
    record = prepared;
    create();
}

TEST_F(GameStandIn, CallsFromAnotherThreadAreCounted) {
    auto p = game_->spawn(standin::Kind::Ped, {{1, 2, 3}});
    const Entity e = entity_of_object(EntityKind::Ped, p.object).value();
    EXPECT_TRUE(entity_health(e).is_ok());
    EXPECT_EQ(game_->foreign_thread_calls(), 0u);
    std::thread other([&] { (void)entity_health(e); });
    other.join();
    EXPECT_EQ(game_->foreign_thread_calls(), 1u);
}

} // namespace
