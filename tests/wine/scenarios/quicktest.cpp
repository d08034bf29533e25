// The developer test script in the real DLL: the mod's settings switch it on, the host
// drops a command file beside the mod, and the next mod tick runs it.
#include <algorithm>
#include <string>
#include <vector>

#include "standin/game/game.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/win/win_host.h"

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The log file's messages, without their time stamps.
std::vector<std::string> messages(const std::string& log) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < log.size();) {
        std::size_t end = log.find("\r\n", at);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(at, end - at);
        const std::size_t stamp = line.find("] ");
        out.push_back(stamp == std::string::npos ? line : line.substr(stamp + 2));
        at = end + 2;
    }
    return out;
}

} // namespace

WIN_SCENARIO(quicktest_file_runs_in_the_mod_tick) {
    // The family host hands the mod's settings file over as the embedded settings text.
    const std::string settings = "[mod]\nquick_test_input = true\n";
    host.write_game_file("mods\\ormel_vellmark.toml", settings);
    host.options().embedded_settings = settings;
    DeleteFileW((host.game_dir() + L"mods\\ormel_vellmark.quicktest").c_str()); // left by an earlier run
    standin::Game game;
    auto me = game.spawn(standin::Kind::Ped, {{100, 200, 10}});
    game.set_player(&me);
    WCHECK(host.load());
    standin::GameImports::install();
    standin::link_game_image(*host.link());
    host.game_input(1, 2, 3, 4); // start-up, then the start hooks on the next frames
    for (int frame = 0; frame < 4; ++frame) {
        host.advance_ms(16);
        host.game_input(1, 2, 3, 4);
    }

    // Written under another name and moved into place, so a tick never reads half of it.
    host.write_game_file("mods\\ormel_vellmark.quicktest.part", "  rep   250 \r\n\r\nbill\npromptstyle xbox\n");
    const std::wstring dir = host.game_dir() + L"mods\\";
    WCHECK(MoveFileExW((dir + L"ormel_vellmark.quicktest.part").c_str(), (dir + L"ormel_vellmark.quicktest").c_str(),
                       MOVEFILE_REPLACE_EXISTING));
    for (int frame = 0; frame < 80 && host.game_file_exists("mods\\ormel_vellmark.quicktest"); ++frame) {
        host.advance_ms(16);
        host.game_input(1, 2, 3, 4);
    }
    WCHECK(!host.game_file_exists("mods\\ormel_vellmark.quicktest"));

    const std::string log = host.read_game_file("ormel.log");
    WCHECK(has(log, "] vellmark: quicktest rep   250\r\n"));
    const std::vector<std::string> lines = messages(log);
    const auto bill = std::find(lines.begin(), lines.end(), "vellmark: quicktest bill");
    WCHECK(bill != lines.end() && bill + 1 != lines.end() && bill[1] == "vellmark: quicktest: unknown line");
    WCHECK(has(log, "] vellmark: promptstyle -> Xbox (resolved "));
    // The style's save carries Rep along.
    const std::string store = host.read_game_file("mods\\ormel-vellmark\\store.txt");
    WCHECK(has(store, "\nostrel.rep\t250\n"));
    WCHECK(has(store, "\nostrel.prompt_style\t3\n"));

    // A file over the cap stays and runs nothing.
    host.write_game_file("mods\\ormel_vellmark.quicktest", "rep 1\n" + std::string(4096, ' '));
    for (int frame = 0; frame < 80; ++frame) {
        host.advance_ms(16);
        host.game_input(1, 2, 3, 4);
    }
    WCHECK(host.game_file_exists("mods\\ormel_vellmark.quicktest"));
    WCHECK(!has(host.read_game_file("ormel.log"), "quicktest rep 1"));
    WCHECK_EQ(host.unload(), 0);
}
