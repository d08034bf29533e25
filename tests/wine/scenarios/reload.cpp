// A host that hot-reloads the mod maps, starts, unloads and frees the real DLL again
// and again in one process: each copy must give back every block it took from the
// host's allocator, and every file it opened. No copy here shows a menu, so none
// leaves a scene in the game (the native reload test covers the one block a shown
// menu's scene leaves to the game's view).
#include <string>

#include "ormel-rt/game_build/input.h"
#include "standin/game/game.h"
#include "standin/game/image/game_image.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/win/win_host.h"

namespace {

std::string sizes_text(const std::vector<std::uint64_t>& sizes) {
    std::string out;
    for (std::uint64_t s : sizes)
        out += (out.empty() ? "" : ", ") + std::to_string(s);
    return out;
}

} // namespace

WIN_SCENARIO(reload_gives_back_everything) {
    // A settings file, so each copy also holds its entries, and a log file to close.
    host.write_game_file("ormel.toml", "[ormel]\nlog_file = true\n");
    const std::size_t blocks_before = winhost::heap_blocks_held().size();
    const std::size_t files_before = winhost::files_held();
    // The game the mod's prompt actions read the pads of (no player: no start).
    standin::Game game;
    for (int round = 0; round < 200; ++round) {
        if (!host.load()) {
            WCHECK(false);
            return;
        }
        standin::GameImports::install();
        standin::GameImage::instance().commit(ormel::game_build::kKeyStateHalvesOffset, 512);
        standin::GameImage::instance().commit(ormel::game_build::kKeyStateFlipIndexOffset, 4);
        standin::link_game_image(*host.link());
        host.game_input(1, 2, 3, 4); // start-up
        WCHECK_EQ(host.queue_action("no_such_action"), -1);
        for (int frame = 0; frame < 5; ++frame) {
            host.advance_ms(250);
            host.game_input(1, 2, 3, 4);
        }
        WCHECK(winhost::heap_blocks_held().size() > blocks_before); // the running copy holds its state
        WCHECK_EQ(host.unload(), 0);
        std::vector<std::uint64_t> held = winhost::heap_blocks_held();
        if (held.size() != blocks_before || winhost::files_held() != files_before) {
            winhost::check_failed(__FILE__, __LINE__,
                                  "round " + std::to_string(round) + ": still held after unload: blocks of " +
                                      sizes_text(held) + " bytes, " + std::to_string(winhost::files_held()) +
                                      " file(s)");
            return;
        }
        host.release();
        host.clear_debug();
    }
    WCHECK(host.read_game_file("ormel.log").find("] unloaded\r\n") != std::string::npos);
}
