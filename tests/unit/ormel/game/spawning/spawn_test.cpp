#include <cmath>
#include <functional>
#include <thread>

#include "tests/unit/ormel/game/fixture_spawn.h"
#include "ormel-rt/engine/engine.h"
#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/game_build/spawning.h"
#include "ormel/game/arguments.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/inventory/hash_display.h"
#include "ormel/game/entities/handles.h"
#include "ormel/runtime.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/register_probe.h"

extern "C" ORMEL_MSABI ormel::u64 ormel_input_hook();

namespace {

using namespace ormel;
using standin::Fault;
using standin::Kind;

// Short views of the context's lists, which hold what the library still has to give back. Each
// call borrows the context again. request() uses at(), so a wrong index throws instead of reading
// past the end.
class GameSpawn : public GameSpawnWorld {
protected:
    usize requests() { return context().borrow()->model_requests.size(); }
    const ModelRequest& request(usize i) { return context().borrow()->model_requests.at(i); }
    usize setups() { return context().borrow()->vehicle_setups.size(); }
};

// ---- Streaming -----------------------------------------------------------------

TEST_F(GameSpawn, OneRequestPerModelWithTheKeepFlagOredIn) {
    const u32 index = game().model_index(kPedModel);
    struct Case {
        const char* name;
        bool first_keep, second_keep;
    };
    // Kept twice is the one pair left out. The flag is or-ed, so a single keep on either side is
    // enough and a later unkept request can't clear it.
    for (const Case& c : {Case{"unkept, then kept", false, true}, Case{"kept, then unkept", true, false},
                          Case{"unkept twice", false, false}}) {
        SCOPED_TRACE(c.name);
        game().clear_calls();
        {
            auto ctx = context().borrow();
            ASSERT_TRUE(issue_model_request(ctx->model_requests, kPedModel, index, c.first_keep, now()).is_ok());
            ASSERT_TRUE(issue_model_request(ctx->model_requests, kPedModel, index, c.second_keep, now()).is_ok());
        }
        ASSERT_EQ(requests(), 1u);
        EXPECT_EQ(request(0).keep, (c.first_keep || c.second_keep) ? 1 : 0);
        // The second request joined the entry in the list, so the game was asked once and is owed
        // one release.
        EXPECT_EQ(game().calls_named("request_model").size(), 1u);
        EXPECT_EQ(game().model_requests(), 1u);
        // Release drops even a kept request, which also leaves the next case with an empty list.
        release_model(context(), kPedModel);
        EXPECT_EQ(requests(), 0u);
        EXPECT_TRUE(game().unreleased().empty());
    }
}

TEST_F(GameSpawn, RequestModelKeepsItsRequestAndLogsTheLoadOnce) {
    EXPECT_EQ(request_model(context(), now(), kNoSuchModel).error().kind(), ErrorKind::UnknownModel);
    EXPECT_EQ(game().calls_named("request_model").size(), 0u);

    // The clock stands at 0: "loaded at 0" must not read as "not loaded yet".
    game().add_model({0xAAAA, standin::ModelKind::Object, 2, true});
    ASSERT_EQ(now(), 0u);
    EXPECT_TRUE(request_model(context(), now(), 0xAAAA).value());
    EXPECT_TRUE(request_model(context(), now(), 0xAAAA).value());
    EXPECT_EQ(log_count("model 0x000000000000aaaa: loaded after 0 ms"), 1u);

    // This model needs two frames: asked for at 0, it is in at 32, which gives both the load time
    // in the log and loaded_at. Asking once more after that adds no second line.
    EXPECT_FALSE(request_model(context(), now(), kPedModel).value());
    frame();
    EXPECT_FALSE(request_model(context(), now(), kPedModel).value());
    frame();
    EXPECT_TRUE(request_model(context(), now(), kPedModel).value());
    EXPECT_TRUE(request_model(context(), now(), kPedModel).value());
    EXPECT_EQ(log_count("model 0x0000000012345678: loaded after 32 ms"), 1u);
    EXPECT_EQ(requests(), 2u);
    EXPECT_EQ(request(1).loaded_at, 32u);
    EXPECT_EQ(log_count(format("model 0x0000000012345678: requested (id {:#x}, request word 0x8002)",
                               game().model_index(kPedModel))),
              1u);

    // Unless kept, a kept request stays; release gives it back anyway.
    release_model_unless_kept(context(), kPedModel);
    EXPECT_EQ(requests(), 2u);
    release_model(context(), kPedModel);
    release_model(context(), 0xAAAA);
    EXPECT_EQ(requests(), 0u);
    EXPECT_TRUE(game().unreleased().empty());
    EXPECT_TRUE(model_loaded(kPedModel).is_ok());
    EXPECT_EQ(model_loaded(kNoSuchModel).error().kind(), ErrorKind::UnknownModel);
}

TEST_F(GameSpawn, UnusedAutomaticRequestsGoAtTheMinuteKeptOnesStay) {
    // A start at 1000 instead of 0 makes a lost or zeroed requested_at visible below.
    advance(1000);
    const u64 t0 = now();
    // The failed spawn leaves an unkept request, while request_model on the next line makes a kept
    // one; the pair shows which of the two the minute applies to.
    EXPECT_EQ(spawn_ped(context(), now(), kStuckPedModel, {1, 2, 3}, 0).error().kind(), ErrorKind::ModelStreaming);
    EXPECT_FALSE(request_model(context(), now(), kCarModel).value());
    ASSERT_EQ(requests(), 2u);
    EXPECT_EQ(request(0).keep, 0);

    // Asking again while it streams keeps the one unkept request and its time.
    advance(30000);
    EXPECT_EQ(spawn_ped(context(), now(), kStuckPedModel, {1, 2, 3}, 0).error().kind(), ErrorKind::ModelStreaming);
    EXPECT_EQ(requests(), 2u);
    EXPECT_EQ(request(0).requested_at, t0);

    // At this point now() is 31000 and t0 is 1000, so the step is 29999 ms and the request becomes
    // 59999 ms old. One more millisecond reaches the limit of 60000. The age counts from the first
    // request, not from the repeat 30 s later.
    advance(t0 + 59999 - now());
    upkeep();
    EXPECT_EQ(requests(), 2u);
    advance(1);
    upkeep();
    ASSERT_EQ(requests(), 1u);
    EXPECT_EQ(request(0).model_hash, kCarModel);
    EXPECT_EQ(log_count("model 0x00000000deaddead: released the automatic request (no spawn used it)"), 1u);
    frame(120000);
    EXPECT_EQ(requests(), 1u);
    EXPECT_EQ(game().unreleased(), (std::map<std::string, std::int64_t>{{"model request", 1}}));
}

TEST_F(GameSpawn, ARequestWordTheGameLeftEmptyIsRefusedAndNotStored) {
    // With this fault the request word stays 0, and that is what marks the request as refused.
    // Nothing may be stored then, since there is nothing to give back.
    game().set_fault("request_model", Fault::AnswerZero);
    const Status r = ensure_model_loaded(context(), now(), kPedModel, game().model_index(kPedModel));
    EXPECT_EQ(r.error(), Error::refused("model request"));
    EXPECT_EQ(requests(), 0u);
    EXPECT_EQ(log_count(format("model 0x0000000012345678: requested (id {:#x}, request word 0x0000)",
                               game().model_index(kPedModel))),
              1u);
    // The spawn passes the request's error on unchanged rather than reporting ModelStreaming,
    // which would make callers retry.
    EXPECT_EQ(spawn_ped(context(), now(), kPedModel, {1, 2, 3}, 0).error(), Error::refused("model request"));
}

TEST_F(GameSpawn, AModelTheGameAnswersWithABadAddressIsUnknown) {
    // The game does answer here, but with an address the library doesn't accept. That has to read
    // as no model, because following the address would read memory that holds none.
    game().set_fault("model_lookup", Fault::AnswerBadAddress);
    EXPECT_FALSE(find_model(kPedModel).has_value());
    EXPECT_EQ(spawn_ped(context(), now(), kPedModel, {1, 2, 3}, 0).error().kind(), ErrorKind::UnknownModel);
}

// ---- Creation --------------------------------------------------------------------

TEST_F(GameSpawn, APedIsPlacedListedDressedAndItsRequestGivenBack) {
    const Ped ped = new_ped({12.5f, -40, 7});
    const standin::EntityRef ref = ref_of(ped);
    EXPECT_EQ(game().position(ref), (standin::Vec{12.5f, -40, 7}));
    EXPECT_EQ(game().model_of(ref), kPedModel);
    EXPECT_EQ(log().back(), "spawned ped model 0x0000000012345678 at (12.5, -40.0, 7.0)");
    EXPECT_EQ(game().calls_named("after_ped_created").size(), 1u);
    // Once the ped exists its request is no longer needed and is given back in the same call; a
    // vehicle keeps its request longer, for its set-up.
    EXPECT_EQ(requests(), 0u);
    EXPECT_TRUE(game().unreleased().empty()) << ::testing::PrintToString(game().unreleased());
    {
        auto ctx = context().borrow();
        // The queue entry names the ped by object and by pool handle. The handle tells it apart
        // from a later ped in the same slot.
        ASSERT_EQ(ctx->pending_outfits.size(), 1u);
        EXPECT_EQ(ctx->pending_outfits[0].ped, ped.object());
        EXPECT_EQ(ctx->pending_outfits[0].pool_handle, ped.handle());
        EXPECT_EQ(ctx->pending_outfits[0].descriptor,
                  (OutfitDescriptor{0xD0000000ull | game().model_index(kPedModel), 3}));
    }
    // Listed: it can be removed although it is not ambient.
    EXPECT_TRUE(remove_entity(ped).is_ok());
    EXPECT_EQ(ped_position(ped).error().kind(), ErrorKind::EntityGone);

    // A model without a default outfit queues none.
    game().add_model({0xB0B, standin::ModelKind::Ped, 0, true, 0, 0, false});
    ASSERT_TRUE(spawn_ped(context(), now(), 0xB0B, {1, 1, 1}, 1.0f).is_ok());
    // Still 1, not 0: that entry belongs to the first ped, and no upkeep has run since to drop it.
    EXPECT_EQ(context().borrow()->pending_outfits.size(), 1u);
    EXPECT_NEAR(game().heading(ref_of(spawn_ped(context(), now(), 0xB0B, {2, 2, 2}, 1.0f).value())), 1.0f, 1e-5f);
}

TEST_F(GameSpawn, EveryFailedCreationLeavesNothingBehind) {
    game().add_model({0xAAA1, standin::ModelKind::Ped, 0, true});
    game().add_model({0xAAA5, standin::ModelKind::Vehicle, 0, true});
    // requests_left is 1 just for the two streaming cases, whose request must survive so that a
    // retry can use it; the other failures have to give theirs back.
    struct Case {
        const char* name;
        std::function<void(standin::Game&)> arrange;
        std::function<Status(ModCell&)> spawn;
        Error expected;
        usize requests_left;
    };
    // These makers bind model and place now and spawn later, after the loop has built a fresh
    // game. Each takes only the error from the result, so peds, vehicles and objects can share one
    // table column.
    auto ped = [](u64 model, Vec3 at = {1, 2, 3}, float h = 0) {
        return [=](ModCell& c) { return Status(spawn_ped(c, now(), model, at, h).error()); };
    };
    auto vehicle = [](u64 model, Vec3 at = {1, 2, 3}) {
        return [=](ModCell& c) { return Status(spawn_vehicle(c, now(), model, at, 0).error()); };
    };
    auto object = [](u64 model) { return [=](ModCell&) { return Status(spawn_object(model, {1, 2, 3}, 0).error()); }; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto nothing = [](standin::Game&) {};
    // Models 0xAAA1 and 0xAAA5 are loaded from the start, so their rows get past streaming to the
    // creation itself, where the arranged failure waits. The rows with kPedModel or kCarModel stop
    // earlier.
    const Case cases[] = {
        {"ped, position not finite", nothing, ped(kPedModel, {nan, 0, 0}),
         Error::invalid_argument("position and heading must be finite"), 0},
        {"ped, heading not finite", nothing, ped(kPedModel, {0, 0, 0}, nan),
         Error::invalid_argument("position and heading must be finite"), 0},
        {"ped, unknown model", nothing, ped(kNoSuchModel), Error::unknown_model(), 0},
        {"ped of a vehicle model", nothing, ped(kCarModel), Error::wrong_model_kind(), 0},
        {"ped not streamed in yet", nothing, ped(kStuckPedModel), Error::model_streaming(), 1},
        {"ped the game does not create", [](standin::Game& g) { g.set_fault("create_ped", Fault::AnswerZero); },
         ped(0xAAA1), Error::refused("ped creation"), 0},
        {"ped the game answers with a non-ped",
         [](standin::Game& g) { g.set_fault("create_ped", Fault::AnswerBadAddress); }, ped(0xAAA1),
         Error::refused("ped creation"), 0},
        {"vehicle of a ped model", nothing, vehicle(kPedModel), Error::wrong_model_kind(), 0},
        {"vehicle not streamed in yet", nothing, vehicle(kCarModel), Error::model_streaming(), 1},
        {"vehicle the game does not create", [](standin::Game& g) { g.set_fault("create_vehicle", Fault::AnswerZero); },
         vehicle(0xAAA5), Error::refused("vehicle creation"), 0},
        {"vehicle the game answers with a non-vehicle, set-up taking it",
         [](standin::Game& g) { g.set_fault("create_vehicle", Fault::AnswerBadAddress); }, vehicle(0xAAA5),
         Error::refused("vehicle creation"), 0},
        {"vehicle the game answers with a non-vehicle, no set-up",
         [](standin::Game& g) {
             g.set_fault("create_vehicle", Fault::AnswerBadAddress);
             g.set_vehicle_setup_host(false);
         },
         vehicle(0xAAA5), Error::refused("vehicle creation"), 0},
        {"vehicle the game makes but does not list", [](standin::Game& g) { g.set_vehicles_unlisted(true); },
         vehicle(0xAAA5), Error::refused("vehicle creation"), 0},
        {"ped the game answers with an address below the range",
         [](standin::Game& g) { g.set_fault("create_ped", Fault::AnswerAddressBelowRange); }, ped(0xAAA1),
         Error::refused("ped creation"), 0},
        {"object of a ped model", nothing, object(kPedModel), Error::wrong_model_kind(), 0},
        {"object not loaded and not in use", nothing, object(kCrateModel), Error::model_not_loaded(), 0},
        {"object the game does not create",
         [](standin::Game& g) {
             g.set_fault("create_object", Fault::AnswerZero);
             // A crate in the world puts the model in use. Without it the row would end at
             // model_not_loaded and never reach the failing creation.
             g.place_object(kCrateModel, {9, 9, 9});
         },
         object(kCrateModel), Error::refused("object creation"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The context goes before the game whose requests it lists. The models belong to the game,
        // so they are added again to the new one before arrange sets up the failure.
        context_.reset();
        make_game({});
        context_ = std::make_unique<ModCell>(std::string("ormel-vellmark"));
        game().add_model({kPedModel, standin::ModelKind::Ped});
        game().add_model({kCarModel, standin::ModelKind::Vehicle});
        game().add_model({kCrateModel, standin::ModelKind::Object});
        game().add_model({kStuckPedModel, standin::ModelKind::Ped, standin::kNever});
        game().add_model({0xAAA1, standin::ModelKind::Ped, 0, true});
        game().add_model({0xAAA5, standin::ModelKind::Vehicle, 0, true});
        c.arrange(game());
        // Room in the lists is made first, so that a list growing during the spawn isn't counted
        // as a leaked allocation.
        reserve_lists();
        const u64 allocations = host().live_allocations();
        // Two counts are kept: what the pools list, and what the game has alive. They part in the
        // unlisted vehicle row, where the pools don't show the vehicle but it still has to be gone
        // afterwards.
        const usize entities = pool_live_entities(0).size() + pool_live_entities(1).size() +
                               pool_live_entities(2).size();
        const usize in_world = game().live(standin::Kind::Ped).size() + game().live(standin::Kind::Vehicle).size() +
                               game().live(standin::Kind::Object).size();
        const Status r = c.spawn(context());
        ASSERT_TRUE(r.is_error());
        EXPECT_EQ(r.error(), c.expected) << r.error().debug();
        EXPECT_EQ(requests(), c.requests_left);
        EXPECT_EQ(game().model_requests(), c.requests_left);
        EXPECT_EQ(setups(), 0u);
        // A creation refused is never handed to the game's set-up, which would keep its record.
        EXPECT_TRUE(game().calls_named("begin_vehicle_setup").empty());
        if (c.requests_left == 0) {
            EXPECT_TRUE(game().unreleased().empty()) << ::testing::PrintToString(game().unreleased());
        }
        EXPECT_EQ(host().live_allocations(), allocations);
        const usize after = pool_live_entities(0).size() + pool_live_entities(1).size() + pool_live_entities(2).size();
        EXPECT_EQ(after, entities);
        // Nothing the game made stays, listed or not.
        EXPECT_EQ(game().live(standin::Kind::Ped).size() + game().live(standin::Kind::Vehicle).size() +
                      game().live(standin::Kind::Object).size(),
                  in_world);
        // What the game answered is handed back to it only once it passed the address check.
        for (const standin::GameCall& call : game().calls_named("after_ped_created"))
            EXPECT_TRUE(game_address_ok(call.args.at(0))) << std::hex << call.args.at(0);
        context().borrow()->model_requests.clear();
    }
}

TEST_F(GameSpawn, AVehicleSetUpKeepsItsRecordAndRequestForThreeSeconds) {
    // The seats are ready after four frames, so the set-up can finish long before the three
    // seconds are over; the record and the request are still held for the whole time.
    game().set_seat_ready_frames(4);
    reserve_lists();
    const u64 allocations = host().live_allocations();
    const Vehicle car = new_vehicle(kCarModel, {50, 60, 5});
    const u64 created = now();
    EXPECT_EQ(log().back(), "spawned model 0x00000000ca7ca7ca at (50.0, 60.0, 5.0)");
    EXPECT_EQ(game().position(ref_of(car)), (standin::Vec{50, 60, 5}));
    ASSERT_EQ(setups(), 1u);
    EXPECT_EQ(requests(), 1u);                             // the set-up holds the request
    EXPECT_EQ(host().live_allocations(), allocations + 1); // the creation record

    // Three frames are too few, the fourth completes the set-up, and the fifth shows that finish
    // isn't called a second time.
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_FALSE(game().vehicle_setup_done(ref_of(car)));
    frame();
    EXPECT_TRUE(game().vehicle_setup_done(ref_of(car)));
    frame();
    EXPECT_EQ(game().calls_named("finish_vehicle_setup").size(), 1u);

    // Moves to 2999 ms after the creation, where the set-up must still stand; the next millisecond
    // ends it. Upkeep then gives back the record and the request together, and the car stays.
    advance(created + 2999 - now());
    upkeep();
    EXPECT_EQ(setups(), 1u);
    advance(1);
    upkeep();
    EXPECT_EQ(setups(), 0u);
    EXPECT_EQ(requests(), 0u);
    EXPECT_TRUE(game().unreleased().empty()) << ::testing::PrintToString(game().unreleased());
    EXPECT_EQ(host().live_allocations(), allocations); // the record is freed
    EXPECT_TRUE(vehicle_position(car).is_ok());
}

TEST_F(GameSpawn, SetUpsGoAfterThreeSecondsWhateverHappened) {
    struct Case {
        const char* name;
        std::function<void(GameSpawn&, const Vehicle&)> meanwhile;
        // True if the mod itself asked for the model meanwhile. That turns the set-up's request
        // into a kept one, which the end of the set-up must leave alone.
        bool kept_request;
    };
    const Case cases[] = {
        {"seats never ready", [](GameSpawn& t, const Vehicle& v) { t.game().set_seats_ready(t.ref_of(v), false); },
         false},
        {"vehicle deleted", [](GameSpawn& t, const Vehicle& v) { t.game().remove(t.ref_of(v)); }, false},
        {"model kept by the mod",
         [](GameSpawn& t, const Vehicle&) { (void)request_model(t.context(), now(), kCarModel); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vehicle car = new_vehicle();
        const u64 created = now();
        c.meanwhile(*this, car);
        while (now() < created + 3000)
            frame(100);
        EXPECT_EQ(setups(), 0u);
        EXPECT_EQ(requests(), c.kept_request ? 1u : 0u);
        EXPECT_EQ(game().unreleased().size(), c.kept_request ? 1u : 0u) << ::testing::PrintToString(game().unreleased());
        release_model(context(), kCarModel);
    }
    EXPECT_EQ(game().calls_named("finish_vehicle_setup").size(), 1u); // only the kept one's seats got ready
}

TEST_F(GameSpawn, AVehicleWithoutSetUpGivesItsRecordBackAtOnce) {
    // There are two ways to get no set-up: no host object, or one that says no. In both, nothing
    // in the game holds on to the record, so it can be freed right away along with the request.
    for (bool host_present : {false, true}) {
        SCOPED_TRACE(host_present ? "the set-up object refuses" : "no set-up object");
        game().set_vehicle_setup_host(host_present, false);
        reserve_lists();
        const u64 allocations = host().live_allocations();
        const Vehicle car = new_vehicle();
        EXPECT_EQ(setups(), 0u);
        EXPECT_EQ(requests(), 0u);
        EXPECT_TRUE(game().unreleased().empty());
        EXPECT_EQ(host().live_allocations(), allocations);
        EXPECT_TRUE(vehicle_position(car).is_ok());
    }
}

TEST_F(GameSpawn, ObjectsNeedTheirModelLoadedOrInUseAndAreNeverRequested) {
    // Unlike peds and vehicles, a missing object model isn't requested for the caller: the error
    // is ModelNotLoaded, not ModelStreaming, and repeating the spawn alone won't help.
    EXPECT_EQ(spawn_object(kCrateModel, {1, 2, 3}, 0).error().kind(), ErrorKind::ModelNotLoaded);
    game().place_object(kCrateModel, {9, 9, 9});
    const auto crate = spawn_object(kCrateModel, {1, 2, 3}, 0.5f);
    ASSERT_TRUE(crate.is_ok());
    EXPECT_EQ(crate.value().kind, EntityKind::Object);
    EXPECT_EQ(game().position(ref_of(crate.value())), (standin::Vec{1, 2, 3}));
    EXPECT_EQ(log().back(), "spawned object model 0x000000000c0c0c0c at (1.0, 2.0, 3.0)");
    EXPECT_EQ(game().calls_named("request_model").size(), 0u);
    // The refused first spawn never got as far as create_object, so call 0 is the successful one.
    EXPECT_EQ(game().calls_named("create_object").at(0).args, (std::vector<u64>{kCrateModel, 1, 0x2A}));
}

// Finite is not small: fsincos leaves angles from 2^63 on as they are, which gave
// entities axes of 1e19 and NaN.
TEST_F(GameSpawn, HeadingsOfAnySizeGiveUnitAxes) {
    game().add_model({0xAAA1, standin::ModelKind::Ped, 0, true});
    game().add_model({0xAAA5, standin::ModelKind::Vehicle, 0, true});
    game().place_object(kCrateModel, {9, 9, 9});
    using Spawn = std::function<Result<Entity>(ModCell&, float)>;
    const std::pair<const char*, Spawn> kinds[] = {
        {"ped",
         [](ModCell& c, float h) -> Result<Entity> {
             return Entity(TRY(spawn_ped(c, now(), 0xAAA1, {1, 2, 3}, h)));
         }},
        {"vehicle",
         [](ModCell& c, float h) -> Result<Entity> {
             return Entity(TRY(spawn_vehicle(c, now(), 0xAAA5, {1, 2, 3}, h)));
         }},
        {"object",
         [](ModCell&, float h) {
             return spawn_object(kCrateModel, {1, 2, 3}, h);
         }},
    };
    // The list covers both ends and the ordinary case: 3e38 is close to the largest float, 1e-30
    // is next to nothing, and -7.5 is a little over one turn backwards, as a turn is about 6.28.
    const float headings[] = {1e19f, -1e19f, 3e38f, -3e38f, 0x1p63f, 0x1p64f, 1e-30f, -7.5f};
    // Squares are taken in double, because 3e38 squared is beyond a float. A sum of squares within
    // 1e-5 of 1 is rounding and passes.
    auto unit = [](const Vec3& v) {
        return finite(v) && std::abs(double{v.x} * v.x + double{v.y} * v.y + double{v.z} * v.z - 1) < 1e-5;
    };
    for (const auto& [kind, spawn] : kinds)
        for (float h : headings) {
            SCOPED_TRACE(::testing::Message() << kind << " heading " << h);
            const Result<Entity> e = spawn(context(), h);
            ASSERT_TRUE(e.is_ok()) << e.error().debug();
            const Axes axes = entity_axes(e.value()).value();
            EXPECT_TRUE(unit(axes.right)) << format("{:?}", axes.right);
            EXPECT_TRUE(unit(axes.forward)) << format("{:?}", axes.forward);
            // A heading turns the entity about z only, so up has to come out exact, without a
            // tolerance.
            EXPECT_EQ(axes.up, (Vec3{0, 0, 1}));
            EXPECT_NEAR(entity_heading(e.value().object), math::reduce_angle(h), 1e-5);
        }
}

// ---- Listing and removal ---------------------------------------------------------

TEST_F(GameSpawn, RemovalRules) {
    struct Case {
        const char* name;
        std::function<Entity(GameSpawn&)> make;
        std::optional<Error> expected; // none: removed
    };
    // Population 3 makes the ped ambient and so removable; also() then adds the one thing that
    // should forbid it, which shows that this thing alone decides.
    auto ambient_ped = [](GameSpawn& t, std::function<void(standin::Game&, const standin::EntityRef&)> also) {
        auto p = t.game().spawn(Kind::Ped, {{1, 1, 1}});
        t.game().set_population(p, 3);
        also(t.game(), p);
        return t.entity(p);
    };
    const Error needed = Error::refused("a mission or the player needs it");
    const Case cases[] = {
        {"a ped this library created", [](GameSpawn& t) -> Entity { return t.new_ped(); }, std::nullopt},
        {"an ambient ped", [&](GameSpawn& t) { return ambient_ped(t, [](auto&, auto&) {}); }, std::nullopt},
        {"an ambient ped a mission holds",
         [&](GameSpawn& t) { return ambient_ped(t, [](auto& g, auto& p) { g.set_mission_held(p, true); }); }, needed},
        {"an ambient ped the game keeps",
         [&](GameSpawn& t) { return ambient_ped(t, [](auto& g, auto& p) { g.set_deletable(p, false); }); }, needed},
        {"a scripted ped of someone else",
         [](GameSpawn& t) {
             // Population 7 is outside the ambient range 1 to 5, and the ped isn't in the list of
             // spawned entities, so neither rule allows its removal.
             auto p = t.game().spawn(Kind::Ped);
             t.game().set_population(p, 7);
             return t.entity(p);
         },
         needed},
        {"the player", [](GameSpawn& t) { return t.entity(t.player_); }, Error::refused("the player can't be removed")},
        {"a vehicle", [](GameSpawn& t) { return t.entity(t.game().spawn(Kind::Vehicle)); }, std::nullopt},
        {"a vehicle a mission holds",
         [](GameSpawn& t) {
             auto v = t.game().spawn(Kind::Vehicle);
             t.game().set_mission_held(v, true);
             return t.entity(v);
         },
         needed},
        {"the vehicle the player sits in",
         [](GameSpawn& t) {
             auto v = t.game().spawn(Kind::Vehicle);
             t.game().put_in_seat(t.player_, v, 0);
             return t.entity(v);
         },
         needed},
        {"an object this library created",
         [](GameSpawn& t) {
             // The placed crate only puts the model in use. The entity under test is the second
             // crate, which the library spawned and remembers.
             t.game().place_object(kCrateModel, {0, 0, 0});
             return spawn_object(kCrateModel, {1, 1, 1}, 0).value();
         },
         std::nullopt},
        {"an object of the world",
         [](GameSpawn& t) {
             return t.entity(t.game().place_object(kCrateModel, {0, 0, 0}));
         },
         Error::refused("only objects this mod spawned can be removed")},
        {"a building", [](GameSpawn& t) { return t.entity(t.game().spawn(Kind::Building)); },
         Error::unsupported("removing buildings")},
        {"a stale reference",
         [](GameSpawn& t) {
             auto p = t.game().spawn(Kind::Ped);
             const Entity e = t.entity(p);
             t.game().remove(p);
             return e;
         },
         Error::entity_gone()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Entity e = c.make(*this);
        const Status r = remove_entity(e);
        if (!c.expected) {
            EXPECT_TRUE(r.is_ok()) << r.error().debug();
            EXPECT_EQ(check_reference(e).error().kind(), ErrorKind::EntityGone);
        } else {
            ASSERT_TRUE(r.is_error());
            EXPECT_EQ(r.error(), *c.expected) << r.error().debug();
            // A refusal must leave the entity untouched, so its reference still holds. The stale
            // row is left out, as its entity was gone before the call.
            if (c.expected->kind() != ErrorKind::EntityGone) {
                EXPECT_TRUE(check_reference(e).is_ok());
            }
        }
    }
}

TEST_F(GameSpawn, ThePlayerIsRefusedBeforeTheListIsTouched) {
    const Ped ped = new_ped();
    // The mod's own ped becomes the player. Were its list entry taken before the player check, the
    // second removal would find a ped neither listed nor ambient and refuse it.
    auto as_player = ref_of(ped);
    game().set_player(&as_player);
    EXPECT_EQ(remove_entity(ped).error(), Error::refused("the player can't be removed"));
    game().set_player(&player_);
    // Still listed: a ped of the mod goes without being ambient.
    EXPECT_TRUE(remove_entity(ped).is_ok());
}

TEST_F(GameSpawn, TheListForgetsDeadEntriesWhenItGrows) {
    auto a = game().spawn(Kind::Ped);
    const Entity first = entity(a);
    remember_spawned(first.object, first.handle);
    game().remove(a);
    // A new ped in the same slot has another handle; the dead entry goes with the next insert.
    auto b = game().spawn(Kind::Ped);
    // The rest proves something only if the slot is reused, with the same object but another
    // handle.
    ASSERT_EQ(b.object, first.object);
    remember_spawned(entity(b).object, entity(b).handle);
    EXPECT_FALSE(take_spawned_entry(first.object, first.handle));
    // Taking an entry also removes it, so the second try for the same ped fails.
    EXPECT_TRUE(take_spawned_entry(entity(b).object, entity(b).handle));
    EXPECT_FALSE(take_spawned_entry(entity(b).object, entity(b).handle));

    // Any thread may reach it.
    std::thread other([&] { remember_spawned(entity(b).object, entity(b).handle); });
    other.join();
    EXPECT_TRUE(take_spawned_entry(entity(b).object, entity(b).handle));
}

// Ambient means a ped or vehicle with population 1 to 5, not held by a mission and still alive. 0
// and 6 are the nearest values outside, and each row after them breaks one condition alone.
TEST_F(GameSpawn, AmbientEntities) {
    struct Case {
        const char* name;
        Kind kind;
        u32 population;
        bool mission, stale, expected;
    };
    const Case cases[] = {
        {"ambient ped", Kind::Ped, 3, false, false, true},
        {"ambient vehicle, first type", Kind::Vehicle, 1, false, false, true},
        {"ambient vehicle, last type", Kind::Vehicle, 5, false, false, true},
        {"population 0", Kind::Ped, 0, false, false, false},
        {"population 6", Kind::Vehicle, 6, false, false, false},
        {"held by a mission", Kind::Ped, 3, true, false, false},
        {"an object", Kind::Object, 3, false, false, false},
        {"stale", Kind::Ped, 3, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = game().spawn(c.kind);
        game().set_population(e, c.population);
        game().set_mission_held(e, c.mission);
        const Entity ref = entity(e);
        if (c.stale)
            game().remove(e);
        EXPECT_EQ(is_ambient_entity(ref), c.expected);
    }
}

// ---- The same upkeep inside the running tick ------------------------------------------

class GameUpkeepInTheTick : public GameSpawnWorld {
protected:
    void SetUp() override {
        GameSpawnWorld::SetUp();
        testing_only::set_registration([](Registrar&) {});
        standin::GameImports::install();
        standin::link_game_image(ORMEL_LINK);
        host().set_continuation(reinterpret_cast<u64>(&standin_probe_handler));
        // The first hook call starts the runtime, so imports, image and continuation have to be in
        // place by now.
        hook();
        ASSERT_EQ(runtime_cell().tag, RuntimeTag::Running);
    }
    void TearDown() override {
        testing_only::set_registration(nullptr);
        GameSpawnWorld::TearDown();
    }
    static void hook() {
        ProbeRegs in{1, 2, 3, 4, 0, 0, 0, 0};
        standin_probe_call(&in, reinterpret_cast<void*>(&ormel_input_hook));
    }
    // A frame of the game: the world moves, then the game calls the detoured handler.
    void tick(u64 ms = 16) {
        advance(ms);
        hook();
    }
    // Only usable once the runtime is running, which SetUp asserts. It is another context than the
    // fixture's context(), so lists filled here have to be read here.
    ModCell& mod() { return runtime_cell().state->context; }
};

TEST_F(GameUpkeepInTheTick, RequestsSetUpsAndSeatsAreWorkedOffEveryFrame) {
    auto r = spawn_vehicle(mod(), now(), kCarModel, {105, 200, 10}, 0);
    // Repeats the spawn while the model streams, one tick at a time. Another kind of error ends
    // the loop instead of hanging the test.
    while (r.is_error() && r.error().kind() == ErrorKind::ModelStreaming) {
        tick();
        r = spawn_vehicle(mod(), now(), kCarModel, {105, 200, 10}, 0);
    }
    const Vehicle car = r.value();
    const u64 created = now();
    // No spawn ever uses this request. It is only about 3 s old when the set-up goes, so it
    // outlasts the first loop and falls to the minute.
    EXPECT_EQ(spawn_ped(mod(), now(), kStuckPedModel, {1, 1, 1}, 0).error().kind(), ErrorKind::ModelStreaming);
    ASSERT_TRUE(seat_player_as_driver(mod(), now(), script_handle(car).value()).is_ok());
    EXPECT_EQ(mod().borrow()->pending_seats.size(), 1u);

    // At 16 ms a tick this takes 188 ticks and ends 3008 ms after the creation.
    while (now() < created + 3000)
        tick();
    EXPECT_TRUE(game().vehicle_setup_done(ref_of(car)));
    EXPECT_EQ(game().seat_of(player_), std::optional<std::int32_t>(-1));
    EXPECT_TRUE(mod().borrow()->pending_seats.empty());
    EXPECT_TRUE(mod().borrow()->vehicle_setups.empty());
    EXPECT_EQ(mod().borrow()->model_requests.size(), 1u); // the stuck model's

    // One long tick is enough: upkeep goes by age, not by the number of ticks, and the request is
    // now 63008 ms old.
    tick(60000);
    EXPECT_TRUE(mod().borrow()->model_requests.empty());
    EXPECT_EQ(log_count("model 0x00000000deaddead: released the automatic request (no spawn used it)"), 1u);
    EXPECT_TRUE(game().unreleased().empty()) << ::testing::PrintToString(game().unreleased());
}

} // namespace
