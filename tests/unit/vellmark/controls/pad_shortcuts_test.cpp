// The 50 ms pad shortcuts on the latch word and the task's own rising edges: pulling over,
// asking the driver and answering a request; the bits each taker leaves to the others;
// and the controller chord with its hold and reopen rules.
#include "tests/unit/vellmark/controls/controls_world.h"

namespace {

using namespace ormel;
namespace pb = pad_button;

constexpr u8 kVkSpace = 0x20;
constexpr std::string_view kPullOver = "vellmark: ride: Pull over & stop triggered";
constexpr std::string_view kAskDriver = "vellmark: ride: D-pad down (game pad device)";
constexpr std::string_view kYes = "vellmark: request: D-pad right (game pad device)";
constexpr std::string_view kNo = "vellmark: request: D-pad left (game pad device)";

class PadShortcuts : public ControlsWorld {
protected:
    bool menu_requested() {
        auto c = context().borrow();
        const bool asked = c->open_menu_request;
        c->open_menu_request = false;
        return asked;
    }
    usize menu_opens() {
        usize n = 0;
        for (const std::string& l : log_messages(host()))
            n += l.starts_with("vellmark: controller menu hotkey (");
        return n;
    }
};

TEST_F(PadShortcuts, ALatchedTapCountsThoughThePadIsUpAtTheRun) {
    latch_runs();
    ride_window(10000);
    cell().borrow()->request_prompt_up = true;
    hold(0);
    struct Row {
        u16 tap;
        std::string_view line;
    };
    for (const Row& row : {Row{pb::X, kPullOver}, Row{latch_bit::kSpace, kPullOver}, Row{pb::DPadDown, kAskDriver},
                           Row{pb::DPadRight, kYes}, Row{pb::DPadLeft, kNo}}) {
        const usize before = logged(row.line);
        latch(row.tap); // down and up again between two runs
        const u64 at = now();
        EXPECT_EQ(shortcuts().due, at + 50);
        EXPECT_EQ(logged(row.line), before + 1) << row.tap;
        EXPECT_EQ(latched() & row.tap, 0) << "taken";
    }
}

TEST_F(PadShortcuts, HoldingRightAnswersOnceAndRightBeatsLeft) {
    open_request(1000);
    cell().borrow()->request_prompt_up = true;
    // No latch thread: the task's own edges.
    hold(pb::DPadRight | pb::DPadLeft);
    for (int i = 0; i < 20; ++i)
        shortcuts();
    EXPECT_EQ(logged(kYes), 1u);
    EXPECT_EQ(logged(kNo), 0u);
    hold(0);
    shortcuts();
    hold(pb::DPadLeft);
    shortcuts();
    EXPECT_EQ(logged(kNo), 1u) << "a new press after a release";
}

TEST_F(PadShortcuts, APressWithNothingToDoIsDroppedNotKept) {
    latch_runs();
    latch(latch_bit::kSpace | pb::X);
    key(kVkSpace, true);
    shortcuts(); // no pull-over window
    EXPECT_EQ(latched(), 0);
    EXPECT_EQ(logged(kPullOver), 0u);
    key(kVkSpace, false);
    ride_window(10000);
    shortcuts();
    EXPECT_EQ(logged(kPullOver), 0u) << "the old press is gone";
    key(kVkSpace, true);
    shortcuts();
    EXPECT_EQ(logged(kPullOver), 1u) << "Space read by the task itself during a window";
}

TEST_F(PadShortcuts, TheBoardingBitsStayForTheBoardingTask) {
    latch_runs();
    ride_window(10000);
    latch(pb::Y | latch_bit::kKeyF | pb::X);
    shortcuts();
    EXPECT_EQ(latched(), pb::Y | latch_bit::kKeyF);
    EXPECT_TRUE(take_boarding_press());
    EXPECT_FALSE(take_boarding_press()) << "one press, one taker";
    EXPECT_EQ(latched(), 0);
}

TEST_F(PadShortcuts, TheChordsOpenAtOnceOrAfterTheirHold) {
    latch_runs();
    struct Row {
        PadChord chord;
        u16 held;
        u16 tapped;              // latched between two runs
        std::vector<bool> opens; // at runs 50 ms apart
    };
    const Row rows[] = {
        // LB held, Up tapped: at once.
        {PadChord::LbUp, pb::LB, pb::DPadUp, {true, false}},
        {PadChord::RbUp, pb::RB | pb::DPadUp, 0, {true, false, false}},
        {PadChord::RbUp, pb::LB | pb::DPadUp, 0, {false, false}},
        // Both shoulders held: after 350 ms.
        {PadChord::LbRb, pb::LB | pb::RB, 0, {false, false, false, false, false, false, false, true, false}},
        {PadChord::LbRb, pb::LB, pb::RB, {false, false}},
        {PadChord::Off, pb::LB | pb::DPadUp, pb::DPadUp, {false, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(display_pad_chord(row.chord));
        {
            auto s = cell().borrow();
            s->pad_menu_chord = row.chord;
            s->chord_hold_since.reset();
            s->chord_fired = false;
            s->chord_last_open_ms = 0;
        }
        hold(0);
        shortcuts();
        hold(row.held);
        latch(row.tapped);
        for (usize i = 0; i < row.opens.size(); ++i) {
            shortcuts();
            EXPECT_EQ(menu_requested(), row.opens[i]) << "run " << i;
        }
    }
}

TEST_F(PadShortcuts, AHeldChordOpensOnceAndAgainOnlyAfterAReleaseAnd600Ms) {
    latch_runs();
    hold(pb::LB | pb::DPadUp);
    usize opened = 0;
    for (int i = 0; i < 100; ++i) { // five seconds
        shortcuts();
        opened += menu_requested();
    }
    EXPECT_EQ(opened, 1u);
    EXPECT_EQ(menu_opens(), 1u);
    EXPECT_EQ(logged("vellmark: controller menu hotkey (LB + D-pad Up) -> opening menu"), 1u);
    // Released and pressed again at once: open again only once 600 ms have passed.
    cell().borrow()->chord_last_open_ms = now() - 100;
    hold(0);
    shortcuts();
    hold(pb::LB | pb::DPadUp);
    std::vector<bool> opens;
    for (int i = 0; i < 12; ++i) {
        shortcuts();
        opens.push_back(menu_requested());
    }
    EXPECT_EQ(std::count(opens.begin(), opens.end(), true), 1);
    EXPECT_TRUE(opens[9]) << "600 ms after the last opening";
}

TEST_F(PadShortcuts, NoChordWhileAMenuIsOpenOrAskedForAndNothingLatchedMeanwhileCountsLater) {
    latch_runs();
    context().menu_open = true;
    hold(pb::LB | pb::DPadUp);
    shortcuts();
    EXPECT_FALSE(menu_requested());
    // Up pressed in the open menu, LB held once it has closed: no opening from the old press.
    hold(0);
    latch(pb::DPadUp);
    shortcuts();
    context().menu_open = false;
    hold(pb::LB);
    shortcuts();
    EXPECT_FALSE(menu_requested());
    // A request of its own pending: nothing more is raised.
    context().borrow()->open_menu_request = true;
    hold(pb::LB | pb::DPadUp);
    shortcuts();
    EXPECT_EQ(menu_opens(), 0u);
}

TEST_F(PadShortcuts, TheChordNamesItsButtonsInThePromptStyle) {
    set_prompt_style_setting(PromptStyleSetting::PlayStation);
    cell().borrow()->pad_menu_chord = PadChord::RbUp;
    hold(pb::RB | pb::DPadUp);
    shortcuts();
    EXPECT_TRUE(menu_requested());
    EXPECT_EQ(logged("vellmark: controller menu hotkey (R1 + D-pad Up) -> opening menu"), 1u);
}

} // namespace
