// The running framework in the stand-in game with a camera and peds to talk: lines
// go onto the speech board as the events pump admits them, and each frame steps the
// game and calls the hook.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tests/unit/ormel/movie/movie_fixture.h"
#include "ormel/events/speech_request.h"
#include "ormel/runtime.h"
#include "ormel/speech/board.h"
#include "ormel/speech/speech_draw.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/register_probe.h"

extern "C" ORMEL_MSABI ormel::u64 ormel_input_hook();
extern "C" ORMEL_MSABI ormel::i32 ormel_unload();

class SpeechDrawWorld : public MovieWorld {
protected:
    // The camera looks along +y from its eye height, so a ped at (x, d, kFeet) has its
    // speech anchor (0.32 m above the head) d metres ahead.
    static constexpr float kFeet = 1.0f;
    static constexpr float kHead = 0.7f;
    static constexpr float kEye = kFeet + kHead + 0.32f;

    void SetUp() override {
        MovieWorld::SetUp();
        ormel::testing_only::set_registration([](ormel::Registrar&) {});
        standin::GameImports::install();
        host().fill();
        standin::link_game_image(ORMEL_LINK);
        host().set_continuation(reinterpret_cast<ormel::u64>(&standin_probe_handler));
        player_ = game().spawn(standin::Kind::Ped, {{0, -3, 0}});
        game().set_player(&player_);
        game().set_camera(0, {{0, 0, kEye}, {0, 0, 0}, 50});
        hook();
        ASSERT_EQ(ormel::runtime_cell().tag, ormel::RuntimeTag::Running);
        // An hour after boot, as a real clock is.
        tick(3600 * 1000);
    }
    void TearDown() override {
        ormel::testing_only::set_registration(nullptr);
        MovieWorld::TearDown();
    }
    static void hook() {
        ProbeRegs in{1, 2, 3, 4, 0, 0, 0, 0};
        standin_probe_call(&in, reinterpret_cast<void*>(&ormel_input_hook));
    }
    void tick(ormel::u64 ms = 16) {
        advance(ms);
        hook();
    }
    void ticks(ormel::u64 ms) {
        for (ormel::u64 t = 0; t < ms; t += 16)
            tick();
    }
    ormel::RuntimeState& state() { return *ormel::runtime_cell().state; }

    standin::EntityRef talker(float x, float y) {
        const standin::EntityRef ped = game().spawn(standin::Kind::Ped, {{x, y, kFeet}});
        game().set_head_offset(ped, {0, 0, kHead});
        return ped;
    }

    static ormel::Ped ped_of(const standin::EntityRef& e) { return ormel::Ped::of_object(e.object).value(); }

    // A line said by the ped, as the events pump admits it.
    void say(const standin::EntityRef& ped, std::string text, ormel::u8 priority = 1, ormel::u8 mode = 0,
             std::string speaker = "") {
        ormel::SpeechRequest r;
        r.kind = ormel::SpeechRequest::Kind::Say;
        r.entity = ped.object;
        r.handle = game().pool_handle(ped);
        r.text = std::move(text);
        r.speaker = std::move(speaker);
        r.colour = 0x9FC3EA;
        r.duration = 4;
        r.mode = mode;
        r.priority = priority;
        ormel::admit_speech_request(state().speech.board, r, "ormel-vellmark", ormel::now_ms(), true);
    }

    std::vector<std::string> frames() { return game().speech_frames(); }
    std::string last_frame() {
        const auto f = frames();
        return f.empty() ? std::string("(none)") : f.back();
    }
    // The frame's lines, each split into its 11 fields.
    static std::vector<std::vector<std::string>> lines_of(const std::string& frame) {
        std::vector<std::vector<std::string>> out;
        for (std::size_t at = 0; !frame.empty() && at <= frame.size();) {
            std::size_t end = frame.find('\n', at);
            end = end == std::string::npos ? frame.size() : end;
            std::vector<std::string> fields;
            for (std::size_t f = at; f <= end;) {
                std::size_t tab = frame.find('\t', f);
                tab = tab == std::string::npos || tab > end ? end : tab;
                fields.push_back(frame.substr(f, tab - f));
                f = tab + 1;
            }
            out.push_back(fields);
            at = end + 1;
        }
        return out;
    }
    bool logged(std::string_view line) const { return log_count(line) > 0; }
    bool logged_starting(std::string_view start) const {
        for (const std::string& l : log_messages(*host_))
            if (l.rfind(start, 0) == 0)
                return true;
        return false;
    }

    standin::EntityRef player_;
};
