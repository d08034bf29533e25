// The mod's shared state: its fresh defaults, the cell it lives in, and the small pure
// pieces its records rely on.
#include <gtest/gtest.h>

#include "tests/unit/host_fixture.h"
#include "vellmark/state/heist_state.h"
#include "vellmark/state/manager.h"
#include "vellmark/state/state_cell.h"
#include "vellmark/state/store_text.h"

using namespace ormel;

// The cell tests need the host, which catches a fatal stop and counts live allocations. The other
// tests here work on plain values and run without a fixture.
class ModStateCellTest : public HostFixture {};

TEST(ModStateDefaults, AFreshStateIsTheNewOrganisation) {
    ModState s;
    EXPECT_EQ(s.morale, 60);
    EXPECT_EQ(s.notify, 1);
    EXPECT_EQ(s.lethality, 1);
    EXPECT_EQ(s.fences, (std::array<u8, 4>{1, 1, 1, 1}));
    EXPECT_EQ(s.upgrades, (std::array<u8, 3>{0, 0, 0}));
    // Ids start at 1, which leaves 0 free: stored job records use manager 0 for no manager.
    EXPECT_EQ(s.next_id, 1u);
    EXPECT_EQ(s.safe, 0u);
    EXPECT_EQ(s.rep, 0u);
    EXPECT_EQ(s.alignment, 0);
    EXPECT_TRUE(s.garage_tune && s.crew_markers && s.speech && s.heli_cam && s.phone_ui_default);
    EXPECT_EQ(s.prompt_style, PromptStyleSetting::Auto);
    EXPECT_EQ(s.pad_menu_chord, PadChord::LbUp);
    EXPECT_EQ(s.squad_size, 2u);
    EXPECT_EQ(s.max_backup, 3u);
    EXPECT_EQ(s.mission_time_pct, 100u);
    EXPECT_EQ(s.last_request_kind, 255);
    EXPECT_EQ(s.key_texts, (std::array<std::string, 3>{"O", "I", "U"}));
    EXPECT_FALSE(s.last_called.has_value());
    EXPECT_FALSE(s.open_request.has_value());
    EXPECT_FALSE(s.meeting.has_value());
    EXPECT_FALSE(s.led_job.has_value());
    EXPECT_FALSE(s.heist.op.has_value());
    EXPECT_EQ(heist_flag_bits(s.heist), 0u);
    EXPECT_EQ(s.heist.yacht_approach, 0);
    EXPECT_EQ(s.talk.last_job, last_job_result::kNoneYet);
    EXPECT_FALSE(s.owned_yacht.yacht.has_value());
    EXPECT_EQ(s.owned_yacht.deck, (Vec3{1950.0f, -850.0f, 3.2f}));
    EXPECT_FALSE(s.owned_jet.jet.has_value());
    EXPECT_EQ(s.digest, DigestCounters{});
    EXPECT_TRUE(s.soldiers.empty() && s.managers.empty() && s.ops_log.empty() && s.active_ops.empty());
    EXPECT_FALSE(s.fund_on);
}

TEST_F(ModStateCellTest, AStepThatTakesTheCellUnderItsCallersBorrowIsFatal) {
    SharedModState shared = SharedModState::create();
    // An entry point borrows; a step that wrongly takes the cell again stops the mod.
    auto report = host().expect_fatal([&] {
        // This borrow is still alive when the second one is taken, and that overlap is what stops
        // the mod.
        auto outer = shared.cell().borrow();
        outer->rep = 5;
        auto inner = shared.cell().borrow();
    });
    ASSERT_TRUE(report.has_value());
    EXPECT_NE(report->find("already borrowed"), std::string::npos) << *report;

    // The right form: the step takes the borrowed state, the entry point releases it.
    auto step = [](ModState& s) { s.rep += 1; };
    // A new cell is used because the first one was still borrowed when the fatal stop came.
    SharedModState other = SharedModState::create();
    {
        auto s = other.cell().borrow();
        step(*s);
    }
    // The block above has given its borrow back, so the cell can be taken again here.
    EXPECT_EQ(other.cell().borrow()->rep, 1u);
}

TEST_F(ModStateCellTest, TheCellLivesUntilItsLastHolderLetsGo) {
    // Counted before the first cell is made. All the handles die with the block, so an equal count
    // afterwards shows that both cells were freed.
    u64 live = host().live_allocations();
    {
        SharedModState a = SharedModState::create();
        a.cell().borrow()->safe = 42;
        SharedModState task = a;
        SharedModState menu = task;
        EXPECT_EQ(a.holders(), 3u);
        // A move hands over the share of the source instead of adding one, so the count stays at
        // 3.
        SharedModState moved = static_cast<SharedModState&&>(menu);
        EXPECT_EQ(moved.holders(), 3u);
        // Assigning over a handle gives up its old share first: 3 holders become 2, task and
        // moved, and the value 42 is still reachable through them.
        a = SharedModState::create(); // the first cell keeps its two other holders
        EXPECT_EQ(task.holders(), 2u);
        EXPECT_EQ(task.cell().borrow()->safe, 42u);
        EXPECT_EQ(a.cell().borrow()->safe, 0u);
    }
    EXPECT_EQ(host().live_allocations(), live);
}

TEST(ManagerRoleCodes, StoredCodesMapBothWaysAndStrangeOnesAreIdle) {
    // Indexed by role, holding the stored code. Roles 3, 4 and 5 are stored as 5, 3 and 4, so
    // writing a role number straight to the store would change what a manager does after a load.
    const u8 code_of_role[6] = {0, 1, 2, 5, 3, 4};
    for (u8 role = 0; role < 6; ++role) {
        EXPECT_EQ(manager_role_store_code(role), code_of_role[role]) << int(role);
        EXPECT_EQ(manager_role_from_store_code(code_of_role[role]), role) << int(role);
    }
    EXPECT_EQ(manager_role_store_code(6), 0);
    EXPECT_EQ(manager_role_store_code(255), 0);
    // 256 and -4294967296 would both become 0, a valid code, if cut down to a byte. The range has
    // to be checked on the full 64-bit value.
    for (i64 bad : {i64{-1}, i64{6}, i64{256}, i64{-4294967296}})
        EXPECT_FALSE(manager_role_from_store_code(bad).has_value()) << bad;
}

TEST(HeistFlags, EachFlagHasItsOwnBitInOrder) {
    HeistState h;
    h.force_unlocked = true;
    h.yacht_owned = true;
    h.jet_owned = true;
    // Bits 0, 5 and 12 add up to 1 + 32 + 4096 = 4129. The number is what the store keeps, so
    // moving a flag to another bit would change the meaning of existing stores.
    EXPECT_EQ(heist_flag_bits(h), (1u << 0) | (1u << 5) | (1u << 12));
    for (u32 bit = 0; bit < kHeistFlagCount; ++bit) {
        // A fresh state for each bit, so a flag left over from the round before cannot hide a bit
        // that sets nothing.
        HeistState one;
        set_heist_flag_bits(one, 1u << bit);
        EXPECT_EQ(heist_flag_bits(one), 1u << bit) << bit;
    }
    HeistState all;
    set_heist_flag_bits(all, 0xFFFFFFFFu);
    EXPECT_EQ(heist_flag_bits(all), 0x1FFFu); // bits above 12 mean nothing
    EXPECT_TRUE(all.jet_jammer && all.yacht_spawn_point && all.jet_pitch_shown);
}

TEST(StoreText, SeparatorsAndLineBreaksBecomeSpacesAndUtf8Stays) {
    // Separators are replaced one for one and runs are not merged. Multi-byte characters must pass
    // through whole, so only the single separator bytes may be touched.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Rico", "Rico"},
        {"A|B;C", "A B C"},
        {"tab\there\nnew\rline", "tab here new line"},
        {"Jos\xc3\xa9 \xe2\x98\x85|x", "Jos\xc3\xa9 \xe2\x98\x85 x"},
        {"a,b:c", "a,b:c"}, // list separators are the callers' business
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sanitize_store_text(c.in), c.out) << c.in;
}
