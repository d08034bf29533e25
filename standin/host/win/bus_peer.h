// A mod the Windows stand-in host plays on the mods' bus, as a framework mod of
// another build would: it reads and writes the block from its own copy of the
// layout (offsets typed here, apart from the library's), so a scenario checks the
// contract from the outside.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ormel-rt/host/link.h"

namespace winhost {

// Now in ms on the host's clock, read through a filled link block's counter cells.
std::uint64_t host_now_ms(const ormel::LinkBlock& block);

class BusPeer {
public:
    static constexpr std::uint64_t kFirstAddress = 0x4F5250000000ull;

    struct Slot {
        int index = -1;
        std::string name;
        std::string version;
        std::uint32_t generation = 0;
        std::uint64_t last_seen = 0;
        std::uint64_t entry = 0;
    };
    struct Export {
        int owner = 0; // slot index + 1
        std::uint8_t kind = 0;
        std::string name;
        std::string value;
    };
    struct Answer {
        int code = -100; // -100: not called (no such live mod, or its entry is not code)
        std::string reply;
    };

    // The block at one of the four addresses with a complete header, or null.
    static std::uint8_t* find_block();
    // Commits the block at the first address and writes its header.
    static std::uint8_t* create_block();

    explicit BusPeer(std::uint8_t* block) : block_(block) {}

    // Takes the first free mod slot; false when none is free.
    bool join(const std::string& name, const std::string& version, std::uint64_t now);
    void beat(std::uint64_t now);
    void publish(std::uint8_t kind, const std::string& name, const std::string& value);
    int slot() const { return slot_; }

    std::vector<Slot> slots() const;
    Slot slot_named(const std::string& name) const;
    std::vector<Export> exports() const;
    static bool alive(const Slot& s, std::uint64_t now);

    // Calls a mod's inbound entry as another mod does: only a live slot whose entry
    // lies in executable memory.
    Answer call(const std::string& mod, std::uint32_t kind, const std::string& name, const std::string& args,
                std::uint64_t now, std::uint64_t capacity = 256) const;

    // Event ring: writes one event; reads (sender, name) of those sent since the last read.
    void send(const std::string& name, const std::string& payload);
    std::vector<std::pair<std::string, std::string>> read();

    // Calls that reached this peer's own entry: (kind, name).
    static std::vector<std::pair<std::uint32_t, std::string>> calls_received();

    // The header's words: the time until which some menu counts as open, and the pad
    // word (bits 16-63 the writer's ms, bits 0-15 its pad buttons).
    std::uint64_t menu_open_until() const;
    std::uint64_t pad_word() const;

    // The prompt table, as this peer's own build lays it out.
    struct PromptRow {
        int slot = 0;  // 0..15
        int owner = 0; // a mod slot index + 1
        std::uint8_t button = 0;
        std::uint8_t priority = 0;
        std::uint64_t expiry = 0;
        std::string text;
        std::string key_label;
    };
    // Writes a row into table slot `slot` (the owner is this peer's unless given),
    // setting up a blank table first; no conflict rules, as a careless build would.
    void put_prompt(int slot, std::uint8_t button, std::uint8_t priority, std::uint64_t expiry, const std::string& text,
                    const std::string& key_label, int owner = 0);
    // Every used slot, in slot order.
    std::vector<PromptRow> prompt_rows() const;
    // The table's eight magic bytes and its 1,416 bytes as they stand.
    void set_prompt_magic(const std::string& magic);
    std::string prompt_table_bytes() const;

    // Encoded event values, as a reader or writer of payloads sees them.
    static std::string text_value(const std::string& text);
    static std::string int_value(std::int64_t n);

private:
    std::uint8_t* block_;
    int slot_ = -1;
    std::uint64_t read_from_ = 0;
};

} // namespace winhost
