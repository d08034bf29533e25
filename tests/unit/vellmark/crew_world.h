// The stand-in world for the crew in it: the player hours after boot, the player's
// group known, the crew weapons in the item table, the mod's state and a roster, and
// the timers run between frames as the framework's tick does.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/unit/ormel/game/fixture_play.h"
#include "ormel-rt/game_build/world.h"
#include "ormel/game/entities/handles.h"
#include "ormel/schedule.h"
#include "vellmark/state/state_cell.h"

class CrewWorld : public GamePlayWorld {
protected:
    static constexpr ormel::u32 kK17 = 0x0000C017;
    static constexpr ormel::u32 kVf5 = 0x0000C0F5;
    static constexpr ormel::u32 kDuke = 0x0000D556;

    void SetUp() override {
        GamePlayWorld::SetUp();
        advance(5 * 3600 * 1000); // a clock hours after boot
        game().know_group(ormel::game_build::kPlayerGroup);
        game().add_weapon({kK17, 0x18D5FA97, 0xAB000011, "Klose K17"});
        game().add_weapon({kVf5, 0x18D5FA98, 0xAB000012, "Vom Feuer VF5"});
        game().add_weapon({kDuke, 0x18D5FA99, 0xAB000013, "Duke 556"});
        state_ = ormel::SharedModState::create();
        state_->cell().borrow()->loaded = true; // as the start leaves it
    }
    void TearDown() override {
        state_.reset();
        GamePlayWorld::TearDown();
    }

    ormel::ModStateCell& cell() { return state_->cell(); }
    const ormel::SharedModState& shared() { return *state_; }
    ormel::CallCtx ctx() { return ormel::CallCtx{context(), now()}; }

    ormel::Soldier& add_soldier(const std::string& name, ormel::u64 model = kPedModel, ormel::u8 cmb = 5) {
        auto s = cell().borrow();
        ormel::Soldier soldier;
        soldier.name = name;
        soldier.id = s->next_id++;
        soldier.model = model;
        soldier.cmb = cmb;
        s->soldiers.push_back(soldier);
        return s->soldiers.back();
    }

    // Frames of 16 ms with the due timers run, as long as `ms` lasts.
    void play(ormel::u64 ms) {
        for (ormel::u64 t = 0; t < ms; t += 16) {
            frame();
            play_frame(0);
            ormel::run_due_timers(context(), now());
        }
    }

    standin::EntityRef follower_ref(ormel::usize i) {
        const ormel::Handle h = cell().borrow()->followers.at(i).ped;
        return ref_of(ormel::ped_from_handle(h).value());
    }

    std::vector<std::string> texts(standin::ScreenText::Kind kind) {
        std::vector<std::string> out;
        for (const standin::ScreenText& t : game().screen_texts())
            if (t.kind == kind)
                out.push_back(t.text);
        return out;
    }
    std::vector<std::string> notifications() { return texts(standin::ScreenText::Kind::Notification); }
    std::vector<std::string> subtitles() { return texts(standin::ScreenText::Kind::Subtitle); }

    std::optional<ormel::SharedModState> state_;
};
