// The mod's entity tests and the player's group on the stand-in game: who joins the
// player's group and how, the human query with and without the game's command, what
// counts as alive, and who is the boss or the partner.
#include "tests/unit/ormel/game/fixture_play.h"
#include "ormel-rt/game_build/bank.h"
#include "ormel-rt/game_build/blip_colours.h"
#include "ormel-rt/game_build/world.h"
#include "ormel/game/entities/handles.h"
#include "standin/game/layout/mod_commands.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/investments/gang_colours.h"

namespace {

using namespace ormel;
using standin::Kind;
namespace gb = ormel::game_build;

class ModHelpersEntity : public GamePlayWorld {
protected:
    standin::EntityRef spawn_ped() { return game().spawn(Kind::Ped, {{4, 4, 1}}); }
};

TEST_F(ModHelpersEntity, JoiningThePlayersGroupSetsItAndItsDefaultByHash) {
    const standin::EntityRef p = spawn_ped();
    // A group the game does not know: the first step's error, nothing more.
    EXPECT_EQ(join_player_group(context(), ped(p)).error(), Error::not_found());
    // The error ends the join early, so the default group must not have been touched.
    EXPECT_TRUE(game().calls_named("set_ped_default_relationship_group").empty());

    game().know_group(gb::kPlayerGroup);
    const Handle h = script_handle(entity(p)).value();
    // Dropped here so that the two calls counted below come from the successful join alone.
    game().clear_calls();
    ASSERT_TRUE(join_player_group(context(), ped(p)).is_ok());
    EXPECT_EQ(game().group_of(p), gb::kPlayerGroup);
    EXPECT_EQ(game().default_group_of(p), gb::kPlayerGroup);
    // The fixed-offset pair, then the default group once more through the command table.
    const auto defaults = game().calls_named("set_ped_default_relationship_group");
    ASSERT_EQ(defaults.size(), 2u);
    // A script handle is two words, and both go ahead of the group in the arguments.
    EXPECT_EQ(defaults.back().args, (std::vector<u64>{h.words[0], h.words[1], gb::kPlayerGroup}));
}

TEST_F(ModHelpersEntity, HumanQuery) {
    const standin::EntityRef person = spawn_ped();
    const standin::EntityRef dog = spawn_ped();
    game().set_animal(dog, true);
    EXPECT_TRUE(ped_query_is_human(context(), ped(person)));
    EXPECT_FALSE(ped_query_is_human(context(), ped(dog)));
    // Taken while the dog still exists; after the removal this value names a ped that is gone.
    const Ped gone = ped(dog);
    game().remove(dog);
    EXPECT_FALSE(ped_query_is_human(context(), gone)); // no script handle

    // A build without the query has no animals to tell apart.
    standin::GameOptions options;
    for (const auto& c : standin::layout::mod_commands::kHashedCommands)
        if (std::string_view(c.name) == "ped_is_human")
            options.missing_commands.push_back(c.hash);
    // Exactly one entry must carry the name. With none, the new game would keep the command and
    // the test would not reach the case it is about.
    ASSERT_EQ(options.missing_commands.size(), 1u);
    make_game(options);
    // A fresh context goes with the new game, so the cat is judged by one that has not yet run the
    // query.
    context_ = std::make_unique<ModCell>(std::string("ormel-vellmark"));
    const standin::EntityRef cat = spawn_ped();
    game().set_animal(cat, true);
    // The cat is marked as an animal and still counts as human, because without the command the
    // helper answers yes.
    EXPECT_TRUE(ped_query_is_human(context(), ped(cat)));
}

TEST_F(ModHelpersEntity, AliveTable) {
    struct Case {
        const char* what;
        std::uint32_t life_state; // the game's value
        float health;
        bool alive;
    };
    // Life states 5 and 6 mean not alive even at full health, while an unknown state such as 9
    // leaves it to the health. The health limit lies above 0.5 and no higher than 1: a ped with
    // 0.5 left is out, an injured one with 1 is alive.
    const Case cases[] = {
        {"standing", 0, 200, true}, {"injured", 4, 1, true},       {"dying", 5, 200, false},
        {"dead", 6, 200, false},    {"no health", 0, 0.5f, false}, {"odd state, health left", 9, 50, true},
    };
    for (const Case& c : cases) {
        const standin::EntityRef p = spawn_ped();
        game().set_life_state(p, c.life_state);
        game().set_health(p, c.health, 200);
        EXPECT_EQ(entity_alive(entity(p)), c.alive) << c.what;
    }
    const standin::EntityRef car = game().spawn(Kind::Vehicle, {{8, 8, 1}});
    game().set_health(car, 900, 1000);
    EXPECT_TRUE(entity_alive(entity(car))); // no life state: the health decides
    game().set_health(car, 0, 1000);
    EXPECT_FALSE(entity_alive(entity(car)));

    const standin::EntityRef p = spawn_ped();
    const Entity stale = entity(p);
    game().remove(p);
    EXPECT_FALSE(entity_alive(stale));
}

TEST_F(ModHelpersEntity, CrewMarkerFollowsThePedInTheGangColour) {
    const standin::EntityRef p = spawn_ped();
    // The flag alone stops the marker: ped, gang and name are the same as in the successful call
    // below.
    EXPECT_FALSE(add_crew_marker(context(), false, 1, ped(p), "Rico"));
    EXPECT_TRUE(game().blips().empty());

    const std::optional<u32> blip = add_crew_marker(context(), true, 1, ped(p), "Rico");
    ASSERT_TRUE(blip);
    const auto blips = game().blips();
    ASSERT_EQ(blips.size(), 1u);
    EXPECT_EQ(blips[0].id, *blip);
    EXPECT_EQ(blips[0].sprite, gb::kCrewMarkerSprite);
    EXPECT_EQ(blips[0].colour, gang_blip_colour(1));
    // Keeps the comparison above from passing merely because both colours are 0.
    EXPECT_NE(blips[0].colour, 0u);
    EXPECT_EQ(blips[0].name, "Rico");

    const Ped gone = ped(p);
    game().remove(p);
    EXPECT_FALSE(add_crew_marker(context(), true, 1, gone, "Rico"));
}

TEST_F(ModHelpersEntity, BossOrPartner) {
    // The two models are registered first so that they can be given to peds below.
    game().add_model({gb::kJasonModel, standin::ModelKind::Ped});
    game().add_model({gb::kLuciaModel, standin::ModelKind::Ped});
    const standin::EntityRef stranger = spawn_ped();
    const standin::EntityRef partner = spawn_ped();
    game().set_model(partner, gb::kLuciaModel);
    const Handle player_handle = script_handle(entity(player())).value();

    // There are two ways to qualify: being the ped behind the player's handle, or wearing one of
    // the two lead models. Without a handle, only the model can decide.
    EXPECT_TRUE(is_boss_or_partner(entity(player()), player_handle));
    EXPECT_FALSE(is_boss_or_partner(entity(stranger), player_handle));
    EXPECT_FALSE(is_boss_or_partner(entity(stranger), std::nullopt));
    EXPECT_TRUE(is_boss_or_partner(entity(partner), std::nullopt));
    game().set_model(stranger, gb::kJasonModel);
    // The same stranger was refused above; the model now lets him in although the handle is not
    // his.
    EXPECT_TRUE(is_boss_or_partner(entity(stranger), player_handle));

    const Entity stale = entity(partner);
    game().remove(partner);
    // His model matched a moment ago, but a removed ped has none to compare.
    EXPECT_FALSE(is_boss_or_partner(stale, std::nullopt));
}

} // namespace
