/*
 * Has one ped say a line twice, first as a bubble over his head and then as a subtitle, and
 * compares the frame texts the speech movie received with the exact strings expected. Requests go
 * straight into the framework's speech board, and playing frames carries them to the movie. The
 * speech mode is changed in the running settings and set to 0 again before the result is judged.
 */
#include "standin/demo/demo_speech.h"

#include <cstdio>
#include <string>

#include "ormel-rt/host/log.h"
#include "ormel/events/speech_request.h"
#include "ormel/runtime.h"
#include "ormel/speech/board.h"

namespace standin {

namespace {

using namespace ormel;

void say(const char* text) {
    std::printf("demo: %s\n", text);
    std::fflush(stdout);
}

// The movie's frame text with its fields shown apart.
void print_frame(const std::string& frame) {
    std::string shown;
    for (char c : frame)
        shown += c == '\t' ? std::string(" | ") : c == '\r' ? std::string(" / ") : std::string(1, c);
    std::printf("demo:   speech movie frame: %s\n", shown.empty() ? "(empty)" : shown.c_str());
    std::fflush(stdout);
}

void say_line(Game& world, const EntityRef& ped, const char* text) {
    SpeechRequest r;
    r.kind = SpeechRequest::Kind::Say;
    r.entity = ped.object;
    r.handle = world.pool_handle(ped);
    r.text = text;
    r.speaker = "Rico";
    r.colour = 0x9FC3EA;
    r.duration = 2;
    r.priority = 1;
    // As the events pump hands a received "ormel.speech" event to the board.
    admit_speech_request(runtime_cell().state->speech.board, r, "ormel-vellmark", now_ms(), true);
}

} // namespace

bool demo_speech(Game& world, const std::function<void()>& frame) {
    auto frames = [&](u64 ms) {
        for (u64 t = 0; t < ms; t += 16)
            frame();
    };
    world.set_camera(0, {{0, 0, 2.02f}, {0, 0, 0}, 50});
    EntityRef rico = world.spawn(Kind::Ped, EntitySpec{{0, 5, 1}});
    world.set_head_offset(rico, {0, 0, 0.7f});

    say("Rico, 5 m in front of the camera, says \"Get in the car.\" (a bubble over his head)");
    say_line(world, rico, "Get in the car.");
    frames(400);
    // No frame yet gives an empty text, which fails the comparison at the end.
    const std::string bubble = world.speech_frames().empty() ? "" : world.speech_frames().back();
    print_frame(bubble);
    frames(2000);
    print_frame(world.speech_frames().back());

    say("the player turns bubbles off (speech.mode = \"subtitle\"); Rico says it again");
    runtime_cell().state->settings.speech_mode = 2;
    // With the 2400 ms already played, the second request comes about 7400 ms after the first.
    frames(5000); // past the 6 s he remembers a line
    say_line(world, rico, "Get in the car.");
    frames(400);
    const std::string subtitle = world.speech_frames().back();
    print_frame(subtitle);
    frames(2000);
    runtime_cell().state->settings.speech_mode = 0;
    world.remove(rico);

    // 10470378 is 0x9FC3EA, the colour set in say_line, in decimal. The two frames differ in the
    // leading b or s and in the second number after it, 540 for the bubble and 885 for the
    // subtitle.
    const bool worked = bubble == "b\t960\t540\t100\t100\t10470378\t168\t70\t22\tRico\tGet in the car." &&
                        subtitle == "s\t960\t885\t100\t100\t10470378\t168\t70\t22\tRico\tGet in the car.";
    if (!worked)
        say("speech did not behave");
    return worked;
}

} // namespace standin
