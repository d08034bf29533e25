// The runtime on the bus: the export list start-up publishes, the heartbeat and the
// chord area of every tick, and what unload withdraws.
#include "tests/bus/bus_fixture.h"
#include "ormel-rt/bus/tables.h"
#include "ormel/bus/exports.h"
#include "ormel/runtime.h"

// Runs the whole runtime on a bus block and checks what it writes there from start-up to unload.
// start() installs the settings and the registration and makes the first hook call, which attaches
// and publishes the exports; each tick() moves the clock and calls the hook again, which renews
// the heartbeat and the chord area. The tests read the block directly or through bus_list_exports
// and bus_list_mods. Unload must withdraw this mod's exports and keys and leave those of a
// neighbour alone.
extern "C" ORMEL_MSABI ormel::i32 ormel_unload();

namespace {

using namespace ormel;
using namespace bus_test;

// Bindings and the keyboard number keys differently: 75 in a KeyBinding and the virtual key 0x74
// are the same F5.
constexpr u8 kF5 = 75;
constexpr u8 kVkF5 = 0x74;

// Does nothing when opened; it exists because a registered menu adds the menu and pad rows to the
// export list.
class NoMenu final : public MenuProvider {
public:
    Result<MenuPage> open(const CallCtx&) override { return MenuPage{}; }
    Status on_event(const CallCtx&, std::vector<MenuPage>&, const MenuEvent&) override { return {}; }
    void on_close(const CallCtx&) override {}
    void on_frame(const CallCtx&, std::vector<MenuPage>&) override {}
};

void mod_with_menu(Registrar& r) {
    // The leading 1 in the binding asks for Ctrl, so the tests press Ctrl and F5 together.
    r.register_action("go", {KeyBinding{1, 0, 0, kF5}}, [](const CallCtx&) -> Status { return {}; });
    r.register_menu(std::make_unique<NoMenu>(), {});
    r.add_exported_command({"status", 1, "mod status",
                            [](const CallCtx&, const std::vector<EventValue>&) -> Result<std::vector<EventValue>> {
                                return std::vector<EventValue>{};
                            }});
}

void plain_mod(Registrar& r) {
    r.register_action("go", {KeyBinding{1, 0, 0, kF5}}, [](const CallCtx&) -> Status { return {}; });
}

class BusRuntime : public BusFixture {
protected:
    void TearDown() override {
        testing_only::set_registration(nullptr);
        BusFixture::TearDown();
    }
    void start(Registration mod, std::string settings = "") {
        standin::HostOptions o;
        o.embedded_settings = std::move(settings);
        // The options must be installed before the first hook call, as start-up already uses the
        // settings for the published pad chord. Blocks mapped earlier survive this call.
        reinstall(o);
        testing_only::set_registration(mod);
        ormel_input_hook_entry();
        ASSERT_EQ(runtime_cell().tag, RuntimeTag::Running);
    }
    void tick(u64 advance_ms = 16) {
        host().advance_ms(advance_ms);
        ormel_input_hook_entry();
    }
    BusAttachment attachment() { return runtime_cell().state->context.borrow_shared()->bus; }
    // Valid only while the mod is attached at the first candidate address, which holds for the
    // tests in this file.
    bus::Block* block() { return reinterpret_cast<bus::Block*>(bus::candidate_address(0)); }
    std::vector<BusExportInfo> exports() { return bus_list_exports(attachment(), 0); }
};

TEST_F(BusRuntime, StartUpPublishesTheExportListInItsOrder) {
    // The buttons are given as RB + LB but published as LB + RB, because the text follows a fixed
    // button order; the hold time comes after the semicolon.
    start(mod_with_menu, "[ormel]\npad_menu_chord = \"RB + LB\"\npad_menu_hold_ms = 900\n");
    std::vector<std::tuple<u8, std::string, std::string>> got;
    for (const BusExportInfo& e : exports())
        got.emplace_back(e.kind, e.name, e.value);
    std::vector<std::tuple<u8, std::string, std::string>> want = {
        {1, "status", "mod status"},     {3, "menu", "Vellmark"}, {4, "pad_host", "4"},
        {4, "pad_chord", "LB + RB;900"}, {5, "speech_host", "1"},
    };
    EXPECT_EQ(got, want);
    EXPECT_TRUE(logged("bus: at 0x4f5250000000, mod slot 0 (generation 1), 5 export(s); 0 other mod(s) running"));
}

TEST_F(BusRuntime, WithoutAMenuOnlyTheSpeechHost) {
    start(plain_mod);
    ASSERT_EQ(exports().size(), 1u);
    EXPECT_EQ(exports()[0].name, "speech_host");
}

TEST(BusExportTexts, DisplayNamesAndChords) {
    // A leading `ormel` with its separator is dropped, the rest is split at `-`, `_` and spaces,
    // empty pieces vanish, and the first ASCII letter of each word is raised while the others keep
    // their case. So `ormel-aBC` gives `ABC`. An id with nothing behind the prefix is kept as it
    // is.
    const std::pair<const char*, const char*> names[] = {
        {"ormel-vellmark", "Vellmark"},
        {"ormel_big-bad wolf", "Big Bad Wolf"},
        {"ormel-", "ormel-"},
        {"my__mod", "My Mod"},
        {"--a--b ", "A B"},
        {"ormel-aBC", "ABC"},
        {"ormelx", "Ormelx"},
        {"ormel-\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
    };
    for (auto [id, want] : names)
        EXPECT_EQ(mod_display_name(id), want) << id;
    // 0x0022 has the bits 0x0020 (View) and 0x0002 (DPadDown); View comes first in the text
    // although its bit is the higher one.
    EXPECT_EQ(pad_chord_value(0x0022, 600), "View + DPadDown;600");
    EXPECT_EQ(pad_chord_value(0xF3FF, 5), "View + Menu + DPadUp + DPadDown + DPadLeft + DPadRight + LB + RB + L3 + "
                                          "R3 + A + B + X + Y;5");
}

TEST_F(BusRuntime, EveryTickIsAHeartbeat) {
    start(plain_mod);
    for (int i = 0; i < 3; ++i) {
        tick(100);
        EXPECT_EQ(block()->mods[0].last_seen, host().virtual_micros() / 1000);
    }
    u64 last = block()->mods[0].last_seen;
    // A mod is alive while its heartbeat is less than 5000 ms old, so exactly 5000 already counts
    // as gone.
    EXPECT_TRUE(bus_list_mods(attachment(), last + 4999)[0].alive);
    EXPECT_FALSE(bus_list_mods(attachment(), last + 5000)[0].alive);
}

TEST_F(BusRuntime, TheChordAreaShowsTheHeldKeysOfAChordThisModActedOn) {
    start(plain_mod);
    const bus::ChordSlot& mine = block()->chords[0];
    // The held keys are a bitmap of four 64-bit words indexed by virtual key. Left and right Ctrl,
    // 0xA2 and 0xA3, are bits 34 and 35 of word 2.
    const u64 ctrl_family = (u64{1} << (0xA2 - 0x80)) | (u64{1} << (0xA3 - 0x80));
    key(0xA2, true); // left Ctrl
    tick();
    EXPECT_EQ(block()->chord_magic, 0u); // no chord went down yet
    key(kVkF5, true);
    tick();
    u64 pressed_at = host().virtual_micros() / 1000;
    EXPECT_EQ(std::memcmp(&block()->chord_magic, "ORMLCHM1", 8), 0);
    // Only the left key is down, yet the general Ctrl key 0x11 and both sided keys are marked, so
    // a reader finds Ctrl whichever code it tests. F5 is 116, which is bit 52 of word 1.
    EXPECT_EQ(mine.keys[0], (u64{1} << 0x11));
    EXPECT_EQ(mine.keys[1], (u64{1} << (kVkF5 - 64)));
    EXPECT_EQ(mine.keys[2], ctrl_family);
    EXPECT_EQ(mine.refreshed_ms, pressed_at);
    key(kVkF5, false);
    tick();
    EXPECT_EQ(mine.keys[1], 0u);
    EXPECT_EQ(mine.keys[2], ctrl_family); // Ctrl still held through its left key
    EXPECT_EQ(mine.refreshed_ms, pressed_at + 16);
    key(0xA2, false);
    tick();
    EXPECT_EQ(mine.keys[0] | mine.keys[1] | mine.keys[2] | mine.keys[3], 0u);
    // The time is renewed only while a key of the chord is still held. The tick that sees the last
    // release clears the words and leaves the time of the tick before.
    EXPECT_EQ(mine.refreshed_ms, pressed_at + 16);
}

TEST_F(BusRuntime, OnlyKeyEdgesPressChordsNotNamesQueuedByOthers) {
    start(plain_mod);
    queue_pending_action("go"); // runs the chord's action, but no key went down
    tick();
    EXPECT_EQ(block()->chord_magic, 0u);
    key(0xA2, true);
    key(kVkF5, true);
    // The queued name must not hide the real key press: the action is the same, but the edge still
    // marks the chord.
    queue_pending_action("go"); // the same action by key and by name in one frame
    tick();
    EXPECT_EQ(block()->chords[0].keys[1], (u64{1} << (kVkF5 - 64)));
}

TEST_F(BusRuntime, AChordAreaOfAnotherLayoutIsLeftAlone) {
    start(plain_mod);
    // A zero word may be claimed by the first chord, but any other value belongs to a different
    // layout, so neither the word nor the key words may be written.
    block()->chord_magic = 0x1122334455667788;
    key(0xA2, true);
    key(kVkF5, true);
    tick();
    EXPECT_EQ(block()->chord_magic, 0x1122334455667788u);
    EXPECT_EQ(block()->chords[0].keys[1], 0u);
}

TEST_F(BusRuntime, UnloadWithdrawsOnlyThisModsRows) {
    bus::Block* b = map_region(0);
    write_header(b);
    occupy_slot(b, 0, "ormel-sibling", 0);
    b->exports[0].owner = 1;
    // The neighbour's export has the same name as the one this mod publishes, so unload must
    // choose rows by owner and not by name.
    std::memcpy(b->exports[0].name, "speech_host", 11);
    b->chord_magic = bus::kChordMagicWord;
    b->chords[0].keys[0] = 0xF0;
    start(plain_mod);
    // Slot 0 is taken by the neighbour, so this mod's rows carry owner 2 and its keys are in
    // chords[1].
    ASSERT_EQ(attachment().slot, 1u);
    key(0xA2, true);
    key(kVkF5, true);
    tick();
    // Makes sure there are keys to withdraw; otherwise the zero check after unload would prove
    // nothing.
    ASSERT_NE(b->chords[1].keys[1], 0u);
    const u64 entry = b->mods[1].entry;
    EXPECT_EQ(ormel_unload(), 0);
    EXPECT_EQ(b->exports[0].owner, 1); // the sibling's value stays
    EXPECT_EQ(b->exports[1].owner, 0);
    EXPECT_EQ(b->chords[0].keys[0], 0xF0u);
    EXPECT_EQ(b->chords[1].keys[0] | b->chords[1].keys[1] | b->chords[1].keys[2], 0u);
    // The slot keeps its name, generation and entry and stops counting as alive.
    EXPECT_EQ(field(b->mods[1].name, 48), "ormel-vellmark");
    EXPECT_EQ(b->mods[1].generation, 1u);
    EXPECT_EQ(b->mods[1].entry, entry);
    // Reads the table as the neighbour in slot 0 would, since this mod's own runtime is already
    // unloaded.
    BusAttachment sibling{BusState::Attached, 0, b, 1};
    u64 now = host().virtual_micros() / 1000;
    // The clock has not moved since the last tick, so the heartbeat equals `now`, and the slot
    // runs out by age after the usual 5000 ms.
    EXPECT_TRUE(bus_list_mods(sibling, now + 4999)[1].alive);
    EXPECT_FALSE(bus_list_mods(sibling, now + 5000)[1].alive);
}

} // namespace
