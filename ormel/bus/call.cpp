/*
 * Carries calls between mods in both directions and owns the list of commands this mod exports. An
 * inbound call either queues an action name for a later tick or, holding the busy flag, checks the
 * runtime, the name and the arguments and runs the matching handler on the caller's thread. An
 * outbound call looks up the other mod's entry address under the bus lock and calls it after the
 * lock is gone. Results travel as a bus_code number plus reply bytes in a buffer the caller
 * supplies.
 */
#include "ormel/bus/call.h"

#include "ormel-rt/bus/block.h"
#include "ormel-rt/bus/fields.h"
#include "ormel-rt/bus/tables.h"
#include "ormel-rt/host/log.h"
#include "ormel-rt/text/utf8.h"
#include "ormel/profile.h"
#include "ormel/runtime.h"

namespace ormel {

namespace {

// Null until the first install and again after release. This file owns the vector and frees it in
// release_exported_commands.
constinit std::vector<ExportedCommand>* g_commands = nullptr;

struct Outcome {
    i32 code;
    std::string reply;
};

// A pointer and length from the caller; a null pointer only goes with length 0.
bool bytes_of(const u8* p, u64 n, std::string_view* out) {
    if (p == nullptr && n != 0)
        return false;
    *out = std::string_view(reinterpret_cast<const char*>(p), p ? n : 0);
    return true;
}

// Finds the command by exact name; the first match wins. The reply holds the encoded values on
// success and the error text on failure.
Outcome run_command(RuntimeState& state, std::string_view name, const std::vector<EventValue>& args) {
    if (!g_commands)
        return {bus_code::kNoSuchName, {}};
    usize index = 0;
    while (index < g_commands->size() && (*g_commands)[index].name != name)
        ++index;
    if (index == g_commands->size())
        return {bus_code::kNoSuchName, {}};
    // The handler is moved out for the length of the call, so an empty handler in the list means
    // it is running, and a nested call to the same command gets kBusy. It goes back only if the
    // same index still has this name and an empty handler; otherwise a newly installed handler
    // would be overwritten.
    CommandHandler handler = std::move((*g_commands)[index].handler);
    if (!handler)
        return {bus_code::kBusy, {}}; // already running
    ProfileSample sample(state.context);
    Result<std::vector<EventValue>> r = handler.call(CallCtx{state.context, now_ms()}, args);
    sample.finish("export:", name);
    // The command list may have been replaced while the handler ran.
    if (index < g_commands->size() && (*g_commands)[index].name == name && !(*g_commands)[index].handler)
        (*g_commands)[index].handler = std::move(handler);
    if (r.is_error())
        return {bus_code::kFailed, r.error().display()};
    return {bus_code::kDone, encode_event_payload(r.value())};
}

// Runs with the busy flag held. A null pointer with a length counts as bad bytes.
Outcome answer_command(const u8* name_ptr, u64 name_len, const u8* args_ptr, u64 args_len) {
    RuntimeCell& cell = runtime_cell();
    if (cell.tag != RuntimeTag::Running || !cell.state)
        return {bus_code::kNotRunning, {}};
    std::string_view name, args;
    if (!bytes_of(name_ptr, name_len, &name) || !valid_utf8(name))
        return {bus_code::kNoSuchName, {}};
    // Stays empty both for a null pointer with a length and for bytes that do not decode, so the
    // two cases share kBadArguments.
    std::optional<std::vector<EventValue>> values;
    if (bytes_of(args_ptr, args_len, &args))
        values = decode_event_payload(args);
    if (!values)
        return {bus_code::kBadArguments, {}};
    // The handler receives this context through CallCtx, so a call that arrives while it is
    // borrowed is turned away rather than run.
    if (cell.state->context.is_borrowed())
        return {bus_code::kBusy, {}};
    return run_command(*cell.state, name, *values);
}

// With a null target the capacity was set to 0, so `from` is empty here and the loop does not
// touch `to`.
void copy_bytes(u8* to, std::string_view from) {
    for (usize i = 0; i < from.size(); ++i)
        to[i] = static_cast<u8>(from[i]);
}

bool entry_executable(u64 entry) { return region_executable(memory_region(reinterpret_cast<const void*>(entry))); }

} // namespace

ORMEL_MSABI i32 bus_inbound_call(u32 kind, const u8* name_ptr, u64 name_len, const u8* args_ptr, u64 args_len, u8* reply,
                                 u64 capacity, u64* reply_len) {
    // Cleared before any return, so a call that ends early reports a reply length of 0.
    if (reply_len)
        *reply_len = 0;
    if (reply == nullptr)
        capacity = 0;
    // This path does not take the busy flag. kDone means the name was queued, not that the action
    // ran or even exists; pending_action_names matches it later.
    if (kind == kBusQueueAction) {
        std::string_view name;
        if (!bytes_of(name_ptr, name_len, &name) || !valid_utf8(name))
            return bus_code::kNoSuchName;
        if (!link_ready())
            return bus_code::kNotRunning;
        queue_pending_action(name);
        return bus_code::kDone;
    }
    if (!try_take_busy())
        return bus_code::kBusy;
    Outcome out = answer_command(name_ptr, name_len, args_ptr, args_len);
    // Every answer gives the flag back, and before the reply is copied.
    release_busy();
    // With a capacity of 8 and a reply of 20 bytes, a finished command gives kReplyTooLong and no
    // bytes, although its handler has already run. An error text is cut to fit instead, so kFailed
    // still reaches the caller.
    if (out.reply.size() > capacity) {
        if (out.code != bus_code::kFailed)
            return bus_code::kReplyTooLong;
        out.reply = std::string(cut_at_char_boundary(out.reply, capacity));
    }
    copy_bytes(reply, out.reply);
    if (reply_len)
        *reply_len = out.reply.size();
    return out.code;
}

// A second install replaces the contents and keeps the vector object, so a pointer from
// exported_commands holds until release, while pointers to its elements do not.
void install_exported_commands(std::vector<ExportedCommand> commands) {
    if (!g_commands)
        g_commands = new std::vector<ExportedCommand>();
    *g_commands = std::move(commands);
}

std::vector<ExportedCommand>* exported_commands() { return g_commands; }

void release_exported_commands() {
    delete g_commands;
    g_commands = nullptr;
}

Result<ModCallAnswer> call_mod_entry(const BusAttachment& att, std::string_view mod, u32 kind, std::string_view name,
                                     std::span<const u8> args, u64 capacity, u64 now_ms) {
    if (!att.attached())
        return Error::no_such_export();
    // Stays 0 when no slot has the name or when the slot found is not alive; both end as
    // no_such_export.
    u64 entry = 0;
    {
        bus::Block* b = att.block;
        BusLock lock(b);
        const std::string_view wanted = bus::name_field_form(mod, bus::kNameField);
        for (const bus::ModSlot& m : b->mods) {
            u32 generation = bus::load(m.generation);
            // A free slot may still hold an old name, so generation 0 is ruled out before the name
            // counts.
            if (generation == 0 || bus::fixed_field_text(m.name) != wanted)
                continue;
            if (bus_slot_alive(generation, bus::load(m.last_seen), now_ms))
                entry = bus::load(m.entry);
            // The first taken slot with this name decides, even when it is not alive; later slots
            // are not tried.
            break;
        }
    }
    if (entry == 0 || !entry_executable(entry))
        return Error::no_such_export();
    std::string reply(capacity, '\0');
    u64 reply_len = 0;
    // The lock ended with the block above, so the other mod's code does not run while this mod
    // holds the bus lock.
    auto fn = reinterpret_cast<BusEntryFn>(entry);
    i32 code = fn(kind, reinterpret_cast<const u8*>(name.data()), name.size(), args.data(), args.size(),
                  reinterpret_cast<u8*>(reply.data()), capacity, &reply_len);
    // The length is written by the other mod, so it is capped at the buffer: 300 reported for a
    // capacity of 256 leaves 256 bytes.
    reply.resize(reply_len < capacity ? reply_len : capacity);
    return ModCallAnswer{code, std::move(reply)};
}

#if ORMEL_TEST_SEAMS
namespace testing_only {
void reset_exported_commands() { release_exported_commands(); }
} // namespace testing_only
#endif

} // namespace ormel
