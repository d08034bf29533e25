// The Settings page: its rows and texts in each style, every change saved at once, the
// crew speech switched off clearing the lines on screen, the prompt style's cycle through
// the menu, the 3D phone's notice, and the controls help line.
#include "tests/unit/vellmark/menus/page_text.h"
#include "tests/unit/vellmark/controls/controls_world.h"
#include "ormel/events/local_events.h"
#include "vellmark/menus/crew_menu.h"
#include "vellmark/menus/menu_services.h"

namespace {

using namespace ormel;
using S = PromptStyle;

// Checks the Settings page by changing the mod state held in cell() and comparing the rows, saves,
// log lines and requests that come out. One test builds the page straight from a filled state, one
// reaches it through CrewMenu, and the others call change_setting through change(). speech_sent()
// empties the context's queue of local events, so a test calls it once beforehand to drop what is
// already there. The help line test at the end needs no fixture and compares controls_help_text
// with sentences put together from a table.
class SettingsPage : public ControlsWorld {
protected:
    // The speech requests of every kind this mod sent since the last call.
    std::vector<SpeechRequest::Kind> speech_sent() {
        std::vector<SpeechRequest::Kind> out;
        auto c = context().borrow();
        // Each payload is decoded in two steps, first to values and then to a speech request. An
        // event that fails either step is skipped, so other kinds of events do not disturb the
        // result.
        for (const LocalEvent& e : c->local_events)
            if (std::optional<std::vector<EventValue>> v = decode_event_payload(e.payload))
                if (std::optional<SpeechRequest> r = speech_request_of(*v))
                    out.push_back(r->kind);
        // The whole queue goes, not just the speech requests, so that the next call reports only
        // what was sent after this one.
        c->local_events.clear();
        return out;
    }
    Status change(SettingsChange what) { return change_setting(ctx(), cell(), what); }
};

TEST_F(SettingsPage, TheRowsShowEachSetting) {
    {
        // The borrow ends with this block, before the page is built from a shared borrow of the
        // same cell.
        auto s = cell().borrow();
        s->colour = 8;
        s->notify = notify_mode::kQuiet;
        s->speech = false;
        s->prompt_style = PromptStyleSetting::PlayStation;
        // The setting and the style it resolves to are separate fields. The chord's button names
        // follow the resolved one: changing it alone further down turns "L1 + R1" into "LB + RB".
        s->prompt_style_resolved = S::PlayStation;
        s->pad_menu_chord = PadChord::LbRb;
        s->heli_cam = false;
        s->phone_ui_default = false;
        s->key_texts = {"O", "I", "U"};
        s->menu_key = "F10";
    }
    const PagePlan plan = page_settings(*cell().borrow_shared());
    EXPECT_EQ(shown(plan),
              (std::vector<std::string>{"Gang Colour = Teal", "Notifications = Quiet (own jobs only)",
                                        "Crew speech = Off", "Button prompts = PlayStation",
                                        "Controller menu = L1 + R1 (hold)", "Heli passenger camera = Game default",
                                        "3D Phone UI = Stock GTA Phone", "Keys = O / I / U"}));
    EXPECT_EQ(plan.rows[0].kind, MenuItemKind::Submenu);
    // The colour row opens a page of its own instead of stepping to the next value in place.
    EXPECT_EQ(plan.actions[0], (RowAction{RowAction::Kind::Push, menu_page::kGangColour}));
    EXPECT_EQ(plan.rows[4].description, "Direct controller shortcut to open Vellmark's menu (Ormel's Create + D-pad "
                                        "Down also opens it). Select to cycle.");
    EXPECT_EQ(plan.rows[7].description, controls_help_text(S::PlayStation, std::string("F10"), PadChord::LbRb));
    // The keys row is there to be read: selecting it does nothing, and its description carries the
    // whole controls help line.
    EXPECT_EQ(plan.actions[7].kind, RowAction::Kind::Nothing);
    // The other styles name the Xbox buttons.
    cell().borrow()->prompt_style_resolved = S::Keyboard;
    const PagePlan keyboard = page_settings(*cell().borrow_shared());
    EXPECT_EQ(shown(keyboard)[4], "Controller menu = LB + RB (hold)");
    EXPECT_EQ(keyboard.rows[4].description, "Direct controller shortcut to open Vellmark's menu (Ormel's View + D-pad "
                                            "Down also opens it). Select to cycle.");
}

TEST_F(SettingsPage, FourSelectsOfThePromptRowComeBackAndEachIsSaved) {
    CrewMenu menu(shared());
    // The stack starts with the root page, and selecting its Settings row must leave the Settings
    // page on top.
    std::vector<MenuPage> stack{menu.open(ctx()).release_value()};
    MenuEvent e;
    e.kind = MenuEvent::Kind::Select;
    e.page_id = menu_page::kRoot;
    e.item = 8; // Settings
    ASSERT_TRUE(menu.on_event(ctx(), stack, e).is_ok());
    ASSERT_EQ(stack.back().page_id, menu_page::kSettings);
    // Counted once the page is open, so the difference at the end comes from the four selects
    // alone.
    const u64 saves = testing_only::mod_state_saves();
    std::vector<std::string> values;
    e.page_id = menu_page::kSettings;
    e.item = 3;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(menu.on_event(ctx(), stack, e).is_ok());
        // The value is read from the page on top of the stack, so the select must refresh the
        // shown rows as well as the stored setting.
        values.push_back(stack.back().items[3].value);
    }
    EXPECT_EQ(values, (std::vector<std::string>{"PlayStation", "Xbox", "Keyboard", "Auto"}));
    EXPECT_EQ(testing_only::mod_state_saves(), saves + 4);
    EXPECT_EQ(prompt_style_setting(), PromptStyleSetting::Auto);
    // The log names both the setting and its resolved style. They differ only for Auto, which
    // resolves to Keyboard here.
    EXPECT_EQ(logged("vellmark: button prompts set to PlayStation (resolved PlayStation)"), 1u);
    EXPECT_EQ(logged("vellmark: button prompts set to Auto (resolved Keyboard)"), 1u);
    // The page in the style just chosen: Xbox names on the chord row once Xbox was set.
    EXPECT_EQ(logged("vellmark: button prompts set to Xbox (resolved Xbox)"), 1u);
}

TEST_F(SettingsPage, EveryChangeIsSavedAtOnceAndSaysWhatItSetTo) {
    struct Step {
        SettingsChange what;
        std::string_view log; // empty: none
    };
    // The order matters, since each step goes on from the value the one before it left. The four
    // chord steps run through RbUp, LbRb, Off and LbUp, and the second camera step undoes the
    // first.
    const Step steps[] = {
        {SettingsChange::Notifications, {}},
        {SettingsChange::ControllerMenu, "vellmark: controller menu hotkey set to RB + D-pad Up (RbUp)"},
        {SettingsChange::ControllerMenu, "vellmark: controller menu hotkey set to LB + RB (hold) (LbRb)"},
        {SettingsChange::ControllerMenu, "vellmark: controller menu hotkey set to Off (View + Down) (Off)"},
        {SettingsChange::ControllerMenu, "vellmark: controller menu hotkey set to LB + D-pad Up (LbUp)"},
        {SettingsChange::HeliCamera, "vellmark: heli passenger camera set to Game default"},
        {SettingsChange::HeliCamera, "vellmark: heli passenger camera set to Outside (3rd person)"},
    };
    u64 saves = testing_only::mod_state_saves();
    for (const Step& step : steps) {
        ASSERT_TRUE(change(step.what).is_ok());
        // Raising the expected count by one per step proves that a change saves exactly once,
        // neither batched nor repeated.
        EXPECT_EQ(testing_only::mod_state_saves(), ++saves);
        if (!step.log.empty()) {
            EXPECT_EQ(logged(step.log), 1u) << step.log;
        }
    }
    // The table has already moved the notifications on by one, so these three steps start from
    // there and go once round the three modes.
    std::vector<u8> notify;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(change(SettingsChange::Notifications).is_ok());
        notify.push_back(cell().borrow_shared()->notify);
    }
    EXPECT_EQ(notify, (std::vector<u8>{notify_mode::kEverything, notify_mode::kDigest, notify_mode::kQuiet}));
}

TEST_F(SettingsPage, CrewSpeechOffClearsTheLinesOnScreenOnce) {
    ASSERT_TRUE(cell().borrow_shared()->speech);
    // Drops anything queued so far, so the next call sees only what the switch itself sends.
    speech_sent();
    ASSERT_TRUE(change(SettingsChange::CrewSpeech).is_ok());
    EXPECT_FALSE(cell().borrow_shared()->speech);
    EXPECT_EQ(speech_sent(), std::vector<SpeechRequest::Kind>{SpeechRequest::Kind::ClearMod});
    ASSERT_TRUE(change(SettingsChange::CrewSpeech).is_ok());
    EXPECT_TRUE(cell().borrow_shared()->speech);
    EXPECT_TRUE(speech_sent().empty()) << "switching on sends nothing";
}

TEST_F(SettingsPage, ThePhoneDefaultIsFlippedAndSavedEvenWithoutAFeed) {
    // The default starts as true, so this first change selects the stock phone and the second one
    // below brings it back.
    ASSERT_TRUE(change(SettingsChange::PhoneDefault).is_ok());
    EXPECT_EQ(notifications().back(),
              "3D Phone default: Stock GTA Phone (press Y / Triangle / Tab anytime for Ostrel OS).");
    game().set_feed(false);
    const u64 saves = testing_only::mod_state_saves();
    // Without a feed the notice cannot be shown and the call returns an error, yet the flip and
    // the save have already happened. A caller must not read this error as "nothing changed".
    EXPECT_EQ(change(SettingsChange::PhoneDefault).error().kind(), ErrorKind::NotInGame);
    EXPECT_TRUE(cell().borrow_shared()->phone_ui_default);
    EXPECT_EQ(testing_only::mod_state_saves(), saves + 1);
}

TEST(ControlsHelpText, NamesEveryShortcutInTheStyle) {
    // Both {0} marks stand for the button that boards the vehicle, which differs by style.
    const std::string tail = "Waiting gang vehicle: tap {0} to ride, hold {0} to drive. Rebind keys in the launcher.";
    struct Row {
        PromptStyle style;
        // Without a menu key the keyboard text points to the launcher, while the controller texts
        // just leave out the "(or ...)" part.
        std::optional<std::string> key;
        // Off still leaves a way in for a controller: the text then names View or Create with
        // D-pad Down. The keyboard texts do not mention the chord at all.
        PadChord chord;
        std::string_view menu, requests, board;
    };
    const Row rows[] = {
        {S::Keyboard, std::nullopt, PadChord::LbUp, "Menu: bind in launcher Key Bindings.",
         "Requests: Y = yes, N = no; K asks the driver.", "F"},
        {S::Keyboard, "F10", PadChord::Off, "Menu: F10.", "Requests: Y = yes, N = no; K asks the driver.", "F"},
        {S::PlayStation, "F10", PadChord::Off, "Menu: Create + D-pad Down (or F10).",
         "Requests: D-pad Right = yes, D-pad Left = no; D-pad Down asks the driver.", "Triangle"},
        {S::PlayStation, std::nullopt, PadChord::RbUp, "Menu: R1 + D-pad Up.",
         "Requests: D-pad Right = yes, D-pad Left = no; D-pad Down asks the driver.", "Triangle"},
        {S::Xbox, "M", PadChord::LbRb, "Menu: LB + RB (hold) (or M).",
         "Requests: D-pad Right = yes, D-pad Left = no; D-pad Down asks the driver.", "Y"},
        {S::Xbox, std::nullopt, PadChord::Off, "Menu: View + D-pad Down.",
         "Requests: D-pad Right = yes, D-pad Left = no; D-pad Down asks the driver.", "Y"},
    };
    for (const Row& row : rows) {
        std::string expected = std::string(row.menu) + " " + std::string(row.requests) + " " + tail;
        // Runs until no mark is left, and ends because no board text contains {0} itself. With "F"
        // the tail reads "tap F to ride, hold F to drive".
        for (usize at; (at = expected.find("{0}")) != std::string::npos;)
            expected.replace(at, 3, row.board);
        EXPECT_EQ(controls_help_text(row.style, row.key, row.chord), expected)
            << display_prompt_style(row.style) << " " << display_pad_chord(row.chord);
    }
}

} // namespace
