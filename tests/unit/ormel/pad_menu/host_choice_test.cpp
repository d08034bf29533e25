// The host of the pad-menu chord as the bus's values choose it, and the host's chord.
#include <gtest/gtest.h>

#include "ormel/pad_menu/host_choice.h"
#include "ormel/pad_menu/picker.h"

namespace {

using namespace ormel;

// Checks the pure functions behind the pad menu on hand-made lists of bus values, with no runtime
// or bus block. Two small builders make the values: kind 3 for a menu and kind 4 for the pad
// values, each with a flag for whether its mod is alive. The tests go from choosing the host,
// through the menu entries and the host's chord with its cache, to the sorted rows of the picker.
// The order of a list matters throughout, since it stands for the order on the bus.
BusExportInfo menu(std::string owner, std::string label, bool alive = true) {
    return {std::move(owner), 3, "menu", std::move(label), alive};
}
// The name is a parameter here because the same kind carries both "pad_host" and "pad_chord".
BusExportInfo pad(std::string owner, std::string name, std::string value, bool alive = true) {
    return {std::move(owner), 4, std::move(name), std::move(value), alive};
}

TEST(PadMenuHost, TheHighestLevelHostsAndEqualLevelsGoByBusOrder) {
    struct Case {
        const char* what;
        std::vector<BusExportInfo> exports;
        std::optional<std::string> host;
    };
    // A tie is settled by the place of the menu value, not of the level: in the second case
    // ormel-a's level comes first, yet ormel-b's menu does too and wins. In the third, ormel-b has
    // levels 1 and 7, so its 7 beats ormel-a's 3, while the 9 of the dead ormel-c is passed over.
    // That 7 is written " +7 ", so spaces and a plus sign are accepted.
    const Case cases[] = {
        {"levels 4 and 2",
         {menu("ormel-b", "B"), pad("ormel-b", "pad_host", "2"), menu("ormel-a", "A"), pad("ormel-a", "pad_host", "4")},
         "ormel-a"},
        {"equal levels: the first menu on the bus",
         {pad("ormel-a", "pad_host", "4"), menu("ormel-b", "B"), pad("ormel-b", "pad_host", "4"), menu("ormel-a", "A")},
         "ormel-b"},
        {"the highest of a mod's levels counts, a dead mod's menu none",
         {menu("ormel-a", "A"), pad("ormel-a", "pad_host", "3"), menu("ormel-b", "B"), pad("ormel-b", "pad_host", "1"),
          pad("ormel-b", "pad_host", " +7 "), menu("ormel-c", "C", false), pad("ormel-c", "pad_host", "9", false)},
         "ormel-b"},
        {"an older mod (no level) loses to any level",
         {menu("ormel-old", "Old"), menu("ormel-a", "A"), pad("ormel-a", "pad_host", "1")},
         "ormel-a"},
        {"only older mods: the first menu", {menu("ormel-old", "Old"), menu("ormel-x", "X")}, "ormel-old"},
        {"no menu, no host", {pad("ormel-a", "pad_host", "4"), pad("ormel-a", "pad_chord", "LB + RB;600")}, {}},
        {"an empty bus", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pick_pad_menu_host(c.exports), c.host) << c.what;
}

TEST(PadMenuHost, MenuEntriesAndOlderMods) {
    // Five values give two entries: the dead mod's menu drops out, and so does the value of kind
    // 1, although it is named "menu".
    const std::vector<BusExportInfo> exports = {menu("ormel-a", "Alpha"),
                                                pad("ormel-a", "pad_host", "4"),
                                                menu("ormel-dead", "Dead", false),
                                                {"ormel-a", 1, "menu", "a command, not a menu", true},
                                                menu("ormel-old", "Old")};
    const std::vector<MenuListEntry> entries = bus_menu_entries(exports);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].owner, "ormel-a");
    EXPECT_EQ(entries[0].action, "menu");
    EXPECT_EQ(entries[0].name, "Alpha");
    EXPECT_EQ(entries[1].owner, "ormel-old");
    // ormel-old has an entry but no "pad_host", which makes it the older mod. With only the first
    // entry passed in, ormel-a's, there is none.
    EXPECT_TRUE(older_mod_present(exports, entries));
    EXPECT_FALSE(older_mod_present(exports, std::span(entries).first(1)));
    // A "pad_host" that can't be read still tells the mod knows the host role.
    const std::vector<BusExportInfo> odd = {menu("ormel-a", "A"), pad("ormel-a", "pad_host", "four")};
    EXPECT_FALSE(older_mod_present(odd, bus_menu_entries(odd)));
    EXPECT_FALSE(older_mod_present({}, {}));
}

TEST(PadMenuHost, TheHostsPadChordValue) {
    // The masks are XInput's button bits: LB 0x0100 and RB 0x0200 give 0x0300. A hold above 5000
    // ms is cut to 5000, even when the number is too long for an integer, and 0 is kept. A
    // missing, negative or half-numeric time makes the whole value unreadable. So does a single
    // button, or LT, which is an analogue trigger without a button bit.
    const std::pair<const char*, std::optional<PadChordValue>> cases[] = {
        {"LB + RB;9000", PadChordValue{0x0300, 5000}},
        {"View + DPadDown;600", PadChordValue{0x0022, 600}},
        {" lb+rb ; +700 ", PadChordValue{0x0300, 700}},
        {"X + Y;0", PadChordValue{0xC000, 0}},
        {"A + B;99999999999999999999999", PadChordValue{0x3000, 5000}},
        {"LB + RB;", std::nullopt},
        {"LB + RB; ", std::nullopt},
        {"LB + RB;-5", std::nullopt},
        {"LB + RB;+", std::nullopt},
        {"LB + RB;6x", std::nullopt},
        {"LB + RB", std::nullopt},
        {"LB;600", std::nullopt},
        {"LB + LT;600", std::nullopt},
        {";600", std::nullopt},
    };
    for (auto [text, want] : cases)
        EXPECT_EQ(parse_pad_chord_value(text), want) << text;

    // The host's first value that can be read; another mod's and a dead one's don't count.
    const std::vector<BusExportInfo> exports = {
        pad("ormel-b", "pad_chord", "X + Y;100"), pad("ormel-a", "pad_chord", "LB + RB;-1"),
        pad("ormel-a", "pad_chord", "LB + RB;300", false), pad("ormel-a", "pad_chord", "A + B;400"),
        pad("ormel-a", "pad_chord", "X + B;500")};
    // Four values are weighed before the answer: the first is ormel-b's, the second has a negative
    // time, the third is dead, and the fourth gives A + B for 400 ms. The readable X + B after it
    // is not used.
    EXPECT_EQ(host_pad_chord(exports, "ormel-a"), (PadChordValue{0x3000, 400}));
    EXPECT_EQ(host_pad_chord(std::span(exports).first(3), "ormel-a"), std::nullopt);

    // With a cache, a text seen last time gives what it gave then; a new one is read.
    const std::vector<BusExportInfo> one = {pad("ormel-a", "pad_chord", "A + B;400")};
    // The cached value is wrong for its text on purpose: reading "A + B;400" would give 0x3000 and
    // 400. Getting 0x0003 and 9 back proves that the text was not read again.
    PadChordCache cache{"A + B;400", PadChordValue{0x0003, 9}};
    EXPECT_EQ(host_pad_chord(one, "ormel-a", &cache), (PadChordValue{0x0003, 9}));
    // Now the cached text differs, so the bus value is read and both cache fields are replaced,
    // including the empty result.
    cache = {"Y + X;1", std::nullopt};
    EXPECT_EQ(host_pad_chord(one, "ormel-a", &cache), (PadChordValue{0x3000, 400}));
    EXPECT_EQ(cache.text, "A + B;400");
    EXPECT_EQ(cache.value, (PadChordValue{0x3000, 400}));
}

TEST(PadMenuPicker, RowsSortedByLabelInLowerCase) {
    // "Alpha" and "alpha" are equal in lower case, so m2 stays ahead of m3. The label of m5 starts
    // with É in UTF-8, whose first byte, 0xC3, is above that of "z", 0x7A.
    std::vector<MenuListEntry> entries = {
        {"m1", "menu", "beta"}, {"m2", "menu", "Alpha"},       {"m3", "open", "alpha"},
        {"m4", "menu", "alph"}, {"m5", "menu", "\xC3\x89tat"}, {"m6", "menu", "Zulu"},
    };
    std::unique_ptr<PadMenuPicker> picker = make_pad_menu_picker(entries, "m3");
    std::vector<std::string> owners;
    for (const MenuListEntry& e : picker->entries)
        owners.push_back(e.owner);
    // "alph" before the longer texts it starts; equal labels in bus order; É sorts as é, after z.
    EXPECT_EQ(owners, (std::vector<std::string>{"m4", "m2", "m3", "m1", "m6", "m5"}));
    EXPECT_EQ(picker->own_id, "m3");
}

} // namespace
