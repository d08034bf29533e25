// The mod's controls in the stand-in game: the four prompt actions' records in the mod's
// context, the game's pad 0 and keys to press, the latch word to fill as the latch thread
// would (the thread itself runs in the threaded tests only), and the timed tasks to run.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "tests/unit/vellmark/requests/favours_world.h"
#include "ormel-rt/bus/prompt_table.h"
#include "ormel-rt/pad/pad_state.h"
#include "ormel-rt/pad/poll.h"
#include "ormel/prompts/button_prompts.h"
#include "ormel-rt/windows/win32.h"
#include "standin/game/image/game_imports.h"
#include "standin/game/layout/pads.h"
#include "vellmark/controls/controls.h"
#include "vellmark/state/mod_state.h"

class ControlsWorld : public FavoursWorld {
protected:
    void SetUp() override {
        FavoursWorld::SetUp();
        // The game's pads and keys are read through the linked block, the saves go through the
        // game's file imports.
        standin::GameImports::install();
        standin::link_game_image(ORMEL_LINK);
        ormel::set_link_pointer();
        ormel::testing_only::reset_win32_cells();
        ormel::testing_only::reset_pad_latch();
        ormel::testing_only::reset_pad_cells();
        ormel::set_prompt_style_setting(ormel::PromptStyleSetting::Auto);
        auto c = context().borrow();
        c->prompts.records = {{"ostrel_yes", {}, "Y", 5, 3, 70},
                              {"ostrel_no", {}, "N", 6, 2, 70},
                              {"ostrel_chat", {}, "K", 7, 1, 55},
                              {"ostrel_stop", {}, "Space", 8, 6, 56}};
    }
    void TearDown() override {
        ormel::testing_only::reset_pad_latch();
        ormel::testing_only::reset_pad_cells();
        ormel::set_prompt_style_setting(ormel::PromptStyleSetting::Auto);
        FavoursWorld::TearDown();
    }

    // The latch as a running thread leaves it, without the thread: the tests fill the word.
    static void latch_runs() { ormel::pad_latch().state.store(ormel::pad_latch_state::kRunning); }
    static void latch(ormel::u16 bits) { ormel::pad_latch().latched.fetch_or(bits); }
    static ormel::u16 latched() { return ormel::pad_latch().latched.load(); }

    // The game's pad 0 holding these XInput buttons (0: a connected pad at rest).
    void hold(ormel::u16 buttons) {
        namespace b = standin::layout::pads::button;
        namespace pb = ormel::pad_button;
        constexpr std::pair<ormel::u16, std::uint32_t> kBits[] = {{pb::DPadUp, b::Up},
                                                                  {pb::DPadDown, b::Down},
                                                                  {pb::DPadLeft, b::Left},
                                                                  {pb::DPadRight, b::Right},
                                                                  {pb::LB, b::LeftShoulder},
                                                                  {pb::RB, b::RightShoulder},
                                                                  {pb::A, b::A},
                                                                  {pb::B, b::B},
                                                                  {pb::X, b::X},
                                                                  {pb::Y, b::Y},
                                                                  {pb::View, b::View},
                                                                  {pb::Menu, b::Menu}};
        std::uint32_t record = 0;
        for (auto [xinput, bit] : kBits)
            if (buttons & xinput)
                record |= bit;
        game().set_pad_record(0, standin::GamePadRecord{record});
    }
    void key(std::uint8_t vk, bool down) { game().set_key(vk, down); }

    // One run of a task now, then the clock on to the task's next run.
    ormel::TimerAnswer shortcuts() {
        ormel::TimerAnswer a = ormel::pad_shortcuts_task(ctx(), shared(), now());
        advance(50);
        return a;
    }
    ormel::TimerAnswer prompts() {
        ormel::TimerAnswer a = ormel::publish_prompts_task(ctx(), shared(), now());
        advance(250);
        return a;
    }

    void open_request(ormel::u64 age_ms, ormel::RequestKind kind = ormel::RequestKind::Lawyer, ormel::u32 cost = 2500) {
        ormel::CrewRequest r;
        r.requester_name = "Rico";
        r.created_ms = now() - age_ms;
        r.kind = kind;
        r.cost = cost;
        cell().borrow()->open_request = r;
    }
    void ride_window(ormel::u64 ms) {
        auto s = cell().borrow();
        s->ride_chat.driver = "Marco";
        s->ride_chat.window_end_ms = now() + ms;
        s->talks_left = 3;
        s->pull_over.name = "Luxury SUV";
        s->pull_over.until_ms = now() + ms;
    }

    // The texts of this mod's live prompts on its own table, by action name.
    std::vector<std::string> live_prompts() {
        std::vector<std::string> out;
        auto c = context().borrow_shared();
        if (!c->prompts.local_table)
            return out;
        for (const ormel::PromptRow& r : ormel::live_prompt_slots(*c->prompts.local_table, now()))
            for (const ormel::PromptRecord& rec : c->prompts.records)
                if (rec.button() == r.button)
                    out.push_back(rec.action_name + ": " + r.text);
        std::sort(out.begin(), out.end());
        return out;
    }

    ormel::usize logged(std::string_view line) {
        const std::vector<std::string> lines = log_messages(host());
        return static_cast<ormel::usize>(std::count(lines.begin(), lines.end(), line));
    }
};
