// The mods' bus block: one 256 KiB block at a fixed address that every framework
// mod in the process shares. Copies of other versions read and write the same
// bytes, so every offset and width here is a contract; the static_asserts pin it.
// All integers are little-endian.
#pragma once

#include <cstddef>

#include "ormel-rt/base.h"

namespace ormel::bus {

inline constexpr u64 kBlockSize = 0x40000;
inline constexpr u64 kFirstAddress = 0x4F5250000000;
inline constexpr u64 kAddressStep = 0x10000000;
inline constexpr u32 kCandidates = 4;
inline constexpr u64 candidate_address(u32 k) { return kFirstAddress + u64{k} * kAddressStep; }

inline constexpr char kMagic[8] = {'O', 'R', 'M', 'L', 'B', 'U', 'S', '1'};
inline constexpr char kChordMagic[8] = {'O', 'R', 'M', 'L', 'C', 'H', 'M', '1'};
inline constexpr char kPromptMagic[8] = {'O', 'R', 'M', 'L', 'P', 'R', 'M', '1'};
inline constexpr u32 kVersion = 1;

inline constexpr u32 kModSlots = 64;
inline constexpr u32 kExportSlots = 512;
inline constexpr u32 kRingEntries = 256;
inline constexpr usize kNameField = 48;    // names: at most 47 bytes
inline constexpr usize kVersionField = 16; // version texts: at most 15 bytes
inline constexpr usize kValueField = 120;  // published values: at most 119 bytes
inline constexpr usize kPayloadMax = 448;  // event payload bytes
inline constexpr u64 kAliveMs = 5000;      // a slot is alive while its heartbeat is younger

// Magics as the little-endian words the block holds.
inline constexpr u64 magic_word(const char (&m)[8]) {
    u64 v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | static_cast<u8>(m[i]);
    return v;
}
inline constexpr u64 kMagicWord = magic_word(kMagic);
inline constexpr u64 kChordMagicWord = magic_word(kChordMagic);
inline constexpr u64 kPromptMagicWord = magic_word(kPromptMagic);
static_assert(kMagicWord == 0x315355424C4D524FULL);

struct ModSlot {
    char name[kNameField];
    u32 generation; // 0: free; raised at each registration, skipping 0
    u32 unused0;
    u64 last_seen; // the owner's frame clock, ms
    u64 entry;     // the owner's inbound call entry
    char version[kVersionField];
};
static_assert(offsetof(ModSlot, name) == 0);
static_assert(offsetof(ModSlot, generation) == 48);
static_assert(offsetof(ModSlot, last_seen) == 56);
static_assert(offsetof(ModSlot, entry) == 64);
static_assert(offsetof(ModSlot, version) == 72);
static_assert(sizeof(ModSlot) == 88);

struct Export {
    u16 owner; // mod slot index + 1; 0: free
    u8 kind;
    u8 unused0[5];
    char name[kNameField];
    char value[kValueField];
};
static_assert(offsetof(Export, owner) == 0);
static_assert(offsetof(Export, kind) == 2);
static_assert(offsetof(Export, name) == 8);
static_assert(offsetof(Export, value) == 56);
static_assert(sizeof(Export) == 176);

struct Event {
    u64 sequence; // present only while it equals the sequence a reader looks for
    u16 sender;   // mod slot index + 1
    u16 length;   // payload bytes
    u32 unused0;
    char name[kNameField];
    u8 payload[kPayloadMax];
};
static_assert(offsetof(Event, sequence) == 0);
static_assert(offsetof(Event, sender) == 8);
static_assert(offsetof(Event, length) == 10);
static_assert(offsetof(Event, name) == 16);
static_assert(offsetof(Event, payload) == 64);
static_assert(sizeof(Event) == 512);

struct ChordSlot {
    u64 keys[4]; // bit n of word n / 64: virtual-key code n is held
    u64 refreshed_ms;
    u8 unused0[24];
};
static_assert(offsetof(ChordSlot, refreshed_ms) == 32);
static_assert(sizeof(ChordSlot) == 64);

inline constexpr usize kPromptTableSize = 1416;

struct Block {
    u64 magic; // "ORMLBUS1" as a little-endian word
    u32 version;
    u32 size;
    u64 lock; // taken with the host's lock functions
    u32 ready;
    u32 unused0;
    u64 event_counter; // the sequence the next event gets
    u64 menu_open_until;
    u64 pad_word; // bits 16-63 the writer's ms (low 48 bits), bits 0-15 pad buttons
    u8 unused1[8];
    ModSlot mods[kModSlots];
    Export exports[kExportSlots];
    Event ring[kRingEntries];
    u8 unused2[0x3E000 - 0x37640];
    u8 prompt_table[kPromptTableSize]; // the shared prompt table, owned by the prompt layer
    u8 unused3[0x3E800 - 0x3E000 - kPromptTableSize];
    u64 chord_magic; // zero until the first writer installs it
    u8 unused4[56];
    ChordSlot chords[kModSlots];
    u8 unused5[kBlockSize - 0x3F840];
};
static_assert(offsetof(Block, magic) == 0);
static_assert(offsetof(Block, version) == 8);
static_assert(offsetof(Block, size) == 12);
static_assert(offsetof(Block, lock) == 16);
static_assert(offsetof(Block, ready) == 24);
static_assert(offsetof(Block, event_counter) == 32);
static_assert(offsetof(Block, menu_open_until) == 40);
static_assert(offsetof(Block, pad_word) == 48);
static_assert(offsetof(Block, mods) == 64);
static_assert(offsetof(Block, exports) == 0x1640);
static_assert(offsetof(Block, ring) == 0x17640);
static_assert(offsetof(Block, prompt_table) == 0x3E000);
static_assert(offsetof(Block, chord_magic) == 0x3E800);
static_assert(offsetof(Block, chords) == 0x3E840);
static_assert(sizeof(Block) == kBlockSize);

// Published value kinds this framework writes.
inline constexpr u8 kKindMenu = 3;
inline constexpr u8 kKindPad = 4;
inline constexpr u8 kKindSpeech = 5;
inline constexpr u8 kKindPhoneApp = 6;
inline constexpr u8 kKindPhoneHost = 7;

// Fields another copy writes are read and written with single relaxed accesses,
// so each value is taken once and checked before it is used.
template <typename T>
inline T load(const T& field) {
    return __atomic_load_n(&field, __ATOMIC_RELAXED);
}
template <typename T>
inline void store(T& field, T value) {
    __atomic_store_n(&field, value, __ATOMIC_RELAXED);
}

} // namespace ormel::bus
