// The rows of the stand-in's own offset tables, shared by its layout headers.
#pragma once

#include <cstdint>

namespace standin::layout {

// A game function the library calls at a fixed offset.
template <typename Fn>
struct FunctionSlotOf {
    Fn fn;
    std::uint32_t rva;
    const char* name; // as it appears in the call log
    bool stand_in_only;
};

// A script-command handler at a fixed offset.
template <typename Cmd>
struct CommandSlotOf {
    Cmd cmd;
    std::uint32_t rva;
    const char* name;
    std::uint32_t arg_words;    // what the handler expects
    std::uint32_t result_words; // what the caller asks it to fill
};

// Data the game keeps at a fixed offset.
template <typename Data>
struct DataSlotOf {
    Data data;
    std::uint32_t rva;
    std::uint32_t bytes;
};

} // namespace standin::layout
