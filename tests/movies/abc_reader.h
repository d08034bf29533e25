#pragma once
// The tests' own reading of an ABC (AVM2 bytecode) file and a structural check of its method
// bodies. Written apart from the generator's assembler, with its own opcode table.

#include <cstdint>
#include <string>
#include <vector>

namespace movietest {

struct AbcNamespace {
    std::uint8_t kind = 0;
    std::uint32_t name = 0;
};

struct AbcMultiname {
    std::uint8_t kind = 0;
    std::uint32_t ns = 0, name = 0, ns_set = 0;
    std::uint32_t runtime_parts = 0; // stack values the name takes at run time
};

struct AbcTrait {
    std::uint32_t name = 0;
    std::uint8_t kind = 0; // low nibble
    std::uint32_t slot_id = 0, type_name = 0, index = 0, vindex = 0;
};

struct AbcMethod {
    std::uint32_t param_count = 0, return_type = 0, name = 0;
    std::vector<std::uint32_t> param_types;
    std::uint8_t flags = 0;
};

struct AbcInstance {
    std::uint32_t name = 0, super_name = 0, iinit = 0;
    std::uint8_t flags = 0;
    std::vector<AbcTrait> traits;
};

struct AbcClass {
    std::uint32_t cinit = 0;
    std::vector<AbcTrait> traits;
};

struct AbcScript {
    std::uint32_t init = 0;
    std::vector<AbcTrait> traits;
};

struct AbcException {
    std::uint32_t from = 0, to = 0, target = 0, exc_type = 0, var_name = 0;
};

struct AbcBody {
    std::uint32_t method = 0, max_stack = 0, local_count = 0, init_scope_depth = 0, max_scope_depth = 0;
    std::vector<std::uint8_t> code;
    std::vector<AbcException> exceptions;
};

struct Abc {
    std::uint16_t minor = 0, major = 0;
    std::vector<std::int32_t> ints;
    std::vector<std::uint32_t> uints;
    std::vector<double> doubles;
    std::vector<std::string> strings;
    std::vector<AbcNamespace> namespaces;
    std::vector<std::vector<std::uint32_t>> ns_sets;
    std::vector<AbcMultiname> multinames;
    std::vector<AbcMethod> methods;
    std::vector<AbcInstance> instances;
    std::vector<AbcClass> classes;
    std::vector<AbcScript> scripts;
    std::vector<AbcBody> bodies;

    // Pool entry 0 stands for "none"; the vectors hold entries 1..n.
    std::string string_at(std::uint32_t i) const {
        return i == 0 || i > strings.size() ? std::string() : strings[i - 1];
    }
    // "pkg:Name" for a qualified name, "Name" for a public one.
    std::string qname_text(std::uint32_t multiname) const;
};

std::string read_abc(const std::vector<std::uint8_t>& bytes, Abc& out);

// Checks one body for faults a verifier rejects: the method exists; the body declares locals for
// `this` and every parameter, a maximum scope depth no lower than the initial one, and some code;
// every opcode is one of this file's table, its operands inside the code; name, string, number,
// class and method indices lie in their pools, and the names of getlex, coerce, astype and istype
// have no run-time parts; registers lie below the local count; branch and switch targets start an
// instruction, a backward one a label; exception ranges are ordered with both ends on instruction
// edges, their handlers start an instruction, their types and names lie in the pool, and the stack
// has room for the exception; on every path the stack and scope heights never go below zero or
// above the declared maxima, getscopeobject stays within the scopes pushed, heights agree where
// paths meet, and no path runs off the end of the code.
// It follows heights, not value types: a body can pass and still be rejected for a value of the
// wrong type or a name that does not resolve.
std::string verify_body(const Abc& abc, const AbcBody& body);

} // namespace movietest
