// The prompt task's step of the crew speech queue with 24 lines waiting: the wait
// check alone (the line playing has time left), and a line taken and said each run.
#include <benchmark/benchmark.h>

#include "ormel/context.h"
#include "ormel/game/entities/handles.h"
#include "standin/game/game.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/native_host.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/talk/crew_speech.h"

namespace {

using namespace ormel;

struct SpeechWorld {
    SpeechWorld() {
        host.fill();
        standin::GameImports::install();
        standin::link_game_image(ORMEL_LINK);
        player = world.spawn(standin::Kind::Ped, {{100, 200, 10}});
        world.set_player(&player);
        speaker =
            script_handle(Ped::of_object(world.spawn(standin::Kind::Ped, {{104, 200, 10}}).object).value()).value();
        register_crew_speech_style(CallCtx{context, 0}, 1);
    }
    void fill(TalkState& talk) {
        while (talk.speech_queue.size() < kCrewSpeechChunksMax)
            talk.speech_queue.push_back(
                {std::nullopt, "Dre", "Right behind you, boss. Say the word.", true, 30, speaker, false, {2, 0}});
    }
    standin::NativeHost host;
    standin::Game world;
    standin::EntityRef player;
    ModCell context{std::string("ormel-vellmark")};
    Handle speaker;
};

void CrewSpeechQueueWaiting(benchmark::State& bench) {
    SpeechWorld w;
    TalkState talk;
    w.fill(talk);
    const u64 now = 10'000'000;
    talk.busy_until_ms = now + 1000;
    for (auto _ : bench)
        pump_speech_queue(w.context, now, talk, true);
    benchmark::DoNotOptimize(talk.speech_queue.size());
}
BENCHMARK(CrewSpeechQueueWaiting);

void CrewSpeechQueueLineDue(benchmark::State& bench) {
    SpeechWorld w;
    TalkState talk;
    u64 now = 10'000'000;
    for (auto _ : bench) {
        bench.PauseTiming();
        w.fill(talk);
        w.context.borrow()->local_events.clear();
        now += 10'000; // the last line's time is up; the rate window has moved on
        bench.ResumeTiming();
        pump_speech_queue(w.context, now, talk, true);
    }
}
BENCHMARK(CrewSpeechQueueLineDue);

} // namespace
