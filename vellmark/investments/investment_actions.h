// The player's investment and paint actions: buying a line's next tier through the pay
// operation, painting a gang vehicle in the gang colour, and painting the boss's own car.
#pragma once

#include <string>

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"
#include "ormel/game/entities/entity.h"

namespace ormel {

struct ModState;

struct InvestOutcome {
    bool bought = false;
    std::string notification;
};

// All or nothing; a bought tier is in the state and the Ops Log, and the caller saves.
InvestOutcome buy_investment_tier(ModState& state, u8 line);

// True when there is nothing to paint (stock paint, an index past the table) or the
// colour was set; false when the vehicle's colour can't be read or the set failed, so a
// caller keeping a "painted" mark tries again later.
bool paint_vehicle_colour(u8 colour, const Vehicle& vehicle);

// The boss's car: the text for the player, or the game's error (nothing shown then).
Result<std::string> paint_car_in_gang_colour(const ModState& state);

} // namespace ormel
