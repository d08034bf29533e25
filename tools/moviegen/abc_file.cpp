/*
 * Collects the constant pools and tables of an ABC file in memory, then writes them in one pass.
 * Pool methods look for an equal entry first and hand back a 1-based index, because index 0 is
 * reserved by the format; methods and classes are numbered from 0. Entries are only appended, so
 * an index stays valid once handed out and can be stored in other entries, traits and bytecode.
 * serialize() relies on that: it writes the vectors in the order the format fixes and copies the
 * stored indexes unchanged.
 */
#include "abc_file.h"

#include <algorithm>
#include <cstring>

namespace moviegen::abc {

namespace {

// The search is linear and compares with ==, so equal values share one entry. The first value
// added gets index 1, and asking for it again returns 1 without growing the pool.
template <typename T>
std::uint32_t find_or_add(std::vector<T>& pool, const T& v) {
    for (std::size_t i = 0; i < pool.size(); ++i)
        if (pool[i] == v)
            return static_cast<std::uint32_t>(i + 1);
    pool.push_back(v);
    return static_cast<std::uint32_t>(pool.size());
}

// A reader decides from the kind byte which fields follow, so each kind must write exactly its own
// set in this order. A new kind needs its own case here, or the reader loses its place in
// everything after it.
void write_traits(ByteWriter& w, const std::vector<Trait>& traits) {
    w.u30(static_cast<std::uint32_t>(traits.size()));
    for (const auto& t : traits) {
        w.u30(t.name);
        w.u8(t.kind);
        switch (t.kind) {
        case trait_kind::slot:
            w.u30(t.slot_id);
            w.u30(t.type_name);
            w.u30(0); // no default value
            break;
        case trait_kind::method:
            w.u30(0); // disp_id
            w.u30(t.index);
            break;
        case trait_kind::class_:
            w.u30(t.slot_id);
            w.u30(t.index);
            break;
        }
    }
}

// Pool counts are entries + 1, with 0 written for an empty pool.
void write_count(ByteWriter& w, std::size_t n) { w.u30(n == 0 ? 0 : static_cast<std::uint32_t>(n + 1)); }

} // namespace

// The map finds a string without scanning the pool, and its transparent comparison avoids building
// a temporary std::string. strings_ and string_index_ must grow together, since the map holds
// positions in the vector.
std::uint32_t AbcFile::string(std::string_view s) {
    if (auto it = string_index_.find(s); it != string_index_.end())
        return it->second;
    strings_.emplace_back(s);
    // Taken after the append, so the size is already the 1-based index of the new string.
    auto index = static_cast<std::uint32_t>(strings_.size());
    string_index_.emplace(std::string(s), index);
    return index;
}

std::uint32_t AbcFile::integer(std::int32_t v) { return find_or_add(ints_, v); }
std::uint32_t AbcFile::uinteger(std::uint32_t v) { return find_or_add(uints_, v); }

// Compares bit patterns instead of using ==, so 0.0 and -0.0 keep separate entries and a NaN finds
// an earlier NaN with the same bits.
std::uint32_t AbcFile::number(double v) {
    for (std::size_t i = 0; i < doubles_.size(); ++i)
        if (std::memcmp(&doubles_[i], &v, sizeof v) == 0)
            return static_cast<std::uint32_t>(i + 1);
    doubles_.push_back(v);
    return static_cast<std::uint32_t>(doubles_.size());
}

// The name is interned first, so two namespaces are equal when their kind and string index match.
std::uint32_t AbcFile::ns(std::uint8_t kind, std::string_view name) {
    return find_or_add(namespaces_, std::pair<std::uint8_t, std::uint32_t>{kind, string(name)});
}

// Order counts in the comparison: {1, 2} and {2, 1} become two entries.
std::uint32_t AbcFile::ns_set(std::vector<std::uint32_t> namespaces) { return find_or_add(ns_sets_, namespaces); }

std::uint32_t AbcFile::qname(std::uint32_t ns, std::string_view name) {
    std::uint32_t n = string(name);
    for (std::size_t i = 0; i < multinames_.size(); ++i) {
        const auto& m = multinames_[i];
        // The kind must match as well, because ns_or_set is a namespace index here but a set index
        // in the other kinds; the same number means different things.
        if (m.kind == mn_kind::qname && m.ns_or_set == ns && m.name == n)
            return static_cast<std::uint32_t>(i + 1);
    }
    multinames_.push_back({mn_kind::qname, ns, n});
    return static_cast<std::uint32_t>(multinames_.size());
}

std::uint32_t AbcFile::multiname(std::string_view name, std::uint32_t set) {
    std::uint32_t n = string(name);
    for (std::size_t i = 0; i < multinames_.size(); ++i) {
        const auto& m = multinames_[i];
        if (m.kind == mn_kind::multiname && m.ns_or_set == set && m.name == n)
            return static_cast<std::uint32_t>(i + 1);
    }
    multinames_.push_back({mn_kind::multiname, set, n});
    return static_cast<std::uint32_t>(multinames_.size());
}

// Has no name to intern: the name is taken from the operand stack at run time, so the set alone
// identifies the entry.
std::uint32_t AbcFile::multiname_l(std::uint32_t set) {
    for (std::size_t i = 0; i < multinames_.size(); ++i) {
        const auto& m = multinames_[i];
        if (m.kind == mn_kind::multiname_l && m.ns_or_set == set)
            return static_cast<std::uint32_t>(i + 1);
    }
    multinames_.push_back({mn_kind::multiname_l, set, 0});
    return static_cast<std::uint32_t>(multinames_.size());
}

// A multiname_l takes one extra stack value, its name. The validity check also keeps index 0 from
// reaching the subtraction below.
unsigned AbcFile::runtime_parts(std::uint32_t index) const {
    if (!valid_multiname(index))
        return 0;
    return multinames_[index - 1].kind == mn_kind::multiname_l ? 1 : 0;
}

// Unlike a pool index, the result counts from 0: the first method added is method 0.
std::uint32_t AbcFile::add_method(const MethodInfo& m) {
    methods_.push_back(m);
    return static_cast<std::uint32_t>(methods_.size() - 1);
}

// Both halves are appended together, so instances_[i] and classes_[i] describe the same class.
std::uint32_t AbcFile::add_class(InstanceInfo instance, ClassInfo cls) {
    instances_.push_back(std::move(instance));
    classes_.push_back(std::move(cls));
    return static_cast<std::uint32_t>(classes_.size() - 1);
}

ByteWriter AbcFile::serialize() const {
    ByteWriter w;
    w.u16(16); // minor version
    w.u16(46); // major version

    write_count(w, ints_.size());
    for (auto v : ints_)
        w.s32(v);
    write_count(w, uints_.size());
    // These use the full 32-bit range, which u30() would refuse from 2^30 upwards.
    for (auto v : uints_)
        w.var_u32(v);
    write_count(w, doubles_.size());
    for (auto v : doubles_)
        w.f64(v);
    write_count(w, strings_.size());
    for (const auto& s : strings_) {
        w.u30(static_cast<std::uint32_t>(s.size()));
        w.raw(s);
    }
    write_count(w, namespaces_.size());
    for (const auto& [kind, name] : namespaces_) {
        w.u8(kind);
        w.u30(name);
    }
    write_count(w, ns_sets_.size());
    for (const auto& set : ns_sets_) {
        w.u30(static_cast<std::uint32_t>(set.size()));
        for (auto n : set)
            w.u30(n);
    }
    write_count(w, multinames_.size());
    for (const auto& m : multinames_) {
        w.u8(m.kind);
        switch (m.kind) {
        case mn_kind::qname:
            w.u30(m.ns_or_set);
            w.u30(m.name);
            break;
        case mn_kind::multiname:
            // The name comes before the set here, the reverse of the QName layout above.
            w.u30(m.name);
            w.u30(m.ns_or_set);
            break;
        case mn_kind::multiname_l: w.u30(m.ns_or_set); break;
        }
    }

    w.u30(static_cast<std::uint32_t>(methods_.size()));
    for (const auto& m : methods_) {
        w.u30(m.param_count);
        w.u30(0); // return type: any
        // One type entry per parameter, where 0 accepts any type.
        for (std::uint32_t i = 0; i < m.param_count; ++i)
            w.u30(0);
        w.u30(m.name);
        w.u8(m.flags);
    }

    w.u30(0); // metadata

    // One count covers both lists below; the class list has none of its own.
    w.u30(static_cast<std::uint32_t>(classes_.size()));
    for (const auto& inst : instances_) {
        w.u30(inst.name);
        w.u30(inst.super_name);
        w.u8(inst.flags);
        w.u30(0); // interfaces
        w.u30(inst.iinit);
        write_traits(w, inst.traits);
    }
    for (const auto& cls : classes_) {
        w.u30(cls.cinit);
        write_traits(w, cls.traits);
    }

    w.u30(static_cast<std::uint32_t>(scripts_.size()));
    for (const auto& s : scripts_) {
        w.u30(s.init);
        write_traits(w, s.traits);
    }

    w.u30(static_cast<std::uint32_t>(bodies_.size()));
    for (const auto& b : bodies_) {
        w.u30(b.method);
        w.u30(b.max_stack);
        w.u30(b.local_count);
        w.u30(b.init_scope_depth);
        w.u30(b.max_scope_depth);
        w.u30(static_cast<std::uint32_t>(b.code.size()));
        w.bytes(b.code);
        w.u30(static_cast<std::uint32_t>(b.exceptions.size()));
        for (const auto& e : b.exceptions) {
            w.u30(e.from);
            w.u30(e.to);
            w.u30(e.target);
            w.u30(e.exc_type);
            w.u30(e.var_name);
        }
        w.u30(0); // body traits
    }
    return w;
}

} // namespace moviegen::abc
