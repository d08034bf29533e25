// Script commands the framework calls: by hash through the mod context's command
// table (profile values and the mod's own wrappers), and at fixed offsets
// (relationship groups, game controls).
#pragma once

#include <concepts>
#include <optional>

#include "ormel-rt/engine/command.h"
#include "ormel-rt/engine/command_table.h"
#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/error.h"
#include "ormel-rt/game_build/commands.h"
#include "ormel/game/entities/entity.h"

namespace ormel {

// A context cell whose value keeps the command table (the mod context).
template <typename Cell>
concept CommandTableCell = requires(Cell& cell) {
    { cell.borrow()->command_table } -> std::same_as<CommandTable&>;
};

// The handler's address. Borrows the context exclusively for the lookup only (a
// lookup while it is borrowed is a fatal stop); the first lookup builds the table.
template <CommandTableCell Cell>
std::optional<u64> command_handler_by_hash(Cell& context, u64 hash) {
    auto ctx = context.borrow();
    return ctx->command_table.handler(hash);
}

struct CommandAnswer {
    bool found = false;
    CommandResults results;
};

// Not found: no call. Found: the call, and its result words.
inline CommandAnswer call_handler_if_found(std::optional<u64> handler, const CommandArgs& args, u32 result_count) {
    if (!handler)
        return {};
    return {true, call_command_handler(*handler, args, result_count)};
}

template <CommandTableCell Cell>
CommandAnswer call_command_by_hash(Cell& context, u64 hash, const CommandArgs& args, u32 result_count) {
    return call_handler_if_found(command_handler_by_hash(context, hash), args, result_count);
}

// Profile values; NotFound when the game build has no such command. The value
// written is one write_profile_stat has found finite.
Result<i32> read_profile_stat_with(std::optional<u64> handler, u32 value_hash);
Status write_profile_stat_with(std::optional<u64> handler, u32 value_hash, float value);

template <CommandTableCell Cell>
Result<i32> read_profile_stat(Cell& context, u32 value_hash) {
    return read_profile_stat_with(command_handler_by_hash(context, game_build::kHashReadProfileStat), value_hash);
}

// InvalidArgument for a value that is not finite, before the command is looked up.
template <CommandTableCell Cell>
Status write_profile_stat(Cell& context, u32 value_hash, float value) {
    if (!math::finite(value))
        return Error::invalid_argument("profile values must be finite");
    return write_profile_stat_with(command_handler_by_hash(context, game_build::kHashWriteProfileStat), value_hash,
                                   value);
}

// Puts the ped into the group and makes it the ped's default group. NotFound
// when the game does not know the group.
Status set_ped_relationship_group(const Ped& ped, u32 group_hash);

// Holds a game control back for this frame; it has to be asked again every frame.
void disable_game_control(u32 control_hash);
bool game_control_active(u32 control_hash);

inline constexpr u32 boarding_blocked_control = game_build::kBoardingBlockedControl;

} // namespace ormel
