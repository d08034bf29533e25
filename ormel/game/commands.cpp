/*
 * Packs arguments for script commands and turns the answers into results. The profile functions
 * take a handler that was already looked up and answer NotFound without one, while the others call
 * at fixed offsets from game_build.
 */
#include "ormel/game/commands.h"

#include "ormel-rt/engine/engine.h"
#include "ormel/game/entities/handles.h"

namespace ormel {

namespace gb = game_build;

namespace {

using GroupKnownFn = u64(ORMEL_MSABI*)(u32 group_hash);

} // namespace

Result<i32> read_profile_stat_with(std::optional<u64> handler, u32 value_hash) {
    CommandArgs args;
    args.push_hash(value_hash);
    const CommandAnswer answer = call_handler_if_found(handler, args, 1);
    if (!answer.found)
        return Error::not_found();
    return answer.results.i32_at(0);
}

Status write_profile_stat_with(std::optional<u64> handler, u32 value_hash, float value) {
    CommandArgs args;
    args.push_hash(value_hash).push_f32(value);
    if (!call_handler_if_found(handler, args, 0).found)
        return Error::not_found();
    return {};
}

// Every check that can fail comes before the first command, so an error leaves the ped's groups as
// they were. script_handle checks the reference once more, after the game was asked about the
// group.
Status set_ped_relationship_group(const Ped& ped, u32 group_hash) {
    // A stale ped never reaches the game, not even to ask about the group.
    TRY(check_reference(ped));
    if (game_function<GroupKnownFn>(gb::kFnRelationshipGroupKnown)(group_hash) == 0)
        return Error::not_found();
    const Handle handle = TRY(script_handle(ped));
    // Each record's command gets the same two arguments, the ped's handle and the group, in the
    // order of the table.
    for (const gb::CommandRecord& record : gb::kRelationshipRecords) {
        CommandArgs args;
        args.push(handle).push_hash(group_hash);
        call_command_at(record.handler, args, 0);
    }
    return {};
}

void disable_game_control(u32 control_hash) {
    CommandArgs args;
    args.push_u32(0).push_hash(control_hash).push_u32(1);
    call_command_at(gb::kCmdDisableControl, args, 0);
}

bool game_control_active(u32 control_hash) {
    CommandArgs args;
    args.push_u32(0).push_hash(control_hash);
    return call_command_at(gb::kCmdControlActive, args, 1).bool_at(0);
}

} // namespace ormel
