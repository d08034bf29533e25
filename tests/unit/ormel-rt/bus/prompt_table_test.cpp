// The prompt table: conflicts and priorities, a mod's own re-push, a full table,
// expiry, the order of the rows and the bar texts, and tables another copy left in
// a state this one must not trust.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ormel-rt/bus/prompt_table.h"

namespace {

using namespace ormel;

constexpr u64 kNow = 7'200'000; // two hours after boot

struct Table {
    Table() {
        std::memset(&t, 0, sizeof t);
        open_prompt_table(t);
    }
    PromptResult push(u16 owner, u8 button, u8 priority, std::string_view label = "", std::string_view text = "t",
                      u64 now = kNow) {
        return insert_prompt_slot(t, {owner, button, priority, now + 1000, text, label}, now);
    }
    // "owner/button" of every used slot, in slot order.
    std::string slots() const {
        std::string out;
        for (const bus::PromptSlot& s : t.slots)
            if (s.owner)
                out += (out.empty() ? "" : " ") + std::to_string(s.owner) + "/" + std::to_string(s.button);
        return out;
    }
    bus::PromptTable t;
};

PromptRow row(u16 owner, u8 button, std::string_view label) {
    return {owner, button, 50, kNow + 1, "", std::string(label)};
}

TEST(PromptTable, ConflictRules) {
    const PromptRequest request{2, 4, 50, kNow + 1000, "Pull over", "K"};
    struct Case {
        PromptRow slot;
        bool conflicts;
        const char* why;
    } cases[] = {
        {row(0, 4, "K"), false, "a free slot"},
        {row(2, 4, "K"), false, "the request's own owner"},
        {row(3, 4, ""), true, "another mod on the same button"},
        {row(3, 7, "k"), true, "the same key label in another letter case"},
        {row(3, 7, "L"), false, "another button and another label"},
        {row(3, 7, ""), false, "an empty label"},
        {row(65, 4, "K"), false, "an owner no mod can have"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(prompt_slot_conflicts(request, c.slot), c.conflicts) << c.why;
    // An empty label on the request never meets another empty label.
    EXPECT_FALSE(prompt_slot_conflicts({2, 4, 50, 0, "", ""}, row(3, 7, "")));
}

TEST(PromptTable, PriorityDecidesWhoKeepsAButton) {
    Table table;
    EXPECT_EQ(table.push(1, 9, 50), PromptResult::Shown); // another button, stays throughout
    EXPECT_EQ(table.push(2, 4, 60), PromptResult::Shown);
    EXPECT_EQ(table.push(3, 4, 60), PromptResult::Taken); // equal priority
    EXPECT_EQ(table.push(3, 4, 59), PromptResult::Taken);
    EXPECT_EQ(table.slots(), "1/9 2/4");
    // Higher: the other mod's slot is cleared and the first free slot is taken.
    EXPECT_EQ(table.push(3, 4, 61), PromptResult::Shown);
    EXPECT_EQ(table.slots(), "1/9 3/4");
    // The same key label in another case clashes like a shared button.
    EXPECT_EQ(table.push(1, 2, 50, "K"), PromptResult::Shown);
    EXPECT_EQ(table.push(4, 3, 50, "k"), PromptResult::Taken);
    EXPECT_EQ(table.push(4, 3, 51, "k"), PromptResult::Shown);
    EXPECT_EQ(table.slots(), "1/9 3/4 4/3");
}

TEST(PromptTable, AModNeverBlocksItselfAndRePushesInPlace) {
    Table table;
    EXPECT_EQ(table.push(2, 4, 50, "K", "first"), PromptResult::Shown);
    EXPECT_EQ(table.push(2, 5, 90, "K"), PromptResult::Shown); // own label, own mod
    EXPECT_EQ(table.push(2, 4, 10, "J", "second", kNow + 400), PromptResult::Shown);
    EXPECT_EQ(table.slots(), "2/4 2/5");
    const PromptRow again = read_prompt_slot(table.t.slots[0]);
    EXPECT_EQ(again.text, "second");
    EXPECT_EQ(again.key_label, "J");
    EXPECT_EQ(again.priority, 10);
    EXPECT_EQ(again.expiry, kNow + 1400);
}

TEST(PromptTable, AFullTableAndTheExpiredSlotsAnInsertionClears) {
    Table full;
    // Sixteen other mods' live prompts on no pad button and without labels: none
    // conflicts with the request.
    for (u16 owner = 1; owner <= 16; ++owner) {
        bus::PromptSlot& s = full.t.slots[owner - 1];
        s.owner = owner;
        s.priority = 90;
        s.expiry = kNow + 1000;
    }
    EXPECT_EQ(full.push(20, 4, 50, "K"), PromptResult::Full);
    // One of them expires exactly now: the insertion clears it and takes its place.
    full.t.slots[7].expiry = kNow;
    EXPECT_EQ(full.push(20, 4, 50, "K"), PromptResult::Shown);
    EXPECT_EQ(full.t.slots[7].owner, 20);
    EXPECT_EQ(full.t.slots[7].button, 4);
}

TEST(PromptTable, APromptIsLiveUntilOneMillisecondBeforeItsExpiry) {
    Table table;
    const u64 t = kNow;
    ASSERT_EQ(table.push(3, 4, 50, "", "t", t), PromptResult::Shown);
    const ShownButton shown[] = {{7, 4}};
    EXPECT_EQ(live_prompts_in_table(table.t, 3, t + 999, shown).view().size(), 1u);
    EXPECT_EQ(live_prompt_slots(table.t, t + 999).size(), 1u);
    EXPECT_TRUE(live_prompts_in_table(table.t, 3, t + 1000, shown).empty());
    EXPECT_TRUE(live_prompt_slots(table.t, t + 1000).empty());
    // Readers leave the expired slot; only an insertion clears it.
    EXPECT_EQ(table.slots(), "3/4");
    // Another owner's slot or another button is not this prompt.
    EXPECT_TRUE(live_prompts_in_table(table.t, 2, t, shown).empty());
    const ShownButton other[] = {{7, 5}};
    EXPECT_TRUE(live_prompts_in_table(table.t, 3, t, other).empty());
}

TEST(PromptTable, RowsByPriorityThenButton) {
    Table table;
    table.push(1, 4, 50, "", "a");
    table.push(2, 9, 70, "", "b");
    table.push(3, 2, 50, "", "c");
    EXPECT_EQ(table.push(4, 2, 50, "", "d"), PromptResult::Taken); // c holds button 2
    table.push(5, 6, 50, "", "e");
    table.push(6, 12, 50, "", "f");
    std::string order;
    for (const PromptRow& r : live_prompt_slots(table.t, kNow))
        order += std::to_string(r.priority) + "/" + std::to_string(r.button) + r.text + " ";
    EXPECT_EQ(order, "70/9b 50/2c 50/4a 50/6e 50/12f ");
}

TEST(PromptTable, TheBarInKeyboardXboxAndPlayStationForms) {
    const std::vector<PromptRow> rows = {
        {1, 4, 70, kNow + 1, "Pull over & stop", "Space"}, // D-pad Right
        {1, 8, 60, kNow + 1, "Answer", "K"},               // Y
        {2, 7, 50, kNow + 1, "Talk", ""},                  // X, no key
    };
    EXPECT_EQ(prompt_bar_text(rows, false, false), "[Space] Pull over & stop   [K] Answer   (X) Talk");
    EXPECT_EQ(prompt_bar_text(rows, true, false), "(Right) Pull over & stop   (Y) Answer   (X) Talk");
    EXPECT_EQ(prompt_bar_text(rows, true, true), "(Right) Pull over & stop   (Triangle) Answer   (Square) Talk");
    // Rows on no pad button give nothing, wherever they stand.
    const std::vector<PromptRow> odd = {
        {1, 0, 90, kNow + 1, "none", "N"}, {1, 15, 80, kNow + 1, "beyond", "B"}, {1, 14, 70, kNow + 1, "RS", ""}};
    EXPECT_EQ(prompt_bar_text(odd, false, true), "(R3) RS");
    EXPECT_EQ(prompt_bar_text({}, true, true), "");
}

TEST(PromptTable, TextsAreCutOnACharacterBoundary) {
    Table table;
    const std::string text = std::string(45, 'a') + "\xE2\x82\xAC" + "tail"; // the euro sign ends at byte 48
    const std::string label = std::string(22, 'k') + "\xC3\xA9";             // é ends at byte 24
    table.push(1, 4, 50, label, text);
    const PromptRow r = read_prompt_slot(table.t.slots[0]);
    EXPECT_EQ(r.text, std::string(45, 'a'));
    EXPECT_EQ(r.key_label, std::string(22, 'k'));
}

TEST(PromptTable, ATableOfAnotherLayoutIsNeverWritten) {
    for (const char* magic : {"ORMLPRM2", "XXXXXXXX"}) {
        bus::PromptTable t;
        std::memset(&t, 0xA5, sizeof t);
        std::memcpy(&t.magic, magic, 8);
        bus::PromptTable before;
        std::memcpy(&before, &t, sizeof t);
        EXPECT_FALSE(open_prompt_table(t)) << magic;
        EXPECT_EQ(std::memcmp(&before, &t, sizeof t), 0) << magic;
    }
    // A blank table becomes ours: the magic, and every slot empty even where bytes were left.
    bus::PromptTable blank;
    std::memset(&blank, 0x5A, sizeof blank);
    blank.magic = 0;
    EXPECT_TRUE(open_prompt_table(blank));
    EXPECT_EQ(std::memcmp(&blank.magic, "ORMLPRM1", 8), 0);
    EXPECT_TRUE(live_prompt_slots(blank, 0).empty());
    EXPECT_EQ(blank.slots[15].owner, 0);
}

TEST(PromptTable, GarbageSlotsAreBoundedAndOnlyOwnersOfModSlotsCount) {
    Table table;
    // Every slot filled with noise under our magic, far from expiring.
    u8 noise = 17;
    for (bus::PromptSlot& s : table.t.slots) {
        auto* bytes = reinterpret_cast<u8*>(&s);
        for (usize i = 0; i < sizeof s; ++i)
            bytes[i] = noise = static_cast<u8>(noise * 29 + 7);
        s.owner = static_cast<u16>(100 + s.owner % 1000); // no mod's number
        s.expiry = ~u64{0};
    }
    // A mod's slot with texts that are not UTF-8 and a text that fills its field.
    bus::PromptSlot& odd = table.t.slots[5];
    odd.owner = 9;
    odd.button = 4;
    odd.priority = 10;
    std::memset(odd.text, 'x', sizeof odd.text);
    std::memcpy(odd.key_label, "\xFF\xFE", 3);
    const std::vector<PromptRow> rows = live_prompt_slots(table.t, kNow);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].owner, 9);
    EXPECT_EQ(rows[0].text, std::string(48, 'x'));
    EXPECT_EQ(rows[0].key_label, "");
    EXPECT_EQ(prompt_bar_text(rows, false, false), "(Right) " + std::string(48, 'x'));
    // The garbage slots are nobody's: they block no button, and are never taken.
    bus::PromptTable before;
    std::memcpy(&before, &table.t, sizeof before);
    EXPECT_EQ(table.push(2, 4, 50, "K"), PromptResult::Shown); // clears mod 9's weaker row in slot 5
    EXPECT_EQ(table.t.slots[5].owner, 2);
    for (u32 i = 0; i < bus::kPromptSlots; ++i) {
        if (i != 5) {
            EXPECT_EQ(std::memcmp(&before.slots[i], &table.t.slots[i], sizeof(bus::PromptSlot)), 0) << i;
        }
    }
    EXPECT_EQ(table.push(3, 7, 50), PromptResult::Full);
}

} // namespace

namespace {

TEST(PromptTable, QuietOnlyWithoutALiveRowOfThisLayout) {
    Table table;
    EXPECT_TRUE(prompt_table_quiet(table.t, kNow));
    table.push(3, 4, 50);
    EXPECT_FALSE(prompt_table_quiet(table.t, kNow + 999));
    EXPECT_TRUE(prompt_table_quiet(table.t, kNow + 1000)); // expired, still in its slot
    table.t.slots[9].owner = 200;                          // nobody's, however live
    table.t.slots[9].expiry = ~u64{0};
    EXPECT_TRUE(prompt_table_quiet(table.t, kNow + 1000));
    table.t.slots[15].owner = 64;
    table.t.slots[15].expiry = kNow + 1001;
    EXPECT_FALSE(prompt_table_quiet(table.t, kNow + 1000));
    // A blank table is still to be set up; another layout is looked at no further.
    bus::PromptTable blank{};
    EXPECT_FALSE(prompt_table_quiet(blank, kNow));
    std::memcpy(&table.t.magic, "ORMLPRM2", 8);
    EXPECT_FALSE(prompt_table_quiet(table.t, kNow));
}

} // namespace
