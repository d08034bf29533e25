// The stand-in world with a few models, a player and a mod context, and a frame that
// steps the world and runs the context's upkeep of requests, vehicle set-ups and seats
// as the tick does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/unit/ormel/game/fixture_world.h"
#include "ormel-rt/host/log.h"
#include "ormel/context.h"
#include "ormel/game/entities/removal.h"
#include "ormel/game/tasks/seating.h"
#include "ormel/game/spawning/spawn.h"
#include "ormel/game/spawning/streaming.h"

class GameSpawnWorld : public GameWorld {
public:
    // Everything is open to the cases of table-driven tests.
    using GameWorld::entity;
    using GameWorld::game;

    static constexpr ormel::u64 kPedModel = 0x0000000012345678;
    static constexpr ormel::u64 kCarModel = 0x00000000CA7CA7CA;
    static constexpr ormel::u64 kBusModel = 0x00000000B0B0B0B0;
    static constexpr ormel::u64 kCrateModel = 0x000000000C0C0C0C;
    static constexpr ormel::u64 kStuckPedModel = 0x00000000DEADDEAD; // never streams in
    static constexpr ormel::u64 kNoSuchModel = 0x00000000FFFF0001;

protected:
    void SetUp() override {
        GameWorld::SetUp();
        ormel::testing_only::reset_spawned_list();
        context_ = std::make_unique<ormel::ModCell>(std::string("ormel-vellmark"));
        game().add_model({kPedModel, standin::ModelKind::Ped});
        game().add_model({kCarModel, standin::ModelKind::Vehicle, 2, false, 3, 4});
        game().add_model({kBusModel, standin::ModelKind::Vehicle, 2, false, 20, 2});
        game().add_model({kCrateModel, standin::ModelKind::Object});
        game().add_model({kStuckPedModel, standin::ModelKind::Ped, standin::kNever});
        player_ = game().spawn(standin::Kind::Ped, {{100, 200, 10}});
        game().set_player(&player_);
    }
    void TearDown() override {
        context_.reset();
        ormel::testing_only::reset_spawned_list();
        GameWorld::TearDown();
    }

public:
    ormel::ModCell& context() { return *context_; }
    // Room in the context's lists, so that the host's allocation count shows only
    // what the game access layer itself holds.
    void reserve_lists() {
        auto ctx = context().borrow();
        ctx->model_requests.reserve(8);
        ctx->vehicle_setups.reserve(8);
        ctx->pending_seats.reserve(8);
        ctx->pending_outfits.reserve(8);
    }
    static ormel::u64 now() { return ormel::now_ms(); }

    // One frame of `ms`: the world and the clock move, then the frame upkeep runs.
    void frame(ormel::u64 ms = 16) {
        advance(ms);
        upkeep();
    }
    void upkeep() {
        auto ctx = context().borrow();
        ormel::release_unused_model_requests(*ctx, now());
        ormel::drain_vehicle_setups(*ctx, now());
        ormel::drain_pending_seats(*ctx, now());
    }

    // Retries through frames while the model streams in.
    template <typename Spawn>
    auto spawn_when_loaded(Spawn spawn) {
        auto r = spawn();
        for (int i = 0; i < 20 && r.is_error() && r.error().kind() == ormel::ErrorKind::ModelStreaming; ++i) {
            frame();
            r = spawn();
        }
        return r;
    }
    ormel::Ped new_ped(ormel::Vec3 at = {110, 200, 10}) {
        return spawn_when_loaded([&] { return ormel::spawn_ped(context(), now(), kPedModel, at, 0); }).value();
    }
    ormel::Vehicle new_vehicle(ormel::u64 model = kCarModel, ormel::Vec3 at = {105, 200, 10}) {
        return spawn_when_loaded([&] { return ormel::spawn_vehicle(context(), now(), model, at, 0); }).value();
    }
    standin::EntityRef ref_of(const ormel::Entity& e) { return game().entity_of(e.object).value(); }

    std::vector<std::string> log() const { return log_messages(*host_); }
    std::size_t log_count(const std::string& line) const {
        std::size_t n = 0;
        for (const std::string& m : log())
            n += m == line;
        return n;
    }

    std::unique_ptr<ormel::ModCell> context_;
    standin::EntityRef player_;
};
