// The phone app as a player meets it: the surface host starts beside the game, the
// player takes the phone out and the app opens; its first message reaches the page
// and the page's answer reaches the app; pad A on the phone is a select for the
// page; putting the phone away closes the app.
#include "standin/demo/demo_phone_surface.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>

#include "standin/host/win/win_host.h"
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "standin/host/native_host.h"
// POSIX leaves this declaration to the program; start_host passes it on so the host process
// inherits the game's environment.
extern char** environ;
#endif

#include "ormel-rt/host/log.h"
#include "ormel-rt/pad/poll.h"
#include "ormel-rt/pad/pad_state.h"
#include "ormel-rt/surface/cells.h"
#include "ormel-rt/surface/json.h"
#include "ormel-rt/surface/surface.h"
#include "ormel/runtime.h"

namespace standin {

namespace {

using namespace ormel;

constexpr u8 kVkTab = 0x09;

// Filled by on_message and watched by demo_phone_surface, which expects exactly one entry at the
// end, so a repeated answer fails the step as surely as no answer.
std::vector<std::string> g_page_said;
int g_opened = 0;
int g_closed = 0;

class DemoPhoneApp final : public PhoneApp {
public:
    PhoneAppDescriptor descriptor() override { return {"demo_crew", "Crew Phone", std::nullopt, 512, 1024}; }
    PhonePageSource page() override {
        return {PhonePageSource::Kind::Inline, "<!doctype html><title>Crew Phone</title><p id=crew>Crew: 0</p>"};
    }
    Status on_open(const CallCtx&, u8&) override {
        ++g_opened;
        log_line("demo: the phone app opened; it sends the page the crew count");
        // json_escape puts a backslash before the quotes inside the title, so they do not end the
        // JSON string early. The host runs with --echo, so these same bytes are what on_message
        // must get back.
        surface_send_message("{\"type\":\"state\",\"crew\":3,\"title\":\"" + json_escape("Crew \"Phone\"") + "\"}");
        return {};
    }
    Status on_message(const CallCtx&, u8&, std::string_view m) override {
        g_page_said.emplace_back(m);
        log_fmt("demo: the page said {} (crew field: {})", m, json_field(m, "crew").value_or(-1));
        return {};
    }
    Status on_tick(const CallCtx&, u8&) override { return {}; }
    Status on_close(const CallCtx&) override {
        ++g_closed;
        log_line("demo: the phone app closed");
        return {};
    }
};

// The host's own lines, as it printed them.
std::vector<std::string> host_lines(const std::string& log) {
    // A log that does not exist yet gives no lines rather than an error, so callers can poll while
    // the host is still starting.
    std::ifstream in(log);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// rfind with position 0 matches at the start of a line alone. The log is read again on each call,
// which is how a polling caller sees lines the host has added since.
bool host_said(const std::string& log, const std::string& prefix) {
    for (const std::string& l : host_lines(log))
        if (l.rfind(prefix, 0) == 0)
            return true;
    return false;
}

void real_sleep_ms(int ms) {
#if defined(_WIN32)
    Sleep(static_cast<DWORD>(ms));
#else
    usleep(static_cast<useconds_t>(ms) * 1000);
#endif
}

#if defined(_WIN32)
using UnixNameFn = char*(CDECL*)(const wchar_t*);
std::string unix_path(const std::wstring& windows_path) {
    // Wine's kernel32 exports this function and Windows' own does not, so it is looked up at run
    // time; without it the path comes back empty.
    auto fn = reinterpret_cast<UnixNameFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* name = fn ? fn(windows_path.c_str()) : nullptr;
    if (name == nullptr)
        return {};
    std::string out(name);
    // Wine allocates the name on the process heap and leaves it to the caller to free, so it is
    // copied first.
    HeapFree(GetProcessHeap(), 0, name);
    return out;
}
std::string game_dir() { return unix_path(winhost::current_host()->game_dir()); }
#else
std::string game_dir() { return NativeHost::current()->game_dir() + "/"; }
#endif

// The stand-in surface host as a process of its own; stopped through its stop file.
bool start_host(const std::string& dir) {
    // exec makes the shell become the host instead of staying as its parent. The quotes keep a
    // folder with spaces in one argument, and the run time of 20000 ms is there for a demo that
    // ends before it writes the stop file.
    const std::string args = std::string("exec '") + ORMEL_SURFACE_HOST + "' --region '" + dir +
                             "phone_surface.shm' --stop-file '" + dir + "surface_host.stop' --echo --run-ms 20000 > '" +
                             dir + "surface_host.log' 2>&1";
    // A stop file left from an earlier run would tell the new host to stop at once.
    std::remove((dir + "surface_host.stop").c_str());
#if defined(_WIN32)
    std::wstring cmd = L"/bin/sh -c \"" + std::wstring(args.begin(), args.end()) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
#else
    pid_t pid = 0;
    const char* argv[] = {"/bin/sh", "-c", args.c_str(), nullptr};
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return false;
    // The host ends on its stop file or after its run time; nobody waits for it.
    signal(SIGCHLD, SIG_IGN);
    return true;
#endif
}

void stop_host(const std::string& dir) {
    // The temporary stream closes at the end of this statement, so the file is written before the
    // wait begins. The wait gives up after 2000 sleeps of 5 ms, about 10 s.
    std::ofstream(dir + "surface_host.stop") << "stop";
    for (int i = 0; i < 2000 && !host_said(dir + "surface_host.log", "host: down"); ++i)
        real_sleep_ms(5);
}

} // namespace

std::unique_ptr<PhoneApp> demo_phone_app() { return std::make_unique<DemoPhoneApp>(); }

bool demo_phone_surface(Game& world, const std::function<void()>& frame) {
    std::printf("demo: the phone app: the surface host starts as its own process beside the game\n");
    const std::string dir = game_dir();
    const std::string log = dir + "surface_host.log";
    if (!surface_cells().active.load() || !start_host(dir)) {
        std::printf("demo:   the phone surface is not mapped or the host did not start\n");
        return false;
    }
    // Frames run in real time here: the host is another process with its own clock.
    auto play_until = [&](auto done) {
        // At most 1000 rounds with 2 ms of sleep, so about 2 s or more before giving up. The
        // condition is asked once more after the loop, so a success on the last frame counts.
        for (int i = 0; i < 1000 && !done(); ++i) {
            frame();
            real_sleep_ms(2);
        }
        return done();
    };
    const bool up = play_until([] { return surface_host_up(); });
    std::printf("demo: the host is up; the player takes the phone out and picks the app with Tab\n");
    // The game draws its phone every frame from now on.
    auto drawn_frame = [&] {
        // The stamp goes in before the frame so the framework sees a phone drawn just now; frames
        // without it are how the phone is later put away.
        surface_cells().last_drew_ms = now_ms();
        frame();
    };
    drawn_frame();
    world.set_key(kVkTab, true);
    drawn_frame();
    drawn_frame();
    world.set_key(kVkTab, false);
    auto play_drawn_until = [&](auto done) {
        for (int i = 0; i < 1000 && !done(); ++i) {
            drawn_frame();
            real_sleep_ms(2);
        }
        return done();
    };
    const bool answered = play_drawn_until([] { return !g_page_said.empty(); });
    std::printf("demo: the player presses A on the pad: the page gets a select\n");
    set_simulated_pad_buttons(pad_button::A, now_ms() + 20);
    // The space after the 4 keeps a longer number such as 40 from matching.
    const bool selected = play_drawn_until([&] { return host_said(log, "host: command 11 4 "); });
    std::printf("demo: the player puts the phone away\n");
    // Twenty plain frames of 16 ms leave the draw stamp about 320 ms old, which is what closes the
    // app before the host is stopped.
    for (int i = 0; i < 20; ++i)
        frame();
    stop_host(dir);
    std::printf("demo: the surface host saw:\n");
    for (const std::string& l : host_lines(log))
        std::printf("demo:   %s\n", l.c_str());
    bool notified = false;
    for (const ScreenText& t : world.screen_texts())
        notified = notified || t.text == "Phone: Crew Phone (Tab/Y for Stock)";
    // The counters must be exactly 1, so an app opened or closed twice fails too. The expected
    // text is the one on_open sent, echoed unchanged.
    const bool worked = up && notified && answered && selected && g_opened == 1 && g_closed == 1 &&
                        g_page_said.size() == 1 &&
                        g_page_said[0] == "{\"type\":\"state\",\"crew\":3,\"title\":\"Crew \\\"Phone\\\"\"}";
    if (!worked)
        std::printf("demo:   the phone app's round trip did not go as shown\n");
    return worked;
}

} // namespace standin
