/*
 * Plays one mod on a memory block shared between mods, reading and writing it at fixed byte
 * offsets. A block comes from find_block or create_block; join then claims a mod slot, and beat,
 * publish and send write under that slot, so they need a successful join first. Access to the
 * tables and the ring goes through a spin lock kept in the block itself, while the heartbeat and
 * two header words are single 64-bit accesses without it. Calls run both ways: call enters another
 * mod's function, and peer_entry answers those made to this one.
 */
#include "standin/host/win/bus_peer.h"

#include <windows.h>

#include <cstring>
#include <mutex>

namespace winhost {

namespace {

// The block's layout, written down here on its own.
constexpr std::uint64_t kBlockBytes = 0x40000;
// Offsets count from the start of the block. The regions must not overlap: 64 mod rows of 88 bytes
// end at 64 + 5632 = 0x1640, where the exports start, and 512 exports of 176 bytes end at 0x17640,
// where the ring starts.
constexpr std::size_t kLock = 16, kReady = 24, kCounter = 32, kMenuOpenUntil = 40, kPadWord = 48;
constexpr std::size_t kMods = 64, kModBytes = 88;
constexpr std::size_t kExports = 0x1640, kExportBytes = 176, kExportCount = 512;
constexpr std::size_t kRing = 0x17640, kEventBytes = 512;
// The table is 8 magic bytes and 16 rows of 88, so 8 + 1408 = 1416 bytes.
constexpr std::size_t kPrompts = 0x3E000, kPromptTableBytes = 1416, kPromptSlotBytes = 88, kPromptSlotCount = 16;

// Global because peer_entry is a plain function with no object to reach; all peers in the process
// share this list.
std::mutex g_calls_mu;
std::vector<std::pair<std::uint32_t, std::string>> g_calls;

template <typename T>
T rd(const std::uint8_t* p) {
    T v;
    // Copied rather than read through a cast pointer, so neither alignment nor aliasing rules
    // matter.
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename T>
void wr(std::uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// The length limit covers a field filled to its last byte without a closing zero.
std::string text_field(const std::uint8_t* p, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), n));
}
// Clears the field first, so nothing of a longer old text remains, and keeps the last byte zero: a
// 48-byte field holds at most 47 bytes of text.
void put_field(std::uint8_t* p, std::size_t n, const std::string& text) {
    std::memset(p, 0, n);
    std::memcpy(p, text.data(), std::min(text.size(), n - 1));
}

// Holds the block's lock word for a scope: 0 is free, 1 is held. It is not recursive, so a method
// that holds it must not call another that takes it, or the thread would spin for ever.
class Locked {
public:
    explicit Locked(std::uint8_t* block) : word_(reinterpret_cast<volatile LONG64*>(block + kLock)) {
        while (InterlockedCompareExchange64(word_, 1, 0) != 0)
            SwitchToThread();
    }
    // The interlocked write is a full barrier, so changes made under the lock are visible before
    // the word reads as free.
    ~Locked() { InterlockedExchange64(word_, 0); }

private:
    volatile LONG64* word_;
};

// The entry other mods call. It notes the kind and name, ignores the arguments and answers with
// the encoded text "peer", which takes 7 bytes; a smaller capacity gets -5 and leaves the reply
// and its length untouched.
int WINAPI peer_entry(std::uint32_t kind, const std::uint8_t* name, std::uint64_t name_len, const std::uint8_t*,
                      std::uint64_t, std::uint8_t* reply, std::uint64_t capacity, std::uint64_t* reply_len) {
    {
        std::lock_guard<std::mutex> g(g_calls_mu);
        g_calls.emplace_back(kind, std::string(reinterpret_cast<const char*>(name), name_len));
    }
    std::string answer = BusPeer::text_value("peer");
    if (answer.size() > capacity)
        return -5;
    std::memcpy(reply, answer.data(), answer.size());
    *reply_len = answer.size();
    return 0;
}

// The ready word is part of the test, because create_block sets it last: a block still being
// filled in does not pass.
bool header_complete(const std::uint8_t* b) {
    return std::memcmp(b, "ORMLBUS1", 8) == 0 && rd<std::uint32_t>(b + 8) == 1 &&
           rd<std::uint32_t>(b + 12) == kBlockBytes && rd<std::uint32_t>(b + kReady) == 1;
}

} // namespace

std::uint64_t host_now_ms(const ormel::LinkBlock& block) {
    // The frequency starts at 1 so that the division has a nonzero divisor even if the call leaves
    // it unwritten.
    std::int64_t count = 0, frequency = 1;
    (*block.query_counter)(&count);
    (*block.query_frequency)(&frequency);
    // Multiplying before dividing keeps the milliseconds: a count of 25,000,000 at 10,000,000 a
    // second gives 2500.
    return static_cast<std::uint64_t>(count) * 1000 / static_cast<std::uint64_t>(frequency);
}

std::uint8_t* BusPeer::find_block() {
    for (int k = 0; k < 4; ++k) {
        auto* at = reinterpret_cast<std::uint8_t*>(kFirstAddress + std::uint64_t(k) * 0x10000000);
        MEMORY_BASIC_INFORMATION info{};
        // Asks the system about the address before reading it, since touching an uncommitted page
        // would fault. The mask 0xCC picks the four protections that allow writing, copy-on-write
        // included.
        if (VirtualQuery(at, &info, sizeof info) < sizeof info || info.State != MEM_COMMIT ||
            info.RegionSize < kBlockBytes || !(info.Protect & 0xCC))
            continue;
        if (header_complete(at))
            return at;
    }
    return nullptr;
}

std::uint8_t* BusPeer::create_block() {
    // Fresh pages from VirtualAlloc are zero, so all slots, exports and prompts start out free
    // without being cleared. The call fails if the address range is already taken.
    auto* b = static_cast<std::uint8_t*>(
        VirtualAlloc(reinterpret_cast<void*>(kFirstAddress), kBlockBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!b)
        return nullptr;
    std::memcpy(b, "ORMLBUS1", 8);
    wr<std::uint32_t>(b + 8, 1);
    wr<std::uint32_t>(b + 12, kBlockBytes);
    // Events are numbered from 1, so a ring entry still all zero cannot pass for a sent one.
    wr<std::uint64_t>(b + kCounter, 1);
    // Keeps the ready word behind the rest of the header, for a reader that checks it without the
    // lock.
    MemoryBarrier();
    wr<std::uint32_t>(b + kReady, 1);
    return b;
}

// A mod row holds the name at 0, the generation at 48, the last heartbeat at 56, the entry address
// at 64 and the version at 72. A generation of 0 marks the row as free.
bool BusPeer::join(const std::string& name, const std::string& version, std::uint64_t now) {
    Locked lock(block_);
    for (int i = 0; i < 64; ++i) {
        std::uint8_t* m = block_ + kMods + i * kModBytes;
        if (rd<std::uint32_t>(m + 48) != 0)
            continue;
        put_field(m, 48, name);
        put_field(m + 72, 16, version);
        wr<std::uint64_t>(m + 56, now);
        wr<std::uint64_t>(m + 64, reinterpret_cast<std::uint64_t>(&peer_entry));
        wr<std::uint32_t>(m + 48, 1);
        slot_ = i;
        // Reading starts at the next event to be sent, so those from before the join are not
        // delivered.
        read_from_ = rd<std::uint64_t>(block_ + kCounter);
        return true;
    }
    return false;
}

// Without a join slot_ is -1, and the address would come to 64 - 88 + 56 = 32, the event counter.
void BusPeer::beat(std::uint64_t now) { wr<std::uint64_t>(block_ + kMods + slot_ * kModBytes + 56, now); }

// Takes the first row whose owner is 0. It does not look for the name, so publishing one twice
// fills two rows; with all 512 in use nothing is written.
void BusPeer::publish(std::uint8_t kind, const std::string& name, const std::string& value) {
    Locked lock(block_);
    for (std::size_t i = 0; i < kExportCount; ++i) {
        std::uint8_t* e = block_ + kExports + i * kExportBytes;
        if (rd<std::uint16_t>(e) != 0)
            continue;
        e[2] = kind;
        put_field(e + 8, 48, name);
        put_field(e + 56, 120, value);
        // The owner is stored as slot index plus one, which leaves 0 to mean a free row.
        wr<std::uint16_t>(e, static_cast<std::uint16_t>(slot_ + 1));
        return;
    }
}

std::vector<BusPeer::Slot> BusPeer::slots() const {
    std::vector<Slot> out;
    Locked lock(block_);
    for (int i = 0; i < 64; ++i) {
        const std::uint8_t* m = block_ + kMods + i * kModBytes;
        std::uint32_t generation = rd<std::uint32_t>(m + 48);
        if (generation == 0)
            continue;
        out.push_back({i, text_field(m, 48), text_field(m + 72, 16), generation, rd<std::uint64_t>(m + 56),
                       rd<std::uint64_t>(m + 64)});
    }
    return out;
}

// The lowest slot with the name wins. A missing name gives a default Slot, whose generation of 0
// makes alive reject it.
BusPeer::Slot BusPeer::slot_named(const std::string& name) const {
    for (const Slot& s : slots())
        if (s.name == name)
            return s;
    return {};
}

std::vector<BusPeer::Export> BusPeer::exports() const {
    std::vector<Export> out;
    Locked lock(block_);
    for (std::size_t i = 0; i < kExportCount; ++i) {
        const std::uint8_t* e = block_ + kExports + i * kExportBytes;
        std::uint16_t owner = rd<std::uint16_t>(e);
        // Owners run from 1 to 64; a larger number matches no mod slot.
        if (owner == 0 || owner > 64)
            continue;
        out.push_back({owner, e[2], text_field(e + 8, 48), text_field(e + 56, 120)});
    }
    return out;
}

std::uint64_t BusPeer::menu_open_until() const {
    // Exchanging 0 for 0 is an atomic 64-bit read: it leaves the value as it was, but the page
    // must be writable.
    return InterlockedCompareExchange64(reinterpret_cast<volatile LONG64*>(block_ + kMenuOpenUntil), 0, 0);
}

std::uint64_t BusPeer::pad_word() const {
    return InterlockedCompareExchange64(reinterpret_cast<volatile LONG64*>(block_ + kPadWord), 0, 0);
}

bool BusPeer::alive(const Slot& s, std::uint64_t now) {
    // The first comparison guards the unsigned subtraction, which would wrap to a huge age if the
    // heartbeat is later than now. An age of 4999 ms is alive, 5000 is not.
    return s.generation != 0 && (now <= s.last_seen || now - s.last_seen < 5000);
}

BusPeer::Answer BusPeer::call(const std::string& mod, std::uint32_t kind, const std::string& name,
                              const std::string& args, std::uint64_t now, std::uint64_t capacity) const {
    // The slot is a copy and the lock is free again here, so the called mod can take the lock
    // itself.
    Slot s = slot_named(mod);
    if (!alive(s, now) || s.entry == 0)
        return {};
    MEMORY_BASIC_INFORMATION info{};
    // The entry is a number read from shared memory, so its page is checked before the jump:
    // committed, not a guard page, and with one of the execute protections in 0xF0.
    if (VirtualQuery(reinterpret_cast<void*>(s.entry), &info, sizeof info) < sizeof info || info.State != MEM_COMMIT ||
        (info.Protect & PAGE_GUARD) || !(info.Protect & 0xF0))
        return {};
    using Entry = int(WINAPI*)(std::uint32_t, const std::uint8_t*, std::uint64_t, const std::uint8_t*, std::uint64_t,
                               std::uint8_t*, std::uint64_t, std::uint64_t*);
    std::string reply(capacity, '\0');
    std::uint64_t n = 0;
    int code = reinterpret_cast<Entry>(s.entry)(kind, reinterpret_cast<const std::uint8_t*>(name.data()), name.size(),
                                                reinterpret_cast<const std::uint8_t*>(args.data()), args.size(),
                                                reinterpret_cast<std::uint8_t*>(reply.data()), capacity, &n);
    // The other mod sets n, so it is clamped to the buffer; if it writes none, the reply is empty.
    reply.resize(std::min(n, capacity));
    return {code, reply};
}

void BusPeer::send(const std::string& name, const std::string& payload) {
    Locked lock(block_);
    std::uint64_t seq = rd<std::uint64_t>(block_ + kCounter);
    // The ring has 256 places: event 300 goes to place 44 and replaces event 44.
    std::uint8_t* e = block_ + kRing + (seq % 256) * kEventBytes;
    wr<std::uint64_t>(e, seq);
    wr<std::uint16_t>(e + 8, static_cast<std::uint16_t>(slot_ + 1));
    // The payload space is 512 - 64 = 448 bytes, and longer payloads are cut. The length matters
    // to readers, as bytes of an older event may follow a shorter payload.
    wr<std::uint16_t>(e + 10, static_cast<std::uint16_t>(std::min<std::size_t>(payload.size(), 448)));
    put_field(e + 16, 48, name);
    std::memcpy(e + 64, payload.data(), std::min<std::size_t>(payload.size(), 448));
    wr<std::uint64_t>(block_ + kCounter, seq + 1);
}

std::vector<std::pair<std::string, std::string>> BusPeer::read() {
    std::vector<std::pair<std::string, std::string>> out;
    Locked lock(block_);
    std::uint64_t end = rd<std::uint64_t>(block_ + kCounter);
    // A reader more than 256 events behind has lost the oldest: with read_from_ at 10 and the end
    // at 300, reading starts at 44. Events this peer sent itself come back too.
    for (std::uint64_t seq = end - read_from_ > 256 ? end - 256 : read_from_; seq < end; ++seq) {
        const std::uint8_t* e = block_ + kRing + (seq % 256) * kEventBytes;
        if (rd<std::uint64_t>(e) != seq)
            continue;
        std::uint16_t sender = rd<std::uint16_t>(e + 8);
        // The name is looked up now, not when the event was sent; a sender number outside 1 to 64
        // gives an empty one.
        std::string who = sender >= 1 && sender <= 64 ? text_field(block_ + kMods + (sender - 1) * kModBytes, 48) : "";
        out.emplace_back(who, text_field(e + 16, 48));
    }
    read_from_ = end;
    return out;
}

std::vector<std::pair<std::uint32_t, std::string>> BusPeer::calls_received() {
    std::lock_guard<std::mutex> g(g_calls_mu);
    return g_calls;
}

// A tag byte 4, the length in two bytes with the low one first, then the text: "peer" becomes 04
// 04 00 and its four letters. The length has to fit in 16 bits.
std::string BusPeer::text_value(const std::string& text) {
    std::string out(1, '\x04');
    out.push_back(static_cast<char>(text.size() & 0xFF));
    out.push_back(static_cast<char>(text.size() >> 8));
    return out + text;
}

std::string BusPeer::int_value(std::int64_t n) {
    std::string out(1, '\x01');
    // Low byte first: 258 gives 02 01 and six zeros. The unsigned cast makes a negative number
    // come out as its two's complement bytes.
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((static_cast<std::uint64_t>(n) >> (8 * i)) & 0xFF));
    return out;
}

void BusPeer::put_prompt(int slot, std::uint8_t button, std::uint8_t priority, std::uint64_t expiry,
                         const std::string& text, const std::string& key_label, int owner) {
    Locked lock(block_);
    std::uint8_t* table = block_ + kPrompts;
    // Only a magic of all zeros counts as a blank table. Any other, even a foreign one, leaves the
    // magic and the other rows alone.
    if (rd<std::uint64_t>(table) == 0) {
        std::memset(table + 8, 0, kPromptTableBytes - 8);
        std::memcpy(table, "ORMLPRM1", 8);
    }
    // The slot is not checked and must be 0 to 15. A row already there is replaced whoever owns
    // it.
    std::uint8_t* row = table + 8 + static_cast<std::size_t>(slot) * kPromptSlotBytes;
    std::memset(row, 0, kPromptSlotBytes);
    wr<std::uint16_t>(row, static_cast<std::uint16_t>(owner ? owner : slot_ + 1));
    row[2] = button;
    row[3] = priority;
    wr<std::uint64_t>(row + 8, expiry);
    put_field(row + 16, 48, text);
    put_field(row + 64, 24, key_label);
}

std::vector<BusPeer::PromptRow> BusPeer::prompt_rows() const {
    Locked lock(block_);
    std::vector<PromptRow> out;
    const std::uint8_t* table = block_ + kPrompts;
    for (std::size_t i = 0; i < kPromptSlotCount; ++i) {
        // Rows are read whatever the magic says, so they can still be inspected after
        // set_prompt_magic.
        const std::uint8_t* row = table + 8 + i * kPromptSlotBytes;
        const int owner = rd<std::uint16_t>(row);
        if (owner == 0)
            continue;
        out.push_back({static_cast<int>(i), owner, row[2], row[3], rd<std::uint64_t>(row + 8), text_field(row + 16, 48),
                       text_field(row + 64, 24)});
    }
    return out;
}

void BusPeer::set_prompt_magic(const std::string& magic) {
    Locked lock(block_);
    // A magic shorter than eight bytes changes only the first ones.
    std::memcpy(block_ + kPrompts, magic.data(), std::min<std::size_t>(magic.size(), 8));
}

std::string BusPeer::prompt_table_bytes() const {
    Locked lock(block_);
    // Built with an explicit length, so zero bytes inside the table do not end the string.
    return std::string(reinterpret_cast<const char*>(block_ + kPrompts), kPromptTableBytes);
}

} // namespace winhost
