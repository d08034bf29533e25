// The player's investment and paint actions: buying a line's next tier through the pay
// operation, painting a gang vehicle in the gang colour, and painting the boss's own car.
// The player's two borrow the state themselves and show their own texts once the borrow
// is released: the menu and the phone call them as they are.
#pragma once

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"
#include "ormel/game/entities/entity.h"
#include "ormel/context.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

// All or nothing: a bought tier is in the state and the Ops Log and saved; a refusal
// is one notification and changes nothing.
Status buy_investment_tier(const CallCtx& ctx, ModStateCell& state, u8 line);

// True when there is nothing to paint (stock paint, an index past the table) or the
// colour was set; false when the vehicle's colour can't be read or the set failed, so a
// caller keeping a "painted" mark tries again later.
bool paint_vehicle_colour(u8 colour, const Vehicle& vehicle);

// The boss's car, told in one notification; the game's errors are answered with nothing
// shown.
Status paint_car_in_gang_colour(const CallCtx& ctx, ModStateCell& state);

} // namespace ormel
