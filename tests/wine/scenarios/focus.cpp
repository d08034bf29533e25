// The real DLL in a focused game window: an idle frame asks GetAsyncKeyState only for
// the keys the mod's readers can look at, and a menu takes every code while it is open.
// Also the before-and-after timing of that frame (not a test: `./dev winbench` runs it).
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ormel-rt/game_build/input.h"
#include "standin/game/game.h"
#include "standin/game/image/game_image.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/win/user32_focus.h"
#include "standin/host/win/win_host.h"

namespace {

constexpr std::uint64_t kFrameMs = 7; // about 144 frames a second

// Maps and starts the DLL in a game with a player, so the start hook runs.
bool start_mod(winhost::Host& host) {
    if (!host.load())
        return false;
    standin::GameImports::install();
    standin::GameImage::instance().commit(ormel::game_build::kKeyStateHalvesOffset, 512);
    standin::GameImage::instance().commit(ormel::game_build::kKeyStateFlipIndexOffset, 4);
    standin::link_game_image(*host.link());
    host.game_input(1, 2, 3, 4); // start-up
    for (int i = 0; i < 20; ++i) {
        host.advance_ms(kFrameMs);
        host.game_input(1, 2, 3, 4);
    }
    return true;
}

void stop_mod(winhost::Host& host) {
    WCHECK_EQ(host.unload(), 0);
    host.release();
    host.clear_debug();
}

// GetAsyncKeyState calls of each of `frames` frames.
std::vector<std::uint64_t> calls_per_frame(winhost::Host& host, const winhost::User32Focus& user32, int frames) {
    std::vector<std::uint64_t> calls;
    for (int i = 0; i < frames; ++i) {
        const std::uint64_t before = user32.async_key_calls();
        host.advance_ms(kFrameMs);
        host.game_input(1, 2, 3, 4);
        calls.push_back(user32.async_key_calls() - before);
    }
    return calls;
}

struct Player {
    standin::Game world;
    standin::EntityRef ped = world.spawn(standin::Kind::Ped);
    Player() { world.set_player(&ped); }
};

} // namespace

WIN_SCENARIO(focused_frame_keys) {
    winhost::User32Focus user32;
    WCHECK(user32.installed());
    if (!user32.installed())
        return;
    Player player;
    user32.set_focused(true);
    WCHECK(start_mod(host));

    // Idle and focused: the bindings' keys and the modifier families, the same every frame.
    const std::vector<std::uint64_t> idle = calls_per_frame(host, user32, 50);
    WCHECK(std::all_of(idle.begin(), idle.end(), [&](std::uint64_t n) { return n == idle[0]; }));
    WCHECK(idle[0] >= 9 && idle[0] <= 32);

    // The menu asked for by name: open, it reads every code from 8 to 254.
    WCHECK_EQ(host.queue_action("menu"), 0);
    calls_per_frame(host, user32, 2);
    const std::vector<std::uint64_t> open = calls_per_frame(host, user32, 5);
    WCHECK(std::all_of(open.begin(), open.end(), [](std::uint64_t n) { return n == 247; }));
    WCHECK_EQ(host.queue_action("menu"), 0); // closed again; the hold runs out
    calls_per_frame(host, user32, 80);
    WCHECK_EQ(calls_per_frame(host, user32, 1)[0], idle[0]);

    // In the background the game's own key state serves: no call at all.
    user32.set_focused(false);
    const std::vector<std::uint64_t> background = calls_per_frame(host, user32, 10);
    WCHECK(std::all_of(background.begin(), background.end(), [](std::uint64_t n) { return n == 0; }));
    stop_mod(host);
}

namespace {

double now_us() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return double(c.QuadPart) * 1e6 / double(f.QuadPart);
}

struct Timing {
    std::vector<double> us_per_frame; // one per round
    std::uint64_t calls_per_frame = 0;
};

void time_frames(winhost::Host& host, winhost::User32Focus& user32, Timing& t, int frames) {
    if (!start_mod(host)) {
        WCHECK(false);
        return;
    }
    const std::uint64_t calls_before = user32.async_key_calls();
    const double start = now_us();
    for (int i = 0; i < frames; ++i) {
        host.advance_ms(kFrameMs);
        host.game_input(1, 2, 3, 4);
    }
    t.us_per_frame.push_back((now_us() - start) / frames);
    t.calls_per_frame = (user32.async_key_calls() - calls_before) / std::uint64_t(frames);
    stop_mod(host);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// ORMEL_BEFORE_DLL names the DLL built to read every code (the library before the
// interest set); the rounds alternate between it and the DLL under test.
void focused_frame_bench(winhost::Host& host) {
    const char* before_path = std::getenv("ORMEL_BEFORE_DLL");
    if (!before_path) {
        winhost::check_failed(__FILE__, __LINE__, "ORMEL_BEFORE_DLL names no DLL");
        return;
    }
    const int frames = std::getenv("ORMEL_BENCH_FRAMES") ? std::atoi(std::getenv("ORMEL_BENCH_FRAMES")) : 20000;
    winhost::User32Focus user32;
    WCHECK(user32.installed());
    if (!user32.installed())
        return;
    Player player;
    user32.set_focused(true);
    const std::filesystem::path after_path = host.options().dll_path;
    Timing before, after;
    for (int round = 0; round < 5; ++round) {
        host.options().dll_path = standin::utf8_path(before_path);
        time_frames(host, user32, before, frames);
        host.options().dll_path = after_path;
        time_frames(host, user32, after, frames);
    }
    const double b = median(before.us_per_frame), a = median(after.us_per_frame);
    std::printf("focused idle frame, real mod, %d frames x 5 rounds (median of rounds):\n", frames);
    std::printf("  every code:   %7.2f us per frame, %3llu GetAsyncKeyState calls\n", b,
                static_cast<unsigned long long>(before.calls_per_frame));
    std::printf("  interest set: %7.2f us per frame, %3llu GetAsyncKeyState calls\n", a,
                static_cast<unsigned long long>(after.calls_per_frame));
    std::printf("  ratio:        %7.2f x\n", b / a);
}

// Registered by hand: the test list takes only WIN_SCENARIO lines.
const winhost::ScenarioRegistrar g_bench("focused_frame_bench", focused_frame_bench);

} // namespace
