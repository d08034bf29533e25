// The phone surface under Windows with the stand-in surface host running as a Linux
// process beside it: first the shared mapping itself (each side sees the other's
// writes), then the library's phone app against the host (open once the host is
// up, an echoed page message, a navigation command, a hostile script, unload).
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "ormel-rt/host/log.h"
#include "ormel-rt/pad/poll.h"
#include "ormel-rt/surface/cells.h"
#include "ormel-rt/surface/surface.h"
#include "ormel/runtime.h"
#include "standin/game/game.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/win/win_host.h"
#include "surface-protocol/ring.h"

extern "C" ORMEL_MSABI ormel::i32 ormel_unload();

namespace {

using namespace ormel;
using namespace ormel::surface;

using UnixNameFn = char*(CDECL*)(const wchar_t*);

// The Unix path of a Windows path, through Wine's own kernel32 export.
std::string unix_path(const std::wstring& windows_path) {
    auto fn = reinterpret_cast<UnixNameFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (fn == nullptr)
        return {};
    char* name = fn(windows_path.c_str());
    if (name == nullptr)
        return {};
    std::string out(name);
    HeapFree(GetProcessHeap(), 0, name);
    return out;
}

std::wstring full_path(const std::wstring& relative) {
    wchar_t buf[MAX_PATH];
    const DWORD n = GetFullPathNameW(relative.c_str(), MAX_PATH, buf, nullptr);
    return std::wstring(buf, n);
}

// The Linux host process, its output in host.log, stopped through host.stop.
class SurfaceHost {
public:
    bool start(const std::wstring& region, const std::string& args) {
        DeleteFileW(L"host.stop");
        DeleteFileW(L"host.log");
        const std::string cmd = std::string("/bin/sh -c \"exec '") + ORMEL_SURFACE_HOST + "' --region '" +
                                unix_path(full_path(region)) + "' --stop-file '" + unix_path(full_path(L"host.stop")) +
                                "' " + args + " > '" + unix_path(full_path(L"host.log")) + "' 2>&1\"";
        std::wstring wide(cmd.begin(), cmd.end());
        STARTUPINFOW si{};
        si.cb = sizeof si;
        running_ = CreateProcessW(nullptr, wide.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_);
        return running_;
    }
    // Wine's handle of a Unix process says little of its end: the host's last line does.
    void stop() {
        if (!running_)
            return;
        std::ofstream("host.stop") << "stop";
        for (int waited = 0; waited < 10000 && !said("host: down"); waited += 5)
            Sleep(5);
        CloseHandle(pi_.hThread);
        CloseHandle(pi_.hProcess);
        running_ = false;
    }
    ~SurfaceHost() { stop(); }
    static std::vector<std::string> lines() {
        std::ifstream in("host.log");
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            out.push_back(l);
        return out;
    }
    static bool said(const std::string& line) {
        const std::vector<std::string> l = lines();
        return std::find(l.begin(), l.end(), line) != l.end();
    }

private:
    PROCESS_INFORMATION pi_{};
    bool running_ = false;
};

// Real time: the host is another process with its own clock.
template <typename Fn>
bool wait_for(Fn done, int ms = 5000) {
    for (int waited = 0; waited < ms; waited += 5) {
        if (done())
            return true;
        Sleep(5);
    }
    return done();
}

std::vector<std::string> g_calls;

class EchoApp final : public PhoneApp {
public:
    PhoneAppDescriptor descriptor() override { return {"wine_app", "Wine App", std::nullopt, 512, 1024}; }
    PhonePageSource page() override { return {PhonePageSource::Kind::Inline, "<html>wine</html>"}; }
    Status on_open(const CallCtx&, u8&) override {
        g_calls.push_back("open");
        surface_send_message("{\"type\":\"hello\"}");
        return {};
    }
    Status on_message(const CallCtx&, u8&, std::string_view m) override {
        g_calls.push_back("message " + std::string(m));
        return {};
    }
    Status on_tick(const CallCtx&, u8&) override { return {}; }
    Status on_close(const CallCtx&) override {
        g_calls.push_back("close");
        return {};
    }
};

void phone_mod(Registrar& r) { r.set_phone_app(std::make_unique<EchoApp>(), {}); }

bool called(const std::string& c) { return std::find(g_calls.begin(), g_calls.end(), c) != g_calls.end(); }

} // namespace

WIN_SCENARIO(surface_shared_mapping) {
    CreateDirectoryW(L"game", nullptr);
    HANDLE file = CreateFileW(L"game\\phone_surface.shm", GENERIC_READ | GENERIC_WRITE, 7, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    WCHECK(file != INVALID_HANDLE_VALUE);
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, DWORD(kRegionSize), nullptr);
    WCHECK(mapping != nullptr);
    auto* base = static_cast<u8*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, kRegionSize));
    WCHECK(base != nullptr);
    if (!base)
        return;
    WCHECK(init_region(base, kRegionSize));
    auto& r = *reinterpret_cast<SurfaceRegion*>(base);
    SurfaceHost linux_host;
    WCHECK(linux_host.start(L"game\\phone_surface.shm", "--echo --frames 300x200"));
    // The Linux process's writes show here: its host word, then a frame.
    WCHECK(wait_for([&] { return shared_load(r.host_word) != 0; }));
    WCHECK(wait_for([&] { return (shared_load(r.published) & kFrameReady) != 0; }));
    WCHECK_EQ(shared_load(r.frames[shared_load(r.published) & 3].content_width), 300u);
    // Ours show there: a message it echoes back.
    SurfaceRing& out = r.rings[kToPageRing];
    u32 write = out.write_count;
    WCHECK(message_put(base + kToPageRingOffset, kMessageRingBytes, write, out.read_count, "ping", 4, write));
    shared_store(out.write_count, write);
    SurfaceRing& in = r.rings[kFromPageRing];
    WCHECK(wait_for([&] { return shared_load(in.write_count) == 8u; }));
    const MessageAt at = message_next(base + kFromPageRingOffset, kMessageRingBytes, in.write_count, in.read_count);
    WCHECK(at.step == MessageStep::Message && at.length == 4 &&
           std::memcmp(base + kFromPageRingOffset + at.text_at, "ping", 4) == 0);
    linux_host.stop();
    WCHECK(SurfaceHost::said("host: message 4 ping"));
    WCHECK_EQ(shared_load(r.host_word), u64{0}); // it marked itself down on the way out
    UnmapViewOfFile(base);
    CloseHandle(mapping);
    CloseHandle(file);
}

WIN_SCENARIO(phone_surface) {
    winhost::link_in_process(host);
    standin::Game game;
    standin::GameImports::install();
    standin::link_game_image(ORMEL_LINK);
    testing_only::set_registration(phone_mod, "ormel-phone");
    auto frame = [&](bool drawn) {
        host.advance_ms(16);
        if (drawn)
            surface_cells().last_drew_ms = now_ms();
        ormel_input_hook_entry();
        game.step(16);
        Sleep(2);
    };
    frame(false); // start-up
    frame(false); // setup: launcher file, page, region
    WCHECK(surface_cells().active.load());
    WCHECK(host.read_game_file("surfaces/apps/wine_app/index.html") == "<html>wine</html>");
    WCHECK(host.read_game_file("surfaces/active_phone.toml").find("app_dir = \"surfaces/apps/wine_app\"\n") !=
           std::string::npos);
    runtime_cell().state->phone_app_chosen = true;
    frame(true);
    WCHECK(g_calls.empty()); // no host yet

    SurfaceHost linux_host;
    WCHECK(linux_host.start(host.game_dir() + L"phone_surface.shm", "--echo"));
    WCHECK(wait_for([&] {
        frame(true);
        return called("open");
    }));
    // on_open's message went to the page and came back from the host.
    WCHECK(wait_for([&] {
        frame(true);
        return called("message {\"type\":\"hello\"}");
    }));
    // pad A is select.
    set_simulated_pad_buttons(pad_button::A, now_ms() + 20);
    frame(true);
    frame(true);
    WCHECK(wait_for([&] {
        const std::vector<std::string> l = SurfaceHost::lines();
        return std::any_of(l.begin(), l.end(),
                           [](const std::string& s) { return s.rfind("host: command 11 4 ", 0) == 0; });
    }));
    linux_host.stop();
    frame(true);
    WCHECK(called("close")); // host down
    WCHECK(!surface_host_up());

    // A host that sends what no page should: only "first" and "last" arrive.
    g_calls.clear();
    WCHECK(linux_host.start(host.game_dir() + L"phone_surface.shm", "--script hostile"));
    WCHECK(wait_for([&] {
        frame(true);
        return called("message last");
    }));
    WCHECK(g_calls == (std::vector<std::string>{"open", "message first", "message last"}));
    WCHECK_EQ(ormel_unload(), 0);
    WCHECK(called("close"));
    WCHECK(!surface_cells().active.load());
    linux_host.stop();
    testing_only::set_registration(nullptr);
}
