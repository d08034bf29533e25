/*
 * Carries out the purchase of investment tiers and the painting of vehicles in the gang colour.
 * Both player actions build their text while the state is borrowed and show it once that block has
 * closed. A purchase changes the level, the Ops Log and the save within one borrow; painting only
 * reads the chosen colour from the state and then works on the game's vehicle.
 */
#include "vellmark/investments/investment_actions.h"

#include "ormel-rt/text/format.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/player.h"
#include "ormel/game/entities/vehicles.h"
#include "ormel/game/world/screen_text.h"
#include "vellmark/core/job_tables.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/investments/gang_colours.h"
#include "vellmark/investments/investments.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/money/money_text.h"
#include "vellmark/money/pay.h"
#include "vellmark/state/mod_state.h"

namespace ormel {

Status buy_investment_tier(const CallCtx& ctx, ModStateCell& cell, u8 line) {
    // Done before the index reaches upgrades, so that the level, price and name all belong to the
    // same line and no outside value reads past them.
    const u8 index = line <= investment::kIntelNetwork ? line : investment::kFrontBusinesses;
    const std::string_view name = investment_line_name(index);
    std::string text;
    {
        auto s = cell.borrow();
        u8& level = s->upgrades[index];
        const std::optional<u32> price = investment_next_price(index, level);
        if (!price) {
            text = format("{} is fully upgraded.", name);
        } else if (const PayOutcome paid = pay_from_safe_then_wallet(*s, *price); !paid.ok()) {
            text = *paid.refusal;
        } else {
            // The price is paid by now. The level goes up before the name and effect are looked
            // up, because both texts describe the tier just bought.
            ++level;
            const std::string_view level_name = investment_level_name(index, level);
            ops_log_push(*s, format("[INVEST] {} -> {} ({})", name, level_name, format_money(*price)));
            save_mod_state(ctx, *s);
            text = format("{} upgraded to {} for {}: {}.", name, level_name, format_money(*price),
                          investment_effect_text(index, level));
        }
    }
    (void)show_notification(text);
    // A refused payment or a full line answers success as well; only the notification tells them
    // apart.
    return {};
}

bool paint_vehicle_colour(u8 colour, const Vehicle& vehicle) {
    if (!gang_colour_paints(colour))
        return true;
    // The colour read is not used: a failed read ends the attempt before anything is set.
    if (vehicle_paint_rgb(vehicle).is_error())
        return false;
    const GangColour& c = gang_colour(colour);
    return set_vehicle_paint_rgb(vehicle, c.r, c.g, c.b).is_ok();
}

namespace {

Result<std::string> paint_car_text(u8 colour) {
    if (!gang_colour_paints(colour))
        return std::string("Pick a gang colour first.");
    const std::optional<Ped> boss = player_ped();
    if (!boss)
        return Error::not_in_game();
    // A game error goes back to the caller through TRY, while a boss on foot is an ordinary answer
    // with its own text.
    const std::optional<Vehicle> car = TRY(ped_vehicle(*boss));
    if (!car)
        return std::string("Get in a car first.");
    if (vehicle_paint_rgb(*car).is_error())
        return std::string("This vehicle can't be painted right now.");
    const GangColour& c = gang_colour(colour);
    TRY(set_vehicle_paint_rgb(*car, c.r, c.g, c.b));
    return format("Painted in the gang colour ({}).", c.name);
}

} // namespace

Status paint_car_in_gang_colour(const CallCtx&, ModStateCell& cell) {
    // Declared outside the block so that the text outlives the borrow; the error is replaced by
    // the real answer below.
    Result<std::string> text = Error::not_in_game();
    {
        auto s = cell.borrow();
        text = paint_car_text(s->colour);
    }
    if (text.is_error())
        return text.release_error();
    (void)show_notification(text.value());
    return {};
}

} // namespace ormel
