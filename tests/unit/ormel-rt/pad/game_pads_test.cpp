// The game's own four pad records, and GameInput reached through the game's import.
#include "tests/unit/ormel-rt/pad/pad_fixture.h"

#include <limits>

#include "ormel-rt/pad/gameinput.h"
#include "standin/game/layout/pads.h"

namespace {

using namespace ormel;
using standin::GamePadRecord;
namespace button = standin::layout::pads::button;

class GamePads : public PadFixture {};

TEST_F(GamePads, ButtonsMapToTheirXInputBits) {
    struct Case {
        std::uint32_t record;
        u16 xinput;
    };
    const Case cases[] = {
        {button::Up | button::Down | button::Left | button::Right, 0x000F},
        {button::A, 0x1000},
        {button::B, 0x2000},
        {button::X, 0x4000},
        {button::Y, 0x8000},
        {button::LeftShoulder | button::RightShoulder, 0x0300},
        {button::Menu, 0x0010},
        {button::View, 0x0020},
        {button::LeftStick | button::RightStick, 0x00C0},
        {0xFFFF0003u, 0}, // bits no button has
    };
    for (const Case& c : cases) {
        game().set_pad_record(2, GamePadRecord{c.record});
        EXPECT_EQ(game_pad_state(), (PadReading{c.xinput, 0, 0, 0, 0, kPadReadingTaken})) << c.record;
    }
}

TEST_F(GamePads, SticksAreClampedTruncatedAndYIsTurnedRound) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float x, y;
        i16 state_x, state_y;
    };
    const Case cases[] = {
        {0, 1.0f, 0, -32767}, {0, -1.0f, 0, 32767}, {0.5f, -0.25f, 16383, 8191}, {-3.0f, 7.0f, -32767, -32767},
        {nan, -inf, 0, 0},    {inf, nan, 0, 0},     {-0.00001f, 0.00001f, 0, 0},
    };
    for (const Case& c : cases) {
        game().set_pad_record(0, GamePadRecord{0, c.x, c.y});
        const PadReading r = game_pad_state();
        EXPECT_EQ(r.left_stick_x, c.state_x) << c.x;
        EXPECT_EQ(r.left_stick_y, c.state_y) << c.y;
        EXPECT_EQ(r.status, kPadReadingTaken);
    }
}

TEST_F(GamePads, RecordsOfThisBuildThatAreConnectedMerge) {
    EXPECT_EQ(game_pad_state(), PadReading{});                                   // four empty records
    game().set_pad_record(0, GamePadRecord{button::A, 0.25f, 0, false});         // not connected
    game().set_pad_record(1, GamePadRecord{button::B, 0.5f, -0.5f, true, true}); // another build's record
    EXPECT_EQ(game_pad_state().status, kPadReadingNone);

    game().set_pad_record(2, GamePadRecord{button::X, 0.5f, -0.25f});
    game().set_pad_record(3, GamePadRecord{button::Y, -0.5f, 0.75f});
    // The first counted record sets the values; a later one ORs its buttons and takes
    // a stick axis only with a strictly larger magnitude (x ties, y is larger).
    EXPECT_EQ(game_pad_state(), (PadReading{0xC000, 16383, -24575, 0, 0, kPadReadingTaken}));

    game().set_pad_record(2, std::nullopt);
    EXPECT_EQ(game_pad_state(), (PadReading{0x8000, -16383, -24575, 0, 0, kPadReadingTaken}));
}

TEST_F(GamePads, NothingWithoutALinkedBlock) {
    game().set_pad_record(0, GamePadRecord{button::A});
    ORMEL_LINK.filled = 0;
    EXPECT_EQ(game_pad_state(), PadReading{});
}

class GameInputImport : public PadFixture {
protected:
    void SetUp() override {
        PadFixture::SetUp();
        game_.reset();
        standin::GameOptions options;
        options.import_gameinput = true;
        game_ = std::make_unique<standin::Game>(options);
    }
};

TEST_F(GameInputImport, TheGamesImportGivesGameInput) {
    ASSERT_NE(game_imported_gameinput_create(), nullptr);
    standin::GameInput imported;
    imported.set_pad(standin::GameInputPad{0x0004});
    const PadReadings r = read_gameinput_pad(KeySnapshot{}, 1000);
    EXPECT_EQ(r.gameinput, (PadReading{0x1000, 0, 0, 0, 0, kPadReadingTaken}));
    EXPECT_EQ(imported.creates(), 1u);
    EXPECT_EQ(imported.live_readings(), 0u);
}

TEST_F(GameInputImport, OnlyAnImportNamedExactlySoCounts) {
    // The directory's other libraries import ordinal 1 as well: only GameInput's is
    // taken (any other would stop the test); with the directory gone nothing is.
    EXPECT_EQ(reinterpret_cast<const void*>(game_imported_gameinput_create()), standin::GameInput::create_function());
    game_.reset();
    game_ = std::make_unique<standin::Game>();
    EXPECT_EQ(game_imported_gameinput_create(), nullptr);
}

} // namespace
