/*
 * Parses an ActionScript 3 bytecode file into an Abc and checks method bodies against its pools
 * and their own declared limits. read_abc takes the sections in file order through a Reader whose
 * failure flag stays set, so most reads go unchecked and the result is judged at the end.
 * verify_body works in passes: it decodes the code, resolves branch and handler targets, then
 * follows stack and scope heights from the entry and the handlers. Both return an empty string on
 * success and otherwise a message about the first fault met.
 */
#include "abc_reader.h"

#include <cstring>
#include <deque>
#include <map>

namespace movietest {

namespace {

// A forward cursor over the bytes. Once a read fails, ok() stays false and later reads may still
// return values, so a result counts only when ok() is true afterwards.
class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& b) : b_(b) {}
    bool ok() const { return ok_; }
    std::size_t pos() const { return pos_; }
    // The 0 returned past the end has its top bit clear, so it also ends a variable-length number
    // that was cut off.
    std::uint32_t u8() {
        if (pos_ >= b_.size()) {
            ok_ = false;
            return 0;
        }
        return b_[pos_++];
    }
    std::uint32_t u16() {
        // The low byte is read in a statement of its own because C++ does not fix the order in
        // which the operands of | are evaluated.
        std::uint32_t lo = u8();
        return lo | (u8() << 8);
    }
    // Seven bits per byte, lowest group first; a set top bit means another byte follows. 0xAC 0x02
    // gives 0x2C + (2 << 7) = 300. Reading stops after five bytes whatever the last one says, and
    // bits of the fifth byte beyond bit 31 are lost.
    std::uint32_t u32v() {
        std::uint32_t v = 0;
        for (int i = 0; i < 5; ++i) {
            std::uint32_t byte = u8();
            v |= (byte & 0x7F) << (7 * i);
            if (!(byte & 0x80))
                return v;
        }
        return v;
    }
    // For counts, lengths and indices, which must stay below 2^30. A larger value fails the read
    // but is still returned.
    std::uint32_t u30() {
        std::uint32_t v = u32v();
        if (v >= (1u << 30))
            ok_ = false;
        return v;
    }
    double d64() {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= std::uint64_t(u8()) << (8 * i);
        double d;
        // Copying the bits instead of casting the pointer keeps to the aliasing rules.
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    std::vector<std::uint8_t> bytes(std::size_t n) {
        // Comparing with what is left avoids the overflow that pos_ + n could have; pos_ never
        // passes the size, so the subtraction cannot wrap. On failure the position stays and
        // nothing is copied.
        if (n > b_.size() - pos_) {
            ok_ = false;
            return {};
        }
        std::vector<std::uint8_t> v(b_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                    b_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        return v;
    }
    bool at_end() const { return pos_ == b_.size(); }

private:
    // A reference, so the vector must outlive the reader.
    const std::vector<std::uint8_t>& b_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// The constant pools store their count plus one, as entry 0 is implied and not in the file. A
// stored 3 means two entries, and both 0 and 1 mean none. Index i in the bytecode is therefore
// element i - 1 of the vectors here.
std::size_t pool_count(Reader& r) {
    std::uint32_t n = r.u30();
    return n == 0 ? 0 : n - 1;
}

// Reads one trait list and appends it to out. Traits have no length field, so even unwanted parts
// must be consumed exactly or everything after them is misread.
void read_traits(Reader& r, std::vector<AbcTrait>& out) {
    std::uint32_t n = r.u30();
    for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
        AbcTrait t;
        t.name = r.u30();
        std::uint32_t kind = r.u8();
        // The low four bits choose the layout and the high bits are attributes: 0x41 is kind 1
        // with the metadata bit 0x40.
        t.kind = kind & 0x0F;
        switch (t.kind) {
        case 0:
        case 6:
            t.slot_id = r.u30();
            t.type_name = r.u30();
            t.vindex = r.u30();
            // A value index of 0 means no default value, and then the byte telling its pool is
            // absent from the file.
            if (t.vindex != 0)
                r.u8();
            break;
        case 1:
        case 2:
        case 3:
            t.slot_id = r.u30(); // disp_id
            t.index = r.u30();
            break;
        case 4:
        case 5:
            t.slot_id = r.u30();
            // What the index refers to depends on the kind: a class for 4, a method for 5 as for
            // kinds 1 to 3.
            t.index = r.u30();
            break;
        // Asking for 1 GiB fails on any smaller input and sets the flag, which ends the loop: the
        // length of an unknown trait cannot be known, so there is no way to go on to the next.
        default: r.bytes(1u << 30); break; // unknown kind: fail the read
        }
        // The metadata indices come after the body of the trait whatever its kind, and are
        // skipped.
        if (kind & 0x40) {
            std::uint32_t m = r.u30();
            for (std::uint32_t k = 0; k < m; ++k)
                r.u30();
        }
        out.push_back(t);
    }
}

} // namespace

// Gives "namespace:name", or the bare name when the namespace text is empty. Kinds other than 0x07
// also give the bare name. Index 0 and indices past the pool give "?", so this can be used on
// unchecked indices.
std::string Abc::qname_text(std::uint32_t mn) const {
    if (mn == 0 || mn > multinames.size())
        return "?";
    const auto& m = multinames[mn - 1];
    if (m.kind != 0x07)
        return string_at(m.name);
    std::string ns;
    if (m.ns > 0 && m.ns <= namespaces.size())
        ns = string_at(namespaces[m.ns - 1].name);
    return ns.empty() ? string_at(m.name) : ns + ":" + string_at(m.name);
}

// The sections have no markers or offsets, so each loop must consume its section fully before the
// next starts. On an error the output holds whatever was read until then.
std::string read_abc(const std::vector<std::uint8_t>& bytes, Abc& a) {
    a = {};
    Reader r(bytes);
    a.minor = static_cast<std::uint16_t>(r.u16());
    a.major = static_cast<std::uint16_t>(r.u16());
    // Read with u32v because integers use all 32 bits: 0xFF 0xFF 0xFF 0xFF 0x0F is 0xFFFFFFFF and
    // becomes -1. The 2^30 limit of u30 would refuse it.
    for (std::size_t i = 0, n = pool_count(r); i < n && r.ok(); ++i)
        a.ints.push_back(static_cast<std::int32_t>(r.u32v()));
    for (std::size_t i = 0, n = pool_count(r); i < n && r.ok(); ++i)
        a.uints.push_back(r.u32v());
    for (std::size_t i = 0, n = pool_count(r); i < n && r.ok(); ++i)
        a.doubles.push_back(r.d64());
    for (std::size_t i = 0, n = pool_count(r); i < n && r.ok(); ++i) {
        auto s = r.bytes(r.u30());
        // Built from a range, not a C string, so NUL bytes inside a string are kept.
        a.strings.emplace_back(s.begin(), s.end());
    }
    for (std::size_t i = 0, n = pool_count(r); i < n && r.ok(); ++i) {
        AbcNamespace ns;
        ns.kind = static_cast<std::uint8_t>(r.u8());
        ns.name = r.u30();
        a.namespaces.push_back(ns);
    }
    for (std::size_t i = 0, n = pool_count(r); i < n && r.ok(); ++i) {
        // The size of a set is a plain count, unlike the count of the pool around it.
        std::vector<std::uint32_t> set(r.u30());
        for (auto& v : set)
            v = r.u30();
        a.ns_sets.push_back(set);
    }
    for (std::size_t i = 0, n = pool_count(r); i < n && r.ok(); ++i) {
        AbcMultiname m;
        m.kind = static_cast<std::uint8_t>(r.u8());
        // The kind decides which parts the file holds; runtime_parts counts those taken from the
        // operand stack instead. 0x0F and 0x10 lack the namespace, 0x1B and 0x1C the name, 0x11
        // and 0x12 both. verify_body adds this number to what an instruction pops.
        switch (m.kind) {
        case 0x07:
        case 0x0D:
            m.ns = r.u30();
            m.name = r.u30();
            break;
        case 0x0F:
        case 0x10:
            m.name = r.u30();
            m.runtime_parts = 1;
            break;
        case 0x11:
        case 0x12: m.runtime_parts = 2; break;
        case 0x09:
        case 0x0E:
            m.name = r.u30();
            m.ns_set = r.u30();
            break;
        case 0x1B:
        case 0x1C:
            m.ns_set = r.u30();
            m.runtime_parts = 1;
            break;
        // The length of an unknown entry cannot be known, so reading stops at once. Input that
        // ends just before an entry reads as kind 0 and is reported here too.
        default: return "unknown multiname kind " + std::to_string(m.kind);
        }
        a.multinames.push_back(m);
    }
    // From here on the counts are plain and the tables start at 0: method 0 is a real method.
    for (std::uint32_t i = 0, n = r.u30(); i < n && r.ok(); ++i) {
        AbcMethod m;
        m.param_count = r.u30();
        m.return_type = r.u30();
        for (std::uint32_t k = 0; k < m.param_count; ++k)
            m.param_types.push_back(r.u30());
        m.name = r.u30();
        m.flags = static_cast<std::uint8_t>(r.u8());
        // Default values, an index and a kind byte for each, come before the parameter names of
        // flag 0x80. Both are skipped, and the order follows the file.
        if (m.flags & 0x08) {
            std::uint32_t opt = r.u30();
            for (std::uint32_t k = 0; k < opt; ++k) {
                r.u30();
                r.u8();
            }
        }
        if (m.flags & 0x80)
            for (std::uint32_t k = 0; k < m.param_count; ++k)
                r.u30();
        a.methods.push_back(m);
    }
    for (std::uint32_t i = 0, n = r.u30(); i < n && r.ok(); ++i) {
        r.u30();
        // Each metadata item is a key and a value, hence two numbers per item.
        for (std::uint32_t k = 0, items = r.u30(); k < 2 * items; ++k)
            r.u30();
    }
    // The count is stored once for two tables: all instances come first, then all classes, and
    // entry i of both describes the same class.
    std::uint32_t classes = r.u30();
    for (std::uint32_t i = 0; i < classes && r.ok(); ++i) {
        AbcInstance inst;
        inst.name = r.u30();
        inst.super_name = r.u30();
        inst.flags = static_cast<std::uint8_t>(r.u8());
        // This flag says that a protected namespace index follows; without it the next number is
        // already the interface count.
        if (inst.flags & 0x08)
            r.u30();
        for (std::uint32_t k = 0, n = r.u30(); k < n; ++k)
            r.u30();
        inst.iinit = r.u30();
        read_traits(r, inst.traits);
        a.instances.push_back(std::move(inst));
    }
    for (std::uint32_t i = 0; i < classes && r.ok(); ++i) {
        AbcClass c;
        c.cinit = r.u30();
        read_traits(r, c.traits);
        a.classes.push_back(std::move(c));
    }
    for (std::uint32_t i = 0, n = r.u30(); i < n && r.ok(); ++i) {
        AbcScript s;
        s.init = r.u30();
        read_traits(r, s.traits);
        a.scripts.push_back(std::move(s));
    }
    for (std::uint32_t i = 0, n = r.u30(); i < n && r.ok(); ++i) {
        AbcBody b;
        b.method = r.u30();
        b.max_stack = r.u30();
        b.local_count = r.u30();
        b.init_scope_depth = r.u30();
        b.max_scope_depth = r.u30();
        b.code = r.bytes(r.u30());
        for (std::uint32_t k = 0, e = r.u30(); k < e && r.ok(); ++k) {
            AbcException x;
            x.from = r.u30();
            x.to = r.u30();
            x.target = r.u30();
            x.exc_type = r.u30();
            x.var_name = r.u30();
            b.exceptions.push_back(x);
        }
        // The traits of a body are not kept, but must be read to reach the next body.
        std::vector<AbcTrait> traits;
        read_traits(r, traits);
        a.bodies.push_back(std::move(b));
    }
    // Tested before the end position: a failed read usually stops short of the end, and the
    // message about left-over bytes would then mislead.
    if (!r.ok())
        return "the bytecode file is truncated or holds an oversized number";
    if (!r.at_end())
        return "bytes after the last method body";
    return {};
}

namespace {

// How an operand is encoded and checked. name allows run-time parts and name_nort refuses them;
// name_argc is a name followed by an argument count; reg2 is two registers; sw is a default
// offset, a count and the case offsets.
enum class Arg { u8, s8, u30, reg, name, name_argc, argc, str, int_, uint_, dbl, cls, method, br, sw, reg2, name_nort };

struct Op {
    const char* name;
    std::vector<Arg> args;
    // scope is the net change of the scope stack, while pops and pushes stay apart so that
    // underflow can be told from the net height.
    int pops, pushes, scope;
    bool jumps = false, ends = false; // unconditional transfer / no fall-through
};

// Opcode, operands, and fixed stack effect; argument counts and run-time name parts come on top.
const std::map<std::uint8_t, Op>& ops() {
    // Built on the first call and never changed, so the Op pointers kept in Decoded stay valid. An
    // opcode not listed makes verify_body reject the body. The fixed pops leave out the arguments:
    // callproperty pops 1 for the receiver, so with two arguments and one run-time name part it
    // pops 4.
    static const std::map<std::uint8_t, Op> table = {
        {0x02, {"nop", {}, 0, 0, 0}},
        {0x03, {"throw", {}, 1, 0, 0, false, true}},
        {0x04, {"getsuper", {Arg::name}, 1, 1, 0}},
        {0x05, {"setsuper", {Arg::name}, 2, 0, 0}},
        {0x08, {"kill", {Arg::reg}, 0, 0, 0}},
        {0x09, {"label", {}, 0, 0, 0}},
        {0x0C, {"ifnlt", {Arg::br}, 2, 0, 0}},
        {0x0D, {"ifnle", {Arg::br}, 2, 0, 0}},
        {0x0E, {"ifngt", {Arg::br}, 2, 0, 0}},
        {0x0F, {"ifnge", {Arg::br}, 2, 0, 0}},
        {0x10, {"jump", {Arg::br}, 0, 0, 0, true, true}},
        {0x11, {"iftrue", {Arg::br}, 1, 0, 0}},
        {0x12, {"iffalse", {Arg::br}, 1, 0, 0}},
        {0x13, {"ifeq", {Arg::br}, 2, 0, 0}},
        {0x14, {"ifne", {Arg::br}, 2, 0, 0}},
        {0x15, {"iflt", {Arg::br}, 2, 0, 0}},
        {0x16, {"ifle", {Arg::br}, 2, 0, 0}},
        {0x17, {"ifgt", {Arg::br}, 2, 0, 0}},
        {0x18, {"ifge", {Arg::br}, 2, 0, 0}},
        {0x19, {"ifstricteq", {Arg::br}, 2, 0, 0}},
        {0x1A, {"ifstrictne", {Arg::br}, 2, 0, 0}},
        {0x1B, {"lookupswitch", {Arg::sw}, 1, 0, 0, true, true}},
        {0x1C, {"pushwith", {}, 1, 0, 1}},
        {0x1D, {"popscope", {}, 0, 0, -1}},
        {0x1E, {"nextname", {}, 2, 1, 0}},
        {0x1F, {"hasnext", {}, 2, 1, 0}},
        {0x20, {"pushnull", {}, 0, 1, 0}},
        {0x21, {"pushundefined", {}, 0, 1, 0}},
        {0x23, {"nextvalue", {}, 2, 1, 0}},
        {0x24, {"pushbyte", {Arg::s8}, 0, 1, 0}},
        {0x25, {"pushshort", {Arg::u30}, 0, 1, 0}},
        {0x26, {"pushtrue", {}, 0, 1, 0}},
        {0x27, {"pushfalse", {}, 0, 1, 0}},
        {0x28, {"pushnan", {}, 0, 1, 0}},
        {0x29, {"pop", {}, 1, 0, 0}},
        {0x2A, {"dup", {}, 1, 2, 0}},
        {0x2B, {"swap", {}, 2, 2, 0}},
        {0x2C, {"pushstring", {Arg::str}, 0, 1, 0}},
        {0x2D, {"pushint", {Arg::int_}, 0, 1, 0}},
        {0x2E, {"pushuint", {Arg::uint_}, 0, 1, 0}},
        {0x2F, {"pushdouble", {Arg::dbl}, 0, 1, 0}},
        {0x30, {"pushscope", {}, 1, 0, 1}},
        {0x32, {"hasnext2", {Arg::reg2}, 0, 1, 0}},
        {0x40, {"newfunction", {Arg::method}, 0, 1, 0}},
        {0x41, {"call", {Arg::argc}, 2, 1, 0}},
        {0x42, {"construct", {Arg::argc}, 1, 1, 0}},
        {0x45, {"callsuper", {Arg::name_argc}, 1, 1, 0}},
        {0x46, {"callproperty", {Arg::name_argc}, 1, 1, 0}},
        {0x47, {"returnvoid", {}, 0, 0, 0, false, true}},
        {0x48, {"returnvalue", {}, 1, 0, 0, false, true}},
        {0x49, {"constructsuper", {Arg::argc}, 1, 0, 0}},
        {0x4A, {"constructprop", {Arg::name_argc}, 1, 1, 0}},
        {0x4C, {"callproplex", {Arg::name_argc}, 1, 1, 0}},
        {0x4E, {"callsupervoid", {Arg::name_argc}, 1, 0, 0}},
        {0x4F, {"callpropvoid", {Arg::name_argc}, 1, 0, 0}},
        {0x55, {"newobject", {Arg::argc}, 0, 1, 0}},
        {0x56, {"newarray", {Arg::argc}, 0, 1, 0}},
        {0x57, {"newactivation", {}, 0, 1, 0}},
        {0x58, {"newclass", {Arg::cls}, 1, 1, 0}},
        {0x5D, {"findpropstrict", {Arg::name}, 0, 1, 0}},
        {0x5E, {"findproperty", {Arg::name}, 0, 1, 0}},
        {0x60, {"getlex", {Arg::name_nort}, 0, 1, 0}},
        {0x61, {"setproperty", {Arg::name}, 2, 0, 0}},
        {0x62, {"getlocal", {Arg::reg}, 0, 1, 0}},
        {0x63, {"setlocal", {Arg::reg}, 1, 0, 0}},
        {0x64, {"getglobalscope", {}, 0, 1, 0}},
        {0x65, {"getscopeobject", {Arg::u8}, 0, 1, 0}},
        {0x66, {"getproperty", {Arg::name}, 1, 1, 0}},
        {0x68, {"initproperty", {Arg::name}, 2, 0, 0}},
        {0x6A, {"deleteproperty", {Arg::name}, 1, 1, 0}},
        {0x6C, {"getslot", {Arg::u30}, 1, 1, 0}},
        {0x6D, {"setslot", {Arg::u30}, 2, 0, 0}},
        {0x70, {"convert_s", {}, 1, 1, 0}},
        {0x73, {"convert_i", {}, 1, 1, 0}},
        {0x74, {"convert_u", {}, 1, 1, 0}},
        {0x75, {"convert_d", {}, 1, 1, 0}},
        {0x76, {"convert_b", {}, 1, 1, 0}},
        {0x77, {"convert_o", {}, 1, 1, 0}},
        {0x80, {"coerce", {Arg::name_nort}, 1, 1, 0}},
        {0x82, {"coerce_a", {}, 1, 1, 0}},
        {0x85, {"coerce_s", {}, 1, 1, 0}},
        {0x86, {"astype", {Arg::name_nort}, 1, 1, 0}},
        {0x87, {"astypelate", {}, 2, 1, 0}},
        {0x90, {"negate", {}, 1, 1, 0}},
        {0x91, {"increment", {}, 1, 1, 0}},
        {0x92, {"inclocal", {Arg::reg}, 0, 0, 0}},
        {0x93, {"decrement", {}, 1, 1, 0}},
        {0x94, {"declocal", {Arg::reg}, 0, 0, 0}},
        {0x95, {"typeof", {}, 1, 1, 0}},
        {0x96, {"not", {}, 1, 1, 0}},
        {0x97, {"bitnot", {}, 1, 1, 0}},
        {0xA0, {"add", {}, 2, 1, 0}},
        {0xA1, {"subtract", {}, 2, 1, 0}},
        {0xA2, {"multiply", {}, 2, 1, 0}},
        {0xA3, {"divide", {}, 2, 1, 0}},
        {0xA4, {"modulo", {}, 2, 1, 0}},
        {0xA5, {"lshift", {}, 2, 1, 0}},
        {0xA6, {"rshift", {}, 2, 1, 0}},
        {0xA7, {"urshift", {}, 2, 1, 0}},
        {0xA8, {"bitand", {}, 2, 1, 0}},
        {0xA9, {"bitor", {}, 2, 1, 0}},
        {0xAA, {"bitxor", {}, 2, 1, 0}},
        {0xAB, {"equals", {}, 2, 1, 0}},
        {0xAC, {"strictequals", {}, 2, 1, 0}},
        {0xAD, {"lessthan", {}, 2, 1, 0}},
        {0xAE, {"lessequals", {}, 2, 1, 0}},
        {0xAF, {"greaterthan", {}, 2, 1, 0}},
        {0xB0, {"greaterequals", {}, 2, 1, 0}},
        {0xB1, {"instanceof", {}, 2, 1, 0}},
        {0xB2, {"istype", {Arg::name_nort}, 1, 1, 0}},
        {0xB3, {"istypelate", {}, 2, 1, 0}},
        {0xB4, {"in", {}, 2, 1, 0}},
        {0xC0, {"increment_i", {}, 1, 1, 0}},
        {0xC1, {"decrement_i", {}, 1, 1, 0}},
        {0xC2, {"inclocal_i", {Arg::reg}, 0, 0, 0}},
        {0xC3, {"declocal_i", {Arg::reg}, 0, 0, 0}},
        {0xC4, {"negate_i", {}, 1, 1, 0}},
        {0xC5, {"add_i", {}, 2, 1, 0}},
        {0xC6, {"subtract_i", {}, 2, 1, 0}},
        {0xC7, {"multiply_i", {}, 2, 1, 0}},
        {0xD0, {"getlocal_0", {}, 0, 1, 0}},
        {0xD1, {"getlocal_1", {}, 0, 1, 0}},
        {0xD2, {"getlocal_2", {}, 0, 1, 0}},
        {0xD3, {"getlocal_3", {}, 0, 1, 0}},
        {0xD4, {"setlocal_0", {}, 1, 0, 0}},
        {0xD5, {"setlocal_1", {}, 1, 0, 0}},
        {0xD6, {"setlocal_2", {}, 1, 0, 0}},
        {0xD7, {"setlocal_3", {}, 1, 0, 0}},
    };
    return table;
}

// One decoded instruction. pops already includes arguments and run-time name parts, so the height
// pass needs no operands.
struct Decoded {
    std::size_t at = 0, next = 0;
    const Op* op = nullptr;
    std::uint8_t code = 0;
    int pops = 0, pushes = 0;
    // Signed and wide, so that a branch to before the start stays negative and can be refused.
    std::vector<std::int64_t> targets; // byte offsets
    std::vector<std::uint32_t> regs;
    int scope_index = -1; // getscopeobject
};

std::string where(std::size_t at) { return " at byte " + std::to_string(at); }

} // namespace

// Decoding, registers, pool indices and branch targets are checked for all the code, even where no
// path leads; heights are checked just where control can arrive.
std::string verify_body(const Abc& abc, const AbcBody& body) {
    if (body.method >= abc.methods.size())
        return "body for a method that does not exist";
    const AbcMethod& method = abc.methods[body.method];
    // Register 0 holds this and the parameters follow, so a method with one parameter needs at
    // least two locals.
    if (body.local_count < method.param_count + 1)
        return "fewer locals than this and the parameters";
    // Must come before the subtraction below, which is unsigned and would wrap.
    if (body.max_scope_depth < body.init_scope_depth)
        return "max scope depth below the initial one";
    const int scope_room = static_cast<int>(body.max_scope_depth - body.init_scope_depth);
    const auto& code = body.code;
    if (code.empty())
        return "empty code";

    // Decode every instruction.
    std::vector<Decoded> insns;
    // Holds the first byte of each instruction and nothing else, so looking up a branch into an
    // operand fails.
    std::map<std::size_t, std::size_t> index_at; // byte offset -> instruction
    std::size_t pos = 0;
    // Past the end it gives 0 and clears ok without moving, so an instruction's operands can be
    // read in a row and ok tested once after them.
    auto byte = [&](std::size_t& p, bool& ok) -> std::uint32_t {
        if (p >= code.size()) {
            ok = false;
            return 0;
        }
        return code[p++];
    };
    auto u30 = [&](std::size_t& p, bool& ok) -> std::uint32_t {
        std::uint32_t v = 0;
        for (int i = 0; i < 5; ++i) {
            std::uint32_t b = byte(p, ok);
            v |= (b & 0x7F) << (7 * i);
            if (!(b & 0x80))
                break;
        }
        return v;
    };
    auto s24 = [&](std::size_t& p, bool& ok) -> std::int32_t {
        std::uint32_t v = byte(p, ok);
        v |= byte(p, ok) << 8;
        v |= byte(p, ok) << 16;
        // Bit 23 is the sign and is spread over the top byte: 0xFB 0xFF 0xFF becomes 0xFFFFFFFB,
        // which is -5.
        if (v & 0x800000)
            v |= 0xFF000000;
        return static_cast<std::int32_t>(v);
    };
    auto valid_name = [&](std::uint32_t i) { return i >= 1 && i <= abc.multinames.size(); };
    while (pos < code.size()) {
        Decoded d;
        d.at = pos;
        d.code = code[pos++];
        auto it = ops().find(d.code);
        if (it == ops().end())
            return "unknown opcode " + std::to_string(d.code) + where(d.at);
        d.op = &it->second;
        d.pops = d.op->pops;
        d.pushes = d.op->pushes;
        bool ok = true;
        for (Arg a : d.op->args) {
            switch (a) {
            case Arg::u8: d.scope_index = static_cast<int>(byte(pos, ok)); break;
            case Arg::s8: byte(pos, ok); break;
            case Arg::u30: u30(pos, ok); break;
            case Arg::reg: d.regs.push_back(u30(pos, ok)); break;
            case Arg::reg2:
                d.regs.push_back(u30(pos, ok));
                d.regs.push_back(u30(pos, ok));
                break;
            case Arg::name:
            case Arg::name_nort:
            case Arg::name_argc: {
                std::uint32_t n = u30(pos, ok);
                if (!valid_name(n))
                    return std::string(d.op->name) + " with name index " + std::to_string(n) + " outside the pool" +
                           where(d.at);
                std::uint32_t rt = abc.multinames[n - 1].runtime_parts;
                if (a == Arg::name_nort && rt != 0)
                    return std::string(d.op->name) + " with a run-time name" + where(d.at);
                d.pops += static_cast<int>(rt);
                // The argument count stands after the name in the code, so it can be read only
                // once the name has been.
                if (a == Arg::name_argc)
                    d.pops += static_cast<int>(u30(pos, ok));
                break;
            }
            case Arg::argc: {
                int n = static_cast<int>(u30(pos, ok));
                // newobject (0x55) takes a name and a value for each property: a count of 3 pops
                // six values.
                d.pops += d.code == 0x55 ? 2 * n : n;
                break;
            }
            case Arg::str:
                // Constant pool operands start at 1, so 0 is refused. The class and method
                // operands below start at 0 and are compared with the table size alone.
                if (std::uint32_t n = u30(pos, ok); n < 1 || n > abc.strings.size())
                    return "string index outside the pool" + where(d.at);
                break;
            case Arg::int_:
                if (std::uint32_t n = u30(pos, ok); n < 1 || n > abc.ints.size())
                    return "int index outside the pool" + where(d.at);
                break;
            case Arg::uint_:
                if (std::uint32_t n = u30(pos, ok); n < 1 || n > abc.uints.size())
                    return "uint index outside the pool" + where(d.at);
                break;
            case Arg::dbl:
                if (std::uint32_t n = u30(pos, ok); n < 1 || n > abc.doubles.size())
                    return "double index outside the pool" + where(d.at);
                break;
            case Arg::cls:
                if (u30(pos, ok) >= abc.classes.size())
                    return "class index outside the table" + where(d.at);
                break;
            case Arg::method:
                if (u30(pos, ok) >= abc.methods.size())
                    return "method index outside the table" + where(d.at);
                break;
            case Arg::br: {
                std::int32_t off = s24(pos, ok);
                // Counted from the byte after the offset, so pos must already have moved past it.
                // The switch below counts from its own opcode instead.
                d.targets.push_back(static_cast<std::int64_t>(pos) + off);
                break;
            }
            case Arg::sw: {
                std::int32_t def = s24(pos, ok);
                d.targets.push_back(static_cast<std::int64_t>(d.at) + def);
                // The stored number is one less than the number of case offsets: 0 still means one
                // case.
                std::uint32_t cases = u30(pos, ok) + 1;
                for (std::uint32_t k = 0; k < cases && ok; ++k)
                    d.targets.push_back(static_cast<std::int64_t>(d.at) + s24(pos, ok));
                break;
            }
            }
        }
        if (!ok)
            return std::string(d.op->name) + " runs past the end of the code" + where(d.at);
        // These opcodes hold the register in their low two bits: 0xD5 - 0xD0 = 5, and 5 & 3 = 1,
        // so 0xD5 sets register 1. Adding it to regs puts it through the same check as a written
        // register.
        if (d.code >= 0xD0 && d.code <= 0xD7)
            d.regs.push_back((d.code - 0xD0) & 3);
        for (auto reg : d.regs)
            if (reg >= body.local_count)
                return "register " + std::to_string(reg) + " beyond the method's locals" + where(d.at);
        d.next = pos;
        // Taken before the push, when the size is the index this instruction will get.
        index_at[d.at] = insns.size();
        insns.push_back(std::move(d));
    }

    auto insn_at = [&](std::int64_t off, std::size_t& out) {
        // A negative offset is sorted out before the cast, which would turn it into a huge
        // position.
        auto it = off >= 0 ? index_at.find(static_cast<std::size_t>(off)) : index_at.end();
        if (it == index_at.end())
            return false;
        out = it->second;
        return true;
    };
    // Needs the complete index, as a forward branch may lead to code decoded later.
    for (const auto& d : insns) {
        for (auto t : d.targets) {
            std::size_t k;
            if (!insn_at(t, k))
                return std::string(d.op->name) + " to a place that is not an instruction" + where(d.at);
            // Going back is allowed only onto a label (0x09). A branch to itself counts as
            // backward and is refused.
            if (static_cast<std::size_t>(t) <= d.at && insns[k].code != 0x09)
                return "backward " + std::string(d.op->name) + " onto something other than a label" + where(d.at);
        }
    }
    std::vector<std::size_t> handlers;
    for (const auto& e : body.exceptions) {
        std::size_t k;
        // The range is half-open, so its end may equal the code size: {0, 2, 3} covers bytes 0 and
        // 1 and is handled at byte 3.
        if (e.from >= e.to || e.to > code.size())
            return "exception range out of order or past the code";
        if (!insn_at(e.from, k) || (e.to < code.size() && !insn_at(e.to, k)))
            return "exception range edge inside an instruction";
        if (!insn_at(e.target, k))
            return "exception handler is not an instruction";
        // Type 0 catches anything and name 0 means no variable, so neither is looked up.
        if (e.exc_type != 0 && !valid_name(e.exc_type))
            return "exception type outside the pool";
        if (e.var_name != 0 && !valid_name(e.var_name))
            return "exception variable outside the pool";
        handlers.push_back(k);
    }

    // Heights along every path.
    std::vector<int> stack_in(insns.size(), -1), scope_in(insns.size(), -1);
    // An instruction is queued when it is first reached and never again, so the loop ends even
    // when the code has loops.
    std::deque<std::size_t> work;
    std::string error;
    // The first arrival sets the heights and later ones must bring the same. If a branch reaches
    // byte 6 with 0 values and the fall-through with 1, the error is "heights 0/0 and 1/0 meet at
    // byte 6".
    auto flow = [&](std::size_t k, int stack, int scope) {
        if (stack_in[k] < 0) {
            stack_in[k] = stack;
            scope_in[k] = scope;
            work.push_back(k);
        } else if (stack_in[k] != stack || scope_in[k] != scope) {
            error = "heights " + std::to_string(stack_in[k]) + "/" + std::to_string(scope_in[k]) + " and " +
                    std::to_string(stack) + "/" + std::to_string(scope) + " meet" + where(insns[k].at);
        }
    };
    flow(0, 0, 0);
    for (auto h : handlers) {
        // Tested here because the loop looks at the height after an instruction: a handler
        // starting with pop goes from 1 to 0 and would never show the excess.
        if (body.max_stack < 1)
            return "a handler needs room for the exception";
        // Control enters a handler with the exception as the sole stack value and an empty local
        // scope stack, whatever the heights were at the throw.
        flow(h, 1, 0);
    }
    while (!work.empty() && error.empty()) {
        std::size_t k = work.front();
        work.pop_front();
        const Decoded& d = insns[k];
        int stack = stack_in[k], scope = scope_in[k];
        // Compared before the net effect is applied: swap pops two and pushes two, so with one
        // value on the stack the height afterwards would look right.
        if (stack < d.pops)
            return std::string(d.op->name) + " pops an empty stack" + where(d.at);
        // Uses the depth before the instruction; at depth 1 the one valid index is 0.
        if (d.scope_index >= 0 && d.scope_index >= scope)
            return "getscopeobject beyond the local scope stack" + where(d.at);
        stack += d.pushes - d.pops;
        scope += d.op->scope;
        // Depth starts at 0 for this body, so scopes counted in init_scope_depth cannot be popped.
        if (scope < 0)
            return "popscope on an empty scope stack" + where(d.at);
        if (stack > static_cast<int>(body.max_stack))
            return "stack height " + std::to_string(stack) + " above max_stack " + std::to_string(body.max_stack) +
                   where(d.at);
        // Compared with the difference of the two declared depths, since scope counts just what
        // this body pushed.
        if (scope > scope_room)
            return "scope depth " + std::to_string(scope) + " above the declared room " + std::to_string(scope_room) +
                   where(d.at);
        std::size_t t;
        for (auto target : d.targets)
            if (insn_at(target, t))
                flow(t, stack, scope);
        // Conditional branches have ends unset, so they pass their heights both to the target and
        // to the next instruction.
        if (!d.op->ends) {
            if (k + 1 >= insns.size())
                return std::string(d.op->name) + " falls off the end of the code" + where(d.at);
            flow(k + 1, stack, scope);
        }
    }
    // Set by flow alone, since the other faults return at once; a clash while seeding the handlers
    // also ends up here, as the loop is then skipped.
    return error;
}

} // namespace movietest
