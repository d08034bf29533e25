// Calls between mods over the bus: the entry other mods find in this mod's slot,
// the commands this mod exports to them, and calling another mod's entry.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/bus/attachment.h"
#include "ormel-rt/bus/values.h"
#include "ormel-rt/callable.h"
#include "ormel-rt/error.h"
#include "ormel/context.h"

namespace ormel {

// Answers of an inbound call.
namespace bus_code {
inline constexpr i32 kDone = 0;
inline constexpr i32 kNoSuchName = -1;
inline constexpr i32 kBusy = -2;
inline constexpr i32 kFailed = -3;
inline constexpr i32 kNotRunning = -4;
inline constexpr i32 kReplyTooLong = -5;
inline constexpr i32 kBadArguments = -6;
} // namespace bus_code

// The call kind that queues an action by name; every other kind runs a command.
inline constexpr u32 kBusQueueAction = 3;

using BusEntryFn = i32(ORMEL_MSABI*)(u32 kind, const u8* name, u64 name_len, const u8* args, u64 args_len, u8* reply,
                                     u64 capacity, u64* reply_len);

// The entry written into this mod's slot. Any thread may call it; it never waits.
ORMEL_MSABI i32 bus_inbound_call(u32 kind, const u8* name, u64 name_len, const u8* args, u64 args_len, u8* reply,
                                 u64 capacity, u64* reply_len);

using CommandHandler = Callable<Result<std::vector<EventValue>>(const CallCtx&, const std::vector<EventValue>&)>;

// A command this mod exports: published under its name with its declared kind and
// text, run by inbound calls.
struct ExportedCommand {
    std::string name;
    u8 kind = 0;
    std::string text;
    CommandHandler handler;
};

// The process-wide command list (start-up hands the mod's commands over here).
void install_exported_commands(std::vector<ExportedCommand> commands);
// The commands as (kind, name, text), in order, for the export list.
std::vector<ExportedCommand>* exported_commands();
// Frees the list, as unload does (the commands no longer run).
void release_exported_commands();

struct ModCallAnswer {
    i32 code = 0;
    std::string reply;
};

// Calls `mod`'s inbound entry when that mod is alive and its entry still lies in
// executable memory. NoSuchExport when there is no such callable mod or this mod
// holds no slot.
Result<ModCallAnswer> call_mod_entry(const BusAttachment& bus, std::string_view mod, u32 kind, std::string_view name,
                                     std::span<const u8> args, u64 capacity, u64 now_ms);

#if ORMEL_TEST_SEAMS
namespace testing_only {
void reset_exported_commands();
} // namespace testing_only
#endif

} // namespace ormel
