// A stand-in host with the stand-in game installed and its base in the link
// block; the world is stepped together with the virtual clock.
#pragma once

#include <memory>

#include "tests/unit/host_fixture.h"
#include "ormel-rt/windows/win32.h"
#include "ormel/game/entities/entity.h"
#include "standin/game/game.h"

class GameWorld : public HostFixture {
protected:
    // The import slots the library looked up are cached for the process: a test before
    // this one that had none must not leave this one without them.
    void SetUp() override {
        HostFixture::SetUp();
        ormel::testing_only::reset_win32_cells();
        make_game({});
    }
    void TearDown() override {
        EXPECT_EQ(game().foreign_thread_calls(), 0u);
        // Nothing of the library may still read the game (the mod's latch thread) once it is gone.
        reset_cells();
        game_.reset();
        ORMEL_LINK.image_base = 0;
        ormel::testing_only::reset_win32_cells();
        HostFixture::TearDown();
    }

    void make_game(standin::GameOptions options) {
        game_.reset();
        game_ = std::make_unique<standin::Game>(std::move(options));
        ORMEL_LINK.image_base = game_->base();
    }

    standin::Game& game() { return *game_; }

    void advance(ormel::u64 ms) {
        host().advance_ms(ms);
        game().step(ms);
    }

    static ormel::EntityKind kind_of(const standin::EntityRef& e) { return static_cast<ormel::EntityKind>(e.kind); }

    // The library's reference to a stand-in entity, as a lookup makes it; its pool
    // handle is the one the stand-in packed.
    static ormel::Entity entity(const standin::EntityRef& e) {
        auto found = ormel::entity_of_object(kind_of(e), e.object);
        EXPECT_TRUE(found.has_value());
        if (found) {
            EXPECT_EQ(found->handle, standin::Game::current()->pool_handle(e));
        }
        return found.value_or(ormel::Entity{});
    }
    static ormel::Ped ped(const standin::EntityRef& e) {
        const ormel::Ped p = ormel::Ped::of_object(e.object).value();
        EXPECT_EQ(p.handle(), standin::Game::current()->pool_handle(e));
        return p;
    }
    static ormel::Vehicle vehicle(const standin::EntityRef& e) {
        const ormel::Vehicle v = ormel::Vehicle::of_object(e.object).value();
        EXPECT_EQ(v.handle(), standin::Game::current()->pool_handle(e));
        return v;
    }

    std::unique_ptr<standin::Game> game_;
};
