/*
 * Holds the data model that the bytecode assembler fills and serialize() writes. Names and
 * constants are interned first, and the indexes they return go into traits, infos and bodies,
 * which are then handed to the add_ methods. The structs refer to each other only by number, so
 * nothing here checks that an index points at an existing entry. Zero in a pool index means none
 * or any, while method and class indexes start at 0.
 */
#pragma once
// An ABC (AVM2 bytecode) file under construction: constant pools, method/instance/class/script
// infos and method bodies, with de-duplicated pool entries.

#include "byte_writer.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace moviegen::abc {

namespace ns_kind {
inline constexpr std::uint8_t namespace_ = 0x08;
inline constexpr std::uint8_t package = 0x16;
inline constexpr std::uint8_t package_internal = 0x17;
inline constexpr std::uint8_t protected_ = 0x18;
inline constexpr std::uint8_t private_ = 0x05;
} // namespace ns_kind

namespace mn_kind {
inline constexpr std::uint8_t qname = 0x07;
inline constexpr std::uint8_t multiname = 0x09;
inline constexpr std::uint8_t multiname_l = 0x1B;
} // namespace mn_kind

namespace trait_kind {
inline constexpr std::uint8_t slot = 0;
inline constexpr std::uint8_t method = 1;
inline constexpr std::uint8_t class_ = 4;
} // namespace trait_kind

inline constexpr std::string_view as3_namespace = "http://adobe.com/AS3/2006/builtin";

// Which fields count depends on kind: a slot uses slot_id and type_name, a method uses index, and
// a class uses slot_id and index. The others are not written.
struct Trait {
    std::uint32_t name = 0; // multiname (a QName)
    std::uint8_t kind = trait_kind::slot;
    std::uint32_t slot_id = 0; // 0: the VM assigns one
    std::uint32_t type_name = 0;
    std::uint32_t index = 0; // method or class index
};

struct MethodInfo {
    std::uint32_t param_count = 0;
    std::uint32_t name = 0; // string
    std::uint8_t flags = 0;
};

// The offsets refer to the finished code, so they can be filled in only after layout. An exc_type
// of 0 catches every type.
struct ExceptionInfo {
    std::uint32_t from = 0, to = 0, target = 0; // byte offsets in the code
    std::uint32_t exc_type = 0, var_name = 0;
};

// method is the index add_method() returned. CodeBuilder::finish() supplies the code, exceptions
// and maxima.
struct MethodBody {
    std::uint32_t method = 0;
    std::uint32_t max_stack = 0, local_count = 0, init_scope_depth = 0, max_scope_depth = 0;
    Bytes code;
    std::vector<ExceptionInfo> exceptions;
};

// The instance side of a class; iinit is the method index of the constructor.
struct InstanceInfo {
    std::uint32_t name = 0, super_name = 0;
    std::uint8_t flags = 0;
    std::uint32_t iinit = 0;
    std::vector<Trait> traits;
};

// The static side of the class, paired by position with its InstanceInfo; cinit is a method index.
struct ClassInfo {
    std::uint32_t cinit = 0;
    std::vector<Trait> traits;
};

struct ScriptInfo {
    std::uint32_t init = 0;
    std::vector<Trait> traits;
};

inline constexpr std::uint8_t instance_sealed = 0x01;

class AbcFile {
public:
    std::uint32_t string(std::string_view s);
    std::uint32_t integer(std::int32_t v);
    std::uint32_t uinteger(std::uint32_t v);
    std::uint32_t number(double v);
    std::uint32_t ns(std::uint8_t kind, std::string_view name);
    std::uint32_t ns_set(std::vector<std::uint32_t> namespaces);
    std::uint32_t qname(std::uint32_t ns, std::string_view name);
    std::uint32_t multiname(std::string_view name, std::uint32_t ns_set);
    std::uint32_t multiname_l(std::uint32_t ns_set);

    // Operand-stack values an instruction takes for the run-time parts of a multiname.
    unsigned runtime_parts(std::uint32_t multiname) const;
    // Indexes are 1-based, so the pool size is itself the last valid index.
    bool valid_multiname(std::uint32_t index) const { return index > 0 && index <= multinames_.size(); }
    // For these four pools the count is also the highest valid index; for classes the highest is
    // class_count() - 1.
    std::size_t string_count() const { return strings_.size(); }
    std::size_t int_count() const { return ints_.size(); }
    std::size_t uint_count() const { return uints_.size(); }
    std::size_t double_count() const { return doubles_.size(); }
    std::size_t class_count() const { return classes_.size(); }

    std::uint32_t add_method(const MethodInfo& m);
    void add_body(MethodBody body) { bodies_.push_back(std::move(body)); }
    std::uint32_t add_class(InstanceInfo instance, ClassInfo cls);
    // Order matters: the VM takes the last script in the file as its entry point.
    void add_script(ScriptInfo script) { scripts_.push_back(std::move(script)); }

    // A field out of its range is the writer's fault, not a wrapped value.
    ByteWriter serialize() const;

private:
    struct Multiname {
        std::uint8_t kind;
        // A namespace index for a qname, a namespace set index for the two other kinds.
        std::uint32_t ns_or_set;
        std::uint32_t name;
    };

    std::vector<std::string> strings_;
    // Maps each string to its 1-based position in strings_.
    std::map<std::string, std::uint32_t, std::less<>> string_index_;
    std::vector<std::int32_t> ints_;
    std::vector<std::uint32_t> uints_;
    std::vector<double> doubles_;
    std::vector<std::pair<std::uint8_t, std::uint32_t>> namespaces_;
    std::vector<std::vector<std::uint32_t>> ns_sets_;
    std::vector<Multiname> multinames_;
    std::vector<MethodInfo> methods_;
    std::vector<InstanceInfo> instances_;
    std::vector<ClassInfo> classes_;
    std::vector<ScriptInfo> scripts_;
    std::vector<MethodBody> bodies_;
};

} // namespace moviegen::abc
