// The stand-in game's code and headers: PE headers whose sections give the code
// range, jump stubs at the fixed function offsets, script-command handlers in the
// shapes the game's own handlers have, and the exception table listing them all.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "standin/game/image/game_image.h"
#include "standin/game/game_state.h"
#include "standin/game/entities/parachutes.h"

namespace standin {

namespace {

using std::uint32_t;
using std::uint64_t;
using std::uint8_t;

constexpr uint64_t kPage = 0x1000;
constexpr uint64_t kScanSlack = 128; // the hash scan reads up to 77 bytes at a function's start

// Every code page any game wrote, so a new game starts from int3 everywhere.
std::set<uint64_t>& code_pages() {
    static std::set<uint64_t> pages;
    return pages;
}
uint32_t g_exception_high = 0; // bytes of the exception table written so far

struct Bytes {
    std::vector<uint8_t> v;
    Bytes& op(std::initializer_list<uint8_t> b) {
        // Byte by byte: g++ 12 at -O3 misreads a range insert here as an overflow.
        for (uint8_t x : b)
            v.push_back(x);
        return *this;
    }
    Bytes& u32(uint32_t x) {
        for (int i = 0; i < 4; ++i)
            v.push_back(static_cast<uint8_t>(x >> (8 * i)));
        return *this;
    }
    Bytes& u64(uint64_t x) {
        for (int i = 0; i < 8; ++i)
            v.push_back(static_cast<uint8_t>(x >> (8 * i)));
        return *this;
    }
    Bytes& pad_to(size_t n) {
        while (v.size() < n)
            v.push_back(0xCC);
        return *this;
    }
    uint32_t size() const { return static_cast<uint32_t>(v.size()); }
};

class CodeWriter {
public:
    explicit CodeWriter(Game::State& s) : s_(s) {}

    void put(uint32_t rva, const Bytes& b, bool listed = true) {
        prepare(rva, b.size());
        std::memcpy(reinterpret_cast<void*>(s_.base + rva), b.v.data(), b.size());
        if (listed)
            functions_.push_back({rva, rva + b.size()});
    }

    // jmp [rip+0] with the target's address: keeps every argument register.
    void jump_stub(uint32_t rva, void* target) {
        Bytes b;
        b.op({0xFF, 0x25}).u32(0).u64(reinterpret_cast<uint64_t>(target));
        put(rva, b);
    }

    // A handler that only forwards: mov rdx, key; mov rax, entry; jmp rax.
    void command_stub(uint32_t rva, uint64_t key) { put(rva, forward(Bytes(), key)); }

    // Generated handler shapes: the argument-count test at offset k and a
    // jump-if-negative at k + 4 or k + 7, short or long, to a block that loads
    // the command's hash.
    enum class Shape { ShortAt4, LongAt7 };
    void shaped_handler(uint32_t rva, uint64_t hash, uint64_t key, Shape shape) {
        Bytes b;
        if (shape == Shape::ShortAt4) {
            b.op({0x83, 0x79, 0x10, 0x00}).op({0x78, 22}); // js +22: past the forward (22 bytes)
            forward(b, key);
            b.op({0x48, 0xB9}).u64(hash); // mov rcx, hash
        } else {
            b.op({0x48, 0x89, 0x5C, 0x24, 0x08});                  // mov [rsp+8], rbx
            b.op({0x83, 0x79, 0x10, 0x00}).op({0x48, 0x89, 0xC8}); // mov rax, rcx
            b.op({0x0F, 0x88}).u32(24);                            // js +24: past the forward and two nops
            forward(b, key);
            b.op({0x90, 0x90, 0x90, 0x90, 0x49, 0xBB}).u64(hash); // mov r11, hash
        }
        b.op({0xCC});
        put(rva, b);
    }

    // The game's own relationship handler layout: the measured prologue, a call
    // of the simulation, and the hash block 0x44 bytes in (hash load at 0x47).
    void relationship_handler(uint32_t rva, uint64_t hash, uint64_t key) {
        Bytes b;
        for (uint8_t x : commands::kRelationshipPrologue)
            b.v.push_back(x);
        b.op({0xB8}).u64(reinterpret_cast<uint64_t>(&standin_command_entry)); // (48) mov rax, entry
        b.op({0x48, 0xBA}).u64(key);                                          // mov rdx, key
        b.op({0xFF, 0xD0});                                                   // call rax
        b.op({0x48, 0x83, 0xC4, 0x38, 0x5F, 0x5E, 0xC3});                     // add rsp; pop; pop; ret
        b.pad_to(0x44);
        b.op({0x31, 0xC0, 0x90, 0x48, 0xB9}).u64(hash).op({0xCC});
        put(rva, b);
    }

    void list_twice(uint32_t rva) {
        for (auto& f : functions_)
            if (f.first == rva) {
                functions_.push_back(f);
                return;
            }
    }

    // Writes the exception table (sorted by start) and answers its entry count.
    uint32_t write_exception_table() {
        std::stable_sort(functions_.begin(), functions_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        uint8_t* table = reinterpret_cast<uint8_t*>(s_.base + commands::kExceptionTableRva);
        std::memset(table, 0, g_exception_high);
        for (size_t i = 0; i < functions_.size(); ++i) {
            const uint32_t entry[3] = {functions_[i].first, functions_[i].second, 0};
            std::memcpy(table + 12 * i, entry, 12);
        }
        g_exception_high = static_cast<uint32_t>(12 * functions_.size());
        return static_cast<uint32_t>(functions_.size());
    }

private:
    Bytes& forward(Bytes&& b, uint64_t key) { return forward(b, key); }
    Bytes& forward(Bytes& b, uint64_t key) {
        b.op({0x48, 0xBA}).u64(key);                                                // mov rdx, key
        b.op({0x48, 0xB8}).u64(reinterpret_cast<uint64_t>(&standin_command_entry)); // mov rax, entry
        b.op({0xFF, 0xE0});                                                         // jmp rax
        return b;
    }

    // Commits the code's pages and the scan's read window after it.
    void prepare(uint32_t rva, uint32_t size) {
        for (uint64_t p = rva & ~(kPage - 1); p < uint64_t{rva} + size + kScanSlack; p += kPage) {
            GameImage::instance().commit(p, kPage, true);
            if (!fresh_.count(p)) {
                std::memset(reinterpret_cast<void*>(s_.base + p), 0xCC, kPage);
                fresh_.insert(p);
                code_pages().insert(p);
            }
        }
    }

    Game::State& s_;
    std::vector<std::pair<uint32_t, uint32_t>> functions_;
    std::set<uint64_t> fresh_;
};

template <typename T>
void poke(uint64_t address, T value) {
    std::memcpy(reinterpret_cast<void*>(address), &value, sizeof value);
}

struct Section {
    const char* name;
    uint32_t rva;
    uint32_t size;
    uint32_t characteristics;
};

void write_headers(Game::State& s, uint32_t exception_count, DirectoryEntry imports) {
    GameImage::instance().commit(0, kPage);
    const uint64_t b = s.base;
    std::memset(reinterpret_cast<void*>(b), 0, kPage);
    poke<uint16_t>(b, 0x5A4D);
    poke<uint32_t>(b + 0x3C, layout::kNtHeaderRva);
    const uint64_t nt = b + layout::kNtHeaderRva;
    const Section sections[] = {
        {".text", commands::kTextRva, commands::kTextEnd - commands::kTextRva, 0x60000020},
        {".ormel", layout::kHostSectionRva, layout::kHostSectionSize, 0x60000020},
        {".data", layout::kHostSectionRva + layout::kHostSectionSize,
         commands::kExceptionTableRva - (layout::kHostSectionRva + layout::kHostSectionSize), 0xC0000040},
        {".pdata", commands::kExceptionTableRva, 12 * commands::kFixedExceptionCount, 0x40000040},
        {".heap", layout::kHeapRva, layout::kHeapEnd - layout::kHeapRva, 0xC0000080},
    };
    const uint16_t optional_size = 0xF0;
    poke<uint32_t>(nt, 0x00004550);
    poke<uint16_t>(nt + 4, 0x8664);
    poke<uint16_t>(nt + 6, static_cast<uint16_t>(sizeof sections / sizeof sections[0]));
    poke<uint32_t>(nt + 8, layout::imports::kTimeStamp);
    poke<uint16_t>(nt + 0x14, optional_size);
    poke<uint16_t>(nt + 0x16, 0x0022);
    const uint64_t opt = nt + 0x18;
    poke<uint16_t>(opt, 0x20B);
    poke<uint64_t>(opt + 0x18, 0x140000000); // preferred image base
    poke<uint32_t>(opt + 0x20, 0x1000);      // section alignment
    poke<uint32_t>(opt + 0x24, 0x200);       // file alignment
    poke<uint32_t>(opt + 0x38, static_cast<uint32_t>(GameImage::kSize));
    poke<uint32_t>(opt + 0x3C, 0x1000); // headers
    poke<uint32_t>(opt + 0x6C, 16);     // data directories
    poke<uint32_t>(opt + 0x70 + 1 * 8, imports.rva);
    poke<uint32_t>(opt + 0x70 + 1 * 8 + 4, imports.size);
    poke<uint32_t>(opt + 0x70 + 3 * 8, commands::kExceptionTableRva);
    poke<uint32_t>(opt + 0x70 + 3 * 8 + 4, 12 * exception_count);
    uint64_t sh = opt + optional_size;
    for (const Section& sec : sections) {
        std::memcpy(reinterpret_cast<void*>(sh), sec.name, std::strlen(sec.name));
        poke<uint32_t>(sh + 8, sec.size);
        poke<uint32_t>(sh + 12, sec.rva);
        poke<uint32_t>(sh + 16, 0x200);
        poke<uint32_t>(sh + 36, sec.characteristics);
        sh += 40;
    }
}

} // namespace

void write_image(Game::State& s) {
    // Old code from an earlier game goes back to int3.
    for (uint64_t p : code_pages()) {
        GameImage::instance().commit(p, kPage, true);
        std::memset(reinterpret_cast<void*>(s.base + p), 0xCC, kPage);
    }
    GameImage::instance().commit(commands::kExceptionTableRva, 12ull * commands::kFixedExceptionCount);

    CodeWriter code(s);
    for_each_function_table([&](const auto& table) {
        for (const auto& f : table)
            code.jump_stub(f.rva, function_target(f.fn));
    });
    // The code the language switch checks, as the game has it (not listed as functions).
    for (const language::CodeBytes& c : language::kLanguageCode) {
        Bytes b;
        for (std::uint8_t i = 0; i < c.size; ++i)
            b.v.push_back(c.bytes[i]);
        code.put(c.rva, b, false);
    }

    // The call through which the game reaches its thread-local array.
    {
        Bytes b;
        const uint32_t next = phone_draw::kTlsCallSite + phone_draw::kTlsCallLength;
        b.op({phone_draw::kCall}).u32(function_slot(phone_draw::Fn::ThreadLocalArray).rva - next);
        code.put(phone_draw::kTlsCallSite, b, false);
    }

    // The routines the library checks by their first bytes.
    for (const pads::Routine& r : pads::kRoutines) {
        Bytes b;
        b.v = pad_routine_code(r);
        code.put(r.rva, b);
    }
    for (const parachutes::Routine& r : parachutes::kRoutines) {
        Bytes b;
        b.v = parachute_routine_code(r);
        code.put(r.rva, b);
    }

    register_commands(s);
    auto key_of = [&](std::string_view name) -> uint64_t {
        for (size_t i = 0; i < s.commands.size(); ++i)
            if (s.commands[i].name == name)
                return i;
        std::fprintf(stderr, "stand-in game: no simulation for command %.*s\n", int(name.size()), name.data());
        std::abort();
    };
    for (const commands::CommandSlot& c : commands::kCommands) {
        if (c.hash)
            code.relationship_handler(c.rva, c.hash, key_of(c.name));
        else
            code.command_stub(c.rva, key_of(c.name));
    }
    for (const tasks::CommandSlot& c : tasks::kCommands)
        code.command_stub(c.rva, key_of(c.name));
    for (const inventory::CommandSlot& c : inventory::kCommands)
        code.command_stub(c.rva, key_of(c.name));
    for (const world::CommandSlot& c : world::kCommands)
        code.command_stub(c.rva, key_of(c.name));

    uint32_t next = layout::kPrivateCodeRva + 0x1000;
    bool long_shape = false;
    auto hashed = [&](std::uint64_t hash, const char* name) {
        const auto& missing = s.options.missing_commands;
        if (std::find(missing.begin(), missing.end(), hash) != missing.end())
            return;
        code.shaped_handler(next, hash, key_of(name),
                            long_shape ? CodeWriter::Shape::LongAt7 : CodeWriter::Shape::ShortAt4);
        // A function listed twice in the exception table still names one handler.
        code.list_twice(next);
        s.hashed_rva[hash] = next;
        next += 0x80;
        long_shape = !long_shape;
    };
    for (const commands::HashedCommand& c : commands::kHashedCommands)
        hashed(c.hash, c.name);
    for (const mod_commands::HashedCommand& c : mod_commands::kHashedCommands)
        hashed(c.hash, c.name);
    // Two functions that load the same hash: the scan must drop it.
    for (int i = 0; i < 2; ++i, next += 0x80)
        code.shaped_handler(next, commands::kAmbiguousHash, key_of("decoy"), CodeWriter::Shape::ShortAt4);
    // A handler in the host's own section is not game code.
    code.shaped_handler(layout::kHostSectionRva, commands::kHostSectionHash, key_of("decoy"),
                        CodeWriter::Shape::ShortAt4);

    write_headers(s, code.write_exception_table(), write_import_directory(s));
}

} // namespace standin
