// The real mod in the real DLL: its actions in the start-up log, the player's settings
// file beside the DLL reaching the framework, the start once the player exists, the
// one-second tick on the game clock, and unload with the pad latch thread.
#include <algorithm>
#include <chrono>
#include <filesystem>

#include "ormel-rt/game_build/input.h"
#include "standin/game/game.h"
#include "standin/game/image/game_image.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/win/win_host.h"

namespace {

constexpr const char* kModFile = "mods/ormel_vellmark.toml";

// The stand-in game with its player, driven frame by frame with both clocks.
struct Session {
    winhost::Host& host;
    standin::Game game;
    standin::EntityRef player;

    // The game folder outlives a run: each scenario starts with an empty mods folder.
    explicit Session(winhost::Host& h) : host(h) {
        std::filesystem::remove_all(path("mods"));
        host.write_game_file("mods/.keep", "");
    }

    bool load() {
        if (!host.load())
            return false;
        standin::GameImports::install();
        standin::GameImage::instance().commit(ormel::game_build::kKeyStateHalvesOffset, 512);
        standin::GameImage::instance().commit(ormel::game_build::kKeyStateFlipIndexOffset, 4);
        standin::link_game_image(*host.link());
        return true;
    }
    void spawn_player() {
        player = game.spawn(standin::Kind::Ped, {{100, 200, 10}});
        game.set_player(&player);
    }
    void frame(std::uint64_t ms = 16) {
        host.advance_ms(ms);
        game.step(ms);
        host.game_input(1, 2, 3, 4);
    }
    int count(const std::string& message) const {
        std::vector<std::string> messages = host.log_messages();
        return static_cast<int>(std::count(messages.begin(), messages.end(), message));
    }
    std::string stored(std::string_view key) const {
        std::string store = host.read_game_file("mods/ormel-vellmark/store.txt");
        std::string head = "\n" + std::string(key) + "\t";
        std::size_t at = store.find(head);
        if (at == std::string::npos)
            return {};
        at += head.size();
        return store.substr(at, store.find('\n', at) - at);
    }
    std::filesystem::path path(std::string_view relative) const {
        return std::filesystem::path(host.game_dir()) / std::filesystem::path(relative).make_preferred();
    }
};

} // namespace

WIN_SCENARIO(mod_start_and_actions) {
    Session s(host);
    WCHECK(s.load());
    s.frame(); // start-up: no player yet, so the mod has not started
    for (const char* line : {"action `menu` (unbound)", "action `phone_toggle` (unbound)", "action `ostrel_scan` on O",
                             "action `ostrel_backup` on I", "action `ostrel_dismiss` on U", "action `ostrel_yes` on Y",
                             "action `ostrel_no` on N", "action `ostrel_chat` on K", "action `ostrel_stop` on Space"})
        WCHECK_EQ(s.count(line), 1);
    WCHECK_EQ(s.count("vellmark v0.5.8 started"), 0);
    WCHECK(!host.game_file_exists(kModFile));

    s.spawn_player();
    s.frame();
    WCHECK_EQ(s.count("vellmark: pad latch thread started"), 1);
    WCHECK_EQ(s.count("vellmark v0.5.8 started"), 1);
    WCHECK_EQ(winhost::library_threads_running(), 1u);
    // The start gave the missing settings file the default keys.
    std::string file = host.read_game_file(kModFile);
    WCHECK(file.find("ostrel_scan = \"O\"") != std::string::npos);
    WCHECK(file.find("ostrel_dismiss = \"U\"") != std::string::npos);

    // Unload waits for the latch thread: none of the library's code runs after it.
    WCHECK_EQ(host.unload(), 0);
    WCHECK_EQ(winhost::library_threads_running(), 0u);
    WCHECK_EQ(s.count("vellmark v0.5.8 unloaded cleanly"), 1);
    WCHECK_EQ(host.unload(), 1);
    WCHECK_EQ(s.count("vellmark v0.5.8 unloaded cleanly"), 1);
}

WIN_SCENARIO(mod_settings_file_beside_the_dll) {
    // The player's file: a [mod] value the framework must see, an own binding, and an
    // old default that moves once.
    Session s(host);
    host.write_game_file(kModFile, "[mod]\nmax_backup = lots\n[keys]\nostrel_scan = alt+o\nostrel_backup = F9\n");
    WCHECK(s.load());
    s.spawn_player();
    s.frame();
    s.frame();
    WCHECK_EQ(s.count("config: `mod.max_backup` = lots is not a number; ignored"), 1);
    WCHECK_EQ(s.count("vellmark: `ostrel_scan` moved from alt+o to O (the old default)"), 1);
    WCHECK_EQ(s.count("action `ostrel_scan_moved` on O"), 1);
    WCHECK_EQ(s.count("action `ostrel_backup` on F9"), 1);
    WCHECK_EQ(s.count("vellmark v0.5.8 started"), 1);
    const std::string migrated = host.read_game_file(kModFile);
    WCHECK(migrated.find("ostrel_scan = \"O\"") != std::string::npos);
    WCHECK(migrated.find("ostrel_backup = \"F9\"") != std::string::npos);
    WCHECK(migrated.find("keys_version = \"1\"") != std::string::npos);
    WCHECK_EQ(host.unload(), 0);
    host.release();

    // The next start, in the same process, reads the migrated file: plain names, and
    // nothing to write.
    const auto old_time = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    std::filesystem::last_write_time(s.path(kModFile), old_time);
    host.clear_debug();
    WCHECK(s.load());
    s.frame();
    s.frame();
    WCHECK_EQ(s.count("action `ostrel_scan` on O"), 1);
    WCHECK_EQ(s.count("action `ostrel_backup` on F9"), 1);
    WCHECK_EQ(s.count("vellmark v0.5.8 started"), 1);
    WCHECK(host.read_game_file(kModFile) == migrated);
    WCHECK(std::filesystem::last_write_time(s.path(kModFile)) < old_time + std::chrono::hours(1));
    WCHECK_EQ(host.unload(), 0);
}

WIN_SCENARIO(mod_tick_job_clock) {
    // The tick reads the stand-in game's clock at the binding's places: whole seconds
    // of play, so each frame runs one tick.
    Session s(host);
    WCHECK(s.load());
    s.spawn_player();
    s.game.set_clock(23, 50);
    s.game.set_clock_frozen(true);
    s.frame();     // start-up
    s.frame();     // the mod's start: the player exists
    s.frame(1000); // the first tick notes 23:50
    s.game.set_clock(23, 59);
    s.frame(1000); // +9
    s.game.set_clock(0, 10);
    s.frame(1000); // +11 over midnight
    for (int i = 0; i < 5; ++i)
        s.frame(1000); // the clock held still: one minute per five seconds
    s.frame(12000);    // a long gap adds nothing
    s.game.set_clock_frozen(false);
    for (int i = 0; i < 4; ++i)
        s.frame(1000); // the game clock moves two minutes
    WCHECK(s.game.clock() == std::make_pair(0u, 12u));
    WCHECK_EQ(host.unload(), 0);
    WCHECK(s.stored("ostrel.game_minutes") == "23");
}

WIN_SCENARIO(mod_reload_in_one_process) {
    // Each freshly mapped copy starts the mod, its own latch thread, and gives back
    // every block and file when it unloads.
    Session s(host);
    const std::size_t blocks_before = winhost::heap_blocks_held().size();
    const std::size_t files_before = winhost::files_held();
    s.spawn_player();
    for (int round = 0; round < 3; ++round) {
        host.clear_debug();
        if (!s.load()) {
            WCHECK(false);
            return;
        }
        for (int frame = 0; frame < 70; ++frame)
            s.frame(16);
        WCHECK_EQ(s.count("vellmark v0.5.8 started"), 1);
        WCHECK_EQ(s.count("vellmark: pad latch thread started"), 1);
        WCHECK_EQ(host.unload(), 0);
        WCHECK_EQ(winhost::library_threads_running(), 0u);
        WCHECK_EQ(winhost::heap_blocks_held().size(), blocks_before);
        WCHECK_EQ(winhost::files_held(), files_before);
        host.release();
    }
}
