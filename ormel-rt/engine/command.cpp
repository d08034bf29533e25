/*
 * Packs script command arguments into 64-bit words and runs a native handler on them. The push
 * calls append to one array and return the same object, so they can be chained.
 * call_command_handler then fills a call record with the addresses of an argument copy and a
 * result block, and passes the record to the handler. What the handler leaves in the result block
 * comes back by value.
 */
#include "ormel-rt/engine/command.h"

#include "ormel-rt/engine/engine.h"
#include "ormel-rt/fatal.h"

namespace ormel {

CommandArgs& CommandArgs::push_word(u64 word) {
    if (count_ >= kCommandArgWords)
        fatal_stop("too many command arguments");
    words_[count_++] = word;
    return *this;
}

CommandArgs& CommandArgs::push_words(std::initializer_list<u64> words) {
    if (count_ + words.size() > kCommandArgWords)
        fatal_stop("too many command arguments");
    for (u64 w : words)
        words_[count_++] = w;
    return *this;
}

CommandArgs& CommandArgs::push(const Vec3& v) {
    // For (1, 2, 3) the words are 0x400000003F800000 and 0x40400000.
    return push_words({u64{std::bit_cast<u32>(v.x)} | u64{std::bit_cast<u32>(v.y)} << 32, u64{std::bit_cast<u32>(v.z)}});
}

Vec3 CommandResults::vec3_at(u32 i) const {
    return {std::bit_cast<float>(static_cast<u32>(words[i])), std::bit_cast<float>(static_cast<u32>(words[i] >> 32)),
            std::bit_cast<float>(static_cast<u32>(words[i + 1]))};
}

CommandResults call_command_handler(u64 address, const CommandArgs& args, u32 result_count) {
    ORMEL_VERIFY(result_count <= game_build::kCallResultWords);
    // Words past count() stay uninitialised; arg_count in the record tells the handler how many
    // are valid.
    u64 arg_words[kCommandArgWords];
    for (u64 i = 0; i < args.count(); ++i)
        arg_words[i] = args.words()[i];
    CommandResults results;
    CommandCall call{reinterpret_cast<u64>(arg_words), reinterpret_cast<u64>(results.words),
                     static_cast<u32>(args.count()), result_count};
    reinterpret_cast<CommandHandlerFn>(address)(&call);
    return results;
}

CommandResults call_command_at(u64 offset, const CommandArgs& args, u32 result_count) {
    return call_command_handler(game_code_address(offset), args, result_count);
}

} // namespace ormel
