/*
 * Keeps button prompts in a fixed table of slots, settles conflicts between owners by priority and
 * turns the live rows into one line of text. open_prompt_table has to succeed before a table is
 * used, since insertion and clearing do not check the magic themselves. These functions take no
 * lock; for a shared table the caller holds the bus lock around changes. A slot is live while the
 * time is before its expiry, and expired ones stay in place until an insertion clears them.
 * Readers copy a slot into a PromptRow and decide from that copy.
 */
#include "ormel-rt/bus/prompt_table.h"

#include "ormel-rt/bus/fields.h"
#include "ormel-rt/pad/pad_state.h"

namespace ormel {

namespace {

// Owners outside 1..64 are no mod's: such a slot is nobody's row, never conflicts
// and is never taken.
bool owner_in_range(u16 owner) { return owner >= 1 && owner <= bus::kModSlots; }

// Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61). Other bytes pass unchanged, so UTF-8
// sequences stay intact.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }

bool same_label(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (usize i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

// Another copy may read the slot while it is cleared: word by word, each once.
void zero_slot(bus::PromptSlot& slot) {
    // The size must be a multiple of 8, or the word loop would leave a tail uncleared.
    static_assert(sizeof(bus::PromptSlot) % 8 == 0);
    auto* words = reinterpret_cast<u64*>(&slot);
    for (usize i = 0; i < sizeof(bus::PromptSlot) / 8; ++i)
        __atomic_store_n(&words[i], u64{0}, __ATOMIC_RELAXED);
}

bool slot_live(const bus::PromptSlot& slot, u64 now_ms) {
    return owner_in_range(bus::load(slot.owner)) && now_ms < bus::load(slot.expiry);
}

// Higher priority first, then the lower button; equal rows keep their order.
bool row_before(const PromptRow& a, const PromptRow& b) {
    if (a.priority != b.priority)
        return a.priority > b.priority;
    return a.button < b.button;
}

} // namespace

bool open_prompt_table(bus::PromptTable& table) {
    const u64 magic = __atomic_load_n(&table.magic, __ATOMIC_ACQUIRE);
    if (magic == bus::kPromptMagicWord)
        return true;
    if (magic != 0)
        return false;
    for (bus::PromptSlot& slot : table.slots)
        zero_slot(slot);
    // Release order publishes the emptied slots with the magic: whoever acquires the magic does
    // not see what the slots held before.
    __atomic_store_n(&table.magic, bus::kPromptMagicWord, __ATOMIC_RELEASE);
    return true;
}

std::string_view prompt_result_name(PromptResult result) {
    switch (result) {
    case PromptResult::Shown: return "Shown";
    case PromptResult::Taken: return "Taken";
    case PromptResult::Full: return "Full";
    }
    return "Full";
}

PromptRow read_prompt_slot(const bus::PromptSlot& slot) {
    return PromptRow{bus::load(slot.owner),  bus::load(slot.button),           bus::load(slot.priority),
                     bus::load(slot.expiry), bus::fixed_field_text(slot.text), bus::fixed_field_text(slot.key_label)};
}

bool prompt_slot_conflicts(const PromptRequest& request, const PromptRow& slot) {
    // An owner never conflicts with itself, so a mod can replace its own prompt or show the same
    // key on two buttons.
    if (slot.owner == 0 || slot.owner == request.owner || !owner_in_range(slot.owner))
        return false;
    if (slot.button == request.button)
        return true;
    // Prompts without a key label would otherwise all match each other on the empty string.
    return !slot.key_label.empty() && same_label(slot.key_label, request.key_label);
}

PromptResult insert_prompt_slot(bus::PromptTable& table, const PromptRequest& request, u64 now_ms) {
    // Must run before the conflict check, which ignores expiry: a stale prompt of high priority
    // would otherwise block the request. At now 1000 a slot with expiry 1000 is cleared and one
    // with 1001 stays.
    for (bus::PromptSlot& slot : table.slots)
        if (bus::load(slot.owner) != 0 && bus::load(slot.expiry) <= now_ms)
            zero_slot(slot);

    // Conflicts are only marked in this pass. There can be several, one on the button and another
    // on the key label, and a refusal by a later one must leave the earlier ones in place.
    std::array<bool, bus::kPromptSlots> conflicting{};
    for (u32 i = 0; i < bus::kPromptSlots; ++i) {
        const PromptRow row = read_prompt_slot(table.slots[i]);
        if (!prompt_slot_conflicts(request, row))
            continue;
        // A tie goes to the holder: a request of priority 5 is refused by a slot of 5 and
        // displaces one of 4.
        if (row.priority >= request.priority)
            return PromptResult::Taken;
        conflicting[i] = true;
    }
    for (u32 i = 0; i < bus::kPromptSlots; ++i)
        if (conflicting[i])
            zero_slot(table.slots[i]);

    // The owner's slot on this button is looked for first, so pushing again rewrites it instead of
    // using up a second slot.
    bus::PromptSlot* target = nullptr;
    for (bus::PromptSlot& slot : table.slots)
        if (bus::load(slot.owner) == request.owner && bus::load(slot.button) == request.button) {
            target = &slot;
            break;
        }
    if (!target)
        for (bus::PromptSlot& slot : table.slots)
            if (bus::load(slot.owner) == 0) {
                target = &slot;
                break;
            }
    // A conflicting slot cleared above would have been found free, so this refusal has displaced
    // nobody.
    if (!target)
        return PromptResult::Full;

    // The owner sits in the first word, so the slot is marked free before its new fields are
    // filled in.
    zero_slot(*target);
    bus::store(target->button, request.button);
    bus::store(target->priority, request.priority);
    bus::store(target->expiry, request.expiry);
    bus::copy_name_field(target->text, request.text);
    bus::copy_name_field(target->key_label, request.key_label);
    // The owner last: a reader that sees it sees a whole slot.
    __atomic_store_n(&target->owner, request.owner, __ATOMIC_RELEASE);
    return PromptResult::Shown;
}

// Without a button, all slots of the owner go, expired ones included.
void clear_prompt_slots(bus::PromptTable& table, u16 owner, std::optional<u8> button) {
    for (bus::PromptSlot& slot : table.slots)
        if (bus::load(slot.owner) == owner && (!button || bus::load(slot.button) == *button))
            zero_slot(slot);
}

LivePromptList live_prompts_in_table(const bus::PromptTable& table, u16 owner, u64 now_ms,
                                     std::span<const ShownButton> shown) {
    LivePromptList live;
    for (const ShownButton& s : shown) {
        for (const bus::PromptSlot& slot : table.slots) {
            if (bus::load(slot.owner) == owner && bus::load(slot.button) == s.button &&
                now_ms < bus::load(slot.expiry)) {
                live.push(s.prompt);
                // One match is enough; going on could list the same prompt twice.
                break;
            }
        }
    }
    return live;
}

std::vector<PromptRow> live_prompt_slots(const bus::PromptTable& table, u64 now_ms) {
    std::vector<PromptRow> rows;
    for (const bus::PromptSlot& slot : table.slots) {
        if (!slot_live(slot, now_ms))
            continue;
        PromptRow row = read_prompt_slot(slot);
        // Read again as a whole: the slot may have changed since the first look.
        if (!owner_in_range(row.owner) || now_ms >= row.expiry)
            continue;
        // Insertion keeps equal rows in slot order.
        usize at = rows.size();
        // Moves up only past rows that must come after this one, so ties stay put. With priorities
        // 5 and 3 in the list, a row of priority 4 stops at index 1.
        while (at > 0 && row_before(row, rows[at - 1]))
            --at;
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
    }
    return rows;
}

bool prompt_table_quiet(const bus::PromptTable& table, u64 now_ms) {
    // Acquire pairs with the release in open_prompt_table. A table with any other magic is not
    // reported quiet, and its slots are not read.
    if (__atomic_load_n(&table.magic, __ATOMIC_ACQUIRE) != bus::kPromptMagicWord)
        return false;
    u16 owners = 0;
#pragma GCC unroll 16
    for (const bus::PromptSlot& slot : table.slots)
        owners |= bus::load(slot.owner);
    // The OR is zero only if every owner is zero, which settles an unused table without reading an
    // expiry.
    if (owners == 0)
        return true;
    // Used slots stay until the next insertion clears them: look at their expiry.
    for (const bus::PromptSlot& slot : table.slots)
        if (slot_live(slot, now_ms))
            return false;
    return true;
}

std::string prompt_bar_text(std::span<const PromptRow> rows, bool pad_mode, bool playstation) {
    std::string out;
    for (const PromptRow& row : rows) {
        // The button comes from shared memory and indexes kPadInputs below, so values outside 1 to
        // 14 are skipped. This also drops prompts with button 0, which have no pad input.
        if (row.button < 1 || row.button > bus::kPromptButtons)
            continue;
        if (!out.empty())
            out += "   ";
        // On the keyboard a row with label E and text Open gives "[E] Open". A row without a label
        // falls back to the pad button's name even there.
        if (!pad_mode && !row.key_label.empty()) {
            out += '[';
            out += row.key_label;
            out += ']';
        } else {
            const PadInput& input = kPadInputs[row.button - 1];
            out += '(';
            out += playstation ? input.playstation_name : input.xbox_name;
            out += ')';
        }
        out += ' ';
        out += row.text;
    }
    return out;
}

} // namespace ormel
