/*
 * Describes each supported instruction in one constant table and looks rows up by mnemonic or by
 * opcode byte. The row drives the rest of the assembler: CodeBuilder keeps a pointer to it in
 * every instruction, and takes from it the operand layout for sizing, the stack and scope effect
 * for the maxima, and the flow for following paths. The table has static storage, so those
 * pointers stay valid for the whole run and need no owner. An instruction without a row cannot be
 * found by either lookup.
 */
#include "abc_opcodes.h"

#include <array>

namespace moviegen::abc {

namespace {

using O = Operands;
using F = Flow;

// Columns are name, opcode, operands, pops, pushes, scope change and flow. Pops and pushes hold
// the fixed part only: callproperty lists 1 pop for the receiver, so with two arguments and a
// run-time name it takes 1 + 2 + 1 = 4 values. call lists 2, for the function and the receiver.
// dup is 1 and 2 instead of 0 and 1, which records that a value must already be there. The short
// getlocal_ and setlocal_ forms have no operand, as the register is part of the opcode: 0xD2 reads
// register 2.
constexpr OpInfo table[] = {
    {"nop", 0x02, O::none, 0, 0, 0, F::next},
    {"throw", 0x03, O::none, 1, 0, 0, F::end},
    {"getsuper", 0x04, O::name, 1, 1, 0, F::next},
    {"setsuper", 0x05, O::name, 2, 0, 0, F::next},
    {"kill", 0x08, O::reg, 0, 0, 0, F::next},
    {"label", 0x09, O::none, 0, 0, 0, F::next},
    {"ifnlt", 0x0C, O::branch, 2, 0, 0, F::branch},
    {"ifnle", 0x0D, O::branch, 2, 0, 0, F::branch},
    {"ifngt", 0x0E, O::branch, 2, 0, 0, F::branch},
    {"ifnge", 0x0F, O::branch, 2, 0, 0, F::branch},
    {"jump", 0x10, O::branch, 0, 0, 0, F::jump},
    {"iftrue", 0x11, O::branch, 1, 0, 0, F::branch},
    {"iffalse", 0x12, O::branch, 1, 0, 0, F::branch},
    {"ifeq", 0x13, O::branch, 2, 0, 0, F::branch},
    {"ifne", 0x14, O::branch, 2, 0, 0, F::branch},
    {"iflt", 0x15, O::branch, 2, 0, 0, F::branch},
    {"ifle", 0x16, O::branch, 2, 0, 0, F::branch},
    {"ifgt", 0x17, O::branch, 2, 0, 0, F::branch},
    {"ifge", 0x18, O::branch, 2, 0, 0, F::branch},
    {"ifstricteq", 0x19, O::branch, 2, 0, 0, F::branch},
    {"ifstrictne", 0x1A, O::branch, 2, 0, 0, F::branch},
    {"lookupswitch", 0x1B, O::switch_, 1, 0, 0, F::switch_},
    {"pushwith", 0x1C, O::none, 1, 0, 1, F::next},
    {"popscope", 0x1D, O::none, 0, 0, -1, F::next},
    {"nextname", 0x1E, O::none, 2, 1, 0, F::next},
    {"hasnext", 0x1F, O::none, 2, 1, 0, F::next},
    {"pushnull", 0x20, O::none, 0, 1, 0, F::next},
    {"pushundefined", 0x21, O::none, 0, 1, 0, F::next},
    {"nextvalue", 0x23, O::none, 2, 1, 0, F::next},
    {"pushbyte", 0x24, O::byte, 0, 1, 0, F::next},
    {"pushshort", 0x25, O::u30, 0, 1, 0, F::next},
    {"pushtrue", 0x26, O::none, 0, 1, 0, F::next},
    {"pushfalse", 0x27, O::none, 0, 1, 0, F::next},
    {"pushnan", 0x28, O::none, 0, 1, 0, F::next},
    {"pop", 0x29, O::none, 1, 0, 0, F::next},
    {"dup", 0x2A, O::none, 1, 2, 0, F::next},
    {"swap", 0x2B, O::none, 2, 2, 0, F::next},
    {"pushstring", 0x2C, O::string, 0, 1, 0, F::next},
    {"pushint", 0x2D, O::int_const, 0, 1, 0, F::next},
    {"pushuint", 0x2E, O::uint_const, 0, 1, 0, F::next},
    {"pushdouble", 0x2F, O::double_const, 0, 1, 0, F::next},
    {"pushscope", 0x30, O::none, 1, 0, 1, F::next},
    {"hasnext2", 0x32, O::reg_reg, 0, 1, 0, F::next},
    {"call", 0x41, O::argc, 2, 1, 0, F::next},
    {"construct", 0x42, O::argc, 1, 1, 0, F::next},
    {"callsuper", 0x45, O::name_argc, 1, 1, 0, F::next},
    {"callproperty", 0x46, O::name_argc, 1, 1, 0, F::next},
    {"returnvoid", 0x47, O::none, 0, 0, 0, F::end},
    {"returnvalue", 0x48, O::none, 1, 0, 0, F::end},
    {"constructsuper", 0x49, O::argc, 1, 0, 0, F::next},
    {"constructprop", 0x4A, O::name_argc, 1, 1, 0, F::next},
    {"callproplex", 0x4C, O::name_argc, 1, 1, 0, F::next},
    {"callsupervoid", 0x4E, O::name_argc, 1, 0, 0, F::next},
    {"callpropvoid", 0x4F, O::name_argc, 1, 0, 0, F::next},
    {"newobject", 0x55, O::argc, 0, 1, 0, F::next},
    {"newarray", 0x56, O::argc, 0, 1, 0, F::next},
    {"newclass", 0x58, O::class_index, 1, 1, 0, F::next},
    {"findpropstrict", 0x5D, O::name, 0, 1, 0, F::next},
    {"findproperty", 0x5E, O::name, 0, 1, 0, F::next},
    {"getlex", 0x60, O::name, 0, 1, 0, F::next},
    {"setproperty", 0x61, O::name, 2, 0, 0, F::next},
    {"getlocal", 0x62, O::reg, 0, 1, 0, F::next},
    {"setlocal", 0x63, O::reg, 1, 0, 0, F::next},
    {"getglobalscope", 0x64, O::none, 0, 1, 0, F::next},
    {"getscopeobject", 0x65, O::scope_index, 0, 1, 0, F::next},
    {"getproperty", 0x66, O::name, 1, 1, 0, F::next},
    {"initproperty", 0x68, O::name, 2, 0, 0, F::next},
    {"deleteproperty", 0x6A, O::name, 1, 1, 0, F::next},
    {"getslot", 0x6C, O::u30, 1, 1, 0, F::next},
    {"setslot", 0x6D, O::u30, 2, 0, 0, F::next},
    {"convert_s", 0x70, O::none, 1, 1, 0, F::next},
    {"convert_i", 0x73, O::none, 1, 1, 0, F::next},
    {"convert_u", 0x74, O::none, 1, 1, 0, F::next},
    {"convert_d", 0x75, O::none, 1, 1, 0, F::next},
    {"convert_b", 0x76, O::none, 1, 1, 0, F::next},
    {"convert_o", 0x77, O::none, 1, 1, 0, F::next},
    {"coerce", 0x80, O::name, 1, 1, 0, F::next},
    {"coerce_a", 0x82, O::none, 1, 1, 0, F::next},
    {"coerce_s", 0x85, O::none, 1, 1, 0, F::next},
    {"astype", 0x86, O::name, 1, 1, 0, F::next},
    {"astypelate", 0x87, O::none, 2, 1, 0, F::next},
    {"negate", 0x90, O::none, 1, 1, 0, F::next},
    {"increment", 0x91, O::none, 1, 1, 0, F::next},
    {"inclocal", 0x92, O::reg, 0, 0, 0, F::next},
    {"decrement", 0x93, O::none, 1, 1, 0, F::next},
    {"declocal", 0x94, O::reg, 0, 0, 0, F::next},
    {"typeof", 0x95, O::none, 1, 1, 0, F::next},
    {"not", 0x96, O::none, 1, 1, 0, F::next},
    {"bitnot", 0x97, O::none, 1, 1, 0, F::next},
    {"add", 0xA0, O::none, 2, 1, 0, F::next},
    {"subtract", 0xA1, O::none, 2, 1, 0, F::next},
    {"multiply", 0xA2, O::none, 2, 1, 0, F::next},
    {"divide", 0xA3, O::none, 2, 1, 0, F::next},
    {"modulo", 0xA4, O::none, 2, 1, 0, F::next},
    {"lshift", 0xA5, O::none, 2, 1, 0, F::next},
    {"rshift", 0xA6, O::none, 2, 1, 0, F::next},
    {"urshift", 0xA7, O::none, 2, 1, 0, F::next},
    {"bitand", 0xA8, O::none, 2, 1, 0, F::next},
    {"bitor", 0xA9, O::none, 2, 1, 0, F::next},
    {"bitxor", 0xAA, O::none, 2, 1, 0, F::next},
    {"equals", 0xAB, O::none, 2, 1, 0, F::next},
    {"strictequals", 0xAC, O::none, 2, 1, 0, F::next},
    {"lessthan", 0xAD, O::none, 2, 1, 0, F::next},
    {"lessequals", 0xAE, O::none, 2, 1, 0, F::next},
    {"greaterthan", 0xAF, O::none, 2, 1, 0, F::next},
    {"greaterequals", 0xB0, O::none, 2, 1, 0, F::next},
    {"instanceof", 0xB1, O::none, 2, 1, 0, F::next},
    {"istype", 0xB2, O::name, 1, 1, 0, F::next},
    {"istypelate", 0xB3, O::none, 2, 1, 0, F::next},
    {"in", 0xB4, O::none, 2, 1, 0, F::next},
    {"increment_i", 0xC0, O::none, 1, 1, 0, F::next},
    {"decrement_i", 0xC1, O::none, 1, 1, 0, F::next},
    {"inclocal_i", 0xC2, O::reg, 0, 0, 0, F::next},
    {"declocal_i", 0xC3, O::reg, 0, 0, 0, F::next},
    {"negate_i", 0xC4, O::none, 1, 1, 0, F::next},
    {"add_i", 0xC5, O::none, 2, 1, 0, F::next},
    {"subtract_i", 0xC6, O::none, 2, 1, 0, F::next},
    {"multiply_i", 0xC7, O::none, 2, 1, 0, F::next},
    {"getlocal_0", 0xD0, O::none, 0, 1, 0, F::next},
    {"getlocal_1", 0xD1, O::none, 0, 1, 0, F::next},
    {"getlocal_2", 0xD2, O::none, 0, 1, 0, F::next},
    {"getlocal_3", 0xD3, O::none, 0, 1, 0, F::next},
    {"setlocal_0", 0xD4, O::none, 1, 0, 0, F::next},
    {"setlocal_1", 0xD5, O::none, 1, 0, 0, F::next},
    {"setlocal_2", 0xD6, O::none, 1, 0, 0, F::next},
    {"setlocal_3", 0xD7, O::none, 1, 0, 0, F::next},
};

} // namespace

// Matches the whole name, case included, and returns null when there is no such row, so a caller
// must test the result before using it. Names are unique in the table, which makes the order of
// the rows irrelevant to the scan. A second row with the same name would never be reached.
const OpInfo* find_op(std::string_view name) {
    // Iterates by reference because the address of the row is returned; a copy would leave the
    // caller with a dangling pointer.
    for (const auto& op : table)
        if (op.name == name)
            return &op;
    return nullptr;
}

// The same scan keyed on the opcode byte, for code that has the number and not the mnemonic: 0x47
// yields the returnvoid row and 0x01, which has no row, yields null. Opcodes are unique too, so
// both lookups reach the same row for one instruction and their pointers can be compared. A caller
// passing a plain int literal relies on conversion to the byte type to select this overload.
const OpInfo* find_op(std::uint8_t code) {
    for (const auto& op : table)
        if (op.code == code)
            return &op;
    return nullptr;
}

} // namespace moviegen::abc
