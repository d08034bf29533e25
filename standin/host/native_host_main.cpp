// The native stand-in host as a program of its own: the play command with the library
// linked in instead of the DLL mapped (see play_options.h).
//   ormel_host play --game DIR --seconds N [--at X,Y,Z] [--press KEY@S[+MS]]... ...
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ormel-rt/host/link.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/native_host.h"
#include "standin/host/play_session.h"
#include "standin/host/play_world.h"
#include "standin/host/register_probe.h"
#include "standin/system_modules/windows_modules.h"

extern "C" {
// Both functions are linked in and reached by name. ORMEL_MSABI must match the library's
// definitions: a POSIX build would otherwise pass arguments in the registers of its own
// convention.
ORMEL_MSABI ormel::i32 ormel_unload();
ORMEL_MSABI ormel::u64 ormel_input_hook();
}

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] != "play") {
        std::printf("usage: ormel_host %s\n", standin::kPlayUsage.data());
        return 2;
    }
    const standin::PlayCommandLine line = standin::parse_play_command_line({args.begin() + 1, args.end()});
    if (!line.error.empty()) {
        std::printf("play: %s\nusage: ormel_host %s\n", line.error.c_str(), standin::kPlayUsage.data());
        return 2;
    }
    const standin::PlayOptions& play = line.options;
    std::error_code ec;
    // The error_code form answers false for a path that can't be examined instead of throwing.
    // Refusals up to here exit with 2, which keeps them apart from the session's own 0 and 1.
    if (!std::filesystem::is_directory(play.game_dir, ec)) {
        std::printf("play: no game folder %s\n", play.game_dir.string().c_str());
        return 2;
    }
    standin::HostOptions options;
    // Naming the folder makes the host play in it and leave it standing at the end; an unnamed one
    // would be temporary and removed.
    options.game_dir = play.game_dir;
    standin::NativeHost host(options);
    // Windows' modules as the game process has them loaded.
    standin::WindowsModules windows;
    standin::Game game;
    const standin::PlayWorld world = standin::set_up_play_world(game, play.at);
    // The host's functions go into ORMEL_LINK before link_game_image is handed the same block.
    host.fill();
    standin::GameImports::install();
    standin::link_game_image(ORMEL_LINK);
    host.set_continuation(reinterpret_cast<ormel::u64>(&standin_probe_handler));

    // One register set serves every frame. The functions below hold regs and host by reference,
    // which works because play_session returns before main's locals go.
    ProbeRegs regs{1, 2, 3, 4, 0, 0, 0, 0};
    standin::PlayHost to_mod;
    to_mod.advance_ms = [&](std::uint64_t ms) { host.advance_ms(ms); };
    to_mod.game_input = [&] { standin_probe_call(&regs, reinterpret_cast<void*>(&ormel_input_hook)); };
    to_mod.read_game_file = [&](std::string_view relative) { return host.read_game_file(relative); };
    to_mod.game_path = [&](std::string_view relative) { return std::filesystem::path(host.game_path(relative)); };
    to_mod.unload = [] { return static_cast<int>(ormel_unload()); };
    to_mod.set_debug_sink = [&](std::function<void(const std::string&)> sink) { host.set_debug_sink(std::move(sink)); };
    return standin::play_session(play, to_mod, game, world);
}
