// The prompt table: 16 slots in which the framework mods of one process show their
// button prompts, so that no two of them claim one pad button or one key at a time.
// It lives in the bus block (guarded by the bus lock) or, for a mod without a bus
// slot, in a table of the mod's own. Every byte of a shared table may come from
// another copy of another build: each field is read once and bounded before use, a
// table of another layout is never written.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/bus/layout.h"

namespace ormel {

namespace bus {

inline constexpr u32 kPromptSlots = 16;
inline constexpr usize kPromptTextField = 48;  // texts: at most 47 bytes
inline constexpr usize kPromptLabelField = 24; // key labels: at most 23 bytes
inline constexpr u8 kPromptButtons = 14;       // buttons 1..14 are pad inputs 0..13

struct PromptSlot {
    u16 owner; // 0: free; the owning mod's slot index + 1 (1 in a local table)
    u8 button; // pad input + 1
    u8 priority;
    u8 zero[4];
    u64 expiry; // frame clock ms; live while now < expiry
    char text[kPromptTextField];
    char key_label[kPromptLabelField];
};
static_assert(offsetof(PromptSlot, owner) == 0);
static_assert(offsetof(PromptSlot, button) == 2);
static_assert(offsetof(PromptSlot, priority) == 3);
static_assert(offsetof(PromptSlot, expiry) == 8);
static_assert(offsetof(PromptSlot, text) == 16);
static_assert(offsetof(PromptSlot, key_label) == 64);
static_assert(sizeof(PromptSlot) == 88);

struct PromptTable {
    u64 magic; // "ORMLPRM1"; 0: a blank table the first user initialises
    PromptSlot slots[kPromptSlots];
};
static_assert(offsetof(PromptTable, slots) == 8);
static_assert(sizeof(PromptTable) == kPromptTableSize);
static_assert(alignof(PromptTable) == 8);

inline PromptTable& prompt_table_of(Block& block) { return *reinterpret_cast<PromptTable*>(block.prompt_table); }

} // namespace bus

// Prepares a table for use: a blank one (magic 0) gets 16 empty slots, then the
// magic. False, touching nothing, for a table of another layout.
bool open_prompt_table(bus::PromptTable& table);

// The answer of a push, as its debug form names it.
enum class PromptResult : u8 {
    Shown, // the slot was written
    Taken, // another mod's live prompt on the button or with the key label is not of lower priority
    Full,  // no slot free
};
std::string_view prompt_result_name(PromptResult result);

struct PromptRequest {
    u16 owner = 0;
    u8 button = 0;
    u8 priority = 0;
    u64 expiry = 0;
    std::string_view text;
    std::string_view key_label;
};

// One slot as read: each field taken once; texts that are not UTF-8 read as empty.
struct PromptRow {
    u16 owner = 0;
    u8 button = 0;
    u8 priority = 0;
    u64 expiry = 0;
    std::string text;
    std::string key_label;
    friend bool operator==(const PromptRow&, const PromptRow&) = default;
};

PromptRow read_prompt_slot(const bus::PromptSlot& slot);

// False for a free slot or one of the request's owner; true on the same button, or
// on the same non-empty key label ignoring ASCII letter case.
bool prompt_slot_conflicts(const PromptRequest& request, const PromptRow& slot);

// Clears the expired slots, then writes the request over its owner's slot on that
// button or into the first free slot, unless a conflicting slot of equal or higher
// priority holds; conflicting slots of lower priority are cleared.
PromptResult insert_prompt_slot(bus::PromptTable& table, const PromptRequest& request, u64 now_ms);

// Clears every slot of `owner` (on `button` only, when given).
void clear_prompt_slots(bus::PromptTable& table, u16 owner, std::optional<u8> button = std::nullopt);

// A prompt this mod shows: its record index and the button it was pushed on.
struct ShownButton {
    usize prompt = 0;
    u8 button = 0;
};

// Prompt record indexes, inline: at most one shown prompt per button (0 for no pad
// input, 1..14), so the frame allocates nothing for them.
class LivePromptList {
public:
    static constexpr usize kCapacity = bus::kPromptButtons + 1;
    void push(usize prompt) {
        if (count_ < kCapacity)
            prompts_[count_++] = prompt;
    }
    std::span<const usize> view() const { return {prompts_.data(), count_}; }
    bool empty() const { return count_ == 0; }

private:
    std::array<usize, kCapacity> prompts_; // only the first count_ are set
    usize count_ = 0;
};

// The shown prompts whose slot (this owner, that button, an expiry after now) is in
// the table, in the order given.
LivePromptList live_prompts_in_table(const bus::PromptTable& table, u16 owner, u64 now_ms,
                                     std::span<const ShownButton> shown);

// The live rows: slots with an owner of 1..64 and an expiry after now, by priority from
// high to low, then by button from low to high, otherwise in slot order.
std::vector<PromptRow> live_prompt_slots(const bus::PromptTable& table, u64 now_ms);

// A table of this layout without a live row, as seen without the lock: a frame with
// nothing to draw ends on this. A blank table is not quiet (it is to be set up).
bool prompt_table_quiet(const bus::PromptTable& table, u64 now_ms);

// The bar: per row on a pad button, "[label] text" on the keyboard when the row has a
// label, else "(button) text" in the Xbox or PlayStation names; rows three blanks apart.
std::string prompt_bar_text(std::span<const PromptRow> rows, bool pad_mode, bool playstation);

} // namespace ormel
