// A small map for the gang vehicles in the stand-in world: land at 2 m with a major
// road along y = 0 and a minor one up x = 150, a 40 m square building 20 m tall, a
// strip of shallow water past the shore at y = 200 and open sea beyond 215 m, ground
// that is not loaded to the south-east, and a yard with crates. Cars, a boat and a
// helicopter with their drivers are made on request, and the world steps with the
// clock.
#pragma once

#include <cmath>
#include <string>

#include "tests/unit/vellmark/crew_world.h"
#include "ormel-rt/engine/engine_math.h"
#include "ormel/game/entities/entity.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/entity_writes.h"

class VehicleWorld : public CrewWorld {
protected:
    static constexpr ormel::u64 kHeliModel = 0x00000000AE11AE11;
    static constexpr ormel::u64 kBoatModel = 0x00000000B0A7B0A7;
    static constexpr float kGround = 2.0f;

    // The building's footprint and roof.
    static constexpr float kRoofX0 = -80, kRoofX1 = -40, kRoofY0 = -150, kRoofY1 = -110, kRoofZ = 22;
    // The yard with crates.
    static constexpr ormel::Vec3 kYard{-200, -250, kGround};

    void SetUp() override {
        CrewWorld::SetUp();
        standin::ModelSpec heli;
        heli.hash = kHeliModel;
        heli.kind = standin::ModelKind::Vehicle;
        heli.passenger_seats = 3;
        heli.vehicle = standin::VehicleKind::Helicopter;
        game().add_model(heli);
        standin::ModelSpec boat = heli;
        boat.hash = kBoatModel;
        boat.vehicle = standin::VehicleKind::Boat;
        game().add_model(boat);
        build_map();
        // The boss stands in an open field unless a test moves him.
        place_boss({-250, -50, kGround});
    }

    void build_map() {
        using standin::TerrainKind;
        game().add_terrain({-400, -400, 400, 200, TerrainKind::Land, kGround, 0});
        game().add_terrain({-400, 200, 400, 215, TerrainKind::Water, 0, -0.8f});
        game().add_terrain({-400, 215, 400, 800, TerrainKind::Water, 0, -15});
        game().add_terrain({150, -400, 400, -150, TerrainKind::Unloaded, kGround, 0});
        game().add_road({{{-400, 0, kGround}, {400, 0, kGround}}, true});
        game().add_road({{{150, -140, kGround}, {150, -5, kGround}}, false});
        game().add_box({{kRoofX0, kRoofY0, kGround}, {kRoofX1, kRoofY1, kRoofZ}});
        for (float dx : {-3.0f, 0.0f, 4.0f})
            game().place_object(kCrateModel, {kYard.x + dx, kYard.y, kGround});
    }

    void place_boss(const ormel::Vec3& at) {
        game().unseat(player());
        ASSERT_TRUE(ormel::set_ped_position(player_ped(), at).is_ok());
    }
    ormel::Vec3 boss_at() { return ormel::ped_position(player_ped()).value(); }

    // A vehicle of the model with a driver at the wheel.
    struct Crewed {
        standin::EntityRef vehicle, driver;
    };
    Crewed crewed(ormel::u64 model, const ormel::Vec3& at, float heading = 0) {
        const standin::EntityRef v = game().spawn(standin::Kind::Vehicle,
                                                  {{at.x, at.y, at.z}, heading, {}, 1000, 1000, true, model});
        const standin::EntityRef d = game().spawn(standin::Kind::Ped, {{at.x, at.y, at.z}});
        game().set_model(d, kPedModel);
        game().put_in_seat(d, v, -1);
        return {v, d};
    }

    // Frames of `step` ms for `ms`, running `each_second` once a second (the ride
    // machine's cadence) from the first frame on.
    template <typename Each>
    void drive(ormel::u64 ms, Each each_second, ormel::u64 step = 100) {
        for (ormel::u64 t = 0; t < ms; t += step) {
            if (t % 1000 == 0)
                each_second();
            frame(step);
        }
    }

    static ormel::Vec3 vec(const standin::Vec& v) { return {v.x, v.y, v.z}; }
    static void expect_near(const ormel::Vec3& got, const ormel::Vec3& want, float within = 0.01f) {
        EXPECT_NEAR(got.x, want.x, within);
        EXPECT_NEAR(got.y, want.y, within);
        EXPECT_NEAR(got.z, want.z, within);
    }
    static float flat(const ormel::Vec3& a, const ormel::Vec3& b) { return ormel::math::distance_2d(a, b); }
    bool logged(const std::string& line) { return log_count(line) > 0; }
    bool logged_starting(const std::string& start) {
        for (const std::string& m : log())
            if (m.rfind(start, 0) == 0)
                return true;
        return false;
    }
};
