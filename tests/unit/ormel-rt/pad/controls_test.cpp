// Holding back the game's controls: one control, and all of them while a menu owns
// the input, with the one-time check of the player-control routines.
#include "tests/unit/ormel-rt/pad/pad_fixture.h"

#include "ormel-rt/pad/controls.h"
#include "standin/game/layout/pads.h"

namespace {

using namespace ormel;
namespace sp = standin::layout::pads;

class GameControls : public PadFixture {
protected:
    void SetUp() override {
        PadFixture::SetUp();
        testing_only::reset_control_cells();
        player_ = game().spawn(standin::Kind::Ped);
        game().set_player(&player_);
        // This mode turns up again as the last argument of controls_disable_all_for. Clearing the
        // calls comes last, so that calls()[0] is the first one made by the code under test.
        game().set_disable_all_mode(3);
        game().clear_calls();
    }
    void TearDown() override {
        testing_only::reset_control_cells();
        PadFixture::TearDown();
    }

    // Returns the control ids in call order and checks the other arguments on the way: hold is 0
    // for a single control and 1 for the menu's list.
    std::vector<std::uint64_t> held_controls(u64 hold) const {
        std::vector<std::uint64_t> out;
        for (const standin::GameCall& c : game_->calls_named("disable_control")) {
            EXPECT_EQ(c.args.size(), 3u);
            EXPECT_EQ(c.args[0], 0u);
            EXPECT_EQ(c.args[2], hold);
            out.push_back(c.args[1]);
        }
        return out;
    }
    static std::vector<std::uint64_t> menu_controls() {
        return std::vector<std::uint64_t>(std::begin(sp::kMenuHeldControls), std::end(sp::kMenuHeldControls));
    }
    // Flipping one bit of the expected byte is sure to give a different one, whatever its value.
    void break_head(sp::Fn fn, int byte) {
        const sp::Routine& r = sp::kRoutines[int(fn)];
        game().set_code_byte(r.rva + byte, static_cast<std::uint8_t>(r.head[byte] ^ 0x01));
    }

    standin::EntityRef player_;
};

TEST_F(GameControls, OneControlIsHeldBackForTheFrame) {
    block_game_control(0xFEFAB9B4);
    EXPECT_EQ(held_controls(0), (std::vector<std::uint64_t>{0xFEFAB9B4}));
    EXPECT_TRUE(game().control_held_back(0xFEFAB9B4));
    // The hold ends with the frame, so a caller has to ask again in the next one.
    game().step(16);
    EXPECT_FALSE(game().control_held_back(0xFEFAB9B4));
}

TEST_F(GameControls, AllControlsThroughTheRoutinesAndTheList) {
    block_all_game_controls();
    const std::vector<standin::GameCall>& calls = game().calls();
    // Two routine calls come before the 144 listed controls. ASSERT protects the indexing below.
    ASSERT_EQ(calls.size(), 2u + 144u);
    EXPECT_EQ(calls[0].name, "player_controls");
    EXPECT_EQ(calls[0].args, (std::vector<std::uint64_t>{player_.object, 0}));
    EXPECT_EQ(calls[1].name, "controls_disable_all_for");
    EXPECT_EQ(calls[1].args, (std::vector<std::uint64_t>{game().controls_object(), 120, 3}));
    EXPECT_EQ(held_controls(1), menu_controls());

    game().clear_calls();
    block_all_game_controls(); // every frame alike
    EXPECT_EQ(game().calls_named("controls_disable_all_for").size(), 1u);
    EXPECT_EQ(held_controls(1).size(), 144u);
}

TEST_F(GameControls, AnotherBuildsRoutinesAreLeftAloneForGood) {
    struct Case {
        sp::Fn fn;
        int byte;
    };
    // Each routine is changed once at its first byte and once further in, so comparing the first
    // byte alone would not pass.
    for (const Case& c : {Case{sp::Fn::PlayerControls, 0}, Case{sp::Fn::PlayerControls, 12},
                          Case{sp::Fn::ControlsDisableAllFor, 0}, Case{sp::Fn::ControlsDisableAllFor, 13}}) {
        SCOPED_TRACE(c.byte);
        testing_only::reset_control_cells();
        game_.reset();
        game_ = std::make_unique<standin::Game>();
        const size_t lines_before = log_messages(host()).size();
        break_head(c.fn, c.byte);
        // Two frames give 2 * 144 = 288 list calls but a single log line, because the check is
        // made once.
        for (int frame = 0; frame < 2; ++frame)
            block_all_game_controls();
        EXPECT_TRUE(game().calls_named("player_controls").empty());
        EXPECT_TRUE(game().calls_named("controls_disable_all_for").empty());
        EXPECT_EQ(held_controls(1).size(), 2u * 144u) << "the list is held back all the same";
        const std::vector<std::string> lines = log_messages(host());
        EXPECT_EQ(std::vector<std::string>(lines.begin() + lines_before, lines.end()),
                  (std::vector<std::string>{"controls: the player-control routines differ from the known game "
                                            "build; only the listed controls are held back"}));

        // The answer is kept: the routines are not looked at again.
        const sp::Routine& r = sp::kRoutines[int(c.fn)];
        // With the right byte back a new check would pass, so the missing call shows that the
        // first answer was kept.
        game().set_code_byte(r.rva + c.byte, r.head[c.byte]);
        block_all_game_controls();
        EXPECT_TRUE(game().calls_named("player_controls").empty());
    }
}

TEST_F(GameControls, AnImplausibleControlsObjectIsNotHandedOn) {
    // The routines match here, but player_controls answers zero or a bad address. That answer must
    // not reach controls_disable_all_for as an object, and the list is applied without it.
    for (standin::Fault fault : {standin::Fault::AnswerZero, standin::Fault::AnswerBadAddress}) {
        game().set_fault("player_controls", fault);
        game().clear_calls();
        block_all_game_controls();
        EXPECT_EQ(game().calls_named("player_controls").size(), 1u);
        EXPECT_TRUE(game().calls_named("controls_disable_all_for").empty());
        EXPECT_EQ(held_controls(1), menu_controls());
    }
}

TEST_F(GameControls, NothingWithoutALinkedBlock) {
    ORMEL_LINK.filled = 0;
    block_game_control(0xFEFAB9B4);
    block_all_game_controls();
    EXPECT_TRUE(game().calls().empty());
}

} // namespace
