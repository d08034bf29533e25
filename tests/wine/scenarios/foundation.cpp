// Scenarios of the binary contract: mapping, the entry points' codes, the hook stub.
#include <cstring>

#include "standin/game/image/game_imports.h"
#include "standin/host/register_probe.h"
#include "standin/host/win/win_host.h"

WIN_SCENARIO(entry_codes) {
    // Mapped but not filled: nothing may touch the runtime.
    winhost::MappedDll dll = winhost::map_dll(host.options().dll_path);
    WCHECK(dll.base != nullptr);
    auto queue = reinterpret_cast<int (*)(const char*, std::uint64_t)>(dll.find_export("ormel_queue_action"));
    auto unload = reinterpret_cast<int (*)()>(dll.find_export("ormel_unload"));
    WCHECK_EQ(queue("\xff\xfe", 2), -4);
    WCHECK_EQ(queue("menu", 4), -3);
    WCHECK_EQ(unload(), 1);

    WCHECK(host.load());
    WCHECK_EQ(host.queue_action("\xc3\x28"), -4);
    WCHECK_EQ(host.queue_action("menu"), -3); // linked, not started
    WCHECK_EQ(host.unload(), 1);              // nothing to unload, start still possible
    WCHECK_EQ(host.game_input(1, 2, 3, 4), 10u);
    WCHECK_EQ(host.queue_action("no_such_action"), -1);
    WCHECK_EQ(host.unload(), 0);
    WCHECK_EQ(host.unload(), 1);
    WCHECK_EQ(host.queue_action("no_such_action"), -2);
    WCHECK_EQ(host.game_input(5, 6, 7, 8), 26u); // off for good: the handler still runs
}

WIN_SCENARIO(stub_registers) {
    WCHECK(host.load());
    host.link()->hook_continuation = reinterpret_cast<std::uint64_t>(&standin_probe_handler);
    void* hook = host.dll().find_export("ormel_input_hook");
    for (int round = 0; round < 3; ++round) { // start-up, then ticks
        ProbeRegs in{0x1111 + std::uint64_t(round),
                     0x2222,
                     0x3333,
                     0x4444,
                     0x3FF0000000000000ull,
                     0x4000000000000000ull,
                     0x4008000000000000ull,
                     0xC010000000000000ull};
        std::memset(&standin_probe_seen, 0, sizeof standin_probe_seen);
        std::uint64_t r = standin_probe_call(&in, hook);
        WCHECK(standin_probe_seen == in);
        WCHECK_EQ(r, in.rcx + in.rdx);
    }
    WCHECK_EQ(host.unload(), 0);
}

WIN_SCENARIO(refuses_imports) {
    // The host program itself imports kernel32: the loader must refuse it.
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    winhost::MappedDll dll = winhost::map_dll(self);
    WCHECK(dll.base == nullptr);
    WCHECK(dll.error.find("refused") != std::string::npos);
}

WIN_SCENARIO(dll_startup_log) {
    // The real DLL starts on its first hook call: the log file comes through the
    // host's file functions, "ormel.toml" through the game's imported ones.
    host.write_game_file("ormel.toml", "[ormel]\nlanguage = \"fr\"\nmystery = 1\n");
    WCHECK(host.load());
    standin::GameImports::install();
    standin::link_game_image(*host.link());
    host.game_input(1, 2, 3, 4);
    std::string log = host.read_game_file("ormel.log");
    WCHECK(log.find("] Ormel 0.2.27-beta.1 running ormel-vellmark 0.5.8 (mod 1 of 1); game timestamp 0x6af783d4\r\n") !=
           std::string::npos);
    WCHECK(log.find("] config: embedded 0 bytes, ormel.toml read\r\n") != std::string::npos);
    WCHECK(log.find("] language: French (fr), menus in French\r\n") != std::string::npos);
    WCHECK(log.find("] config: unknown setting `ormel.mystery`\r\n") != std::string::npos);
    WCHECK(log.find("] running actions on thread ") != std::string::npos);
    WCHECK_EQ(host.unload(), 0);
    WCHECK(host.read_game_file("ormel.log").find("] unloaded\r\n") != std::string::npos);
}
