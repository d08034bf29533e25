// Start-up and a short session under Windows: the log file through the host's file
// functions, the mod's folder and store through the game's imported ones.
#include <sstream>
#include <string>
#include <vector>

#include "standin/host/debug_capture.h"
#include "standin/host/win/inproc/demo_session_win.h"

namespace {

// The log file's lines, each with its line end, as the host's debug output receives them.
std::vector<std::string> file_lines(const std::string& file) {
    std::vector<std::string> out;
    std::istringstream in(file);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line + "\n");
    return out;
}

} // namespace

WIN_SCENARIO(startup_and_session) {
    WCHECK(standin::run_demo_session(winhost::demo_host(host)) == 0);
    std::vector<std::string> log = standin::log_messages(file_lines(host.read_game_file("ormel.log")));
    WCHECK(log.size() > 8);
    if (log.size() <= 8)
        return;
    WCHECK(log[0] == "Ormel 0.2.27-beta.1 running ormel-demo 0.1.0 (mod 1 of 1); game timestamp 0x6af783d4");
    WCHECK(log[1] == "config: embedded 24 bytes, ormel.toml read");
    WCHECK(log[2] == "language: German (de), menus in German");
    WCHECK(log[3] == "mod: ormel-demo 0.1.0 (demo session)");
    WCHECK(log[4] == "action `recruit` on F5");
    WCHECK(log[5] == "action `report` (unbound)");
    auto has_prefix = [&](const std::string& prefix) {
        for (const std::string& line : log)
            if (line.rfind(prefix, 0) == 0)
                return true;
        return false;
    };
    WCHECK(has_prefix("running actions on thread "));
    WCHECK(has_prefix("demo: a soldier of the crew spawned at "));
    WCHECK(has_prefix("demo: the soldier was sent home from "));
    WCHECK(log.back() == "unloaded");
    WCHECK(host.read_game_file("mods\\ormel-demo\\store.txt") == "# Ormel store 1\ndemo.recruits\t1\n");
    WCHECK(!host.game_file_exists("mods\\ormel-demo\\store.txt.tmp"));
}
