// The scripted play session shown by `./dev demo`.
#include <cstdio>
#include <cstring>

#include "ormel-rt/game_build/input.h"
#include "standin/game/game_image.h"
#include "standin/game/game_imports.h"
#include "standin/host/register_probe.h"
#include "standin/host/win/bus_peer.h"
#include "standin/host/win/demo_backup.h"
#include "standin/host/win/win_host.h"

namespace {

void say(const char* text) {
    std::printf("demo: %s\n", text);
    // Flushed at once, so this line and what was printed before it are out even if the next step
    // brings the process down.
    std::fflush(stdout);
}

// A sibling mod of another build (played by the host) and a copy of this mod mapped
// from another file name share the bus block.
void two_mods_on_one_bus(winhost::Host& host) {
    using winhost::BusPeer;
    say("two mods on one bus: a sibling mod of another build, then a copy of this mod from another file name");
    standin::GameImports::install();
    standin::GameImage::instance().commit(ormel::game_build::kKeyStateHalvesOffset, 512);
    standin::GameImage::instance().commit(ormel::game_build::kKeyStateFlipIndexOffset, 4);
    // Time comes from the host's own link block, not the copy's, so the host must have loaded its
    // DLL before this step.
    auto now = [&] { return winhost::host_now_ms(*host.link()); };
    // The sibling makes the block and joins before the copy's hook first runs, so the copy finds a
    // bus already in use.
    BusPeer sibling(BusPeer::create_block());
    sibling.join("ormel-glyphor", "2.0.1", now());
    sibling.publish(4, "pad_host", "2");

    std::wstring copy = host.game_dir() + L"ormel_vellmark_copy.dll";
    // FALSE lets the call overwrite a copy left by an earlier run.
    CopyFileW(host.options().dll_path.c_str(), copy.c_str(), FALSE);
    winhost::MappedDll dll = winhost::map_dll(copy);
    if (!dll.base)
        return winhost::check_failed(__FILE__, __LINE__, "the copy did not map");
    auto* link = reinterpret_cast<ormel::LinkBlock*>(dll.find_export("ORMEL_LINK"));
    winhost::fill_block(*link, host.options());
    standin::link_game_image(*link);
    // Packs 2 into the upper 16 bits and 1 into the lower, giving 0x00020001. Set after
    // fill_block, so this value stands whatever that call writes.
    link->mod_slot = (2u << 16) | 1;
    auto hook = reinterpret_cast<std::uint64_t (*)(std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t)>(
        dll.find_export("ormel_input_hook"));
    for (int frame = 0; frame < 3; ++frame) {
        // The clock moves before the beat, so each beat and each hook call sees a new time; three
        // rounds make 48 ms.
        host.advance_ms(16);
        sibling.beat(now());
        hook(1, 2, 3, 4);
    }
    for (const BusPeer::Slot& s : sibling.slots())
        std::printf("demo: bus slot %d: %s %s, generation %u, %s\n", s.index, s.name.c_str(), s.version.c_str(),
                    s.generation, BusPeer::alive(s, now()) ? "alive" : "gone");
    // An export's owner is counted from one, so owner 1 is printed as slot 0.
    for (const BusPeer::Export& e : sibling.exports())
        std::printf("demo: published by slot %d: kind %u %s = %s\n", e.owner - 1, e.kind, e.name.c_str(),
                    e.value.c_str());
    std::printf("demo: the sibling calls the mod: queue \"menu\" = %d, command \"status\" = %d (it exports none)\n",
                sibling.call("ormel-vellmark", 3, "menu", "", now()).code,
                sibling.call("ormel-vellmark", 1, "status", "", now()).code);
    // Gives the copy one more frame after the sibling's calls, before it is unloaded.
    hook(1, 2, 3, 4);
    // Kept out of the printf because the order in which arguments are evaluated is unspecified,
    // and the exports must be counted after the unload.
    int unloaded = reinterpret_cast<int (*)()>(dll.find_export("ormel_unload"))();
    std::printf("demo: the copy unloads: ormel_unload() = %d; values left on the bus: %zu (the sibling's)\n", unloaded,
                sibling.exports().size());
}

void run_demo(winhost::Host& host) {
    say("mapping mods\\ormel_vellmark.dll (sections, relocations; no imports, no entry point)");
    if (!host.load())
        return winhost::check_failed(__FILE__, __LINE__, "the DLL did not map");
    // %.8s reads at most eight characters, so the magic needs no terminating zero.
    std::printf("demo: mapped at %p, %zu bytes; ORMEL_LINK magic %.8s version %u, filled %u\n",
                static_cast<void*>(host.dll().base), host.dll().size, host.link()->magic, host.link()->version,
                host.link()->filled);
    say("the game calls its cheat-input handler; the detour runs the framework first");
    // The detour goes on to this address after the framework, so it has to be set before the first
    // probe call.
    host.link()->hook_continuation = reinterpret_cast<std::uint64_t>(&standin_probe_handler);
    ProbeRegs in{40, 2, 0, 0, 0, 0, 0, 0};
    std::uint64_t r = standin_probe_call(&in, host.dll().find_export("ormel_input_hook"));
    // These registers are what the handler itself received, not a reprint of the input, so they
    // show what the detour passed on.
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
    // The byte 0xFF never occurs in valid UTF-8.
    std::printf("demo: ormel_queue_action(<invalid UTF-8>) = %d\n", host.queue_action("\xff"));
    say("the host unloads the mod");
    std::printf("demo: ormel_unload() = %d\n", host.unload());
    std::printf("demo: ormel_unload() again = %d\n", host.unload());
    demo::backup_walks_with_the_boss(host);
    two_mods_on_one_bus(host);
}

// The constructor registers the scenario during static initialisation; nothing else here refers to
// the object.
winhost::ScenarioRegistrar demo_registrar("demo", run_demo);

} // namespace
