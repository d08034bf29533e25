/*
 * Runs the blip, waypoint, probe, height, entity search, ped, camera and screen text operations
 * against a simulated game, then checks their answers together with what the game was asked and
 * left holding. A test sets up state through game(), calls the operation and compares the result
 * with the simulated game's own view. That game records calls by name, reports what was not
 * released and can be told to fail a given function. Links between blips and entities live in the
 * context and take effect in play_frame(), so blip positions are read after a frame. Tests that
 * expect no call clear the record first, since set-up calls would count too.
 */
#include <cmath>
#include <functional>
#include <limits>

#include "tests/unit/ormel/game/fixture_play.h"
#include "tests/unit/ormel/game/non_finite.h"
#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/world.h"
#include "ormel/game/world/cameras.h"
#include "ormel/game/entities/entity_writes.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/entities/ped_state.h"
#include "ormel/game/world/probes.h"
#include "ormel/game/world/screen_text.h"
#include "ormel/game/world/world_queries.h"

namespace {

using namespace ormel;
using standin::Fault;
using standin::Kind;
using Text = standin::ScreenText;

constexpr u32 kSprite = 0x0000001E;

class GameWorldOps : public GamePlayWorld {
protected:
    // Returns a copy, so a list taken before a frame doesn't show the links that frame drops. Call
    // it again after each step.
    std::vector<BlipLink> links() { return context().borrow()->blip_links; }
    standin::EntityRef spawn_at(Kind kind, Vec3 at) { return game().spawn(kind, {{at.x, at.y, at.z}}); }
    // Compares exactly, with no tolerance: positions are expected to arrive unchanged. A NaN
    // component makes the result false.
    static bool same(const standin::Vec& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

// ---- Blips -----------------------------------------------------------------------

TEST_F(GameWorldOps, ABlipOwnsItsInfoOnceTheGameTookIt) {
    const u32 blip = add_blip(kSprite, {10, 20, 30}).value();
    ASSERT_EQ(game().blips().size(), 1u);
    EXPECT_EQ(game().blips()[0].id, blip);
    // The blip must be one with a position info, since those are the blips that set_blip_position
    // can move later.
    EXPECT_TRUE(game().blips()[0].position_info);
    EXPECT_TRUE(same(game().blips()[0].position, {10, 20, 30}));
    // After a successful add the info belongs to the blip. Destroying it here as well would leave
    // the blip pointing at a dead info.
    EXPECT_TRUE(game().calls_named("destroy_blip_info").empty());
    // The info goes with the blip.
    ASSERT_TRUE(remove_blip(context(), blip).is_ok());
    EXPECT_TRUE(game().blips().empty());
    EXPECT_TRUE(game().unreleased().empty());
    // Removing the same id twice is an error, not a quiet success.
    EXPECT_EQ(remove_blip(context(), blip).error().kind(), ErrorKind::EntityGone);

    // A sprite the game does not make: the info it left in the slot is destroyed here.
    game().reject_blip_sprite(0x77);
    EXPECT_EQ(add_blip(0x77, {1, 2, 3}).error(), Error::refused("blip (unknown type, or no free blip)"));
    // Exactly one destroy: none would leak the info, two would destroy it twice.
    EXPECT_EQ(game().calls_named("destroy_blip_info").size(), 1u);
    // A failed allocation is reported with the same error as a rejected sprite, and it must leave
    // nothing behind either.
    game().set_fault("game_alloc", Fault::AnswerZero);
    EXPECT_EQ(add_blip(kSprite, {1, 2, 3}).error(), Error::refused("blip (unknown type, or no free blip)"));
    EXPECT_TRUE(game().unreleased().empty());
}

TEST_F(GameWorldOps, AddingABlipChecksItsArgumentsAndTheManager) {
    game().clear_calls();
    game().set_blip_manager(false);
    EXPECT_EQ(add_blip(kSprite, {1, 2, 3}).error().kind(), ErrorKind::NotInGame);
    EXPECT_TRUE(game().calls().empty());
    EXPECT_FALSE(blip_object(1).has_value());
    game().set_blip_manager(true);
    // Id 0 is answered as missing even with the manager present, and without a call to the game.
    EXPECT_FALSE(blip_object(0).has_value());
    EXPECT_TRUE(game().calls().empty());
    // An answer that is no address must come back as a missing blip instead of being passed on as
    // an object.
    game().set_fault("blip_of_id", Fault::AnswerBadAddress);
    EXPECT_FALSE(blip_object(0x101).has_value());
}

// No position that is not a number reaches the map: neither a new blip, nor a move,
// nor the waypoint; the game is not even asked for the blip.
TEST_F(GameWorldOps, NonFinitePositionsNeverReachTheMap) {
    // A live blip is made first, so that the refusal of set_blip_position can come only from the
    // position and not from an unknown id.
    const u32 ours = add_blip(kSprite, {4, 5, 6}).value();
    struct Case {
        const char* name;
        // The three operations return different types. status_of drops the value, so that one
        // signature fits the whole table.
        std::function<Status(const Vec3&)> call;
    };
    const Case cases[] = {
        {"add_blip", [](const Vec3& p) { return status_of(add_blip(kSprite, p)); }},
        {"set_blip_position", [&](const Vec3& p) { return status_of(set_blip_position(ours, p)); }},
        {"set_waypoint", [](const Vec3& p) { return set_waypoint(p, 0); }},
    };
    for (const Case& c : cases)
        for (const Vec3& p : non_finite_points()) {
            SCOPED_TRACE(format("{} {:?}", c.name, p));
            // Cleared for every point, so the check below sees the calls of this one operation.
            game().clear_calls();
            const Status r = c.call(p);
            ASSERT_TRUE(r.is_error());
            EXPECT_EQ(r.error(), Error::invalid_argument("non-finite position"));
            EXPECT_TRUE(game().calls().empty());
        }
    // Still one blip at its first position: no add slipped through and no move was half done.
    ASSERT_EQ(game().blips().size(), 1u);
    EXPECT_TRUE(same(game().blips()[0].position, {4, 5, 6}));
}

// An entity whose position reads as no number keeps its blip where it was, and its
// link: the next good position moves the blip again.
TEST_F(GameWorldOps, AnEntityAtNoNumberLeavesItsBlipInPlace) {
    const standin::EntityRef car = spawn_at(Kind::Vehicle, {50, 60, 5});
    add_vehicle_blip(context(), kSprite, vehicle(car)).value();
    // Written straight into the object, past set_position. One bad component is enough to hold the
    // blip back.
    game().object(car).z = std::numeric_limits<float>::quiet_NaN();
    play_frame();
    EXPECT_TRUE(same(game().blips()[0].position, {50, 60, 5}));
    // A bad position is treated as passing, unlike a gone entity, whose link is dropped for good.
    ASSERT_EQ(links().size(), 1u);
    game().object(car).z = 7;
    play_frame();
    EXPECT_TRUE(same(game().blips()[0].position, {50, 60, 7}));
}

TEST_F(GameWorldOps, AnEntityBlipFollowsItsEntity) {
    const standin::EntityRef car = spawn_at(Kind::Vehicle, {50, 60, 5});
    const u32 blip = add_vehicle_blip(context(), kSprite, vehicle(car)).value();
    ASSERT_EQ(links().size(), 1u);
    // The link keeps the handle next to the object address, because an address can be reused by
    // another entity while the handle tells the two apart.
    EXPECT_EQ(links()[0], (BlipLink{car.object, blip, vehicle(car).handle(), EntityKind::Vehicle}));
    EXPECT_TRUE(same(game().blips()[0].position, {50, 60, 5}));

    ASSERT_TRUE(set_position(entity(car), {70, -80, 6}).is_ok());
    play_frame();
    EXPECT_TRUE(same(game().blips()[0].position, {70, -80, 6}));

    // A gone entity drops its link; the blip stays where it was.
    game().remove(car);
    game().spawn(Kind::Vehicle, {{1, 1, 1}}); // the slot lives again under another handle
    // The object address is live again here, so only the handle comparison can show that the
    // linked car is gone.
    play_frame();
    EXPECT_TRUE(links().empty());
    ASSERT_EQ(game().blips().size(), 1u);
    // The blip stays at the car's last followed position. A value of (1, 1, 1) would mean it had
    // jumped to the newcomer.
    EXPECT_TRUE(same(game().blips()[0].position, {70, -80, 6}));
    // Dropping the link does not remove the blip. It still has to be removed by its id.
    ASSERT_TRUE(remove_blip(context(), blip).is_ok());
    EXPECT_TRUE(game().unreleased().empty());
}

TEST_F(GameWorldOps, AnEntityThatGoesWhileItsBlipIsMadeLeavesNoBlip) {
    for (Kind kind : {Kind::Ped, Kind::Vehicle}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const standin::EntityRef e = spawn_at(kind, {5, 5, 5});
        // The entity is alive when the add begins and goes while the game makes the blip. A check
        // at the start alone would miss this, so the entity has to be looked at again afterwards
        // and the new blip undone.
        game().remove_on_next_blip(e);
        const Result<u32> blip = kind == Kind::Ped ? add_ped_blip(context(), kSprite, ped(e))
                                                   : add_vehicle_blip(context(), kSprite, vehicle(e));
        EXPECT_EQ(blip.error().kind(), ErrorKind::EntityGone);
        // The error carries the object address, so the caller can tell which entity was lost.
        EXPECT_EQ(blip.error().object(), e.object);
        EXPECT_TRUE(game().blips().empty());
        EXPECT_TRUE(links().empty());
        EXPECT_TRUE(game().unreleased().empty());
    }
    // Already stale: nothing reaches the blip manager.
    const standin::EntityRef e = spawn_at(Kind::Ped, {5, 5, 5});
    const Ped gone = ped(e);
    game().remove(e);
    // The loop above did create blips, so its calls have to be cleared before looking for
    // create_blip.
    game().clear_calls();
    EXPECT_EQ(add_ped_blip(context(), kSprite, gone).error().kind(), ErrorKind::EntityGone);
    EXPECT_TRUE(game().calls_named("create_blip").empty());
}

TEST_F(GameWorldOps, OneLinkPerBlip) {
    const standin::EntityRef a = spawn_at(Kind::Ped, {1, 1, 1});
    const standin::EntityRef b = spawn_at(Kind::Ped, {2, 2, 2});
    const u32 blip = add_ped_blip(context(), kSprite, ped(a)).value();
    const u32 other = add_ped_blip(context(), kSprite, ped(b)).value();
    // The blip is already linked to a. Linking it to b must replace that link, or two links would
    // set the same blip to different places in one frame.
    track_blip(context(), {b.object, blip, ped(b).handle(), EntityKind::Ped});
    ASSERT_EQ(links().size(), 2u);
    // The old link is taken out and the new one goes to the end, so the untouched link moves up to
    // index 0.
    EXPECT_EQ(links()[0].blip, other);
    EXPECT_EQ(links()[1], (BlipLink{b.object, blip, ped(b).handle(), EntityKind::Ped}));
    // Both links now name b, which is allowed: the rule is one link per blip, not one per entity.
    // Both blips therefore end at (2, 2, 2).
    play_frame();
    for (const standin::BlipView& v : game().blips())
        EXPECT_TRUE(same(v.position, {2, 2, 2}));
    // Removing a blip also drops its link, and only that one.
    ASSERT_TRUE(remove_blip(context(), blip).is_ok());
    ASSERT_EQ(links().size(), 1u);
    EXPECT_EQ(links()[0].blip, other);
    ASSERT_TRUE(remove_blip(context(), other).is_ok());
    EXPECT_TRUE(links().empty());
}

TEST_F(GameWorldOps, OnlyPositionBlipsMove) {
    const u32 theirs = game().add_game_blip(0x99);
    // A blip that can't move gives a successful result holding false, not an error. The unknown id
    // 0xDEAD below is answered the same way.
    EXPECT_FALSE(set_blip_position(theirs, {1, 2, 3}).value());
    EXPECT_FALSE(game().blips()[0].position_info);
    EXPECT_TRUE(same(game().blips()[0].position, {0, 0, 0}));
    EXPECT_FALSE(set_blip_position(0xDEAD, {1, 2, 3}).value());
    // A link to a blip that cannot move is dropped.
    track_blip(context(), {player_.object, theirs, player_ped().handle(), EntityKind::Ped});
    play_frame();
    EXPECT_TRUE(links().empty());

    const u32 ours = add_blip(kSprite, {0, 0, 0}).value();
    EXPECT_TRUE(set_blip_position(ours, {4, 5, 6}).value());
    // Index 1, because the game's own blip was added first and still sits at index 0.
    EXPECT_TRUE(same(game().blips()[1].position, {4, 5, 6}));
}

TEST_F(GameWorldOps, BlipNamesGoThroughAGameStringThatIsGivenBack) {
    const u32 blip = add_blip(kSprite, {0, 0, 0}).value();
    // The length 12 is passed because a plain literal would end at the NUL: 6 letters, the NUL and
    // 5 more bytes. The NUL is dropped, which leaves 11.
    ASSERT_TRUE(set_blip_name(blip, std::string("Ostrel\0 Safe", 12)).is_ok());
    EXPECT_EQ(game().blips()[0].name, "Ostrel Safe");
    // Names are cut at 120 bytes, so 10 of the 130 are lost.
    ASSERT_TRUE(set_blip_name(blip, std::string(130, 'n')).is_ok());
    EXPECT_EQ(game().blips()[0].name, std::string(120, 'n'));
    EXPECT_EQ(set_blip_name(0xDEAD, "x").error().kind(), ErrorKind::EntityGone);
    // Two strings for three calls: the unknown blip is refused before a game string is made for
    // it.
    EXPECT_EQ(game().calls_named("make_game_string").size(), 2u);
    EXPECT_TRUE(game().unreleased().count("game string") == 0);
    ASSERT_TRUE(remove_blip(context(), blip).is_ok());
    EXPECT_TRUE(game().unreleased().empty());
}

TEST_F(GameWorldOps, TheWaypoint) {
    EXPECT_FALSE(map_waypoint().has_value());
    ASSERT_TRUE(set_waypoint({123.5f, -45.25f, 7}, 0x1234).is_ok());
    // The map point has only x and y, so the height 7 that was passed in does not come back.
    EXPECT_EQ(map_waypoint(), (MapPoint{123.5f, -45.25f}));
    EXPECT_EQ(game().waypoint_value(), 0x1234u);

    struct Case {
        float x, y;
        u64 target;
        u8 set;
        bool seen;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // A waypoint counts as set when the target or the flag is non-zero, and both coordinates must
    // be finite as well. So (1, 2) with target 5 and flag 0 is seen, while an infinite x hides it
    // even with both set.
    for (const Case& c : {Case{1, 2, 0, 0, false}, Case{1, 2, 5, 0, true}, Case{1, 2, 0, 1, true},
                          Case{inf, 2, 5, 1, false}, Case{1, std::nanf(""), 5, 1, false}}) {
        game().set_waypoint_raw(c.x, c.y, c.target, c.set);
        EXPECT_EQ(map_waypoint().has_value(), c.seen) << c.x << " " << c.y << " " << c.target << " " << int(c.set);
    }
    EXPECT_EQ(set_waypoint({inf, 0, 0}, 0).error(), Error::invalid_argument("non-finite position"));
    // Without the waypoint object, setting reports NotInGame, while reading simply answers that
    // there is none.
    game().set_waypoint_object(false);
    EXPECT_EQ(set_waypoint({1, 1, 1}, 0).error().kind(), ErrorKind::NotInGame);
    EXPECT_FALSE(map_waypoint().has_value());
}

// ---- Probes and heights ----------------------------------------------------------

TEST_F(GameWorldOps, ProbeLengthIsLimitedBeforeTheGameIsAsked) {
    game().add_ground({-10000, -10000, 10000, 10000, 0});
    game().clear_calls();
    // Exactly 5000 is accepted: the limit includes its end.
    EXPECT_TRUE(shape_probe({0, 0, 5000}, {0, 0, 0}, 1, std::nullopt).is_ok());
    EXPECT_EQ(shape_probe({0, 0, 5000.01f}, {0, 0, 0}, 1, std::nullopt).error(),
              Error::invalid_argument("probes are at most 5 km long"));
    // The straight distance counts, not each axis. 3000 and 4000 make exactly 5000, so the extra
    // 0.001 puts it over.
    EXPECT_EQ(shape_probe({3000, 0, 4000.001f}, {0, 0, 0}, 1, std::nullopt).error(),
              Error::invalid_argument("probes are at most 5 km long"));
    // NaN gets its own error. Any comparison with it is false, so a check for "longer than 5000"
    // alone would let it pass.
    EXPECT_EQ(shape_probe({0, 0, std::nanf("")}, {0, 0, 0}, 1, std::nullopt).error(),
              Error::invalid_argument("the ends must be finite"));
    // Only the first probe was started; the three refused ones never got as far as the game.
    EXPECT_EQ(game().calls_named("start_probe").size(), 1u);
}

TEST_F(GameWorldOps, ProbesHitTheGroundOrAnEntityOrNothing) {
    game().add_ground({-100, -100, 100, 100, 2});
    const standin::EntityRef crate = spawn_at(Kind::Object, {10, 0, 5});

    // The outer value() opens the result and the inner one the optional hit: a line that meets
    // nothing is a success without a hit, not an error.
    const ProbeHit ground = shape_probe({0, 0, 50}, {0, 0, -50}, 0x13, std::nullopt).value().value();
    EXPECT_EQ(ground.position, (Vec3{0, 0, 2}));
    EXPECT_EQ(ground.normal, (Vec3{0, 0, 1}));
    EXPECT_FALSE(ground.entity.has_value());
    // The flags must arrive at the game unchanged, as its fifth argument.
    EXPECT_EQ(game().calls_named("start_probe").back().args[4], 0x13u);

    const ProbeHit hit = shape_probe({0, 0, 5}, {20, 0, 5}, 0x13, std::nullopt).value().value();
    // The crate's centre is at x = 10 and the line comes from x = 0. It stops at the near side, x
    // = 9.
    EXPECT_EQ(hit.position, (Vec3{9, 0, 5}));
    EXPECT_EQ(hit.entity, entity(crate));
    // Ignoring it, or looking at the map alone, the line passes.
    EXPECT_FALSE(shape_probe({0, 0, 5}, {20, 0, 5}, 0x13, entity(crate)).value().has_value());
    EXPECT_FALSE(shape_probe({0, 0, 5}, {20, 0, 5}, 1, std::nullopt).value().has_value());
    const Entity gone = entity(crate);
    game().remove(crate);
    // An entity to ignore that no longer exists is an error. The probe is not run as if none had
    // been given.
    EXPECT_EQ(shape_probe({0, 0, 5}, {20, 0, 5}, 0x13, gone).error().kind(), ErrorKind::EntityGone);

    // Not ready at once: refused, and a later probe may answer.
    game().set_probes_delayed(true);
    EXPECT_EQ(shape_probe({0, 0, 50}, {0, 0, -50}, 0, std::nullopt).error(), Error::refused("the probe gave no result"));
    game().set_fault("start_probe", Fault::AnswerZero);
    EXPECT_EQ(shape_probe({0, 0, 50}, {0, 0, -50}, 0, std::nullopt).error(),
              Error::refused("the game has no free shape test"));
}

TEST_F(GameWorldOps, GroundAndWaterHeights) {
    game().add_ground({0, 0, 10, 10, 3});
    game().add_ground({0, 0, 5, 5, 8});
    game().add_water({20, 20, 30, 30, 0.5f});
    // The two areas overlap at (2, 2). The answer is the highest ground below the given point: 8
    // from z = 100, but 3 from z = 5.
    EXPECT_EQ(ground_height({2, 2, 100}).value(), 8.0f);
    EXPECT_EQ(ground_height({2, 2, 5}).value(), 3.0f); // below the upper one
    EXPECT_EQ(ground_height({7, 7, 100}).value(), 3.0f);
    // No ground below the point is a successful empty answer, so callers must check the optional
    // as well as the result.
    EXPECT_FALSE(ground_height({50, 50, 100}).value().has_value());

    EXPECT_EQ(script_ground_z({25, 25, 10}).value(), (GroundZ{true, 0.5f}));
    // ground_height finds ground at (2, 2), but this query is expected to answer false there and
    // true over the water, so one can't stand in for the other.
    EXPECT_EQ(script_ground_z({2, 2, 10}).value(), (GroundZ{false, 0}));
}

// Height queries and probes refuse points that are not numbers before the game is asked.
TEST_F(GameWorldOps, NonFiniteQueryPointsNeverReachTheGame) {
    struct Case {
        const char* name;
        std::function<Status(const Vec3&)> call;
        Error expected;
    };
    const Case cases[] = {
        {"ground_height", [](const Vec3& p) { return status_of(ground_height(p)); },
         Error::invalid_argument("the point must be finite")},
        {"script_ground_z", [](const Vec3& p) { return status_of(script_ground_z(p)); },
         Error::invalid_argument("the point must be finite")},
        {"shape_probe start",
         [](const Vec3& p) {
             // The other end is valid, so the refusal can come only from the start.
             return status_of(shape_probe(p, {0, 0, 0}, 1, std::nullopt));
         },
         Error::invalid_argument("the ends must be finite")},
        {"shape_probe end",
         [](const Vec3& p) {
             return status_of(shape_probe({0, 0, 0}, p, 1, std::nullopt));
         },
         Error::invalid_argument("the ends must be finite")},
    };
    for (const Case& c : cases)
        for (const Vec3& p : non_finite_points()) {
            SCOPED_TRACE(format("{} {:?}", c.name, p));
            game().clear_calls();
            const Status r = c.call(p);
            ASSERT_TRUE(r.is_error());
            EXPECT_EQ(r.error(), c.expected);
            EXPECT_TRUE(game().calls().empty());
        }
}

// ---- Entities near a point ---------------------------------------------------------

TEST_F(GameWorldOps, EntitiesNearestFirst) {
    // The player stands at (100, 200, 10).
    const standin::EntityRef far = spawn_at(Kind::Ped, {103, 200, 10});
    // Both ties are 2 away from the centre, near is 1 away and far exactly 3, which is also the
    // radius used below.
    const standin::EntityRef tie_a = spawn_at(Kind::Ped, {100, 202, 10});
    const standin::EntityRef near = spawn_at(Kind::Ped, {100, 200, 11});
    const standin::EntityRef tie_b = spawn_at(Kind::Ped, {98, 200, 10});
    spawn_at(Kind::Ped, {100, 200, 30}); // outside
    spawn_at(Kind::Vehicle, {100, 200, 10});
    // It would be 0.5 away and so second in the list, if removed entities were still found.
    const standin::EntityRef gone = spawn_at(Kind::Ped, {100, 200, 10.5f});
    game().remove(gone);

    std::vector<u64> order;
    const std::vector<Entity> entities = entities_in_radius(EntityKind::Ped, {100, 200, 10}, 3).value();
    for (const Entity& e : entities)
        order.push_back(e.object);
    // The player is first at distance 0, equal distances keep the order of spawning, and far shows
    // that the radius includes its edge.
    EXPECT_EQ(order, (std::vector<u64>{player_.object, near.object, tie_a.object, tie_b.object, far.object}));
    order.clear();
    const std::vector<Ped> peds = peds_near({100, 200, 10}, 3).value();
    for (const Ped& p : peds)
        order.push_back(p.object());
    // The same search through peds_near leaves the player out.
    EXPECT_EQ(order, (std::vector<u64>{near.object, tie_a.object, tie_b.object, far.object}));

    // Radius 0 finds what stands exactly at the point, with -0 too; NaN and negatives are refused.
    for (float r : {0.0f, -0.0f}) {
        const auto at = entities_in_radius(EntityKind::Vehicle, {100, 200, 10}, r).value();
        EXPECT_EQ(at.size(), 1u) << r;
    }
    // NaN must be refused too. A test for r < 0 would be false for it, so the check has to ask
    // whether r >= 0 holds.
    for (float r : {-0.001f, std::nanf("")})
        EXPECT_EQ(entities_in_radius(EntityKind::Ped, {0, 0, 0}, r).error(),
                  Error::invalid_argument("the radius must be >= 0"));
}

TEST_F(GameWorldOps, Interiors) {
    const standin::EntityRef p = spawn_at(Kind::Ped, {1, 1, 1});
    EXPECT_EQ(entity_interior(entity(p)).value(), (Interior{false, 0}));
    game().set_interior(p, 0x4411);
    EXPECT_EQ(entity_interior(entity(p)).value(), (Interior{true, 0x4411}));
}

TEST_F(GameWorldOps, VehicleModelsAreListedNamedFirst) {
    // The fixture's two vehicle models, and two more.
    game().add_model({0x00000000000000A1, standin::ModelKind::Vehicle});
    game().add_model({0x00000000000000A2, standin::ModelKind::Vehicle});
    game().set_label(0xCA000001, "Sorel");
    game().set_label(0xCA000002, "Kovan");
    game().set_label(0xCA000003, "bus");
    game().set_label(0xCA000004, "Arrow");
    // The first label is the model's name and the second its make. The make is shown first.
    game().set_vehicle_labels(kCarModel, 0xCA000001, 0xCA000002); // Kovan Sorel
    game().set_vehicle_labels(kBusModel, 0xCA000003, 0);          // bus
    game().set_vehicle_labels(0xA1, 0, 0xCA000002);               // Kovan, no name
    game().set_vehicle_labels(0xA2, 0xCA000004, 0);               // Arrow
    std::vector<std::string> shown;
    for (const VehicleModelEntry& e : list_vehicle_models())
        shown.push_back(format("{}", e));
    // Case is ignored, or "bus" would come after both Kovans. The model without a name goes last
    // and shows its hash in place of the name.
    EXPECT_EQ(shown, (std::vector<std::string>{"Arrow", "bus", "Kovan Sorel", "Kovan (0x00000000000000a1)"}));

    EXPECT_EQ(format("{}", VehicleModelEntry{"", "", 0xBEEF}), "0x000000000000beef");
    // Ties on both texts fall to the model hash.
    EXPECT_TRUE(vehicle_model_entry_order({"A", "B", 1}, {"a", "b", 2}));
    // The texts differ only in case. If case counted, "A" would come before "a" and this would be
    // true, so the result proves that the hash decided.
    EXPECT_FALSE(vehicle_model_entry_order({"A", "B", 2}, {"a", "b", 1}));
}

// ---- The player and peds -----------------------------------------------------------

TEST_F(GameWorldOps, WantedLevel) {
    EXPECT_EQ(wanted_level(player_ped()).value(), 0u);
    ASSERT_TRUE(set_wanted_level(player_ped(), 4).is_ok());
    EXPECT_EQ(game().wanted(player_), 4);
    EXPECT_EQ(wanted_level(player_ped()).value(), 4u);
    ASSERT_TRUE(set_wanted_level(player_ped(), 0).is_ok());
    EXPECT_EQ(game().wanted(player_), 0);
    // The raw value is clamped to 0 to 6 when read: 9 gives 6 and -3 gives 0.
    for (auto [raw, level] : {std::pair{9, 6u}, std::pair{-3, 0u}, std::pair{6, 6u}}) {
        game().set_wanted_raw(player_, raw);
        EXPECT_EQ(wanted_level(player_ped()).value(), level) << raw;
    }
    // A ped without a player record, or a record that is no address, has none.
    const standin::EntityRef other = spawn_at(Kind::Ped, {1, 1, 1});
    // Having no player record is not an error but level 0.
    EXPECT_EQ(wanted_level(ped(other)).value(), 0u);
    game().set_fault("player_record_of_id", Fault::AnswerBadAddress);
    EXPECT_EQ(wanted_level(player_ped()).value(), 0u);

    const Ped gone = ped(other);
    game().remove(other);
    game().clear_calls();
    // The ped is gone as well, yet the level error is returned: the argument is checked before the
    // entity.
    EXPECT_EQ(set_wanted_level(gone, 7).error(), Error::invalid_argument("the highest wanted level is 6"));
    EXPECT_EQ(set_wanted_level(gone, 2).error().kind(), ErrorKind::EntityGone);
    EXPECT_TRUE(game().calls().empty());
}

TEST_F(GameWorldOps, CriminalStatusTier) {
    const u32 values[4] = {0x072B3FF4, 0x257E5BAC, 0xD058819F, 0x2FE5AF54};
    struct Case {
        std::array<i32, 4> raw;
        std::optional<u8> tier;
        std::optional<Error> error;
    };
    // The tier is the place, counted from 1, of the first value that is not 6: {6, 4, 2, 2} gives
    // 2. If all four are 6 there is no tier. A 3 found at that place is refused, and the search
    // doesn't go on to the values after it.
    for (const Case& c : {Case{{2, 4, 4, 4}, 1, {}}, Case{{6, 4, 2, 2}, 2, {}}, Case{{6, 6, 5, 2}, 3, {}},
                          Case{{6, 6, 6, 7}, 4, {}}, Case{{6, 6, 6, 6}, {}, Error::not_found()},
                          Case{{6, 3, 2, 2}, {}, Error::refused("unexpected criminal status tier")}}) {
        for (int i = 0; i < 4; ++i)
            game().set_profile_stat(values[i], c.raw[i]);
        const Result<u8> tier = criminal_status_tier(context());
        if (c.tier)
            EXPECT_EQ(tier.value(), *c.tier);
        else
            EXPECT_EQ(tier.error(), *c.error);
    }
}

TEST_F(GameWorldOps, RelationsNeedBothGroupsKnown) {
    game().know_group(0xAAAA0001);
    EXPECT_EQ(set_relation_with_player_group(0xAAAA0001).error().kind(), ErrorKind::NotFound);
    // Both groups are looked up before anything is written, so a failure leaves no relation in one
    // direction only.
    EXPECT_TRUE(game().calls_named("set_group_relation").empty());
    game().know_group(0x6F0783F5);
    ASSERT_TRUE(set_relation_with_player_group(0xAAAA0001).is_ok());
    // One call sets the relation both ways, from the group to the player's and back.
    EXPECT_EQ(game().relation(0xAAAA0001, 0x6F0783F5), 5u);
    EXPECT_EQ(game().relation(0x6F0783F5, 0xAAAA0001), 5u);
    EXPECT_EQ(set_group_relation(0xAAAA0001, 0xBBBB0002, 1).error().kind(), ErrorKind::NotFound);
}

TEST_F(GameWorldOps, LifeStateAndAccuracy) {
    // Raw 0, 4, 5 and 6 map to 0, 1, 2 and 3, and other values such as 1 and 200 to 4. The raw
    // value is kept beside the class, so nothing is lost for unlisted states.
    for (auto [v, c] : {std::pair{0u, 0}, std::pair{4u, 1}, std::pair{5u, 2}, std::pair{6u, 3}, std::pair{1u, 4},
                        std::pair{200u, 4}}) {
        game().set_life_state(player_, v);
        EXPECT_EQ(ped_life_state(player_ped()).value(), (LifeState{static_cast<u8>(c), static_cast<u8>(v)})) << v;
    }
    ASSERT_TRUE(set_ped_accuracy(player_ped(), 100).is_ok());
    EXPECT_EQ(game().accuracy(player_), 100u);
    EXPECT_EQ(set_ped_accuracy(player_ped(), 101).error(), Error::invalid_argument("accuracy is 0 to 100"));
}

TEST_F(GameWorldOps, TheHeadBoneInTheWorld) {
    // The player faces +y (heading 0) at (100, 200, 10): right is +x, forward +y, up +z.
    game().set_head_offset(player_, {0.5f, 0.25f, 0.75f});
    // At heading 0 the ped's axes match the world's, so the offset is simply added: 100 + 0.5, 200
    // + 0.25 and 10 + 0.75.
    EXPECT_EQ(ped_head_position(player_ped()).value(), (Vec3{100.5f, 200.25f, 10.75f}));

    struct Case {
        const char* name;
        std::function<void(GameWorldOps&)> setup;
        const char* refusal;
    };
    // The numbers given to set_skeleton are the bone count, the matrix count and the head's matrix
    // slot. Slots count from 0, so with 2 matrices slot 1 is the last good one and slot 2 is
    // already past them.
    const Case cases[] = {
        {"no skeleton", [](GameWorldOps& t) { t.game().set_fault("ped_skeleton", Fault::AnswerZero); },
         "the ped has no skeleton"},
        {"a skeleton that is no address",
         [](GameWorldOps& t) { t.game().set_fault("ped_skeleton", Fault::AnswerBadAddress); },
         "the ped has no head bone"},
        {"no head bone", [](GameWorldOps& t) { t.game().set_fault("bone_index", Fault::AnswerZero); },
         "the ped has no head bone"},
        {"no bones", [](GameWorldOps& t) { t.game().set_skeleton(t.player(), 0, 2, 1); },
         "the ped's skeleton isn't readable"},
        {"no matrices", [](GameWorldOps& t) { t.game().set_skeleton(t.player(), 8, 0, 1); },
         "the ped's skeleton isn't readable"},
        {"too many bones", [](GameWorldOps& t) { t.game().set_skeleton(t.player(), 0x1001, 2, 1); },
         "the ped's skeleton isn't readable"},
        {"the head past the bones", [](GameWorldOps& t) { t.game().set_skeleton(t.player(), 5, 2, 1); },
         "the ped's head bone isn't readable"},
        {"a slot past the matrices", [](GameWorldOps& t) { t.game().set_skeleton(t.player(), 8, 2, 2); },
         "the ped's head bone isn't readable"},
        {"a negative slot", [](GameWorldOps& t) { t.game().set_skeleton(t.player(), 8, 2, -1); },
         "the ped's head bone isn't readable"},
        {"an offset that is not finite",
         [](GameWorldOps& t) {
             t.game().set_head_offset(t.player(), {0, std::nanf(""), 0});
         },
         "the ped's head bone isn't readable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh ped, made the player because the set-up functions act on
        // t.player(). A skeleton spoiled by one case can't reach the next.
        const standin::EntityRef p = spawn_at(Kind::Ped, {0, 0, 0});
        game().set_player(&p);
        player_ = p;
        c.setup(*this);
        EXPECT_EQ(ped_head_position(ped(p)).error(), Error::refused(c.refusal));
        // Faults belong to the game and not to the ped, so a new ped doesn't clear them.
        game().set_fault("ped_skeleton", Fault::None);
        game().set_fault("bone_index", Fault::None);
    }
    const standin::EntityRef p = spawn_at(Kind::Ped, {0, 0, 0});
    const Ped gone = ped(p);
    game().remove(p);
    // A gone ped is reported here as having no skeleton, not as EntityGone.
    EXPECT_EQ(ped_head_position(gone).error(), Error::refused("the ped has no skeleton"));
}

TEST_F(GameWorldOps, Cameras) {
    game().set_camera(0, {{1, 2, 3}, {0.1f, 0.2f, 0.3f}, 50});
    game().set_camera(1, {{4, 5, 6}, {0.4f, 0.5f, 0.6f}, 70});
    EXPECT_EQ(camera_pose(), (CameraPose{{1, 2, 3}, {0.1f, 0.2f, 0.3f}, 50}));
    EXPECT_EQ(camera_pose_alt(), (CameraPose{{4, 5, 6}, {0.4f, 0.5f, 0.6f}, 70}));
    // The rotation is expected to be the one camera_pose_alt gives, that of camera 1.
    EXPECT_EQ(camera_rotation(0x3CD1FC0), (Vec3{0.4f, 0.5f, 0.6f}));
}

// ---- On-screen text ------------------------------------------------------------------

TEST_F(GameWorldOps, TextsForTheGameDropNulBytesAndCutAtTheByteLimit) {
    struct Case {
        std::string text;
        usize limit;
        std::string game;
    };
    // NUL bytes are dropped before the cut. For "\0\0abc" with limit 2 that gives "ab", while
    // cutting first would leave nothing.
    for (const Case& c : {Case{"plain", 250, "plain"}, Case{std::string("a\0b\0", 4), 250, "ab"},
                          Case{std::string(3, '\0'), 250, ""}, Case{std::string(300, 'x'), 250, std::string(250, 'x')},
                          // The cut is by bytes, even inside a character: the game takes what it is given.
                          Case{"\xC3\xA9\xC3\xA9", 3, "\xC3\xA9\xC3"}, Case{std::string("\0\0abc", 5), 2, "ab"}}) {
        EXPECT_EQ(to_game_text(c.text, c.limit), c.game) << c.text.size();
    }
}

TEST_F(GameWorldOps, NotificationsSubtitlesAndHelpTexts) {
    EXPECT_TRUE(show_notification(std::string(300, 'n')));
    // A text of NULs alone becomes empty and is still shown as a notification, whereas an empty
    // subtitle is refused below.
    EXPECT_TRUE(show_notification(std::string(4, '\0')));
    const SubtitleShown sub = show_subtitle("Job done", 6000);
    EXPECT_TRUE(sub.shown);
    EXPECT_EQ(sub.answer, 0x40u);
    EXPECT_FALSE(show_subtitle("", 6000).shown);
    // 3000000000 is above the i32 maximum of 2147483647 and is capped to it.
    EXPECT_TRUE(show_subtitle("Long", 3000000000u).shown);
    EXPECT_TRUE(show_subtitle(std::string(1200, 's'), 1).shown);
    EXPECT_TRUE(show_help_text("Press E", 2500));
    // A duration past the i32 maximum is capped, not read as a negative number.
    EXPECT_TRUE(show_help_text("Forever", 0xFFFFFFFF));
    clear_help_text();

    // The texts must appear in call order. The refused empty subtitle has no entry. Subtitles keep
    // their duration in milliseconds, while help texts pass it on in seconds, so 2500 becomes 2.5.
    const std::vector<Text> expected = {
        {Text::Kind::Notification, std::string(250, 'n'), 0, 0},
        {Text::Kind::Notification, "", 0, 0},
        {Text::Kind::Subtitle, "Job done", 6000, 0},
        {Text::Kind::Subtitle, "Long", 0x7FFFFFFF, 0},
        {Text::Kind::Subtitle, std::string(1000, 's'), 1, 0},
        {Text::Kind::Help, "Press E", 0, 2.5f},
        {Text::Kind::Help, "Forever", 0, static_cast<float>(2147483647.0 / 1000.0)},
        {Text::Kind::HelpCleared, "", 0, 0},
    };
    EXPECT_EQ(game().screen_texts(), expected);

    game().set_feed(false);
    game().set_subtitles(false);
    // With the feed and the subtitles gone, each call has to answer false without asking the game,
    // and the list of shown texts must not grow.
    game().clear_calls();
    EXPECT_FALSE(show_notification("x"));
    EXPECT_FALSE(show_help_text("x", 1));
    clear_help_text();
    EXPECT_FALSE(show_subtitle("x", 1).shown);
    EXPECT_TRUE(game().calls().empty());
    EXPECT_EQ(game().screen_texts().size(), expected.size());
}

TEST_F(GameWorldOps, TextLabels) {
    game().set_label(0x1111, "Pistol");
    game().set_label(0x2222, "");
    game().set_label(0x3333, std::string(600, 'L'));
    game().set_label(0x4444, "bad \xFF byte");
    EXPECT_EQ(game_text_label(0x1111), "Pistol");
    // A label that exists but is empty is answered like an unknown one.
    EXPECT_FALSE(game_text_label(0x2222).has_value());
    EXPECT_FALSE(game_text_label(0x9999).has_value());
    EXPECT_EQ(game_text_label(0x3333), std::string(512, 'L'));
    // The byte 0xFF can't occur in UTF-8. It is replaced by U+FFFD, the three bytes EF BF BD, so
    // the returned text is valid.
    EXPECT_EQ(game_text_label(0x4444), "bad \xEF\xBF\xBD byte");
}

// Without a game image nothing is read from address 0.
TEST(GameNoImage, TextAndBlipsAnswerMissing) {
    // The image base is shared by the whole test program, so it is saved here and put back at the
    // end. The checks are EXPECT and not ASSERT because an early return would leave it at 0 for
    // later tests.
    const u64 base = ORMEL_LINK.image_base;
    ORMEL_LINK.image_base = 0;
    EXPECT_FALSE(show_notification("x"));
    EXPECT_FALSE(show_subtitle("x", 1).shown);
    EXPECT_FALSE(blip_object(1).has_value());
    EXPECT_FALSE(map_waypoint().has_value());
    ORMEL_LINK.image_base = base;
}

} // namespace
