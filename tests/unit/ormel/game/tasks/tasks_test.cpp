/*
 * Checks ped tasks, seating, paint, damage and the queue that seats the player, all against a
 * simulated game. A test places peds and vehicles in that game, calls the library through typed
 * wrappers, and then looks at the outcome from the game's side: the decoded task, the recorded
 * call words, the seat taken. Time moves only when a test calls frame(), so deadlines and arrivals
 * can be pinned to a given millisecond. Failures are arranged before the call through settings
 * that stay in force until they are cleared or the game is rebuilt. GameTasks shares one ped and
 * one car between its tests' steps, while GameSeating adds a view of the pending seat queue.
 */
#include <cmath>
#include <functional>
#include <limits>

#include "tests/unit/ormel/game/fixture_spawn.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/entities/player.h"
#include "ormel/game/tasks/tasks.h"
#include "ormel/game/entities/vehicles.h"

namespace {

using namespace ormel;
using standin::Fault;
using standin::Kind;
using standin::TaskKind;

// NaN compares false with everything, so a range check written as a rejection of values that are
// too low would let it pass. That is why it gets cases of its own beside infinity.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

float distance(const standin::Vec& a, const standin::Vec& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The ped stands at the origin and the car 10 units along x, which sets the walking and driving
// distances used further down.
class GameTasks : public GameSpawnWorld {
protected:
    void SetUp() override {
        GameSpawnWorld::SetUp();
        walker_ = game().spawn(Kind::Ped, {{0, 0, 0}});
        car_ = game().spawn(Kind::Vehicle, {{10, 0, 0}});
    }

public:
    // Public because the case lambdas reach these through a GameTasks&, and a derived test class
    // can't use protected members through a reference to its base. The wrapper is built anew from
    // walker_ on each call, so a test that respawns the ped and reassigns the field gets the new
    // one.
    Ped walker() { return ped(walker_); }
    Vehicle car() { return vehicle(car_); }
    Handle handle_of(const standin::EntityRef& e) { return script_handle(entity(e)).value(); }
    // Counts recorded calls by name: rfind with position 0 can only match at the start, so it is a
    // prefix test. "task_status" has the prefix too, which means a status read counts as a command
    // here.
    usize commands_called() {
        usize n = 0;
        for (const standin::GameCall& c : game().calls())
            n += c.name.rfind("task_", 0) == 0 || c.name == "cancel_ped_tasks";
        return n;
    }

    standin::EntityRef walker_;
    standin::EntityRef car_;
};

// ---- Task commands ---------------------------------------------------------------

TEST_F(GameTasks, ArgumentWordsAsTheGameDecodesThem) {
    // `give` issues the command, `type` is expected both in the returned TaskRef and in the task
    // the game decoded, and `check` looks at the fields particular to that command.
    struct Case {
        const char* name;
        std::function<Result<TaskRef>(GameTasks&)> give;
        u32 type;
        std::function<void(const standin::Task&)> check;
    };
    const Case cases[] = {
        {"go to",
         [](GameTasks& t) {
             return task_go_to(t.walker(), {1, -2, 3}, 4.5f);
         },
         21,
         [](const standin::Task& k) {
             EXPECT_EQ(k.kind, TaskKind::GoTo);
             EXPECT_EQ(k.target, (standin::Vec{1, -2, 3}));
             EXPECT_EQ(k.speed, 4.5f);
             EXPECT_EQ(k.timeout, -1);
             // The leading 0xFFFFFFFF is -1 in 32 bits with the upper half of the 64-bit word
             // clear; a sign-extended word would fail. Comparing the whole tail also pins the
             // length of the command at 5 + 5 = 10 words.
             EXPECT_EQ(std::vector<u64>(k.words.begin() + 5, k.words.end()), (std::vector<u64>{0xFFFFFFFF, 0, 0, 0, 0}));
         }},
        {"go to an entity", [](GameTasks& t) { return task_go_to_entity(t.walker(), t.car()); }, 21,
         [&](const standin::Task& k) {
             EXPECT_EQ(k.kind, TaskKind::GoToEntity);
             EXPECT_EQ(k.target_id, car_.id);
             // Same idea with the tail starting at word 4, so this command has 4 + 4 = 8 words.
             EXPECT_EQ(std::vector<u64>(k.words.begin() + 4, k.words.end()), (std::vector<u64>{0, 0, 0xFFFFFFFF, 0}));
         }},
        {"follow",
         [](GameTasks& t) {
             return task_follow_entity(t.walker(), t.car(), {0.5f, -1.5f, 0});
         },
         79,
         [&](const standin::Task& k) {
             EXPECT_EQ(k.kind, TaskKind::Follow);
             EXPECT_EQ(k.target_id, car_.id);
             EXPECT_EQ(k.offset, (standin::Vec{0.5f, -1.5f, 0}));
             // The call passes no speed, timeout or flags, so these three lines pin the values the
             // function fills in itself.
             EXPECT_EQ(k.speed, 2.0f);
             EXPECT_EQ(k.timeout, 60000);
             EXPECT_EQ(k.flags, 1u);
         }},
        {"attack", [](GameTasks& t) { return task_attack(t.walker(), t.entity(t.player_), 0x80000001); }, 53,
         [&](const standin::Task& k) {
             EXPECT_EQ(k.kind, TaskKind::Attack);
             EXPECT_EQ(k.target_id, player_.id);
             // The top bit is set on purpose: the flags have to arrive as an unsigned 32-bit value
             // with that bit intact.
             EXPECT_EQ(k.flags, 0x80000001u);
             EXPECT_EQ(k.target, (standin::Vec{0, 0, 0}));
             EXPECT_EQ(k.words.size(), 9u);
         }},
        {"enter as driver, no timeout",
         [](GameTasks& t) { return task_enter_vehicle(t.walker(), t.car(), std::nullopt, 0, std::nullopt); }, 15,
         [&](const standin::Task& k) {
             EXPECT_EQ(k.kind, TaskKind::EnterVehicle);
             EXPECT_EQ(k.target_id, car_.id);
             // An absent seat means the driver, sent as -1, and an absent timeout is sent as -1 as
             // well.
             EXPECT_EQ(k.seat, -1);
             EXPECT_EQ(k.timeout, -1);
             // The move argument is an exponent of two: 0 gives speed 1, 1 gives 2 and 3 gives 8
             // in the cases that follow.
             EXPECT_EQ(k.speed, 1.0f);
             EXPECT_EQ(k.words[7], 0u);
         }},
        {"enter as passenger 2, timeout past the i32 range",
         [](GameTasks& t) { return task_enter_vehicle(t.walker(), t.car(), 2, 1, 3000000000ull); }, 15,
         [](const standin::Task& k) {
             EXPECT_EQ(k.seat, 2);
             // 3000000000 doesn't fit an i32 and is held at the maximum, 2147483647. Plain
             // narrowing would give -1294967296, a negative timeout, in the range where -1 already
             // means none.
             EXPECT_EQ(k.timeout, 0x7FFFFFFF);
             EXPECT_EQ(k.speed, 2.0f);
         }},
        {"enter, timeout 3000 ms, move 3",
         [](GameTasks& t) { return task_enter_vehicle(t.walker(), t.car(), 0, 3, 3000); }, 15,
         [](const standin::Task& k) {
             EXPECT_EQ(k.seat, 0);
             EXPECT_EQ(k.timeout, 3000);
             EXPECT_EQ(k.speed, 8.0f);
         }},
        {"stand still", [](GameTasks& t) { return task_stand_still(t.walker()); }, 180,
         [](const standin::Task& k) {
             EXPECT_EQ(k.kind, TaskKind::StandStill);
             EXPECT_EQ(k.timeout, -1);
         }},
        {"wander", [](GameTasks& t) { return task_wander(t.walker()); }, 251,
         [](const standin::Task& k) {
             EXPECT_EQ(k.kind, TaskKind::Wander);
             EXPECT_EQ(k.radius, -1000.0f);
             EXPECT_EQ(k.flags, 0u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tasks go to the same ped with no cancel between them, so reading task_of after each
        // one also shows that a new task takes the place of the last.
        const auto ref = c.give(*this);
        ASSERT_TRUE(ref.is_ok()) << ref.error().debug();
        EXPECT_EQ(ref.value(), (TaskRef{handle_of(walker_), c.type}));
        const standin::Task k = game().task_of(walker_);
        EXPECT_EQ(k.type, c.type);
        EXPECT_EQ(k.words[0], handle_of(walker_).words[0]);
        c.check(k);
    }

    // The drive commands sit on the driver and name the vehicle.
    game().put_in_seat(walker_, car_, -1);
    // Cruise and drive-to return a plain Status, not a TaskRef, so what was given has to be read
    // back from the ped.
    ASSERT_TRUE(task_cruise(walker(), car(), 12.5f).is_ok());
    standin::Task k = game().task_of(walker_);
    EXPECT_EQ(k.kind, TaskKind::Cruise);
    EXPECT_EQ(k.target_id, car_.id);
    EXPECT_EQ(k.speed, 12.5f);
    EXPECT_EQ(k.flags, 0x104083u);
    ASSERT_TRUE(task_drive_to(walker(), car(), {100, 50, 0}, 20, 0x40022F, 5).is_ok());
    k = game().task_of(walker_);
    EXPECT_EQ(k.kind, TaskKind::DriveTo);
    EXPECT_EQ(k.target, (standin::Vec{100, 50, 0}));
    EXPECT_EQ(k.speed, 20.0f);
    EXPECT_EQ(k.flags, 0x40022Fu);
    EXPECT_EQ(k.stop_within, 5.0f);
    ASSERT_TRUE(cancel_ped_tasks(walker()).is_ok());
    EXPECT_EQ(game().task_of(walker_).kind, TaskKind::None);
    // The cancel call carries both words of the ped's handle and then five fixed words; the exact
    // comparison guards their order and number.
    EXPECT_EQ(game().calls_named("cancel_ped_tasks").at(0).args,
              (std::vector<u64>{handle_of(walker_).words[0], handle_of(walker_).words[1], 0, 0, 1, 1, 0}));
}

TEST_F(GameTasks, HandlesFirstThenTheArguments) {
    const standin::EntityRef gone = game().spawn(Kind::Ped);
    // The wrapper must be made while the ped still exists and the ped removed afterwards; this
    // yields a well-formed reference to something gone. Clearing the calls then lets the count at
    // the end start from zero.
    const Ped stale = ped(gone);
    game().remove(gone);
    game().clear_calls();
    struct Case {
        const char* name;
        std::function<Status()> call;
        ErrorKind expected;
    };
    // Pairs with two things wrong settle the order: a stale ped with a NaN position has to report
    // EntityGone, not InvalidArgument. Move speed 128 is refused because 2^128 is just past the
    // largest finite float. Commands that return a Result have their error rewrapped as a Status,
    // so that one table can hold them together with cruise.
    const Case cases[] = {
        {"stale ped, bad position",
         [&] {
             return Status(task_go_to(stale, {kNan, 0, 0}, 1).error());
         },
         ErrorKind::EntityGone},
        {"bad position",
         [&] {
             return Status(task_go_to(walker(), {0, kInf, 0}, 1).error());
         },
         ErrorKind::InvalidArgument},
        {"bad speed",
         [&] {
             return Status(task_go_to(walker(), {0, 0, 0}, kNan).error());
         },
         ErrorKind::InvalidArgument},
        {"stale target, bad offset",
         [&] {
             return Status(task_follow_entity(walker(), stale, {kNan, 0, 0}).error());
         },
         ErrorKind::EntityGone},
        {"bad offset",
         [&] {
             return Status(task_follow_entity(walker(), car(), {0, 0, kNan}).error());
         },
         ErrorKind::InvalidArgument},
        {"move speed without a finite power",
         [&] { return Status(task_enter_vehicle(walker(), car(), std::nullopt, 128, std::nullopt).error()); },
         ErrorKind::InvalidArgument},
        {"cruise speed not finite", [&] { return task_cruise(walker(), car(), kInf); }, ErrorKind::InvalidArgument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Status r = c.call();
        ASSERT_TRUE(r.is_error());
        EXPECT_EQ(r.error().kind(), c.expected) << r.error().debug();
    }
    // A refusal must come before any task command is sent, or the ped would drop what it was doing
    // for a call that reports failure.
    EXPECT_EQ(commands_called(), 0u);
    EXPECT_EQ(task_go_to(walker(), {0, kInf, 0}, 1).error(), Error::invalid_argument("positions must be finite"));
}

// The order is the reverse of the test above: here the numbers are judged before the handles, and
// a refused call doesn't touch the game even to look up the driver.
TEST_F(GameTasks, DriveToChecksSpeedAndStopDistanceBeforeAnything) {
    const standin::EntityRef gone = game().spawn(Kind::Ped);
    const Ped stale = ped(gone);
    game().remove(gone);
    const Error refused = Error::invalid_argument("speed must be above 0 and stop_within at least 0");
    struct Case {
        float speed, stop_within;
        bool accepted;
    };
    // Speed must be finite and strictly above 0, while the stop distance may be 0. Negative zero
    // passes because -0.0f compares equal to 0, and 0.001 shows there is no larger minimum speed.
    const Case cases[] = {
        {0, 5, false},     {-1, 5, false},    {kNan, 5, false}, {kInf, 5, false},  {10, -1, false},
        {10, kNan, false}, {10, kInf, false}, {10, 0, true},    {10, -0.0f, true}, {0.001f, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "speed " << c.speed << ", stop within " << c.stop_within);
        game().clear_calls();
        // With a stale driver the argument error still comes first.
        const Status r = task_drive_to(stale, car(), {1, 2, 3}, c.speed, 0x40022F, c.stop_within);
        // Good numbers with the stale driver get as far as the handle check and fail there, so the
        // same numbers are sent once more with a living ped to show that they are accepted.
        if (c.accepted) {
            EXPECT_EQ(r.error().kind(), ErrorKind::EntityGone);
            EXPECT_TRUE(task_drive_to(walker(), car(), {1, 2, 3}, c.speed, 0x40022F, c.stop_within).is_ok());
        } else {
            EXPECT_EQ(r.error(), refused);
            EXPECT_TRUE(game().calls().empty());
        }
    }
}

TEST_F(GameTasks, StatusMapping) {
    struct Case {
        u32 game;
        TaskStatus status;
    };
    // 0, 1 and 2 pass through unchanged and 7 becomes 3. The neighbours 3, 6 and 8, and the
    // largest u32, all become 4, so an unknown code from the game is never taken for a finished
    // task.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {6, 4}, {7, 3}, {8, 4}, {0xFFFFFFFF, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(task_status_of(c.game), c.status) << c.game;

    // A walk through the stand-in's answers: given, under way, arrived; another type, cancelled.
    const TaskRef walk = task_go_to(walker(), {3, 0, 0}, 1.5f).value();
    EXPECT_EQ(task_status(walk).value(), 0);
    // 500 ms and the 1500 ms further down add up to the 2 s that 3 units take at 1.5 units a
    // second, so the first reading falls midway and the second at the end.
    frame(500);
    EXPECT_EQ(task_status(walk).value(), 1);
    EXPECT_LT(task_status(walk).value(), kTaskFinished);
    frame(1500);
    EXPECT_EQ(task_status(walk).value(), kTaskFinished);
    EXPECT_LT(distance(game().position(walker_), {3, 0, 0}), 0.51f);
    // A status query names a task type as well as a ped. Asking about type 180 while the ped has
    // type 21 answers "other", even though its own task has finished.
    EXPECT_EQ(task_status(TaskRef{walk.ped, 180}).value(), kTaskOther);
    ASSERT_TRUE(cancel_ped_tasks(walker()).is_ok());
    // Cancelling also takes away the finished answer, so a caller that needs to see kTaskFinished
    // has to read it before the ped's tasks are cancelled or replaced.
    EXPECT_EQ(task_status(walk).value(), kTaskOther);
    EXPECT_EQ(game().calls_named("task_status").back().args,
              (std::vector<u64>{walk.ped.words[0], walk.ped.words[1], 21}));
}

TEST_F(GameTasks, PedsWalkAndDriveWithTheClock) {
    // Get in: the ped walks to the car and takes the driver's seat.
    const TaskRef enter = task_enter_vehicle(walker(), car(), std::nullopt, 1, std::nullopt).value();
    // The limit of 40 steps of 100 ms gives the ped 4 s; if it never gets in, the test fails on
    // the next line and doesn't hang.
    for (int i = 0; i < 40 && task_status(enter).value() < kTaskFinished; ++i)
        frame(100);
    EXPECT_EQ(task_status(enter).value(), kTaskFinished);
    EXPECT_EQ(game().seat_of(walker_), std::optional<std::int32_t>(-1));
    const auto in = ped_vehicle(walker()).value();
    ASSERT_TRUE(in.has_value());
    EXPECT_EQ(*in, car());

    // A passenger rides along; the driver stops within 5 m of the target.
    auto rider = game().spawn(Kind::Ped, {{20, 20, 0}});
    // The rider is spawned well away from the car, so finding it at the car's exact position later
    // proves that a seated ped is carried along.
    game().put_in_seat(rider, car_, 0);
    ASSERT_TRUE(task_drive_to(walker(), car(), {110, 0, 0}, 20, 0x40022F, 5).is_ok());
    // 10 s of game time. At 20 units a second the 95 units from x = 10 to the edge of the 5 m stop
    // zone take under 5 s, so the car has time to spare.
    for (int i = 0; i < 100; ++i)
        frame(100);
    const standin::Vec at = game().position(car_);
    EXPECT_LE(distance(at, {110, 0, 0}), 5.0f);
    EXPECT_GT(at.x, 100.0f);
    EXPECT_EQ(game().task_of(walker_).status, 7u);
    EXPECT_EQ(game().position(rider), at);
    EXPECT_EQ(vehicle_position(car()).value(), (Vec3{at.x, at.y, at.z}));

    // An enter task that times out puts the ped in at once.
    auto late = game().spawn(Kind::Ped, {{500, 500, 0}});
    ASSERT_TRUE(task_enter_vehicle(ped(late), car(), 1, 0, 1000).is_ok());
    // 900 ms falls short of the 1000 ms timeout and the next 200 ms pass it. The ped is hundreds
    // of units from the car, so walking can't explain how it gets into the seat.
    frame(900);
    EXPECT_FALSE(game().seat_of(late).has_value());
    frame(200);
    EXPECT_EQ(game().seat_of(late), std::optional<std::int32_t>(1));
}

// ---- Vehicles ---------------------------------------------------------------------

TEST_F(GameTasks, SeatNumbering) {
    EXPECT_EQ(command_seat_number(Seat::driver()), -1);
    EXPECT_EQ(command_seat_number(Seat::passenger(0)), 0);
    EXPECT_EQ(command_seat_number(Seat::passenger(14)), 14);
    EXPECT_EQ(direct_seat_number(Seat::driver()), 0u);
    EXPECT_EQ(direct_seat_number(Seat::passenger(0)), 1u);
    EXPECT_EQ(direct_seat_number(Seat::passenger(14)), 15u);

    game().put_in_seat(walker_, car_, 1);
    EXPECT_TRUE(is_seat_free(car(), Seat::driver()).value());
    EXPECT_FALSE(is_seat_free(car(), Seat::passenger(1)).value());
    const auto seat_words = game().calls_named("is_seat_free");
    // is_seat_free takes the command numbering, so the driver's -1 appears as 0xFFFFFFFF in its
    // word.
    EXPECT_EQ(seat_words.at(0).args.at(2), 0xFFFFFFFFu);
    EXPECT_EQ(seat_words.at(1).args.at(2), 1u);
    EXPECT_EQ(seat_occupant(car(), Seat::passenger(1)).value(), std::optional<Ped>(walker()));
    EXPECT_EQ(seat_occupant(car(), Seat::driver()).value(), std::nullopt);

    auto other = game().spawn(Kind::Ped);
    ASSERT_TRUE(seat_ped(ped(other), car(), 0).is_ok());
    // seat_ped takes the direct numbering: passenger 0 is sent as 1, and the driver, two lines
    // down, as 0.
    EXPECT_EQ(game().calls_named("seat_ped").back().args.at(3), 1u);
    ASSERT_TRUE(seat_ped(player_ped().value(), car(), std::nullopt).is_ok());
    EXPECT_EQ(game().calls_named("seat_ped").back().args.at(3), 0u);
    EXPECT_EQ(game().seat_of(player_), std::optional<std::int32_t>(-1));

    const auto seated = ped_vehicle_seat(ped(other)).value();
    ASSERT_TRUE(seated.has_value());
    EXPECT_EQ(seated->vehicle, car());
    EXPECT_EQ(seated->seat, Seat::passenger(0));
    auto away = game().spawn(Kind::Ped);
    // Being on foot is a normal answer, a successful result holding an empty optional, and not an
    // error.
    EXPECT_FALSE(ped_vehicle_seat(ped(away)).value().has_value());
}

TEST_F(GameTasks, OccupantsLookAtTheDriverAndFifteenPassengersAtMost) {
    // More seats than the scan covers, so that the cap is what ends it and not the vehicle's own
    // count.
    game().set_passenger_seats(car_, 20);
    std::vector<std::pair<Seat, standin::EntityRef>> put = {
        {Seat::driver(), game().spawn(Kind::Ped)},
        {Seat::passenger(3), game().spawn(Kind::Ped)},
        {Seat::passenger(14), game().spawn(Kind::Ped)},
        {Seat::passenger(15), game().spawn(Kind::Ped)},
    };
    for (auto& [seat, p] : put)
        game().put_in_seat(p, car_, command_seat_number(seat));
    game().clear_calls();
    const auto occupants = vehicle_occupants(car()).value();
    // One lookup for the driver and 15 for passengers 0 to 14. Passenger 15 sits in a seat that
    // exists, yet isn't reported.
    EXPECT_EQ(game().calls_named("seat_occupant").size(), 16u);
    ASSERT_EQ(occupants.size(), 3u);
    // The order is fixed as well: driver first, then passengers by rising number. The fourth entry
    // of `put` is the one left out.
    for (usize i = 0; i < 3; ++i) {
        EXPECT_EQ(occupants[i].first, put[i].first);
        EXPECT_EQ(occupants[i].second, ped(put[i].second));
    }

    // A negative seat count reads as none.
    game().set_passenger_seats(car_, 0xFFFFFFFF);
    // Taken as unsigned, 0xFFFFFFFF would be a huge count, the scan would run to its cap and three
    // occupants would turn up. Only the driver is found, so the count really is treated as zero.
    EXPECT_EQ(vehicle_passenger_seats(car()).value(), 0u);
    EXPECT_EQ(vehicle_occupants(car()).value().size(), 1u);
}

TEST_F(GameTasks, SeatingAPedAtOnce) {
    game().set_passenger_seats(car_, 2);
    // An empty `passenger` asks for the driver's seat, and an empty `expected` means that the call
    // must succeed.
    struct Case {
        const char* name;
        std::function<void(GameTasks&)> arrange;
        std::optional<u8> passenger;
        std::optional<Error> expected;
    };
    // The obstacles in the table share this one message, so a caller can't tell from it which of
    // them stood in the way. Only a seat number past the vehicle's count is reported as a bad
    // argument: with 2 seats, 1 is the last valid number and 2 is refused.
    const Error cant = Error::refused("the ped can't be seated");
    const Case cases[] = {
        {"driver", [](GameTasks&) {}, std::nullopt, std::nullopt},
        {"last passenger seat", [](GameTasks&) {}, 1, std::nullopt},
        {"one past the last seat", [](GameTasks&) {}, 2, Error::invalid_argument("the vehicle has no such seat")},
        {"seats not set up", [](GameTasks& t) { t.game().set_seats_ready(t.car_, false); }, 0, cant},
        {"the ped is changing seats", [](GameTasks& t) { t.game().set_seat_request(t.walker_, 3); }, 0, cant},
        {"the seat is taken", [](GameTasks& t) { t.game().put_in_seat(t.player_, t.car_, 0); }, 0, cant},
        {"the game's seat call does nothing", [](GameTasks& t) { t.game().set_fault("seat_ped", Fault::AnswerZero); }, 0,
         cant},
        {"no seat manager", [](GameTasks& t) { t.game().set_fault("seat_manager_of_id", Fault::AnswerBadAddress); }, 0,
         cant},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Failures and seat settings outlive a call, so each case starts with a new game. The
        // references belong to the game they were spawned in and have to be replaced before
        // `arrange` uses them.
        make_game({});
        walker_ = game().spawn(Kind::Ped);
        player_ = game().spawn(Kind::Ped);
        car_ = game().spawn(Kind::Vehicle);
        game().set_passenger_seats(car_, 2);
        c.arrange(*this);
        const Status r = seat_ped(walker(), car(), c.passenger);
        if (c.expected) {
            ASSERT_TRUE(r.is_error());
            EXPECT_EQ(r.error(), *c.expected) << r.error().debug();
        } else {
            EXPECT_TRUE(r.is_ok()) << r.error().debug();
            // Success is confirmed by where the ped now sits. The case in which the game's call
            // does nothing shows that seat_ped looks at the result too and doesn't take the call's
            // return for success.
            EXPECT_EQ(ped_vehicle(walker()).value(), std::optional<Vehicle>(car()));
        }
    }
    const standin::EntityRef gone = game().spawn(Kind::Vehicle);
    const Vehicle stale = vehicle(gone);
    game().remove(gone);
    EXPECT_EQ(seat_ped(walker(), stale, std::nullopt).error().kind(), ErrorKind::EntityGone);
}

TEST_F(GameTasks, PaintChannels) {
    struct Case {
        float value;
        u8 byte;
    };
    // The values are clamped to 0..1 and rounded to nearest: 0.5 x 255 = 127.5 gives 128, and the
    // fixed 0.25 below, 63.75, gives 64, where cutting off would give 127 and 63. NaN needs a
    // defined outcome, here 0, because converting it to an integer is undefined in C++.
    const Case cases[] = {{0.5f, 128}, {2.0f, 255}, {-1.0f, 0}, {1.0f, 255}, {0.0f, 0}, {kNan, 0}, {kInf, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(paint_channel_byte(c.value), c.byte);
        game().set_paint(car_, c.value, 0.25f, 1);
        EXPECT_EQ(vehicle_paint_rgb(car()).value(), (PaintRgb{c.byte, 64, 255}));
    }
    // Bytes written and read back must be the same, so the two conversions have to be exact
    // inverses for these values.
    ASSERT_TRUE(set_vehicle_paint_rgb(car(), 10, 128, 250).is_ok());
    EXPECT_EQ(vehicle_paint_rgb(car()).value(), (PaintRgb{10, 128, 250}));

    // Every address on the way must be a real one.
    game().set_fault("paint_record_of_drawable", Fault::AnswerBadAddress);
    EXPECT_EQ(vehicle_paint_rgb(car()).error().kind(), ErrorKind::NotFound);
    // Cleared first, so that the misaligned address set next is the only possible cause of the
    // second NotFound.
    game().set_fault("paint_record_of_drawable", Fault::None);
    game().object(car_).unknown_08[0x20] = 1; // the drawable's address is now off by one
    EXPECT_EQ(vehicle_paint_rgb(car()).error().kind(), ErrorKind::NotFound);
}

TEST_F(GameTasks, EngineDoorsHealthAndTheListOfVehicles) {
    ASSERT_TRUE(set_vehicle_engine(car(), true).is_ok());
    EXPECT_TRUE(game().engine_on(car_));
    EXPECT_EQ(game().calls_named("set_vehicle_engine").at(0).args.at(3), 1u);
    ASSERT_TRUE(set_vehicle_engine(car(), false).is_ok());
    EXPECT_FALSE(game().engine_on(car_));
    EXPECT_EQ(vehicle_door_count(car()).value(), 4u);
    EXPECT_EQ(vehicle_door_value(car(), 2).value(), 0u);
    game().set_health(car_, 750, 1000);
    EXPECT_EQ(script_health(car()).value(), 750u);

    auto second = game().spawn(Kind::Vehicle);
    const auto all = all_vehicles();
    // The fixture's peds are in the same game, so a size of 2 also shows that only vehicles are
    // listed.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], car());
    EXPECT_EQ(all[1], vehicle(second));
}

TEST_F(GameTasks, DamageAndRepair) {
    ASSERT_TRUE(set_vehicle_damage_flags(car()).is_ok());
    EXPECT_EQ(game().damage_flags(car_), 0x7);
    // A damage record at a bad address and a missing damage host end in the same refusal. The
    // first is undone before the second is set up, so each is tested alone.
    const Error no_state = Error::refused("the vehicle has no damage state");
    game().set_fault("damage_record_of", Fault::AnswerBadAddress);
    EXPECT_EQ(set_vehicle_damage_flags(car()).error(), no_state);
    game().set_fault("damage_record_of", Fault::None);
    game().set_damage_host(false);
    EXPECT_EQ(set_vehicle_damage_flags(car()).error(), no_state);

    game().set_health(car_, 100, 1000);
    game().damage_parts(car_, 3);
    game().set_paint(car_, 1, 1, 1);
    // The damage host is still switched off at this point, so a restore has to work without it.
    // Health goes back to the vehicle's maximum of 1000, not to a fixed number.
    ASSERT_TRUE(restore_vehicle(car()).is_ok());
    EXPECT_EQ(game().restores(car_), 1u);
    EXPECT_EQ(game().health(car_), 1000.0f);
    EXPECT_EQ(game().damaged_parts(car_), 0u);
    EXPECT_EQ(game().calls_named("restore_paint").size(), 1u);

    // A parts record that is no real address is left alone.
    game().damage_parts(car_, 2);
    game().set_fault("parts_record_of_id", Fault::AnswerBadAddress);
    // The restore still reports success when only the parts can't be reached; the two damaged
    // parts simply stay damaged.
    ASSERT_TRUE(restore_vehicle(car()).is_ok());
    EXPECT_EQ(game().damaged_parts(car_), 2u);
}

// ---- Seating the player -------------------------------------------------------------

class GameSeating : public GameSpawnWorld {
public:
    // Reads the queue inside the mod's context. Entries are added by seat_player_as_driver and
    // leave it as frames run, so a test has to call frame() to see it shrink.
    usize queued() { return context().borrow()->pending_seats.size(); }
    Status seat_player(const Vehicle& v) { return seat_player_as_driver(context(), now(), script_handle(v).value()); }
    std::optional<std::int32_t> player_seat() { return game().seat_of(player_); }

    // Set by the case whose seats become ready late; the loop in QueuedSeatings reads it to know
    // which vehicle to make ready after 2000 ms.
    std::optional<standin::EntityRef> ready_later_;
};

TEST_F(GameSeating, AtOnceWhenTheVehicleIsReadyAndHasNoSetUpUnderWay) {
    // Spawned straight into the game and not through new_vehicle(), so the mod has no set-up of
    // its own running for it and there is nothing to wait for.
    auto parked = game().spawn(Kind::Vehicle, {{1, 1, 1}});
    ASSERT_TRUE(seat_player(vehicle(parked)).is_ok());
    EXPECT_EQ(player_seat(), std::optional<std::int32_t>(-1));
    EXPECT_EQ(queued(), 0u);
    // Already in it: nothing more happens.
    game().clear_calls();
    ASSERT_TRUE(seat_player(vehicle(parked)).is_ok());
    EXPECT_TRUE(game().calls_named("seat_ped").empty());

    // No such vehicle: nothing to do; no player: not in game.
    EXPECT_TRUE(seat_player_as_driver(context(), now(), Handle{{0xBAD00, 2}}).is_ok());
    auto other = game().spawn(Kind::Vehicle);
    game().set_player(nullptr);
    EXPECT_EQ(seat_player(vehicle(other)).error().kind(), ErrorKind::NotInGame);
    game().set_player(&player_);

    // The game refusing the seat refuses at once.
    game().set_seat_request(player_, 1);
    // With nothing to wait for, a refusal goes back to the caller and no entry is queued. The same
    // kind of obstacle met by a queued seating is tried again until its deadline instead.
    EXPECT_EQ(seat_player(vehicle(other)).error(), Error::refused("the player can't be seated"));
    EXPECT_EQ(queued(), 0u);
}

TEST_F(GameSeating, ANewVehicleSeatsThePlayerOnceSetUpAndOneAndAHalfSecondsOld) {
    game().set_seat_ready_frames(2);
    const Vehicle car = new_vehicle();
    const u64 created = now();
    frame();
    frame(); // the seats are ready and the set-up is done
    EXPECT_TRUE(game().vehicle_setup_done(ref_of(car)));
    // The seats are ready after two frames, but the vehicle is still younger than 1500 ms, so the
    // request is accepted and waits. Success here means "seated or queued", not "seated".
    ASSERT_TRUE(seat_player(car).is_ok());
    EXPECT_EQ(queued(), 1u);
    ASSERT_TRUE(seat_player(car).is_ok()); // one entry per player
    EXPECT_EQ(queued(), 1u);
    // Runs ordinary frames while one more of 16 ms would still end before the 1500 ms mark. The
    // last frame then covers just the remainder, so the player is still on foot right before the
    // mark and seated exactly on it.
    while (now() + 16 < created + 1500)
        frame();
    EXPECT_FALSE(player_seat().has_value());
    frame(created + 1500 - now());
    EXPECT_EQ(player_seat(), std::optional<std::int32_t>(-1));
    EXPECT_EQ(queued(), 0u);
    for (const std::string& m : log())
        EXPECT_EQ(m.find("can't be seated"), std::string::npos) << m;
}

TEST_F(GameSeating, QueuedSeatings) {
    struct Case {
        const char* name;
        std::function<void(GameSeating&, const Vehicle&)> arrange;
        u64 kept_until; // the last ms after queueing at which it is still queued
        std::optional<std::string> log_line;
        bool seated;
    };
    // Two limits show up here: seating is first tried at 1500 ms and given up at 5000 ms. Unready
    // seats and a refusal by the game are retried up to the second limit, but a seat call that
    // runs without seating anyone ends the entry at the first try. A deleted vehicle drops out on
    // the next frame without a log line.
    const Case cases[] = {
        {"never set up", [](GameSeating& t, const Vehicle& v) { t.game().set_seats_ready(t.ref_of(v), false); }, 4999,
         "vehicle never finished setup for seating", false},
        {"the game refuses the seat", [](GameSeating& t, const Vehicle&) { t.game().set_seat_request(t.player_, 2); },
         4999, "the player can't be seated: the game refused the seat", false},
        {"the seat call does not seat",
         [](GameSeating& t, const Vehicle&) { t.game().set_fault("seat_ped", Fault::AnswerZero); }, 1499,
         "the player can't be seated: the game's seat command did not seat them", false},
        {"the vehicle is deleted", [](GameSeating& t, const Vehicle& v) { t.game().remove(t.ref_of(v)); }, 0,
         std::nullopt, false},
        {"the seats get ready late",
         [](GameSeating& t, const Vehicle& v) {
             t.game().set_seats_ready(t.ref_of(v), false);
             t.ready_later_ = t.ref_of(v);
         },
         2000, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old context goes before the game it worked with is replaced, and the new one is made
        // after it, so no queue entry carries over from one case to the next.
        context_.reset();
        make_game({});
        context_ = std::make_unique<ModCell>(std::string("ormel-vellmark"));
        host().clear_debug();
        game().add_model({kCarModel, standin::ModelKind::Vehicle, 0, true});
        player_ = game().spawn(Kind::Ped, {{100, 200, 10}});
        game().set_player(&player_);
        ready_later_.reset();
        const Vehicle car = new_vehicle();
        ASSERT_TRUE(seat_player(car).is_ok()); // queued: the vehicle is brand new
        // No frame has run since the vehicle was made, so time since queueing equals the vehicle's
        // age and both limits can be measured from this moment.
        const u64 queued_at = now();
        ASSERT_EQ(queued(), 1u);
        c.arrange(*this, car);
        u64 gone_at = 0;
        // The 10 s limit lies well past the 5 s deadline and only ends the loop if an entry gets
        // stuck. Frames of 1 ms make gone_at exact: seats made ready at 2000 are used in the frame
        // that ends at 2001.
        while (queued() != 0 && now() < queued_at + 10000) {
            if (ready_later_ && now() >= queued_at + 2000)
                game().set_seats_ready(*ready_later_, true);
            frame(1);
            if (queued() == 0)
                gone_at = now() - queued_at;
        }
        EXPECT_EQ(queued(), 0u);
        EXPECT_EQ(gone_at, c.kept_until + 1);
        std::size_t lines = 0;
        // Counts every line that mentions a seat, not just the expected one, so a message repeated
        // on each retry would show up as more than one.
        for (const std::string& m : log())
            lines += m.find("seat") != std::string::npos;
        EXPECT_EQ(lines, c.log_line ? 1u : 0u);
        if (c.log_line) {
            EXPECT_EQ(log_count(*c.log_line), 1u);
        }
        EXPECT_EQ(player_seat().has_value(), c.seated);
    }
}

} // namespace
