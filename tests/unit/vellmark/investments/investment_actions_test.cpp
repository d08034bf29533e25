// Buying investment tiers through the pay operation, painting gang vehicles and the
// boss's car in the gang colour, in the stand-in game.
#include "tests/unit/ormel/game/fixture_play.h"
#include "ormel/game/entities/vehicles.h"
#include "vellmark/investments/investment_actions.h"
#include "vellmark/state/mod_state.h"

namespace {

using namespace ormel;
using standin::Fault;
using standin::Kind;

class Invest : public GamePlayWorld {};

TEST_F(Invest, BuyingTiers) {
    ModState state;
    state.safe = 35000;
    game().set_item_count(player(), kCash, 10000);
    InvestOutcome out = buy_investment_tier(state, 1);
    EXPECT_TRUE(out.bought);
    EXPECT_EQ(out.notification, "Intel Network upgraded to Lookouts for $30,000: -10% time on site.");
    EXPECT_EQ(state.upgrades[1], 1);
    EXPECT_EQ(state.safe, 5000u);
    EXPECT_EQ(state.ops_log.front(), "[INVEST] Intel Network -> Lookouts ($30,000)");

    // Short: the pay operation's text, and nothing changes.
    out = buy_investment_tier(state, 1);
    EXPECT_FALSE(out.bought);
    EXPECT_EQ(out.notification, "Need $90,000 (Safe $5,000 + wallet $10,000 = $15,000).");
    EXPECT_EQ(state.upgrades[1], 1);

    // A fourth Armory tier takes no money; any line past 1 is Front Businesses.
    state.upgrades = {3, 1, 0};
    state.safe = 1'000'000;
    EXPECT_EQ(buy_investment_tier(state, 0).notification, "Armory is fully upgraded.");
    EXPECT_EQ(state.safe, 1'000'000u);
    out = buy_investment_tier(state, 7);
    EXPECT_EQ(out.notification, "Front Businesses upgraded to Car wash for $50,000: +10% on every score.");
    EXPECT_EQ(state.upgrades[2], 1);
}

TEST_F(Invest, PaintingVehicles) {
    const standin::EntityRef car = game().spawn(Kind::Vehicle, {{5, 0, 0}});
    game().set_paint(car, 0.5f, 0.5f, 0.5f);
    EXPECT_TRUE(paint_vehicle_colour(0, vehicle(car)));
    EXPECT_TRUE(paint_vehicle_colour(11, vehicle(car)));
    EXPECT_EQ(vehicle_paint_rgb(vehicle(car)).value(), (PaintRgb{128, 128, 128})); // left as the game made it
    EXPECT_TRUE(paint_vehicle_colour(8, vehicle(car)));
    EXPECT_EQ(vehicle_paint_rgb(vehicle(car)).value(), (PaintRgb{0, 170, 170}));
    game().set_fault("paint_record_of_drawable", Fault::AnswerBadAddress);
    EXPECT_FALSE(paint_vehicle_colour(1, vehicle(car)));
}

TEST_F(Invest, PaintingTheBosssCar) {
    ModState state;
    EXPECT_EQ(paint_car_in_gang_colour(state).value(), "Pick a gang colour first.");
    state.colour = 4;
    EXPECT_EQ(paint_car_in_gang_colour(state).value(), "Get in a car first.");
    const standin::EntityRef car = game().spawn(Kind::Vehicle, {{5, 0, 0}});
    game().put_in_seat(player(), car, -1);
    EXPECT_EQ(paint_car_in_gang_colour(state).value(), "Painted in the gang colour (Yellow).");
    EXPECT_EQ(vehicle_paint_rgb(vehicle(car)).value(), (PaintRgb{250, 200, 20}));
    game().set_fault("paint_record_of_drawable", Fault::AnswerBadAddress);
    EXPECT_EQ(paint_car_in_gang_colour(state).value(), "This vehicle can't be painted right now.");
    game().set_player(nullptr);
    EXPECT_EQ(paint_car_in_gang_colour(state).error().kind(), ErrorKind::NotInGame);
}

} // namespace
