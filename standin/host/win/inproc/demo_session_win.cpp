// The demo session inside the library test program (the library's sources built
// into the Windows stand-in host), so a demo mod can run without shipping it in the DLL.
#include "standin/host/win/inproc/demo_session_win.h"

#include <windows.h>

namespace winhost {

standin::DemoHost demo_host(Host& host) {
    // The game process has user32.dll loaded; the library's Windows functions need it.
    LoadLibraryW(L"user32.dll");
    standin::DemoHost demo;
    demo.fill_link = [&](const std::string& embedded) {
        host.options().embedded_settings = embedded;
        link_in_process(host);
    };
    demo.advance_ms = [&](std::uint64_t ms) { host.advance_ms(ms); };
    demo.write_game_file = [&](const std::string& rel, const std::string& bytes) { host.write_game_file(rel, bytes); };
    demo.read_game_file = [&](const std::string& rel) { return host.read_game_file(rel); };
    return demo;
}

namespace {

void run(Host& host) {
    host.options().echo_debug = true;
    if (standin::run_demo_session(demo_host(host)) != 0)
        check_failed(__FILE__, __LINE__, "the demo session did not behave");
}

ScenarioRegistrar demo_session_registrar("demo_session", run);

} // namespace
} // namespace winhost
