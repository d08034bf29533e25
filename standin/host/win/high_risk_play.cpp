/*
 * Writes a save in which the yacht op is already running, then places the boss, sets the clock and
 * loads the DLL on top of it, so that a caller has only to play frames. The result is then read
 * off the game's screen texts. The heist line and the roster share one end minute.
 */
#include "standin/host/win/high_risk_play.h"

#include "standin/game/image/game_imports.h"

namespace winhost {

namespace {

// Skill goes by id % 9 + 2, from 2 (id 9) to 10 (id 8).
std::string roster_text(std::uint64_t end_min) {
    const char* names[] = {"Rico", "Kilo", "Dom", "Vega", "Nash", "Jules", "Tito",
                           "Mack", "Ray",  "Luz", "Cruz", "Bo",   "Sal",   "Ivy"};
    std::string out;
    for (int id = 1; id <= 14; ++id) {
        if (id > 1)
            out += ';';
        out += std::to_string(id) + "|" + names[id - 1] + (id <= 6 ? "|1|" : "|0|") + std::to_string(id % 9 + 2) +
               "|5|5|15|501d1e55|3|" + (id <= 12 ? "2|" + std::to_string(end_min) + "|" : std::string("0|0|"));
    }
    return out;
}

} // namespace

bool set_up_yacht_job_under_way(DemoPlay& play, std::string_view store_lines, std::uint64_t start_min,
                                std::string_view committed, std::uint32_t hour) {
    // A start at 9000 ends at 9480.
    const std::uint64_t end_min = start_min + 480;
    std::string store = "# Ormel store 1\nostrel.next_id\t15\n";
    store += store_lines;
    store += "ostrel.heist\t30|2|0:" + std::to_string(start_min) + ":" + std::to_string(end_min) + ":";
    // roster_text marks ids 1 to 12 as out whatever is passed here, so `committed` has to name
    // those same ids.
    store += committed;
    store += "\nostrel.soldiers\t" + roster_text(end_min) + "\n";
    play.host.write_game_file("mods\\ormel-vellmark\\store.txt", store);
    standin::Game& game = play.game;
    play.player = game.spawn(standin::Kind::Ped, {{100, 200, 10}});
    game.set_player(&play.player);
    game.set_clock(hour, 0);
    if (!play.host.load())
        return false;
    standin::GameImports::install();
    standin::link_game_image(*play.host.link());
    return true;
}

// Returns the first match; other notifications about the job are passed over because the full
// verdict must match.
std::string yacht_job_outcome(const standin::Game& game) {
    for (const standin::ScreenText& t : game.screen_texts())
        if (t.kind == standin::ScreenText::Kind::Notification &&
            (t.text.rfind("The Yacht Job SUCCEEDED!", 0) == 0 || t.text.rfind("The Yacht Job FAILED!", 0) == 0))
            return t.text;
    return {};
}

} // namespace winhost
