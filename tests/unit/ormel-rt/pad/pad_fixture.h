// A fixture for pad input: the stand-in game (its image written) and Windows in place, the game window
// in front, and the pad cells as at load (XInput and GameInput not yet looked up).
#pragma once

#include <unistd.h>

#include <memory>
#include <vector>

#include "ormel-rt/bus/block.h"
#include "ormel-rt/pad/poll.h"
#include "standin/game/game.h"
#include "standin/system_modules/gameinput_module.h"
#include "standin/system_modules/xinput_modules.h"
#include "tests/unit/ormel/game/fixture.h"

class PadFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        game_ = std::make_unique<standin::Game>();
        ormel::testing_only::reset_pad_cells();
        focus(true);
    }
    void TearDown() override {
        ormel::testing_only::forget_bus_block();
        gameinput_.reset();
        xinput_.reset();
        ormel::testing_only::reset_pad_cells();
        game_.reset();
        GameFixture::TearDown();
    }

    // New stand-in Windows modules (no load requests yet), the game window in front.
    void fresh_windows(standin::WindowsOptions options = {}) {
        xinput_.reset();
        windows_.reset();
        ormel::testing_only::reset_win32_cells();
        windows_ = std::make_unique<standin::WindowsModules>(options);
        focus(true);
    }

    void focus(bool game_in_front) {
        windows().set_window_owner(&window_, 7, game_in_front ? ormel::u32(getpid()) : ormel::u32(getpid()) + 1);
        windows().set_foreground_window(&window_);
    }

    standin::XInputModules& xinput(std::vector<standin::XInputLibrary> libraries = {standin::XInputLibrary{}}) {
        xinput_.reset();
        xinput_ = std::make_unique<standin::XInputModules>(std::move(libraries));
        return *xinput_;
    }

    standin::GameInput& gameinput(bool exports_create = true) {
        gameinput_.reset();
        gameinput_ = std::make_unique<standin::GameInputModule>(exports_create);
        return gameinput_->gameinput();
    }

    // A block that only carries the words pad input reads, remembered as the bus.
    ormel::bus::Block& bus() {
        if (!bus_) {
            bus_ = std::make_unique<ormel::bus::Block>();
            ormel::remember_bus_block(bus_.get());
        }
        return *bus_;
    }

    standin::Game& game() { return *game_; }

    int window_ = 0;
    std::unique_ptr<standin::Game> game_;
    std::unique_ptr<standin::XInputModules> xinput_;
    std::unique_ptr<standin::GameInputModule> gameinput_;
    std::unique_ptr<ormel::bus::Block> bus_;
};
