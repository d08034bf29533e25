// The scripted play session shown by `./dev demo`.
#include <cstdio>
#include <cstring>

#include "standin/host/register_probe.h"
#include "standin/host/win/win_host.h"

namespace {

void say(const char* text) {
    std::printf("demo: %s\n", text);
    std::fflush(stdout);
}

void run_demo(winhost::Host& host) {
    say("mapping mods\\ormel_vellmark.dll (sections, relocations; no imports, no entry point)");
    if (!host.load())
        return winhost::check_failed(__FILE__, __LINE__, "the DLL did not map");
    std::printf("demo: mapped at %p, %zu bytes; ORMEL_LINK magic %.8s version %u, filled %u\n",
                static_cast<void*>(host.dll().base), host.dll().size, host.link()->magic, host.link()->version,
                host.link()->filled);
    say("the game calls its cheat-input handler; the detour runs the framework first");
    host.link()->hook_continuation = reinterpret_cast<std::uint64_t>(&standin_probe_handler);
    ProbeRegs in{40, 2, 0, 0, 0, 0, 0, 0};
    std::uint64_t r = standin_probe_call(&in, host.dll().find_export("ormel_input_hook"));
    std::printf("demo: the game's handler ran with (%llu, %llu) and answered %llu\n",
                static_cast<unsigned long long>(standin_probe_seen.rcx),
                static_cast<unsigned long long>(standin_probe_seen.rdx), static_cast<unsigned long long>(r));
    for (int frame = 0; frame < 3; ++frame) {
        host.advance_ms(16);
        standin_probe_call(&in, host.dll().find_export("ormel_input_hook"));
    }
    say("another thread queues the action \"menu\" by name");
    std::printf("demo: ormel_queue_action(\"menu\") = %d (-1: no mod has registered it yet)\n",
                host.queue_action("menu"));
    std::printf("demo: ormel_queue_action(<invalid UTF-8>) = %d\n", host.queue_action("\xff"));
    say("the host unloads the mod");
    std::printf("demo: ormel_unload() = %d\n", host.unload());
    std::printf("demo: ormel_unload() again = %d\n", host.unload());
}

winhost::ScenarioRegistrar demo_registrar("demo", run_demo);

} // namespace
