#include "vellmark/investments/investment_actions.h"

#include "ormel-rt/text/format.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/player.h"
#include "ormel/game/entities/vehicles.h"
#include "vellmark/core/job_tables.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/investments/gang_colours.h"
#include "vellmark/investments/investments.h"
#include "vellmark/money/money_text.h"
#include "vellmark/money/pay.h"
#include "vellmark/state/mod_state.h"

namespace ormel {

InvestOutcome buy_investment_tier(ModState& state, u8 line) {
    const u8 index = line <= investment::kIntelNetwork ? line : investment::kFrontBusinesses;
    const std::string_view name = investment_line_name(index);
    u8& level = state.upgrades[index];
    const std::optional<u32> price = investment_next_price(index, level);
    InvestOutcome out;
    if (!price) {
        out.notification = format("{} is fully upgraded.", name);
        return out;
    }
    const PayOutcome paid = pay_from_safe_then_wallet(state, *price);
    if (!paid.ok()) {
        out.notification = *paid.refusal;
        return out;
    }
    ++level;
    const std::string_view level_name = investment_level_name(index, level);
    ops_log_push(state, format("[INVEST] {} -> {} ({})", name, level_name, format_money(*price)));
    out.bought = true;
    out.notification = format("{} upgraded to {} for {}: {}.", name, level_name, format_money(*price),
                              investment_effect_text(index, level));
    return out;
}

bool paint_vehicle_colour(u8 colour, const Vehicle& vehicle) {
    if (!gang_colour_paints(colour))
        return true;
    if (vehicle_paint_rgb(vehicle).is_error())
        return false;
    const GangColour& c = gang_colour(colour);
    return set_vehicle_paint_rgb(vehicle, c.r, c.g, c.b).is_ok();
}

Result<std::string> paint_car_in_gang_colour(const ModState& state) {
    if (!gang_colour_paints(state.colour))
        return std::string("Pick a gang colour first.");
    const std::optional<Ped> boss = player_ped();
    if (!boss)
        return Error::not_in_game();
    const std::optional<Vehicle> car = TRY(ped_vehicle(*boss));
    if (!car)
        return std::string("Get in a car first.");
    if (vehicle_paint_rgb(*car).is_error())
        return std::string("This vehicle can't be painted right now.");
    const GangColour& c = gang_colour(state.colour);
    TRY(set_vehicle_paint_rgb(*car, c.r, c.g, c.b));
    return format("Painted in the gang colour ({}).", c.name);
}

} // namespace ormel
