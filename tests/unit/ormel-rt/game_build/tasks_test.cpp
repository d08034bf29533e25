// Tasks, vehicles and seats: the library's binding against the stand-in game's own
// table, entry by entry.
#include "tests/unit/ormel-rt/game_build/compare.h"

#include "ormel-rt/game_build/tasks.h"
#include "standin/game/layout/tasks.h"

namespace {

namespace gb = ormel::game_build;
namespace st = standin::layout::tasks;
using binding_test::expect_functions;
using binding_test::expect_slots;

TEST(BindingTasks, FunctionOffsets) {
    expect_functions<st::Fn>(
        {
            {gb::kFnPaintRecordOfDrawable, st::Fn::PaintRecordOfDrawable},
            {gb::kFnDamageRecordOf, st::Fn::DamageRecordOf},
            {gb::kFnRestoreVehicle, st::Fn::RestoreVehicle},
            {gb::kFnPartsRecordOfId, st::Fn::PartsRecordOfId},
            {gb::kFnRestorePart, st::Fn::RestorePart},
            {gb::kFnRestorePaint, st::Fn::RestorePaint},
            {gb::kFnVehicleHasSeats, st::Fn::VehicleHasSeats},
            {gb::kFnSeatManagerOfId, st::Fn::SeatManagerOfId},
            {gb::kFnPedSeatsByVehicle, st::Fn::PedSeatsByVehicle},
            {gb::kFnVehicleSeatUsable, st::Fn::VehicleSeatUsable},
            {gb::kFnPedCanUseSeat, st::Fn::PedCanUseSeat},
            {gb::kFnSeatPed, st::Fn::SeatPed},
        },
        st::kFunctions);
}

TEST(BindingTasks, CommandsAtFixedOffsets) {
    expect_slots<st::Cmd>(
        {
            {gb::kCmdTaskStatus, st::Cmd::TaskStatus},
            {gb::kCmdTaskGoTo, st::Cmd::TaskGoTo},
            {gb::kCmdTaskGoToEntity, st::Cmd::TaskGoToEntity},
            {gb::kCmdTaskFollowEntity, st::Cmd::TaskFollowEntity},
            {gb::kCmdTaskAttack, st::Cmd::TaskAttack},
            {gb::kCmdTaskEnterVehicle, st::Cmd::TaskEnterVehicle},
            {gb::kCmdTaskStandStill, st::Cmd::TaskStandStill},
            {gb::kCmdTaskWaitBy, st::Cmd::TaskWaitBy},
            {gb::kCmdTaskWander, st::Cmd::TaskWander},
            {gb::kCmdCancelPedTasks, st::Cmd::CancelPedTasks},
            {gb::kCmdTaskCruise, st::Cmd::TaskCruise},
            {gb::kCmdTaskDriveTo, st::Cmd::TaskDriveTo},
            {gb::kCmdVehiclePassengerSeats, st::Cmd::VehiclePassengerSeats},
            {gb::kCmdVehicleDoorCount, st::Cmd::VehicleDoorCount},
            {gb::kCmdVehicleDoorValue, st::Cmd::VehicleDoorValue},
            {gb::kCmdIsSeatFree, st::Cmd::IsSeatFree},
            {gb::kCmdSeatOccupant, st::Cmd::SeatOccupant},
            {gb::kCmdSetVehicleEngine, st::Cmd::SetVehicleEngine},
            {gb::kCmdSetVehiclePaintRgb, st::Cmd::SetVehiclePaintRgb},
            {gb::kCmdScriptHealth, st::Cmd::ScriptHealth},
            {gb::kCmdVehicleSeatLayout, st::Cmd::VehicleSeatLayout},
        },
        st::kCommands);
}

TEST(BindingTasks, DataOffsets) { expect_slots<st::Data>({{gb::kDamageHost, st::Data::DamageHost}}, st::kData); }

TEST(BindingTasks, VehicleRecordsSeatsAndTasks) {
    EXPECT_EQ(gb::kPaintRedField, offsetof(st::PaintRecord, rgb));
    EXPECT_EQ(gb::kPaintGreenField, offsetof(st::PaintRecord, rgb) + 4);
    EXPECT_EQ(gb::kPaintBlueField, offsetof(st::PaintRecord, rgb) + 8);
    EXPECT_EQ(gb::kDamageFlagsField, offsetof(st::DamageRecord, flags));
    EXPECT_EQ(gb::kPartsCountField, offsetof(st::PartsRecord, count));
    EXPECT_EQ(gb::kPartsListField, offsetof(st::PartsRecord, list));
    EXPECT_EQ(gb::kPartBytes, sizeof(st::Part));
    EXPECT_EQ(gb::kSeatManagerFlagsField, offsetof(st::SeatManager, flags));
    EXPECT_EQ(gb::kSeatManagerBusyBit, st::kSeatManagerBusy);
    EXPECT_EQ(gb::kPedRecordSeatChangeField, st::kPedRecordSeatRequest);
    EXPECT_EQ(gb::kNoSeatChange, st::kNoSeatRequest);

    EXPECT_EQ(gb::kTaskStatusFinished, st::kTaskDone);
    EXPECT_EQ(gb::kTaskEnterVehicle, st::kTypeEnterVehicle);
    EXPECT_EQ(gb::kTaskGoTo, st::kTypeGoTo);
    EXPECT_EQ(gb::kTaskAttack, st::kTypeAttack);
    EXPECT_EQ(gb::kTaskFollowEntity, st::kTypeFollow);
    EXPECT_EQ(gb::kTaskStandStill, st::kTypeStandStill);
    EXPECT_EQ(gb::kTaskWander, st::kTypeWander);
}

} // namespace
