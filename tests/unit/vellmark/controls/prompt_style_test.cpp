// The prompt style: the setting and its process-wide copy, what Auto resolves to from the
// latch's word, the framework's last device and the sibling mods live on the bus, and
// the names of styles, chords and buttons.
#include <cstring>

#include "tests/unit/vellmark/controls/controls_world.h"
#include "ormel-rt/bus/block.h"

namespace {

using namespace ormel;
using S = PromptStyle;
using Set = PromptStyleSetting;

class PromptStyleWorld : public ControlsWorld {
protected:
    void TearDown() override {
        // The attachment was given a raw pointer into bus_, which dies with the fixture after this
        // method. It is cleared first, so nothing that runs later can follow it to a freed block.
        context().borrow()->bus = BusAttachment{};
        ControlsWorld::TearDown();
    }
    // This mod on a bus, with another mod in slot 5 seen `age_ms` ago.
    void sibling(std::string_view name, u64 age_ms) {
        // The block is made once per test; later calls reuse it and overwrite slots 2 and 5.
        if (!bus_)
            bus_ = std::make_unique<bus::Block>();
        context().borrow()->bus = BusAttachment{BusState::Attached, 2, bus_.get(), 0};
        name_slot(2, "ormel-vellmark", now());
        // The subtraction is unsigned, so age_ms must not be greater than now().
        name_slot(5, name, now() - age_ms);
    }
    void name_slot(u32 slot, std::string_view name, u64 seen) {
        bus::ModSlot& m = bus_->mods[slot];
        // The slot is reused, so the old name has to go first: "ormel-glyph" written over
        // "ormel-padwick" would otherwise read "ormel-glyphck". A name must be shorter than the
        // field, so that a zero byte ends it.
        std::memset(m.name, 0, sizeof m.name);
        std::memcpy(m.name, name.data(), name.size());
        m.generation = 1;
        m.last_seen = seen;
    }
    std::unique_ptr<bus::Block> bus_;
};

TEST_F(PromptStyleWorld, AutoFollowsThePadInUseAndTheSiblingOnTheBus) {
    struct Row {
        const char* what;
        u16 word;        // the latch thread's current word
        bool last_pad;   // the framework's last device
        const char* mod; // another mod on the bus, alive
        u64 age_ms;
        PromptStyle style;
    };
    // PlayStation needs both a pad in use and a live sibling; a sibling beside the keyboard
    // changes nothing. One seen 4000 ms ago still counts and one seen 6000 ms ago does not.
    // "ormel-glyph" is the beginning of a sibling's name and must not match.
    const Row rows[] = {
        {"nothing held, keyboard last", 0, false, nullptr, 0, S::Keyboard},
        {"the key bits are no pad", latch_bit::kKeys, false, "ormel-glyphor", 0, S::Keyboard},
        {"a button held", pad_button::A, false, nullptr, 0, S::Xbox},
        {"the pad last", 0, true, nullptr, 0, S::Xbox},
        {"a button held, the prompt sibling", pad_button::LB, false, "ormel-glyphor", 0, S::PlayStation},
        {"the pad last, the pad sibling", 0, true, "ormel-padwick", 4000, S::PlayStation},
        {"a sibling gone quiet", pad_button::A, false, "ormel-padwick", 6000, S::Xbox},
        {"another mod", pad_button::A, false, "ormel-glyph", 0, S::Xbox},
    };
    latch_runs();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        pad_latch().current.store(row.word);
        context().last_input_pad = row.last_pad;
        // Detached for each row, or the sibling of the row before would linger: "a button held"
        // comes right after a row with "ormel-glyphor" and would turn out PlayStation.
        context().borrow()->bus = BusAttachment{};
        if (row.mod)
            sibling(row.mod, row.age_ms);
        EXPECT_EQ(resolve_prompt_style(ctx()), row.style);
    }
    // Without the thread its last word counts for nothing.
    pad_latch().state.store(pad_latch_state::kUnavailable);
    // The same word gave Xbox in the table while the latch counted as running.
    pad_latch().current.store(pad_button::A);
    // Cleared as well, because the last device alone is enough to make the style a pad's.
    context().last_input_pad = false;
    EXPECT_EQ(resolve_prompt_style(ctx()), S::Keyboard);
}

TEST_F(PromptStyleWorld, AFixedSettingWinsWhateverIsHeld) {
    latch_runs();
    pad_latch().current.store(pad_button::A);
    sibling("ormel-glyphor", 0);
    // Under Auto, the held button and the live sibling would give PlayStation. The Keyboard and
    // Xbox pairs are therefore the ones that show the setting winning.
    for (auto [setting, style] : {std::pair{Set::Keyboard, S::Keyboard}, std::pair{Set::PlayStation, S::PlayStation},
                                  std::pair{Set::Xbox, S::Xbox}}) {
        set_prompt_style_setting(setting);
        EXPECT_EQ(resolve_prompt_style(ctx()), style) << display_prompt_style_setting(setting);
    }
}

TEST(PromptStyleNames, SettingAndStyleAreNumberedApart) {
    // The stored numbers: Auto first for the setting, Keyboard first for the style.
    EXPECT_EQ(stored_value(Set::PlayStation), 2);
    // PlayStation is 2 as a setting and 1 as a style, so a number must not be cast from one enum
    // to the other; fixed_prompt_style does the mapping.
    EXPECT_EQ(static_cast<u8>(S::PlayStation), 1);
    EXPECT_EQ(fixed_prompt_style(Set::PlayStation), S::PlayStation);
    // Auto has no style of its own, and nullopt tells the caller to work one out.
    EXPECT_EQ(fixed_prompt_style(Set::Auto), std::nullopt);
    // Numbers outside the enum still give a usable value: 9 becomes Xbox here, not Auto, and a
    // chord of 7 becomes Off.
    EXPECT_EQ(prompt_style_setting_from(9), Set::Xbox);
    EXPECT_EQ(pad_chord_from(7), PadChord::Off);
    // The Settings page's order, and the chord's.
    std::vector<std::string_view> seen;
    Set s = Set::Auto;
    // Each pass steps first and then records, so the starting value comes last and four passes
    // prove that the order closes into a ring.
    for (int i = 0; i < 4; ++i)
        seen.push_back(display_prompt_style_setting(s = next_prompt_style_setting(s)));
    EXPECT_EQ(seen, (std::vector<std::string_view>{"PlayStation", "Xbox", "Keyboard", "Auto"}));
    PadChord c = PadChord::LbUp;
    seen.clear();
    for (int i = 0; i < 4; ++i)
        seen.push_back(display_pad_chord(c = next_pad_chord(c)));
    EXPECT_EQ(seen, (std::vector<std::string_view>{"RbUp", "LbRb", "Off", "LbUp"}));
}

TEST(PromptStyleNames, ChordsButtonsAndLabelsInEachStyle) {
    struct Row {
        PadChord chord;
        PromptStyle style;
        std::string_view chord_text, menu_text;
    };
    // The two texts differ for Off alone: the settings label says that the chord is off, while the
    // menu text names the buttons that still work. The Keyboard style borrows the Xbox button
    // names.
    const Row rows[] = {
        {PadChord::LbUp, S::Keyboard, "LB + D-pad Up", "LB + D-pad Up"},
        {PadChord::RbUp, S::PlayStation, "R1 + D-pad Up", "R1 + D-pad Up"},
        {PadChord::LbRb, S::Xbox, "LB + RB (hold)", "LB + RB (hold)"},
        {PadChord::LbRb, S::PlayStation, "L1 + R1 (hold)", "L1 + R1 (hold)"},
        {PadChord::Off, S::Xbox, "Off (View + Down)", "View + D-pad Down"},
        {PadChord::Off, S::PlayStation, "Off (Create + Down)", "Create + D-pad Down"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(pad_chord_text(row.chord, row.style), row.chord_text);
        EXPECT_EQ(menu_chord_text(row.chord, row.style), row.menu_text);
    }
    EXPECT_EQ(enter_button_name(S::Keyboard), "F");
    EXPECT_EQ(enter_button_name(S::PlayStation), "Triangle");
    EXPECT_EQ(enter_button_name(S::Xbox), "Y");
    // The Keyboard style takes the last argument in square brackets, a pad style the button name
    // in round ones.
    EXPECT_EQ(bracket_key_label(S::Keyboard, "D-pad Right", "Y"), "[Y]");
    EXPECT_EQ(bracket_key_label(S::Xbox, "D-pad Right", "Y"), "(D-pad Right)");
}

} // namespace
