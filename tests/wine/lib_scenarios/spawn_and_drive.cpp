// Spawning and driving against the stand-in game inside the Windows process: a ped
// and a vehicle stream in and appear beside the player, the ped takes the wheel and
// drives to a point, and both are removed, with nothing left taken from the game.
#include <string>

#include "ormel-rt/host/link.h"
#include "ormel-rt/host/log.h"
#include "ormel/context.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/removal.h"
#include "ormel/game/tasks/seating.h"
#include "ormel/game/spawning/spawn.h"
#include "ormel/game/spawning/streaming.h"
#include "ormel/game/tasks/tasks.h"
#include "standin/game/game.h"
#include "standin/host/win/win_host.h"

namespace {

constexpr ormel::u64 kPedModel = 0x4D3A1F07;
constexpr ormel::u64 kVanModel = 0x2B6C0A55;

} // namespace

WIN_SCENARIO(spawn_and_drive) {
    using namespace ormel;
    winhost::link_in_process(host);
    testing_only::reset_spawned_list();
    standin::Game game;
    ORMEL_LINK.image_base = game.base();
    game.add_model({kPedModel, standin::ModelKind::Ped, 3});
    game.add_model({kVanModel, standin::ModelKind::Vehicle, 4, false, 2, 4});
    auto me = game.spawn(standin::Kind::Ped, {{-250, 1800, 14}});
    game.set_player(&me);

    ModCell context(std::string("ormel-vellmark"));
    auto frame = [&](u64 ms) {
        host.advance_ms(ms);
        game.step(ms);
        auto ctx = context.borrow();
        release_unused_model_requests(*ctx, now_ms());
        drain_vehicle_setups(*ctx, now_ms());
        drain_pending_seats(*ctx, now_ms());
    };

    // Both models stream in over a few frames; the first tries say so.
    auto ped = spawn_ped(context, now_ms(), kPedModel, {-247, 1800, 14}, 0);
    WCHECK(ped.is_error() && ped.error().kind() == ErrorKind::ModelStreaming);
    auto van = spawn_vehicle(context, now_ms(), kVanModel, {-244, 1803, 14}, 1.5f);
    for (int i = 0; i < 10 && (ped.is_error() || van.is_error()); ++i) {
        frame(16);
        if (ped.is_error())
            ped = spawn_ped(context, now_ms(), kPedModel, {-247, 1800, 14}, 0);
        if (van.is_error())
            van = spawn_vehicle(context, now_ms(), kVanModel, {-244, 1803, 14}, 1.5f);
    }
    WCHECK(ped.is_ok() && van.is_ok());
    if (ped.is_error() || van.is_error())
        return;
    WCHECK(host.debug_has("spawned ped model 0x000000004d3a1f07 at (-247.0, 1800.0, 14.0)"));
    WCHECK(host.debug_has("spawned model 0x000000002b6c0a55 at (-244.0, 1803.0, 14.0)"));

    // The seats are usable once the game has set them up.
    Status seated = seat_ped(ped.value(), van.value(), std::nullopt);
    for (int i = 0; i < 10 && seated.is_error(); ++i) {
        frame(16);
        seated = seat_ped(ped.value(), van.value(), std::nullopt);
    }
    WCHECK(seated.is_ok());
    WCHECK(game.vehicle_setup_done(game.entity_of(van.value().object()).value()));
    const auto in = ped_vehicle(ped.value());
    WCHECK(in.is_ok() && in.value() == van.value());

    // Drive 60 m east; the stand-in moves the van with the clock.
    WCHECK(task_drive_to(ped.value(), van.value(), {-184, 1803, 14}, 15, 0x40022F, 2).is_ok());
    for (int i = 0; i < 80; ++i)
        frame(100);
    const auto at = vehicle_position(van.value());
    WCHECK(at.is_ok() && at.value().x > -187 && at.value().x <= -184);
    WCHECK(ped_position(ped.value()).value() == at.value());

    // Both go; the vehicle set-up has long finished and given its record back.
    WCHECK(remove_entity(ped.value()).is_ok());
    WCHECK(remove_entity(van.value()).is_ok());
    WCHECK(vehicle_position(van.value()).error().kind() == ErrorKind::EntityGone);
    WCHECK(ped_position(ped.value()).error().kind() == ErrorKind::EntityGone);
    WCHECK_EQ(game.calls_named("delete_ped").size(), std::size_t{1});
    WCHECK_EQ(game.calls_named("delete_vehicle").size(), std::size_t{1});
    WCHECK(context.borrow()->vehicle_setups.empty());
    WCHECK(context.borrow()->model_requests.empty());
    WCHECK(game.unreleased().empty());
    WCHECK_EQ(game.foreign_thread_calls(), std::uint64_t{0});
    testing_only::reset_spawned_list();
    ORMEL_LINK.image_base = 0;
}
