// Weapon draws, pending outfits, blip links and the game-language switch inside the
// running tick.
#include "tests/unit/ormel/game/fixture_play.h"
#include "ormel/game/world/game_languages.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/entities/entity_writes.h"
#include "ormel/runtime.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/register_probe.h"

extern "C" ORMEL_MSABI ormel::u64 ormel_input_hook();

namespace {

using namespace ormel;
using standin::Kind;

constexpr u32 kFrench = 0x0000F002;

// Runs the library through its real hook entry, so the tests work on the runtime's own context
// from mod(), not on the fixture's context().
class GamePlayInTheTick : public GamePlayWorld {
protected:
    void SetUp() override {
        GamePlayWorld::SetUp();
        testing_only::reset_language_build_check();
        testing_only::set_registration([](Registrar&) {});
        standin::GameImports::install();
        // Settings, linked image and language table must be in place before hook() below, because
        // its first call starts the runtime.
        host().set_embedded_settings("[ormel]\ngame_language = \"French\"\n");
        host().fill();
        standin::link_game_image(ORMEL_LINK);
        host().set_continuation(reinterpret_cast<u64>(&standin_probe_handler));
        game().set_languages({{0x8659ED8, {"English", "american", "en-US", "ENG"}, 0x01},
                              {kFrench, {"French", "french", "fr-FR", "FRA"}, 0x01}});
        hook();
        ASSERT_EQ(runtime_cell().tag, RuntimeTag::Running);
    }
    void TearDown() override {
        testing_only::set_registration(nullptr);
        testing_only::reset_language_build_check();
        GamePlayWorld::TearDown();
    }
    static void hook() {
        ProbeRegs in{1, 2, 3, 4, 0, 0, 0, 0};
        standin_probe_call(&in, reinterpret_cast<void*>(&ormel_input_hook));
    }
    // Time moves first, so the hook sees the new clock.
    void tick(u64 ms = 16) {
        advance(ms);
        hook();
    }
    ModCell& mod() { return runtime_cell().state->context; }
};

TEST_F(GamePlayInTheTick, TheWorkListsAreWorkedOffAndTheLanguageSwitched) {
    // The first tick switches the game's language; the next attempt finds it done.
    tick();
    EXPECT_EQ(game().applied_languages(), (std::vector<u32>{kFrench}));
    EXPECT_EQ(log_count("language: switching to French (fr-FR)"), 1u);

    // With the weapon arriving after 100 ms, the draw has to wait in the list across ticks.
    game().set_weapon_arrival_ms(100);
    ASSERT_TRUE(give_weapon(mod(), now(), player_ped(), kPistol, 12).is_ok());
    const standin::EntityRef car = game().spawn(Kind::Vehicle, {{110, 200, 10}});
    const u32 blip = add_vehicle_blip(mod(), 0x1E, vehicle(car)).value();
    const u32 outfit = new_outfit().value();
    mod().borrow()->pending_outfits.push_back({outfit_descriptor(outfit), player_.object, now(), player_ped().handle()});
    // The car moves after its blip was made, so the blip can only reach {130, 210, 10} if the
    // ticks carry it along.
    ASSERT_TRUE(set_position(entity(car), {130, 210, 10}).is_ok());

    while (now() < 600)
        tick(100);
    EXPECT_EQ(game().drawn_weapon(player_), kPistol);
    EXPECT_TRUE(mod().borrow()->weapon_draws.empty());
    EXPECT_TRUE(mod().borrow()->pending_outfits.empty());
    EXPECT_TRUE(game().applied_outfit(player_).has_value());
    EXPECT_EQ(game().blips()[0].position, (standin::Vec{130, 210, 10}));
    // A finished draw or outfit leaves its list, but the blip link stays, since the car may move
    // again.
    EXPECT_EQ(mod().borrow()->blip_links.size(), 1u);
    EXPECT_EQ(log_count("language: the game runs in French (fr-FR)"), 1u);
    // Still one switch after all the ticks: finding the language in place must not apply it again.
    EXPECT_EQ(game().applied_languages().size(), 1u);

    // The blip and the outfit are given back by hand, so anything still listed as unreleased was
    // left by the library's own work.
    ASSERT_TRUE(remove_blip(mod(), blip).is_ok());
    release_outfit(outfit);
    EXPECT_TRUE(game().unreleased().empty()) << ::testing::PrintToString(game().unreleased());
}

} // namespace
