// Buying investment tiers through the pay operation, painting gang vehicles and the
// boss's car in the gang colour, in the stand-in game; the player's actions save and show
// their own texts.
#include "tests/unit/vellmark/crew_world.h"
#include "ormel/game/entities/vehicles.h"
#include "vellmark/investments/investment_actions.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/state/mod_state.h"

namespace {

using namespace ormel;
using standin::Fault;
using standin::Kind;

class Invest : public CrewWorld {
protected:
    void SetUp() override {
        CrewWorld::SetUp();
        testing_only::reset_mod_state_saves();
    }
    // Runs the action: the one notification it showed (empty when it showed none).
    template <typename Action>
    std::string shown_by(Action action) {
        const usize before = game().screen_texts().size();
        EXPECT_TRUE(action().is_ok());
        const std::vector<standin::ScreenText>& all = game().screen_texts();
        EXPECT_LE(all.size(), before + 1);
        if (all.size() == before)
            return {};
        EXPECT_EQ(all.back().kind, standin::ScreenText::Kind::Notification);
        return all.back().text;
    }
    std::string buy(u8 line) {
        return shown_by([&] { return buy_investment_tier(ctx(), cell(), line); });
    }
    std::string paint() {
        return shown_by([&] { return paint_car_in_gang_colour(ctx(), cell()); });
    }
};

TEST_F(Invest, BuyingTiers) {
    cell().borrow()->safe = 35000;
    game().set_item_count(player(), kCash, 10000);
    EXPECT_EQ(buy(1), "Intel Network upgraded to Lookouts for $30,000: -10% time on site.");
    EXPECT_EQ(testing_only::mod_state_saves(), 1u);
    {
        auto s = cell().borrow();
        EXPECT_EQ(s->upgrades[1], 1);
        EXPECT_EQ(s->safe, 5000u);
        EXPECT_EQ(s->ops_log.front(), "[INVEST] Intel Network -> Lookouts ($30,000)");
    }

    // Short: the pay operation's text, and nothing changes.
    EXPECT_EQ(buy(1), "Need $90,000 (Safe $5,000 + wallet $10,000 = $15,000).");
    EXPECT_EQ(cell().borrow()->upgrades[1], 1);
    EXPECT_EQ(testing_only::mod_state_saves(), 1u);

    // A fourth Armory tier takes no money; any line past 1 is Front Businesses.
    {
        auto s = cell().borrow();
        s->upgrades = {3, 1, 0};
        s->safe = 1'000'000;
    }
    EXPECT_EQ(buy(0), "Armory is fully upgraded.");
    EXPECT_EQ(cell().borrow()->safe, 1'000'000u);
    EXPECT_EQ(testing_only::mod_state_saves(), 1u);
    EXPECT_EQ(buy(7), "Front Businesses upgraded to Car wash for $50,000: +10% on every score.");
    EXPECT_EQ(cell().borrow()->upgrades[2], 1);
    EXPECT_EQ(testing_only::mod_state_saves(), 2u);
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
    EXPECT_EQ(paint(), "Pick a gang colour first.");
    cell().borrow()->colour = 4;
    EXPECT_EQ(paint(), "Get in a car first.");
    const standin::EntityRef car = game().spawn(Kind::Vehicle, {{5, 0, 0}});
    game().put_in_seat(player(), car, -1);
    EXPECT_EQ(paint(), "Painted in the gang colour (Yellow).");
    EXPECT_EQ(vehicle_paint_rgb(vehicle(car)).value(), (PaintRgb{250, 200, 20}));
    game().set_fault("paint_record_of_drawable", Fault::AnswerBadAddress);
    EXPECT_EQ(paint(), "This vehicle can't be painted right now.");
    // The game's errors are answered and nothing is shown.
    game().set_player(nullptr);
    const usize before = game().screen_texts().size();
    EXPECT_EQ(paint_car_in_gang_colour(ctx(), cell()).error().kind(), ErrorKind::NotInGame);
    EXPECT_EQ(game().screen_texts().size(), before);
    EXPECT_EQ(testing_only::mod_state_saves(), 0u);
}

} // namespace
