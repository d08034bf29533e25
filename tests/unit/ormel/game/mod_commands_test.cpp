#include <bit>
#include <cmath>
#include <limits>

#include "tests/unit/ormel/game/fixture_play.h"
#include "tests/unit/ormel/game/non_finite.h"
#include "ormel-rt/game_build/mod_commands.h"
#include "ormel-rt/game_build/spawning.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/mod_commands.h"
#include "standin/game/layout/mod_commands.h"

namespace {

using namespace ormel;
using standin::Kind;

// The float's bits go into the low half of the word and the upper half is zero. The step through
// u32 keeps the sign bit from spreading: f(-1) is 0xBF800000, not a word with ones on top.
u64 f(float v) { return std::bit_cast<u32>(v); }
// Packs x into the low half and y into the high half. The shift binds tighter than the or, so only
// y moves: xy(5, 6) is 0x40C0000040A00000.
u64 xy(float x, float y) { return f(x) | f(y) << 32; }

class GameModCommands : public GamePlayWorld {
protected:
    void SetUp() override {
        GamePlayWorld::SetUp();
        pilot_ = game().spawn(Kind::Ped, {{1, 1, 1}});
        heli_ = game().spawn(Kind::Vehicle, {{2, 2, 2}});
    }
    Handle h(const standin::EntityRef& e) { return script_handle(entity(e)).value(); }
    // Expects exactly one call of that name since the record was last cleared. A wrong count is
    // noted without stopping the test, and with no call an empty list comes back, so the caller's
    // comparison fails instead of back() reading an empty vector.
    std::vector<u64> words_of(const char* name) {
        const auto calls = game().calls_named(name);
        EXPECT_EQ(calls.size(), 1u) << name;
        return calls.empty() ? std::vector<u64>{} : calls.back().args;
    }
    standin::EntityRef pilot_, heli_;
};

TEST_F(GameModCommands, ArgumentWordsAsTheCommandsTakeThem) {
    const Handle p = h(pilot_), v = h(heli_);
    const Vec3 at{10.5f, -20.25f, 30};
    struct Case {
        const char* command;
        std::function<bool(GameModCommands&)> call;
        std::vector<u64> words;
    };
    const Ped pilot = ped(pilot_);
    const Vehicle heli = vehicle(heli_);
    // Both flight functions end in the same game command, so its name appears twice. Counting from
    // 0, they differ in word 11, the speed, in word 14, where -1 arrives as a 32-bit 0xFFFFFFFF
    // and landing sends 0, and in word 16, where landing sends 32 instead of 0. In the boat row
    // the speed 14 is word 11 and the stop range 9.5 is word 13.
    const Case cases[] = {
        {"heli_fly_to",
         [&](GameModCommands& t) { return heli_fly_to(t.context(), pilot, heli, at, 14.0f, -1).value(); },
         {p.words[0], p.words[1], v.words[0], v.words[1], 0, 0, 0, 0, xy(10.5f, -20.25f), f(30), 4, f(14), f(4),
          f(-1),      0xFFFFFFFF, f(-1),      0,          0, 0, 0, 0}},
        {"heli_fly_to",
         [&](GameModCommands& t) { return heli_fly_to_and_land(t.context(), pilot, heli, at, 5.0f).value(); },
         {p.words[0], p.words[1], v.words[0], v.words[1], 0, 0, 0, 0, xy(10.5f, -20.25f), f(30), 4, f(5), f(4),
          f(-1),      0,          f(-1),      32,         0, 0, 0, 0}},
        {"boat_drive_to",
         [&](GameModCommands& t) { return boat_drive_to(t.context(), pilot, heli, at, 14.0f, 9.5f).value(); },
         {p.words[0], p.words[1], v.words[0], v.words[1], 0, 0, 0, 0, xy(10.5f, -20.25f), f(30), 4, f(14), 0x104087,
          f(9.5f), 0}},
        {"set_entity_frozen",
         [&](GameModCommands& t) { return set_entity_frozen(t.context(), v, true); },
         {v.words[0], v.words[1], 1}},
        {"open_parachute",
         [&](GameModCommands& t) { return open_parachute(t.context(), pilot); },
         {p.words[0], p.words[1]}},
        {"clear_ped_tasks",
         [&](GameModCommands& t) { return clear_ped_tasks(t.context(), pilot); },
         {p.words[0], p.words[1], 0, 0, 0, 0, 0}},
        {"set_vehicle_door_lock",
         [&](GameModCommands& t) { return set_vehicle_door_lock(t.context(), heli, 2); },
         {v.words[0], v.words[1], 2}},
        {"hold_to_orders_a",
         [&](GameModCommands& t) { return release_ped_orders(t.context(), pilot); },
         {p.words[0], p.words[1], 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Without this the second heli_fly_to row would find two calls and fail the count in
        // words_of.
        game().clear_calls();
        EXPECT_TRUE(c.call(*this));
        EXPECT_EQ(words_of(c.command), c.words);
    }
    EXPECT_TRUE(game().frozen(heli_));
    EXPECT_EQ(game().door_lock(heli_), 2u);
}

// One library call sends two or three game commands here. Their names differ, so the record needs
// no clearing between the steps. hold_to_orders_a gets 1 as its last word, where
// release_ped_orders in the table above sends 0.
TEST_F(GameModCommands, CommandsCalledInPairsAndThrees) {
    const Handle p = h(pilot_);
    game().clear_calls();
    EXPECT_TRUE(set_new_ped_defaults(context(), ped(pilot_)));
    EXPECT_EQ(words_of("new_ped_defaults_a"), (std::vector<u64>{p.words[0], p.words[1], f(1.0f)}));
    EXPECT_EQ(words_of("new_ped_defaults_b"), (std::vector<u64>{p.words[0], p.words[1], 0}));
    EXPECT_TRUE(hold_ped_to_orders(context(), ped(pilot_)));
    EXPECT_EQ(words_of("hold_to_orders_a"), (std::vector<u64>{p.words[0], p.words[1], 1}));
    EXPECT_EQ(words_of("hold_to_orders_b"), (std::vector<u64>{p.words[0], p.words[1], 1}));
    EXPECT_TRUE(set_ped_combat_ready(context(), ped(pilot_)));
    EXPECT_EQ(words_of("combat_ready_a"), (std::vector<u64>{p.words[0], p.words[1], 2}));
    EXPECT_EQ(words_of("combat_ready_b"), (std::vector<u64>{p.words[0], p.words[1], 2}));
    EXPECT_EQ(words_of("combat_ready_c"), (std::vector<u64>{p.words[0], p.words[1], 100}));
}

TEST_F(GameModCommands, DriveToPointPassesTheVehiclesModel) {
    const Vehicle car = new_vehicle();
    const Handle d = h(pilot_), v = script_handle(car).value();
    game().clear_calls();
    // The caller passes no model, yet word 8 must be the car's model hash, so the function has to
    // read it from the vehicle. The words 1 and f(10) are not arguments either; f(8) and 0x18402F
    // are.
    EXPECT_TRUE(drive_to_point(context(), ped(pilot_), car, {5, 6, 7}, 17.0f, 8.0f, 0x18402F).value());
    EXPECT_EQ(words_of("drive_to_point"), (std::vector<u64>{d.words[0], d.words[1], v.words[0], v.words[1], xy(5, 6),
                                                            f(7), f(17), 1, kCarModel, 0x18402F, f(8), f(10)}));
    // A vehicle that no longer validates: nothing is called.
    game().remove(ref_of(car));
    game().clear_calls();
    // A vehicle that is gone is not an error: the result is ok and holds false. Errors are for bad
    // arguments, as in the non-finite test below.
    EXPECT_FALSE(drive_to_point(context(), ped(pilot_), car, {5, 6, 7}, 17.0f, 8.0f, 0x18402F).value());
    EXPECT_TRUE(game().calls_named("drive_to_point").empty());
}

TEST_F(GameModCommands, QueriesAndTheirAnswers) {
    // Wheels: the game's refusal is told apart from a call that was not made.
    EXPECT_EQ(set_vehicle_on_wheels(context(), vehicle(heli_)), Tristate::Yes);
    game().set_fault("set_vehicle_on_wheels", standin::Fault::AnswerZero);
    EXPECT_EQ(set_vehicle_on_wheels(context(), vehicle(heli_)), Tristate::No);
    // The reference is taken while the vehicle lives and goes stale with the removal. The zero
    // answer is still set, so a call that went out would give No; NotAsked shows that none did.
    const Vehicle gone = vehicle(heli_);
    game().remove(heli_);
    EXPECT_EQ(set_vehicle_on_wheels(context(), gone), Tristate::NotAsked);

    game().set_point_occupied(1);
    EXPECT_EQ(is_point_occupied(context(), {1, 2, 3}).value(), Tristate::Yes);
    game().set_point_occupied(0);
    EXPECT_EQ(is_point_occupied(context(), {1, 2, 3}).value(), Tristate::No);

    game().set_ped_group(pilot_, 0xFEED0001);
    const GroupAnswer group = ped_relationship_group(context(), ped(pilot_));
    EXPECT_TRUE(group.found);
    EXPECT_EQ(group.group, 0xFEED0001u);

    // No other ped, or one without a handle: the empty handle is passed.
    const standin::EntityRef other = game().spawn(Kind::Ped, {{3, 3, 3}});
    const Ped other_ped = ped(other);
    game().set_in_combat(pilot_, true);
    game().clear_calls();
    EXPECT_TRUE(ped_in_combat_with(context(), ped(pilot_), std::nullopt));
    EXPECT_TRUE(ped_in_combat_with(context(), ped(pilot_), other_ped));
    game().remove(other);
    // A second ped that is gone doesn't stop the call, it only empties its handle. A first ped
    // that is gone does stop it, as WithoutAHandleOrACommandNothingIsCalled shows.
    EXPECT_TRUE(ped_in_combat_with(context(), ped(pilot_), other_ped));
    const auto calls = game().calls_named("ped_in_combat_with");
    ASSERT_EQ(calls.size(), 3u);
    // Words 0 and 1 are the asking ped's handle, so word 2 is the first word of the other ped's.
    EXPECT_EQ(calls[0].args[2], 0u);
    EXPECT_NE(calls[1].args[2], 0u);
    EXPECT_EQ(calls[2].args[2], 0u);
    // The same question now gives false, so the true answers above came from the game and were not
    // a default.
    game().set_in_combat(pilot_, false);
    EXPECT_FALSE(ped_in_combat_with(context(), ped(pilot_), std::nullopt));
}

TEST_F(GameModCommands, NearestRoadNode) {
    EXPECT_FALSE(nearest_road_node(context(), {1, 2, 3}, 1).value().has_value());
    struct Case {
        standin::Vec node;
        bool found;
    };
    // A node with x and y both 0 counts as no node whatever its z, so {0, 0, 5} is dropped while
    // {0, 7, 5} passes. A NaN in z or an infinity in y drops it as well, even though the game
    // itself reported a node.
    for (const Case& c :
         {Case{{10, 20, 1}, true}, Case{{0, 0, 5}, false}, Case{{0, 7, 5}, true}, Case{{1, 2, std::nanf("")}, false},
          Case{{1, std::numeric_limits<float>::infinity(), 0}, false}}) {
        game().set_road_node(standin::RoadNodeSpec{c.node, 1.5f});
        const std::optional<RoadNode> node = nearest_road_node(context(), {1, 2, 3}, 1).value();
        ASSERT_EQ(node.has_value(), c.found) << c.node.x << " " << c.node.y << " " << c.node.z;
        if (node) {
            EXPECT_EQ(node->position, (Vec3{c.node.x, c.node.y, c.node.z}));
            EXPECT_EQ(node->heading, 1.5f);
        }
    }
    EXPECT_EQ(game().calls_named("nearest_road_node").back().args[4], 1u);
}

// Every position, speed and stop range is checked before anything reaches the game,
// not even the handle lookups.
TEST_F(GameModCommands, NonFiniteArgumentsNeverReachTheGame) {
    const Ped pilot = ped(pilot_);
    const Vehicle heli = vehicle(heli_);
    auto refused_without_a_call = [&](const Status& r, const Error& expected) {
        ASSERT_TRUE(r.is_error());
        EXPECT_EQ(r.error(), expected);
        EXPECT_TRUE(game().calls().empty());
    };
    struct PositionCase {
        const char* name;
        std::function<Status(ModCell&, const Vec3&)> call;
    };
    const PositionCase positions[] = {
        {"heli_fly_to", [&](ModCell& c, const Vec3& p) { return status_of(heli_fly_to(c, pilot, heli, p, 14, -1)); }},
        {"heli_fly_to_and_land",
         [&](ModCell& c, const Vec3& p) { return status_of(heli_fly_to_and_land(c, pilot, heli, p, 5)); }},
        {"drive_to_point",
         [&](ModCell& c, const Vec3& p) { return status_of(drive_to_point(c, pilot, heli, p, 17, 8, 0x18402F)); }},
        {"boat_drive_to", [&](ModCell& c, const Vec3& p) { return status_of(boat_drive_to(c, pilot, heli, p, 14, 0)); }},
        {"nearest_road_node", [&](ModCell& c, const Vec3& p) { return status_of(nearest_road_node(c, p, 1)); }},
        {"is_point_occupied", [&](ModCell& c, const Vec3& p) { return status_of(is_point_occupied(c, p)); }},
    };
    for (const PositionCase& c : positions)
        for (const Vec3& p : non_finite_points()) {
            SCOPED_TRACE(format("{} {:?}", c.name, p));
            game().clear_calls();
            refused_without_a_call(c.call(context(), p), Error::invalid_argument("positions must be finite"));
        }

    const Vec3 at{1, 2, 3};
    const Error speed = Error::invalid_argument("speed must be finite");
    struct ValueCase {
        const char* name;
        std::function<Status(ModCell&, float)> call;
        Error expected;
    };
    // In each row only v is bad, so the expected error also shows which check caught it: the speed
    // and the stop range have different texts.
    const ValueCase values[] = {
        {"heli_fly_to speed", [&](ModCell& c, float v) { return status_of(heli_fly_to(c, pilot, heli, at, v, -1)); },
         speed},
        {"heli_fly_to_and_land speed",
         [&](ModCell& c, float v) { return status_of(heli_fly_to_and_land(c, pilot, heli, at, v)); }, speed},
        {"drive_to_point speed",
         [&](ModCell& c, float v) { return status_of(drive_to_point(c, pilot, heli, at, v, 8, 0x18402F)); }, speed},
        {"drive_to_point stop range",
         [&](ModCell& c, float v) { return status_of(drive_to_point(c, pilot, heli, at, 17, v, 0x18402F)); },
         Error::invalid_argument("the stop range must be finite")},
        {"boat_drive_to speed", [&](ModCell& c, float v) { return status_of(boat_drive_to(c, pilot, heli, at, v, 0)); },
         speed},
        {"boat_drive_to stop range",
         [&](ModCell& c, float v) { return status_of(boat_drive_to(c, pilot, heli, at, 14, v)); },
         Error::invalid_argument("the stop range must be finite")},
    };
    for (const ValueCase& c : values)
        for (float bad : kNonFinite) {
            SCOPED_TRACE(::testing::Message() << c.name << " " << bad);
            game().clear_calls();
            refused_without_a_call(c.call(context(), bad), c.expected);
        }
}

TEST_F(GameModCommands, WithoutAHandleOrACommandNothingIsCalled) {
    const Ped gone = ped(pilot_);
    game().remove(pilot_);
    game().clear_calls();
    EXPECT_FALSE(set_new_ped_defaults(context(), gone));
    EXPECT_FALSE(heli_fly_to(context(), gone, vehicle(heli_), {1, 1, 1}, 5, -1).value());
    EXPECT_FALSE(open_parachute(context(), gone));
    EXPECT_FALSE(ped_relationship_group(context(), gone).found);
    EXPECT_FALSE(ped_in_combat_with(context(), gone, std::nullopt));
    EXPECT_FALSE(set_ped_combat_ready(context(), gone));
    EXPECT_FALSE(hold_ped_to_orders(context(), gone));
    // The failed lookup of the handle is the one call allowed; a command sent with an empty handle
    // would show up here under its own name.
    for (const standin::GameCall& c : game().calls())
        EXPECT_EQ(c.name, "script_handle_of_object") << c.name;

    // A game build without the command: not found, not called.
    // The stand-in's own hashes: a typo in the library's would otherwise leave out nothing and still pass.
    standin::GameOptions options;
    for (const auto& c : standin::layout::mod_commands::kHashedCommands)
        for (std::string_view missing : {"open_parachute", "is_point_occupied", "new_ped_defaults_b"})
            if (c.name == missing)
                options.missing_commands.push_back(c.hash);
    // Three names went in, so three hashes must come out; fewer would mean that a name above
    // matches no command.
    ASSERT_EQ(options.missing_commands.size(), 3u);
    make_game(options);
    context_ = std::make_unique<ModCell>(std::string("ormel-vellmark"));
    const standin::EntityRef p = game().spawn(Kind::Ped, {{1, 1, 1}});
    EXPECT_FALSE(open_parachute(context(), ped(p)));
    EXPECT_EQ(is_point_occupied(context(), {1, 1, 1}).value(), Tristate::NotAsked);
    // The first of two commands is found and called; the answer is the second's.
    EXPECT_FALSE(set_new_ped_defaults(context(), ped(p)));
    EXPECT_EQ(game().calls_named("new_ped_defaults_a").size(), 1u);
    // clear_ped_tasks was not left out and still works, so a missing command affects only the
    // functions that need it.
    EXPECT_TRUE(clear_ped_tasks(context(), ped(p)));
}

} // namespace
