// Where gang vehicles start and land, inside the Windows process: on a small map of
// land, sea and one road, a helicopter spot off the road, a boat start out on the water,
// a car start on the road facing the boss, and a helicopter brought down by the landing
// control onto its spot as the world moves.
#include <cmath>
#include <optional>
#include <string>

#include "ormel-rt/host/link.h"
#include "ormel-rt/host/log.h"
#include "ormel/context.h"
#include "ormel/game/entities/entity.h"
#include "standin/game/game.h"
#include "standin/host/win/win_host.h"
#include "vellmark/state/called_vehicle.h"
#include "vellmark/vehicles/boat_placement.h"
#include "vellmark/vehicles/car_placement.h"
#include "vellmark/vehicles/drive_orders.h"
#include "vellmark/vehicles/heli_placement.h"
#include "vellmark/vehicles/water_and_ground.h"

namespace {

constexpr ormel::u64 kPedModel = 0x4D3A1F07;
constexpr ormel::u64 kHeliModel = 0x0000AE11;

} // namespace

WIN_SCENARIO(vehicle_placement) {
    using namespace ormel;
    winhost::link_in_process(host);
    standin::Game game;
    ORMEL_LINK.image_base = game.base();
    game.add_model({kPedModel, standin::ModelKind::Ped});
    standin::ModelSpec heli_model;
    heli_model.hash = kHeliModel;
    heli_model.kind = standin::ModelKind::Vehicle;
    heli_model.vehicle = standin::VehicleKind::Helicopter;
    game.add_model(heli_model);
    game.add_terrain({-400, -400, 400, 200, standin::TerrainKind::Land, 2, 0});
    game.add_terrain({-400, 200, 400, 800, standin::TerrainKind::Water, 0, -15});
    game.add_road({{{-400, 0, 2}, {400, 0, 2}}, true});
    auto me = game.spawn(standin::Kind::Ped, {{0, 0, 2}});
    game.set_player(&me);
    ModCell context(std::string("ormel-vellmark"));

    // Called on the road: the spot is neither on it nor within 18 m of it.
    const std::optional<Vec3> spot = landing_spot_for_boss(context, {0, 0, 2}, false);
    WCHECK(spot.has_value() && std::fabs(spot->y) > 23 && spot->z == 2.6f);

    // On the beach: the boat is brought to open water and starts 60 m further out.
    const float radii[] = {0, 10, 20, 35, 50, 70};
    const std::optional<Vec3> delivery = open_water_spot({0, 195, 2}, radii);
    WCHECK(delivery.has_value() && delivery->y >= 200 && delivery->z == 0.4f);
    if (delivery) {
        const std::optional<Vec3> start = boat_water_run(*delivery);
        WCHECK(start.has_value() && start->y > delivery->y);
    }

    // 80 m from the road: the car starts on it, facing the boss.
    const StartPoint car = car_start_point(context, {0, -80, 2}, 3);
    WCHECK(car.position.y == 0 && car.position.z == 2.5f && car.position.x <= 0);
    WCHECK(std::fabs(car.heading + 1.5707964f) < 1e-4f);

    // A helicopter 140 m out and 65 m up comes down on the spot within a minute.
    if (spot) {
        const Vec3 from = heli_spawn_point(*spot, 11);
        auto heli = game.spawn(standin::Kind::Vehicle, {{from.x, from.y, from.z}, 0, {}, 100, 100, true, kHeliModel});
        auto pilot = game.spawn(standin::Kind::Ped, {{from.x, from.y, from.z}});
        game.put_in_seat(pilot, heli, -1);
        const Ped p = Ped::of_object(pilot.object).value();
        const Vehicle v = Vehicle::of_object(heli.object).value();
        LandingOrders orders;
        bool down = false;
        for (int s = 0; s < 60 && !down; ++s) {
            heli_descend_touchdown(CallCtx{context, now_ms()}, p, v, *spot, orders);
            for (int i = 0; i < 10; ++i) {
                host.advance_ms(100);
                game.step(100);
            }
            down = heli_touched_down(v, false);
        }
        WCHECK(down);
        WCHECK(orders.phase == LandingPhase::Touchdown);
        const standin::Vec at = game.position(heli);
        WCHECK(std::fabs(at.z - 2.5f) < 0.01f);
        WCHECK(host.debug_has("vellmark: heli entering Descend (flat "));
    }
}
