// The demo in the native stand-in host, for machines where Wine cannot start.
//   ormel_demo [--game DIR] [--real-clock]
#include <cstdio>

#include "ormel-rt/host/link.h"
#include "standin/demo/demo_session.h"
#include "standin/host/native_host.h"
#include "standin/system_modules/windows_modules.h"

int main(int argc, char** argv) {
    standin::HostCommandLine line = standin::parse_host_command_line({argv + 1, argv + argc});
    if (!line.error.empty() || !line.scenario.empty()) {
        std::fprintf(stderr, "ormel_demo: %s\nusage: ormel_demo [--game DIR] [--real-clock]\n",
                     line.error.empty() ? "the native demo has one session and takes no scenario" : line.error.c_str());
        return 2;
    }
    line.options.echo_debug = true;
    standin::NativeHost host(std::move(line.options));
    // Windows' modules as the game process has them loaded (the phone's detours patch
    // the game's tables through them).
    standin::WindowsModules windows;
    std::printf("demo: the library is linked into the native stand-in host\n");
    standin::DemoHost demo;
    demo.fill_link = [&](const std::string& embedded) {
        host.set_embedded_settings(embedded);
        host.fill();
    };
    demo.advance_ms = [&](std::uint64_t ms) { host.advance_ms(ms); };
    demo.write_game_file = [&](const std::string& rel, const std::string& bytes) { host.write_game_file(rel, bytes); };
    demo.read_game_file = [&](const std::string& rel) { return host.read_game_file(rel); };
    return standin::run_demo_session(demo);
}
