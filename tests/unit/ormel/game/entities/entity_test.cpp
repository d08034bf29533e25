#include <bit>
#include <cmath>
#include <functional>
#include <set>

#include "tests/unit/ormel/game/fixture_world.h"
#include "ormel-rt/engine/engine.h"
#include "ormel-rt/engine/engine_math.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/entity_writes.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/entities/player.h"

namespace {

using namespace ormel;
using standin::EntityRef;
using standin::EntitySpec;
using standin::Fault;
using standin::Kind;

// Logged call arguments are 64-bit words with a float's bits in the low half. The cast to u32
// drops the upper half, and bit_cast then reads the bits as they are instead of converting the
// number.
float f32_of(u64 word) { return std::bit_cast<float>(static_cast<u32>(word)); }

// Adds one shared check to the game fixture: a bad reference must fail alike through reads,
// writes, typed forms and task references.
class GameEntity : public GameWorld {
protected:
    // Every entity operation of this layer on `e`; each must answer EntityGone.
    void expect_gone_everywhere(const Entity& e) {
        // The typed forms of the same (stale) reference.
        const Ped as_ped = std::bit_cast<Ped>(e);
        // bit_cast compiles only if both types have the same size and are trivially copyable, so
        // the address, handle and kind pass over unchanged, even when the kind does not match the
        // type.
        const Vehicle as_vehicle = std::bit_cast<Vehicle>(e);
        std::vector<std::pair<const char*, Error>> errors;
        // Takes results of different types. A success fails the test at once; an error is stored
        // and compared after the last call, so one wrong answer does not hide the others. Keeping
        // the bare name pointer is fine because the names passed in are string literals.
        auto take = [&](const char* what, auto&& result) {
            if (result.is_ok())
                ADD_FAILURE() << what << " succeeded on a stale reference";
            else
                errors.push_back({what, result.error()});
        };
        take("check_reference", check_reference(e));
        take("script_handle", script_handle(e));
        take("ped_position", ped_position(as_ped));
        take("vehicle_position", vehicle_position(as_vehicle));
        take("ped_heading", ped_heading(as_ped));
        take("entity_axes", entity_axes(e));
        take("entity_velocity", entity_velocity(e));
        take("entity_speed", entity_speed(e));
        take("entity_health", entity_health(e));
        take("ped_vehicle", ped_vehicle(as_ped));
        take("make_task_ref", make_task_ref(as_ped, 21));
        // The arguments from here on are finite and the speed is within the limit. A bad argument
        // would be reported before the reference is looked at and would hide the EntityGone
        // answer.
        take("set_position", set_position(e, {1, 2, 3}));
        take("set_ped_position", set_ped_position(as_ped, {1, 2, 3}));
        take("set_heading", set_heading(e, 1));
        take("set_velocity", set_velocity(e, {1, 0, 0}));
        for (auto& [what, error] : errors) {
            EXPECT_EQ(error.kind(), ErrorKind::EntityGone) << what << ": " << error.debug();
            // The error must carry the address from the reference, even where no entity ever lay
            // there.
            EXPECT_EQ(error.object(), e.object) << what;
        }
        // The streamed text is evaluated only when the expectation fails, so front() is not called
        // on an empty log.
        EXPECT_TRUE(game().calls().empty()) << "a stale reference reached the game: " << game().calls().front().name;
    }
};

// Each row builds a reference that is wrong in one way, in a game of its own, and sends it through
// the shared check.
TEST_F(GameEntity, StaleReferencesAnswerEntityGoneWithoutAGameCall) {
    struct Case {
        const char* name;
        std::function<Entity(standin::Game&)> make;
    };
    const Case cases[] = {
        {"before item 0",
         [](standin::Game& g) {
             auto p = g.spawn(Kind::Ped);
             // A whole item below the first one: aligned like an item, but outside the array.
             // Unsigned subtraction of the array's start would wrap to a huge offset here.
             return Entity{p.object - g.pool_record(0).item_size, 0, EntityKind::Ped};
         }},
        {"off an item boundary",
         [](standin::Game& g) {
             auto p = g.spawn(Kind::Ped);
             // The handle is the live ped's own, so the address is the one thing wrong.
             return Entity{p.object + 8, entity(p).handle, EntityKind::Ped};
         }},
        {"past the count",
         [](standin::Game& g) {
             auto& r = g.pool_record(0);
             // The address just after the last slot, with the index it would have. Widening the
             // count to u64 first keeps the product from being cut to 32 bits.
             return Entity{r.items + u64{r.item_count} * r.item_size, r.item_count, EntityKind::Ped};
         }},
        {"below the count the record gives",
         [](standin::Game& g) {
             g.spawn(Kind::Ped);
             auto p = g.spawn(Kind::Ped);
             Entity e = entity(p);
             // The second ped is still live in slot 1, but a count of 1 covers slot 0 alone, so
             // the count has to refuse it.
             g.pool_record(0).item_count = 1;
             return e;
         }},
        {"freed slot",
         [](standin::Game& g) {
             auto p = g.spawn(Kind::Ped);
             Entity e = entity(p);
             // The reference is taken while the ped lives, so its address and handle were right
             // until this call.
             g.remove(p);
             return e;
         }},
        {"reused slot with a new generation",
         [](standin::Game& g) {
             auto first = g.spawn(Kind::Ped);
             Entity e = entity(first);
             g.remove(first);
             auto second = g.spawn(Kind::Ped);
             // The same address must come back, or the row would not test reuse. With the address
             // equal, the handle is what tells the two peds apart.
             EXPECT_EQ(second.object, first.object);
             EXPECT_NE(entity(second).handle, e.handle);
             return e;
         }},
        {"a vehicle taken for a ped",
         [](standin::Game& g) {
             auto v = g.spawn(Kind::Vehicle);
             // A live vehicle's address and handle under the ped kind: the lookup must go by the
             // stated kind and not find the vehicle anyway.
             return Entity{v.object, entity(v).handle, EntityKind::Ped};
         }},
        {"no kind",
         [](standin::Game& g) {
             // The object is live, but without a kind there is no pool to look it up in.
             return Entity{g.spawn(Kind::Ped).object, 0, EntityKind::None};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh game per row, because some rows leave a changed count or a reused slot behind.
        make_game({});
        const Entity e = c.make(game());
        // Drops what the setup logged, so that any call left in the log came from the operations
        // under test.
        game().clear_calls();
        expect_gone_everywhere(e);
    }
}

TEST_F(GameEntity, ReuseKeepsTheSlotButChangesTheGenerationBits) {
    // entity() checks each handle against the stand-in's own packing of generation and index.
    game().spawn(Kind::Vehicle);
    // The vehicle spawned before this one holds a slot, so the slot under test differs from that
    // one.
    auto first = game().spawn(Kind::Vehicle);
    const u32 h1 = entity(first).handle;
    game().remove(first);
    EXPECT_FALSE(entity_of_object(EntityKind::Vehicle, first.object).has_value());
    auto second = game().spawn(Kind::Vehicle);
    EXPECT_EQ(second.index, first.index);
    EXPECT_NE(entity(second).handle, h1);
    EXPECT_TRUE(check_reference(entity(second)).is_ok());

    // All ten generation bits, through their wrap to 0: every handle still the stand-in's.
    std::set<u32> handles;
    // Ten bits give 1024 generations. 1030 rounds go past the wrap, so six handles repeat and the
    // set stops growing at 1024.
    for (int i = 0; i < 1030; ++i) {
        game().remove(second);
        second = game().spawn(Kind::Vehicle);
        ASSERT_EQ(second.index, first.index);
        handles.insert(entity(second).handle);
        // entity() reports mismatches itself; stopping at the first avoids the same failure up to
        // 1030 times.
        if (HasFailure())
            break;
    }
    EXPECT_EQ(handles.size(), 1024u);
}

// Damages the ped pool's record in one place at a time and checks what the library still accepts.
TEST_F(GameEntity, PoolGuards) {
    auto first = game().spawn(Kind::Ped);
    auto second = game().spawn(Kind::Ped);
    auto& record = game().pool_record(0);
    const u64 record_address = reinterpret_cast<u64>(&record);

    // Counts above the cap are cut to it.
    record.item_count = 0x30000;
    ASSERT_TRUE(game_pool(0).has_value());
    // 0x30000 is 196608 and the cap 0x20000 is 131072, so the larger count must not come through.
    EXPECT_EQ(game_pool(0)->item_count, 0x20000u);
    EXPECT_TRUE(pool_handle(0, second.object).valid);
    // Index 0x20000 is the first one past the cap yet still below the record's 0x30000, so the cap
    // alone refuses it.
    EXPECT_FALSE(pool_handle(0, record.items + u64{0x20000} * record.item_size).valid);
    record.item_count = 32;

    // A flag word that has only part of the live mask is not live.
    const u32 flag = game().flag_word(second);
    // Clears bit 30 and leaves the rest. A test for any bit of the mask, instead of the whole
    // mask, would still list the second ped.
    reinterpret_cast<u32*>(record.flags)[second.index] = flag & ~0x40000000u;
    EXPECT_EQ(pool_live_entities(0), std::vector<u64>{first.object});
    reinterpret_cast<u32*>(record.flags)[second.index] = flag;
    EXPECT_EQ(pool_live_entities(0), (std::vector<u64>{first.object, second.object}));

    // pool_exists tells two kinds of damage apart. Without a usable record, item address or item
    // size there is no pool; without usable flag words the pool is found, but none of its slots
    // counts as live.
    struct Break {
        const char* name;
        std::function<void()> apply;
        bool pool_exists;
    };
    const u64 items = record.items, flags = record.flags;
    const u32 size = record.item_size;
    // The stand-in's own slot: breaking the library's would only agree with itself.
    u64* slot =
        game().at<u64>(standin::layout::entities::kData[static_cast<int>(standin::layout::entities::Data::PedPool)].rva);
    // The two out-of-range record pointers are multiples of 8, so alignment cannot be what refuses
    // them. The lambdas capture locals by reference and must run inside this test.
    const Break breaks[] = {
        {"item size 0", [&] { record.item_size = 0; }, false},
        {"record pointer 0", [&] { *slot = 0; }, false},
        {"record pointer off 8", [&] { *slot = record_address + 4; }, false},
        {"record pointer above the user range", [&] { *slot = 0x7FFFFFFF0000; }, false},
        {"record pointer below 0x10000", [&] { *slot = 0x8000; }, false},
        {"item address off 8", [&] { record.items = items + 4; }, false},
        {"no flag words", [&] { record.flags = 0; }, true},
        {"flag words off 8", [&] { record.flags = flags + 4; }, true},
    };
    // Made while the pool is whole and reused in each round.
    const Entity e = entity(first);
    const Ped first_ped = ped(first);
    for (const Break& b : breaks) {
        SCOPED_TRACE(b.name);
        b.apply();
        EXPECT_EQ(game_pool(0).has_value(), b.pool_exists);
        EXPECT_TRUE(pool_live_entities(0).empty());
        EXPECT_FALSE(pool_handle(0, first.object).valid);
        game().clear_calls();
        // The read must fail on the broken pool by itself, before it asks the game for anything.
        EXPECT_EQ(ped_position(first_ped).error().kind(), ErrorKind::EntityGone);
        EXPECT_TRUE(game().calls().empty());
        *slot = record_address;
        // All fields go back whichever one was broken, so the next round starts from a whole pool.
        record.items = items;
        record.item_size = size;
        record.flags = flags;
        // The same reference works again, which shows that the restore is complete and that the
        // failed lookup left nothing behind.
        EXPECT_TRUE(check_reference(e).is_ok());
    }
}

TEST_F(GameEntity, NoImageBaseMeansNoPools) {
    auto p = game().spawn(Kind::Ped);
    // The ped and its pool stay in memory. Only the base from which the pool slot is found is
    // gone.
    ORMEL_LINK.image_base = 0;
    EXPECT_FALSE(game_pool(0).has_value());
    EXPECT_FALSE(pool_handle(0, p.object).valid);
}

TEST_F(GameEntity, HandlesBothWays) {
    const EntityRef refs[] = {game().spawn(Kind::Ped), game().spawn(Kind::Vehicle), game().spawn(Kind::Object)};
    for (const EntityRef& r : refs) {
        SCOPED_TRACE(static_cast<int>(r.kind));
        // Goes from entity to handle and back; the result must equal the starting reference in
        // full, not just in address.
        const Handle h = script_handle(entity(r)).value();
        EXPECT_FALSE(h.empty());
        EXPECT_EQ(entity_from_handle(h).value(), entity(r));
        // The typed lookups answer for their own kind alone: an object's handle gives neither a
        // ped nor a vehicle.
        EXPECT_EQ(ped_from_handle(h).has_value(), r.kind == Kind::Ped);
        EXPECT_EQ(vehicle_from_handle(h).has_value(), r.kind == Kind::Vehicle);
        if (r.kind == Kind::Ped) {
            EXPECT_EQ(make_task_ref(ped(r), 79).value(), (TaskRef{h, 79}));
        }
    }

    // A removed entity's handle finds nothing.
    const Handle gone = script_handle(entity(refs[0])).value();
    // The handle is fetched before this removal, since a stale reference could no longer give one.
    game().remove(refs[0]);
    EXPECT_EQ(entity_from_handle(gone).error(), Error::entity_gone());
    EXPECT_FALSE(ped_from_handle(gone).has_value());

    // The game answering an object no pool holds.
    const Handle h = script_handle(entity(refs[1])).value();
    game().set_fault("object_of_script_handle", Fault::AnswerBadAddress);
    // Unlike the removed ped above, whose error names no object, this error keeps the address the
    // game answered with.
    const auto foreign = entity_from_handle(h);
    EXPECT_EQ(foreign.error().kind(), ErrorKind::EntityGone);
    EXPECT_NE(foreign.error().object(), 0u);
    EXPECT_FALSE(vehicle_from_handle(h).has_value());
}

TEST_F(GameEntity, HandleRefusalsAndEmptyHandles) {
    auto building = game().spawn(Kind::Building);
    auto p = game().spawn(Kind::Ped);
    game().clear_calls();
    EXPECT_EQ(script_handle(entity(building)).error(), Error::refused("buildings have no script handle"));
    // A first number of 0 makes the handle empty, whatever the second one holds.
    EXPECT_EQ(entity_from_handle(Handle{{0, 7}}).error(), Error::invalid_argument("the handle is empty"));
    EXPECT_FALSE(ped_from_handle(Handle{}).has_value());
    EXPECT_FALSE(vehicle_from_handle(Handle{{0, 1}}).has_value());
    EXPECT_TRUE(game().calls().empty());

    // The ped is live, so a zero answer from the game is a refusal and not EntityGone.
    // make_task_ref passes the same error on.
    game().set_fault("script_handle_of_object", Fault::AnswerZero);
    EXPECT_EQ(script_handle(entity(p)).error(), Error::refused("the entity has no script handle"));
    EXPECT_EQ(make_task_ref(ped(p), 15).error(), Error::refused("the entity has no script handle"));
}

TEST_F(GameEntity, PositionsAcrossSectors) {
    const Vec3 points[] = {
        {0, 0, 0}, {31.5f, 32.0f, -2}, {-0.25f, -32.0f, 10}, {-1000.75f, 2048.5f, 55.5f}, {4000.125f, -3999.875f, 0.5f}};
    // All coordinates are multiples of 1/8, which a float holds exactly at this size, so the
    // comparisons can be exact.
    for (const Vec3& at : points) {
        auto p = game().spawn(Kind::Ped, EntitySpec{{at.x, at.y, at.z}});
        auto v = game().spawn(Kind::Vehicle, EntitySpec{{at.x, at.y, at.z}});
        EXPECT_EQ(ped_position(ped(p)).value(), at);
        EXPECT_EQ(vehicle_position(vehicle(v)).value(), at);
    }
    // The world moves what has a velocity, with the clock.
    auto runner = game().spawn(Kind::Ped, EntitySpec{{10, 10, 0}, 0, {4, -2, 0}});
    advance(1500);
    // 1500 ms is 1.5 s: 10 + 4 * 1.5 = 16 and 10 - 2 * 1.5 = 7.
    EXPECT_EQ(ped_position(ped(runner)).value(), (Vec3{16, 7, 0}));
}

TEST_F(GameEntity, HeadingAndAxesFromTheObject) {
    auto p = game().spawn(Kind::Ped, EntitySpec{{}, 1.25f});
    EXPECT_NEAR(ped_heading(ped(p)).value(), 1.25f, 1e-6);
    const Axes axes = entity_axes(entity(p)).value();
    // Heading 0 looks along +y and grows counter-clockwise, so 1.25 gives a forward of about
    // (-0.949, 0.315).
    EXPECT_NEAR(axes.forward.x, -std::sin(1.25f), 1e-6);
    EXPECT_NEAR(axes.forward.y, std::cos(1.25f), 1e-6);
    EXPECT_EQ(axes.up, (Vec3{0, 0, 1}));
    // Facing straight back reads as +pi, never -pi.
    auto back = game().spawn(Kind::Vehicle);
    auto& o = game().object(back);
    o.forward[0] = 0.0f;
    o.forward[1] = -1.0f;
    EXPECT_EQ(vehicle_heading(vehicle(back)).value(), math::kPi);
    // atan2 of a zero and -1 gives +pi or -pi by the sign of the zero, so both zeros are tried.
    o.forward[0] = -0.0f;
    EXPECT_EQ(vehicle_heading(vehicle(back)).value(), math::kPi);
}

// Headings are brought into the range above -pi and up to pi before they are sent to the game.
TEST_F(GameEntity, HeadingNormalisation) {
    const float pi = math::kPi;
    struct Case {
        float in;
        float out;
    };
    // Whole turns are taken off: 1.5 pi - 2 pi = -0.5 pi, 7 - 6.2831855 is about 0.717, and 1000
    // less 159 turns is about 0.974.
    const Case cases[] = {
        {0, 0},
        {pi, pi},
        {-pi, pi},
        {3 * pi, pi},
        {-3 * pi, -pi}, // float 3pi is a little short of it
        {2 * pi, 0},
        {1.5f * pi, -0.5f * pi},
        {-1.5f * pi, 0.5f * pi},
        {7.0f, 7.0f - 6.2831855f},
        {-0.0f, -0.0f},
        {1000.0f, static_cast<float>(std::fmod(1000.0, double{6.2831855f}))},
    };
    auto v = game().spawn(Kind::Vehicle);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        game().clear_calls();
        ASSERT_TRUE(set_heading(entity(v), c.in).is_ok());
        const auto turns = game().calls_named("turn_vehicle");
        // Stops the test here if nothing was sent, because the next line indexes the first call.
        ASSERT_EQ(turns.size(), 1u);
        const float sent = f32_of(turns[0].args[1]);
        EXPECT_NEAR(sent, c.out, 2e-6f);
        // The tolerance above would let -pi itself pass in the -3 pi row; this strict bound does
        // not.
        EXPECT_GT(sent, -pi);
        EXPECT_LE(sent, pi);
    }
    // -pi exactly becomes pi exactly.
    game().clear_calls();
    ASSERT_TRUE(set_heading(entity(v), -pi).is_ok());
    EXPECT_EQ(f32_of(game().calls_named("turn_vehicle")[0].args[1]), pi);
}

// Both the reference and the argument are bad, so the error that comes back shows which check ran
// first.
TEST_F(GameEntity, ArgumentChecksComeBeforeTheReferenceCheck) {
    auto p = game().spawn(Kind::Ped);
    const Entity stale = entity(p);
    const Ped stale_ped = ped(p);
    game().remove(p);
    game().clear_calls();
    const float nan = std::nanf(""), inf = INFINITY;
    const Error position = Error::invalid_argument("position must be finite");
    const Error heading = Error::invalid_argument("heading must be finite");
    const Error velocity = Error::invalid_argument("the velocity must be finite and at most 300 m/s");
    EXPECT_EQ(set_position(stale, {nan, 0, 0}).error(), position);
    EXPECT_EQ(set_position(stale, {0, 0, -inf}).error(), position);
    EXPECT_EQ(set_ped_position(stale_ped, {0, inf, 0}).error(), position);
    EXPECT_EQ(set_heading(stale, nan).error(), heading);
    EXPECT_EQ(set_heading(stale, -inf).error(), heading);
    EXPECT_EQ(set_velocity(stale, {0, 0, nan}).error(), velocity);
    EXPECT_EQ(set_velocity(stale, {301, 0, 0}).error(), velocity);
    // With a valid velocity the same reference answers EntityGone, which proves it really was
    // stale in the lines above.
    EXPECT_EQ(set_velocity(stale, {0, 0, 0}).error().kind(), ErrorKind::EntityGone);
    EXPECT_TRUE(game().calls().empty());
}

TEST_F(GameEntity, VelocityLimitAndPhysics) {
    auto v = game().spawn(Kind::Vehicle);
    // The velocity is written to this record, not to the entity's object, so its address is the
    // first argument expected below.
    const u64 physics = game().physics_record(v);
    struct Case {
        Vec3 velocity;
        bool accepted;
    };
    // 180² + 240² = 90000 = 300², so the limit itself is allowed. The 0.01 in the last row adds
    // 0.0001, which a float sum would lose next to 90000, so the length must be worked out in a
    // wider type.
    const Case cases[] = {
        {{300, 0, 0}, true},        {{0, -300, 0}, true},
        {{300.0001f, 0, 0}, false}, {{180, 240, 0}, true}, // exactly 300 long
        {{180, 240, 0.01f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.velocity.x);
        game().clear_calls();
        EXPECT_EQ(set_velocity(entity(v), c.velocity).is_ok(), c.accepted);
        const auto writes = game().calls_named("write_velocity");
        ASSERT_EQ(writes.size(), c.accepted ? 1u : 0u);
        if (c.accepted) {
            // Floats travel as raw bits, zero-extended to 64 bits; f32_of does the reverse.
            EXPECT_EQ(writes[0].args,
                      (std::vector<u64>{physics, std::bit_cast<u32>(c.velocity.x), std::bit_cast<u32>(c.velocity.y),
                                        std::bit_cast<u32>(c.velocity.z), 0}));
            EXPECT_EQ(entity_velocity(entity(v)).value(), c.velocity);
        }
    }
    ASSERT_TRUE(set_velocity(entity(v), {3, 4, 0}).is_ok());
    EXPECT_EQ(entity_speed(entity(v)).value(), 5.0f);

    // The last field, false, spawns the object without physics. It is live, so both calls must
    // refuse it instead of calling it gone.
    auto statue = game().spawn(Kind::Object, EntitySpec{{}, 0, {}, 100, 100, false});
    game().clear_calls();
    EXPECT_EQ(entity_velocity(entity(statue)).error(), Error::refused("the entity has no physics"));
    EXPECT_EQ(set_velocity(entity(statue), {1, 0, 0}).error(), Error::refused("the entity has no physics"));
    EXPECT_TRUE(game().calls_named("write_velocity").empty());
}

TEST_F(GameEntity, Health) {
    auto p = game().spawn(Kind::Ped, EntitySpec{{}, 0, {}, 150, 200});
    const Health h = entity_health(entity(p)).value();
    EXPECT_EQ(h.current, 150.0f);
    EXPECT_EQ(h.maximum, 200.0f);
    auto building = game().spawn(Kind::Building);
    game().clear_calls();
    EXPECT_EQ(entity_health(entity(building)).error(), Error::refused("buildings have no health"));
    // The kind alone decides for a building, so the game is not asked.
    EXPECT_TRUE(game().calls().empty());
}

TEST_F(GameEntity, MovingAndTurningOnlyThroughKnownMethods) {
    const EntityRef refs[] = {game().spawn(Kind::Ped), game().spawn(Kind::Vehicle), game().spawn(Kind::Object),
                              game().spawn(Kind::Building)};
    // Peds, vehicles and objects turn; only vehicles and objects move by set_position.
    const bool moves[] = {false, true, true, false};
    const bool turns[] = {true, true, true, false};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Entity e = entity(refs[i]);
        // Needed for both branches: back() must be this move, and a refused move must leave the
        // log empty.
        game().clear_calls();
        const Status moved = set_position(e, {12.5f, -3, 4});
        EXPECT_EQ(moved.is_ok(), moves[i]);
        if (moves[i]) {
            EXPECT_EQ(game().position(refs[i]), (standin::Vec{12.5f, -3, 4}));
            const auto& call = game().calls().back();
            EXPECT_EQ(call.args, (std::vector<u64>{e.object, std::bit_cast<u32>(12.5f), std::bit_cast<u32>(-3.0f),
                                                   std::bit_cast<u32>(4.0f), 1, 1, 1}));
        } else {
            EXPECT_EQ(moved.error(), Error::unsupported("moving this kind of entity"));
            EXPECT_TRUE(game().calls().empty());
        }
        const Status turned = set_heading(e, 0.75f);
        EXPECT_EQ(turned.is_ok(), turns[i]);
        if (turns[i]) {
            EXPECT_NEAR(game().heading(refs[i]), 0.75f, 1e-6);
        } else {
            EXPECT_EQ(turned.error(), Error::unsupported("turning this kind of entity"));
        }
    }
    // A ped moves through its own method, whichever it is.
    ASSERT_TRUE(set_ped_position(ped(refs[0]), {-7, 8, 9}).is_ok());
    EXPECT_EQ(game().position(refs[0]), (standin::Vec{-7, 8, 9}));
    EXPECT_EQ(game().calls().back().name, "move_ped");

    // A method table that is not a game address is not read.
    game().object(refs[1]).methods = 0x10004;
    // The vehicle's 0x10004 lies above 0x10000 but is not a multiple of 8, and the ped's table is
    // null. Both must answer like a kind that has no such method.
    game().object(refs[0]).methods = 0;
    EXPECT_EQ(set_position(entity(refs[1]), {}).error(), Error::unsupported("moving this kind of entity"));
    EXPECT_EQ(set_heading(entity(refs[1]), 0).error(), Error::unsupported("turning this kind of entity"));
    EXPECT_EQ(set_ped_position(ped(refs[0]), {}).error(), Error::unsupported("moving this kind of entity"));
}

TEST_F(GameEntity, TheVehicleAPedSitsIn) {
    auto car = game().spawn(Kind::Vehicle);
    auto driver = game().spawn(Kind::Ped);
    // Being on foot is a success that holds no vehicle, not an error.
    EXPECT_EQ(ped_vehicle(ped(driver)).value(), std::nullopt);

    game().seat(driver, car, standin::SeatWay::SeatComponent);
    EXPECT_EQ(ped_vehicle(ped(driver)).value(), vehicle(car));
    game().seat(driver, car, standin::SeatWay::PedRecord); // tagged pointer, low bits set
    EXPECT_EQ(ped_vehicle(ped(driver)).value(), vehicle(car));

    // A seat component that is not a game address is not read: the second way decides.
    game().seat(driver, car, standin::SeatWay::SeatComponent);
    game().set_fault("seat_component_of_id", Fault::AnswerBadAddress);
    game().clear_calls();
    // Seating through the component leaves nothing in the ped record, so the second way is asked
    // once and finds no vehicle.
    EXPECT_EQ(ped_vehicle(ped(driver)).value(), std::nullopt);
    EXPECT_TRUE(game().calls_named("vehicle_of_id").empty());
    EXPECT_EQ(game().calls_named("ped_record_of_id").size(), 1u);
    game().set_fault("ped_record_of_id", Fault::AnswerBadAddress);
    EXPECT_EQ(ped_vehicle(ped(driver)).value(), std::nullopt);
    // Faults last until they are cleared; left in place, they would hide the seat record case
    // below.
    game().set_fault("seat_component_of_id", Fault::None);
    game().set_fault("ped_record_of_id", Fault::None);

    // A seat record pointer that is not a game address is not read either.
    auto& component = game().seat_component(driver);
    const u64 record = component.seat_record;
    // Adding 4 breaks the 8-byte alignment while the pointer still lies inside real memory.
    component.seat_record = record + 4;
    game().clear_calls();
    EXPECT_EQ(ped_vehicle(ped(driver)).value(), std::nullopt);
    EXPECT_TRUE(game().calls_named("vehicle_of_id").empty());
    component.seat_record = record;
    // The car is found again once the pointer is back, so the bad pointer alone caused the empty
    // answer.
    EXPECT_EQ(ped_vehicle(ped(driver)).value(), vehicle(car));

    // The vehicle the records name must still be a live vehicle.
    game().remove(car);
    // The seat data was not touched, so the pool lookup has to notice that the car is gone.
    EXPECT_EQ(ped_vehicle(ped(driver)).value(), std::nullopt);
}

TEST_F(GameEntity, ThePlayerSlot) {
    // No player has been set yet, which gives an empty answer.
    EXPECT_FALSE(player_ped().has_value());
    auto me = game().spawn(Kind::Ped, EntitySpec{{5, 6, 7}});
    game().set_player(&me);
    ASSERT_TRUE(player_ped().has_value());
    EXPECT_EQ(ped_position(*player_ped()).value(), (Vec3{5, 6, 7}));
    auto car = game().spawn(Kind::Vehicle);
    game().set_player(&car); // not a ped
    // The car is live, but it is not in the ped pool, so it must not come back as a ped.
    EXPECT_FALSE(player_ped().has_value());
}

} // namespace
