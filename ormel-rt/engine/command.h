// Script commands: the argument block, the call record a handler reads, and calls
// of a handler at a fixed offset or at an address found by hash.
#pragma once

#include <bit>
#include <initializer_list>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel-rt/game_build/commands.h"

namespace ormel {

inline constexpr u64 kCommandArgWords = 32;

// Up to 32 argument words, appended in the order of the command's parameters.
// More than 32 is a broken invariant (no game data can cause it).
class CommandArgs {
public:
    CommandArgs() = default;

    CommandArgs& push_word(u64 word);
    CommandArgs& push_words(std::initializer_list<u64> words);
    // Two words: x | y << 32, then z.
    CommandArgs& push(const Vec3& v);
    CommandArgs& push(const Handle& h) { return push_words({h.words[0], h.words[1]}); }
    CommandArgs& push_f32(float v) { return push_word(std::bit_cast<u32>(v)); }
    // Zero-extended: -1 is 0x00000000FFFFFFFF.
    CommandArgs& push_i32(i32 v) { return push_word(static_cast<u32>(v)); }
    CommandArgs& push_u32(u32 v) { return push_word(v); }
    CommandArgs& push_hash(u32 v) { return push_word(v); }
    CommandArgs& push_bool(bool v) { return push_word(v ? 1 : 0); }
    // An address the command writes into.
    CommandArgs& push_address(const void* p) { return push_word(reinterpret_cast<u64>(p)); }

    u64 count() const { return count_; }
    const u64* words() const { return words_; }

private:
    u64 words_[kCommandArgWords] = {};
    u64 count_ = 0;
};

// The record a handler receives (by address, as its only argument).
struct CommandCall {
    u64 args;
    u64 results;
    u32 arg_count;
    u32 result_count;
};
static_assert(offsetof(CommandCall, args) == game_build::kCallArgsField);
static_assert(offsetof(CommandCall, results) == game_build::kCallResultsField);
static_assert(offsetof(CommandCall, arg_count) == game_build::kCallArgCountField);
static_assert(offsetof(CommandCall, result_count) == game_build::kCallResultCountField);

using CommandHandlerFn = void(ORMEL_MSABI*)(CommandCall* call);

// The eight result words after a call, with the readings the operations use.
struct CommandResults {
    u64 words[game_build::kCallResultWords] = {};

    i32 i32_at(u32 i) const { return static_cast<i32>(static_cast<u32>(words[i])); }
    u32 u32_at(u32 i) const { return static_cast<u32>(words[i]); }
    float f32_at(u32 i) const { return std::bit_cast<float>(static_cast<u32>(words[i])); }
    bool bool_at(u32 i) const { return words[i] != 0; }
    bool bool_low_at(u32 i) const { return static_cast<u32>(words[i]) != 0; }
    Vec3 vec3_at(u32 i) const;
    Handle handle_at(u32 i) const { return Handle{{words[i], words[i + 1]}}; }
};

// Calls the handler at `address` with a copy of the arguments on the stack and
// zeroed result words.
CommandResults call_command_handler(u64 address, const CommandArgs& args, u32 result_count);

// Calls the handler at a fixed offset from the game image base.
CommandResults call_command_at(u64 offset, const CommandArgs& args, u32 result_count);

} // namespace ormel
