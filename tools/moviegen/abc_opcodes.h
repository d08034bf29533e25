#pragma once
// The bytecode instructions the assembler accepts, with their operand layout and stack effects.

#include <cstdint>
#include <string_view>

namespace moviegen::abc {

enum class Operands : std::uint8_t {
    none,
    byte,        // one signed byte (pushbyte)
    scope_index, // one unsigned byte (getscopeobject)
    u30,         // plain integer (pushshort, getslot, setslot)
    reg,         // local register
    reg_reg,     // two local registers (hasnext2)
    name,        // multiname pool index
    name_argc,   // multiname and argument count
    argc,        // argument count
    string,      // string pool index
    int_const,   // int pool index
    uint_const,  // uint pool index
    double_const,
    class_index,
    branch,  // signed 24-bit offset from the end of the instruction
    switch_, // lookupswitch: default offset, case count - 1, case offsets
};

enum class Flow : std::uint8_t {
    next,    // falls through
    branch,  // conditional: both the target and the next instruction
    jump,    // only the target
    switch_, // every case target
    end,     // return or throw
};

struct OpInfo {
    std::string_view name;
    std::uint8_t code;
    Operands operands;
    // Fixed stack effect; instructions whose effect depends on an argument count or on the
    // run-time parts of a multiname add those in stack_effect().
    std::int8_t pops;
    std::int8_t pushes;
    std::int8_t scope; // +1 pushscope/pushwith, -1 popscope
    Flow flow;
};

const OpInfo* find_op(std::string_view name);
const OpInfo* find_op(std::uint8_t code);

} // namespace moviegen::abc
