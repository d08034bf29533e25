// Speech drawing under Windows, the runtime driven through its hook: a line said over
// a ped's head reaches the stand-in's speech movie as the frame text of a bubble, an
// empty frame follows its end, and unload leaves the scene stopped for a later copy.
#include <string>
#include <vector>

#include "ormel-rt/host/link.h"
#include "ormel-rt/host/log.h"
#include "ormel/events/speech_request.h"
#include "ormel/runtime.h"
#include "ormel/speech/board.h"
#include "ormel/speech/speech_draw.h"
#include "standin/game/game.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/register_probe.h"
#include "standin/host/win/win_host.h"

extern "C" ORMEL_MSABI ormel::i32 ormel_unload();
extern "C" ORMEL_MSABI ormel::u64 ormel_input_hook();

WIN_SCENARIO(speech_draw) {
    using namespace ormel;
    winhost::link_in_process(host);
    standin::Game game;
    standin::GameImports::install();
    standin::link_game_image(ORMEL_LINK);
    auto me = game.spawn(standin::Kind::Ped, {{0, -3, 0}});
    game.set_player(&me);
    // The position 960, 540 in the frame text expected below rests on these numbers: a level
    // camera at height 2.02, and Rico 5 m along y with his head at 1 + 0.7 = 1.7.
    game.set_camera(0, {{0, 0, 2.02f}, {0, 0, 0}, 50});
    auto rico = game.spawn(standin::Kind::Ped, {{0, 5, 1}});
    game.set_head_offset(rico, {0, 0, 0.7f});
    ORMEL_LINK.hook_continuation = reinterpret_cast<u64>(&standin_probe_handler);
    testing_only::set_registration([](Registrar&) {});

    ProbeRegs regs{1, 2, 3, 4, 0, 0, 0, 0};
    void* hook = reinterpret_cast<void*>(&ormel_input_hook);
    // Each step runs the hook first, then moves the game and the clock by 16 ms. A span is rounded
    // up to whole steps: 400 ms is 25 hook calls, 2000 ms is 125.
    auto frames = [&](u64 ms) {
        for (u64 t = 0; t < ms; t += 16) {
            standin_probe_call(&regs, hook);
            game.step(16);
            host.advance_ms(16);
        }
    };
    frames(64);
    WCHECK(runtime_cell().tag == RuntimeTag::Running);
    // The steps below reach through `state`, so a runtime that did not start ends the scenario
    // here.
    if (runtime_cell().tag != RuntimeTag::Running)
        return;

    SpeechRequest say;
    say.kind = SpeechRequest::Kind::Say;
    say.entity = rico.object;
    say.handle = game.pool_handle(rico);
    say.text = "Get in the car.";
    say.speaker = "Rico";
    say.colour = 0x9FC3EA;
    // In seconds: the 400 ms of frames that follow leave the line up, and the 2000 ms after them
    // bring it to 2400 ms, past its end.
    say.duration = 2;
    say.priority = 1;
    admit_speech_request(runtime_cell().state->speech.board, say, "ormel-vellmark", now_ms(), true);
    frames(400);
    const std::vector<std::string> drawn = game.speech_frames();
    WCHECK(!drawn.empty());
    // back() on an empty vector is undefined, hence the guard. The colour reaches the frame text
    // in decimal: 0x9FC3EA is 10470378.
    if (!drawn.empty())
        WCHECK(drawn.back() == "b\t960\t540\t100\t100\t10470378\t168\t70\t22\tRico\tGet in the car.");
    frames(2000);
    WCHECK(game.speech_frames().back() == "");

    WCHECK_EQ(ormel_unload(), 0);
    WCHECK_EQ(game.calls_named("stop_player").size(), std::size_t{1});
    // Unload stops the player once but the scene itself stays in the list.
    WCHECK_EQ(game.movie_scenes().size(), std::size_t{1});
    testing_only::set_registration(nullptr);
}
