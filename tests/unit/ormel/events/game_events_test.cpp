// Game events and entity changes in the running tick, sampled from the stand-in
// world as it steps: the player's vehicle, model, wanted level, life, the waypoint
// and a zone; vehicles that come and go.
#include "tests/unit/ormel/game/fixture_spawn.h"
#include "ormel/game/world/blips.h"
#include "ormel/game/entities/entity_writes.h"
#include "ormel/runtime.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/register_probe.h"

extern "C" ORMEL_MSABI ormel::u64 ormel_input_hook();

namespace {

using namespace ormel;
using standin::Kind;

constexpr u64 kOtherPedModel = 0x00000000FACEFACE;

// Filled by handlers that capture nothing, hence a global; play() clears it, so it holds the
// events of one stretch.
std::vector<std::string> g_events;

std::string seat_text(const Seat& s) { return format("{:?}", s); }

// Writes out just the fields that belong to the kind, so one string comparison checks kind, values
// and order; a kind without details gives the bare name.
std::string describe(const GameEvent& e) {
    std::string out(game_event_name(e.kind));
    switch (e.kind) {
    case GameEventKind::EnteredVehicle: return out + " " + seat_text(e.new_seat);
    case GameEventKind::LeftVehicle: return out + " " + seat_text(e.old_seat);
    case GameEventKind::SwitchedSeat: return out + " " + seat_text(e.old_seat) + ">" + seat_text(e.new_seat);
    case GameEventKind::PlayerModelChanged: return out + format(" {:#x}>{:#x}", e.old_model, e.new_model);
    case GameEventKind::WantedLevelChanged: return out + format(" {}>{}", e.old_level, e.new_level);
    case GameEventKind::WaypointSet:
    case GameEventKind::WaypointReached: return out + format(" {},{}", e.x, e.y);
    case GameEventKind::ZoneEntered:
    case GameEventKind::ZoneLeft: return out + " " + e.zone;
    default: return out;
    }
}

void game_listener(Registrar& r) {
    r.add_game_event_handler([](const CallCtx&, const GameEvent& e) -> Status {
        g_events.push_back(describe(e));
        return {};
    });
    // Runs beside the first handler and fails on death, to show that the failure is logged while
    // the event still reaches the other.
    r.add_game_event_handler([](const CallCtx&, const GameEvent& e) -> Status {
        if (e.kind == GameEventKind::PlayerDied)
            return Error::failed("too soon");
        return {};
    });
    // The box spans x 280 to 290, y 190 to 210 and z 0 to 20. It begins beyond x = 275, where the
    // waypoint at 300 counts as reached.
    r.add_zone({"garage", EventZone::Shape::Box, {280, 190, 0, 290, 210, 20}});
}

void entity_listener(Registrar& r) {
    r.add_entity_created_handler(EntityKind::Vehicle, [](const CallCtx&, const Entity& e) -> Status {
        g_events.push_back(format("created vehicle {:#x}", e.object));
        return {};
    });
    r.add_entity_removed_handler(EntityKind::Vehicle, [](const CallCtx&, const RemovedEntity& e) -> Status {
        g_events.push_back(format("removed vehicle {:#x} model {:#x}", e.entity.object, e.model));
        return Error::failed("no tow truck");
    });
    // Objects are watched for removals only: their arrivals are never delivered.
    r.add_entity_removed_handler(EntityKind::Object, [](const CallCtx&, const RemovedEntity& e) -> Status {
        g_events.push_back(format("removed object {:#x}", e.entity.object));
        return {};
    });
}

// Runs the framework through the exported hook against the simulated world. start() must come
// first; after that a test changes the world, and play() steps it and returns what the handlers
// saw.
class GameEventsInTheTick : public GameSpawnWorld {
protected:
    void SetUp() override {
        GameSpawnWorld::SetUp();
        g_events.clear();
        game().add_model({kOtherPedModel, standin::ModelKind::Ped});
        game().set_model(player_, kPedModel);
    }
    void TearDown() override {
        testing_only::set_registration(nullptr);
        GameSpawnWorld::TearDown();
    }
    void start(Registration mod) {
        // A clock hours after boot, as the game's is.
        host().advance_ms(3 * 3600 * 1000);
        // Registration, imports, link block and continuation must be in place before hook(), whose
        // first call runs start-up.
        testing_only::set_registration(mod);
        standin::GameImports::install();
        standin::link_game_image(ORMEL_LINK);
        host().set_continuation(reinterpret_cast<u64>(&standin_probe_handler));
        hook();
        ASSERT_EQ(runtime_cell().tag, RuntimeTag::Running);
    }
    static void hook() {
        ProbeRegs in{1, 2, 3, 4, 0, 0, 0, 0};
        standin_probe_call(&in, reinterpret_cast<void*>(&ormel_input_hook));
    }
    void tick(u64 ms = 50) {
        // The world moves first, so the hook sees the state after the step.
        advance(ms);
        hook();
    }
    // Ticks for `ms` and answers the events raised meanwhile.
    std::vector<std::string> play(u64 ms) {
        g_events.clear();
        // Steps of 50 ms: 200 ms is four ticks and, at one player sample per 100 ms, about two
        // samples.
        for (u64 t = 0; t < ms; t += 50)
            tick();
        return g_events;
    }
    using Events = std::vector<std::string>;
};

TEST_F(GameEventsInTheTick, ThePlayersChangesAsTheWorldSteps) {
    start(game_listener);
    EXPECT_EQ(play(300), Events{}); // the first sample only records
    const standin::EntityRef car = game().spawn(Kind::Vehicle, {{105, 200, 10}});
    game().put_in_seat(player_, car, -1);
    EXPECT_EQ(play(200), Events{"entered_vehicle Driver"});
    game().put_in_seat(player_, car, 0);
    EXPECT_EQ(play(200), Events{"switched_seat Driver>Passenger(0)"});
    game().leave_vehicle(player_);
    game().set_model(player_, kOtherPedModel);
    game().set_wanted_raw(player_, 2);
    // The three changes fall into one sample, and the events come in the order model, vehicle,
    // wanted level, not in the order of the calls above.
    EXPECT_EQ(play(200), (Events{"player_model_changed 0x12345678>0xfaceface", "left_vehicle Passenger(0)",
                                 "wanted_level_changed 0>2"}));

    // The player walks at 20 m/s past a waypoint and through a zone beside it: 25 m
    // before the waypoint it counts as reached.
    ASSERT_TRUE(set_waypoint({300, 200, 0}, 0).is_ok());
    EXPECT_EQ(play(100), Events{"waypoint_set 300,200"});
    ASSERT_TRUE(set_velocity(entity(player_), {20, 0, 0}).is_ok());
    // 12 s at 20 m/s is 240 m. The walk passes x = 275 (waypoint), 280 (zone entry) and 290 (zone
    // exit), which fixes the order of the three events.
    const Events walk = play(12000);
    EXPECT_EQ(walk, (Events{"waypoint_reached 300,200", "zone_entered garage", "zone_left garage"}));
    ASSERT_TRUE(set_velocity(entity(player_), {0, 0, 0}).is_ok());

    game().set_life_state(player_, 5);
    EXPECT_EQ(play(200), Events{"player_died"});
    EXPECT_EQ(log_count("game event `player_died` handler failed: failed: too soon"), 1u);
    game().set_life_state(player_, 0);
    EXPECT_EQ(play(200), Events{"player_spawned"});
}

TEST_F(GameEventsInTheTick, VehiclesThatComeAndGoAreReportedOnce) {
    std::vector<standin::EntityRef> cars;
    for (int i = 0; i < 20; ++i)
        cars.push_back(game().spawn(Kind::Vehicle, {{float(i), 0, 0}, 0, {}, 100, 100, true, kCarModel}));
    const standin::EntityRef crate = game().spawn(Kind::Object);
    // Started after the spawns so that the twenty cars and the crate are in the first sample,
    // which records without reporting.
    start(entity_listener);
    EXPECT_EQ(play(1000), Events{}); // present at the first sample: the starting point

    const standin::EntityRef late = game().spawn(Kind::Vehicle, {{50, 0, 0}, 0, {}, 100, 100, true, kBusModel});
    const standin::EntityRef passing = game().spawn(Kind::Object);
    const Events came = play(300);
    // `passing` arrived too, but objects have a removal handler only; its later removal is
    // reported because this stretch sampled it.
    EXPECT_EQ(came, Events{format("created vehicle {:#x}", late.object)});

    // The game frees a car's slot and reuses it for another within one sample.
    game().remove(cars[3]);
    const standin::EntityRef reused = game().spawn(Kind::Vehicle, {{3, 0, 0}, 0, {}, 100, 100, true, kBusModel});
    ASSERT_EQ(reused.object, cars[3].object);
    game().remove(crate);
    game().remove(passing);
    const Events went = play(300);
    // The arrival comes before the removals, and the removed entry shows the old car's model
    // though a bus now sits at the same address.
    EXPECT_EQ(went,
              (Events{format("created vehicle {:#x}", reused.object),
                      format("removed vehicle {:#x} model 0xca7ca7ca", cars[3].object),
                      format("removed object {:#x}", crate.object), format("removed object {:#x}", passing.object)}));
    EXPECT_EQ(log_count("entity removed handler failed: failed: no tow truck"), 1u);

    // Here and gone between two samples: never seen.
    tick(250);
    const standin::EntityRef brief = game().spawn(Kind::Vehicle);
    // 100 ms is too short for the next entity sample; were one taken here, the vehicle would be
    // reported as created.
    tick(100);
    game().remove(brief);
    EXPECT_EQ(play(600), Events{});
}

TEST_F(GameEventsInTheTick, AModWithoutHandlersSamplesNothing) {
    start([](Registrar&) {});
    // Calls made during start-up are dropped, so the checks cover just the ticks.
    game().clear_calls();
    play(2000);
    EXPECT_TRUE(game().calls_named("ped_life_state").empty());
    EXPECT_TRUE(game().calls_named("entity_interior").empty());
    // Without the reset the runtime would still be running, and start() would not run start-up
    // with the new registration.
    testing_only::reset_runtime_cells();
    start(game_listener);
    play(2000);
    // One sample per 100 ms.
    EXPECT_NEAR(static_cast<double>(game().calls_named("ped_life_state").size()), 20.0, 1.0);
}

} // namespace
