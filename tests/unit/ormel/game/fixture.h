// A fixture with the stand-in game and Windows in place: the host's block filled,
// the game image's import slots filled and linked, the stand-in system modules
// loaded, and the link pointer set as start-up sets it.
#pragma once

#include <memory>
#include <string_view>

#include "tests/unit/host_fixture.h"
#include "ormel-rt/host/files.h"
#include "ormel-rt/windows/win32.h"
#include "standin/game/image/game_image.h"
#include "standin/game/image/game_imports.h"
#include "standin/system_modules/windows_modules.h"

class GameFixture : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        link_game();
    }
    void TearDown() override {
        windows_.reset();
        ormel::testing_only::reset_win32_cells();
        standin::GameImage::instance().reset();
        HostFixture::TearDown();
    }

    // A fresh host made from `options`, then the game and Windows as in SetUp.
    void reinstall(standin::HostOptions options, standin::WindowsOptions windows = {}) {
        install(std::move(options));
        link_game(windows);
    }

    void link_game(standin::WindowsOptions windows = {}) {
        windows_.reset();
        ormel::testing_only::reset_win32_cells();
        standin::GameImage::instance().reset();
        standin::GameImports::install();
        standin::link_game_image(ORMEL_LINK);
        ormel::set_link_pointer();
        windows_ = std::make_unique<standin::WindowsModules>(windows);
    }

    standin::WindowsModules& windows() { return *windows_; }

    // A Windows path inside the stand-in game folder.
    static std::u16string game_path(std::string_view tail) { return ormel::wide_path(standin::kGameFolder, tail); }

    std::unique_ptr<standin::WindowsModules> windows_;
};
