// The mod's own pieces in the stand-in game: the game's functions installed and linked, a
// mod context and a fresh mod state, the save counter at zero, and the notifications the
// game showed.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/unit/ormel/game/fixture_world.h"
#include "ormel/context.h"
#include "standin/game/image/game_imports.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/state/state_cell.h"

class ModWorld : public GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        standin::GameImports::install();
        host().fill();
        standin::link_game_image(ORMEL_LINK);
        ormel::set_link_pointer();
        context_ = std::make_unique<ormel::ModCell>(std::string("ormel-vellmark"));
        state_ = ormel::SharedModState::create();
        state_->cell().borrow()->loaded = true; // as the start leaves it
        ormel::testing_only::reset_mod_state_saves();
    }
    void TearDown() override {
        state_.reset();
        context_.reset();
        GameWorld::TearDown();
    }

    ormel::CallCtx ctx() { return ormel::CallCtx{*context_, ormel::now_ms()}; }
    ormel::ModStateCell& cell() { return state_->cell(); }
    std::vector<std::string> notifications() {
        std::vector<std::string> out;
        for (const standin::ScreenText& t : game().screen_texts())
            if (t.kind == standin::ScreenText::Kind::Notification)
                out.push_back(t.text);
        return out;
    }

    std::unique_ptr<ormel::ModCell> context_;
    std::optional<ormel::SharedModState> state_;
};
