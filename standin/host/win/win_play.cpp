// The play command in the Windows stand-in host: the real DLL mapped as the family host
// maps it, its link filled from the game folder given, and the session of play_session.h.
#include "standin/host/win/win_play.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>

#include "standin/game/image/game_imports.h"
#include "standin/host/play_session.h"
#include "standin/host/play_world.h"
#include "standin/host/win/win_host.h"

namespace winhost {

int run_play_command(const std::vector<std::string>& args) {
    const standin::PlayCommandLine line = standin::parse_play_command_line(args);
    if (!line.error.empty()) {
        std::printf("play: %s\nusage: ormel_host %s\n", line.error.c_str(), standin::kPlayUsage.data());
        return 2;
    }
    const standin::PlayOptions& play = line.options;
    std::error_code ec;
    if (!std::filesystem::is_directory(play.game_dir, ec)) {
        std::printf("play: no game folder %s\n", play.game_dir.string().c_str());
        return 2;
    }
    // The game process has user32.dll loaded; the library's Windows functions need it.
    LoadLibraryW(L"user32.dll");
    HostOptions options;
    options.game_dir = play.game_dir;
    options.dll_path = play.dll_path;
    Host host(options);
    standin::Game game;
    const standin::PlayWorld world = standin::set_up_play_world(game, play.at);
    if (!host.load())
        return 2; // the host said why
    standin::GameImports::install();
    standin::link_game_image(*host.link());

    standin::PlayHost to_mod;
    to_mod.advance_ms = [&](std::uint64_t ms) { host.advance_ms(ms); };
    to_mod.game_input = [&] { host.game_input(1, 2, 3, 4); };
    to_mod.read_game_file = [&](std::string_view relative) { return host.read_game_file(relative); };
    to_mod.game_path = [&](std::string_view relative) {
        return std::filesystem::path(host.game_dir()) / standin::utf8_path(relative);
    };
    to_mod.unload = [&] { return host.unload(); };
    to_mod.set_debug_sink = [&](std::function<void(const std::string&)> sink) { host.set_debug_sink(std::move(sink)); };
    const int code = standin::play_session(play, to_mod, game, world);
    host.release();
    return code;
}

} // namespace winhost
