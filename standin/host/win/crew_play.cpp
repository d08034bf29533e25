#include "standin/host/win/crew_play.h"

#include <windows.h>

#include "standin/game/image/game_imports.h"
#include "standin/game/layout/led_job.h"

namespace winhost {

namespace {

constexpr std::uint64_t kManagerCivilianModel = 0x520D;
constexpr std::uint64_t kGangModel = 0x724ABB11BF7F968F;
constexpr std::uint32_t kGangGroup = 0x11223344;

// The settings that switch the test script's input on (and any more given), no command
// file left by an earlier run, the store as given.
void prepare_game_folder(Host& host, std::string_view store, std::string_view more_settings = {}) {
    // The extra settings follow directly, so keys given without a section heading of their own
    // belong to [mod].
    const std::string settings = "[mod]\nquick_test_input = true\n" + std::string(more_settings);
    host.write_game_file("mods\\ormel_vellmark.toml", settings);
    // The host's embedded settings get the same text as the file, so the two agree.
    host.options().embedded_settings = settings;
    DeleteFileW((host.game_dir() + L"mods\\ormel_vellmark.quicktest").c_str());
    host.write_game_file("mods\\ormel-vellmark\\store.txt", store);
}

void spawn_boss(DemoPlay& play) {
    standin::Game& game = play.game;
    play.player = game.spawn(standin::Kind::Ped, {{100, 200, 10}});
    game.set_player(&play.player);
    game.add_item(kCashItem, 0x11111111);
    game.set_clock(8, 0);
}

// The store and the world must be ready before this call, since the frames run here already load
// the state. False means that the host did not load, and nothing was linked.
bool map_and_link(DemoPlay& play) {
    if (!play.host.load())
        return false;
    standin::GameImports::install();
    standin::link_game_image(*play.host.link());
    play.frame();
    play.play(64); // start-up, the start hook, the state loaded
    return true;
}

} // namespace

// The stored next id is 3, one past the two soldiers, so a recruit does not share an id with
// either.
bool set_up_crew_game(DemoPlay& play, std::string_view more_settings) {
    // A boss who plays it hard, sells jewelry to the fence that helps the odds most and
    // has two veterans of 10 in every skill; the street's recruits are green.
    prepare_game_folder(play.host,
                        "# Ormel store 1\n"
                        "ostrel.lethality\t2\n"
                        "ostrel.fences\t1,0,1,1\n"
                        "ostrel.next_id\t3\n"
                        "ostrel.soldiers\t1|Rico|0|10|10|10|15|501d1e55|0|0|0|;"
                        "2|Kilo|0|10|10|10|15|501d1e55|0|0|0|\n",
                        more_settings);
    spawn_boss(play);
    standin::add_crew_weapons(play.game);
    return map_and_link(play);
}

// The store already holds a running job for soldiers 1 and 2. Its 480 game minutes are 8 * 60, the
// 08:00 that spawn_boss puts on the clock; changing one calls for changing the other.
bool set_up_managers_job(DemoPlay& play) {
    prepare_game_folder(play.host, "# Ormel store 1\n"
                                   "ostrel.rep\t250\n"
                                   "ostrel.notify\t0\n"
                                   "ostrel.lethality\t2\n"
                                   "ostrel.fences\t1,0,1,1\n"
                                   "ostrel.next_id\t3\n"
                                   "ostrel.game_minutes\t480\n"
                                   "ostrel.soldiers\t1|Rico|0|10|10|10|15|501d1e55|0|0|0|;"
                                   "2|Kilo|0|10|10|10|15|501d1e55|0|0|0|\n"
                                   "ostrel.active_ops\t1|Starfish Island Estates|1,2|3|10|2|0|741|480|600|0|0.0|0.0\n");
    spawn_boss(play);
    standin::Game& game = play.game;
    // The camera stands 10 units behind the boss at (100, 200, 10) and one above him.
    game.set_camera(0, {{100, 190, 11}, {0, 0, 0}, 50});
    game.add_model({kManagerCivilianModel, standin::ModelKind::Ped, 2, true});
    // Three units to the boss's side, spawned after him and therefore later in the game's order of
    // peds.
    standin::EntityRef civilian = game.spawn(standin::Kind::Ped, {{103, 200, 10}});
    game.set_model(civilian, kManagerCivilianModel);
    return map_and_link(play);
}

bool set_up_gang_raid(DemoPlay& play) {
    prepare_game_folder(play.host, "# Ormel store 1\n"
                                   "ostrel.next_id\t3\n"
                                   "ostrel.soldiers\t1|Rico|0|10|10|10|15|501d1e55|0|0|0|;"
                                   "2|Kilo|0|10|10|10|15|501d1e55|0|0|0|\n");
    spawn_boss(play);
    standin::Game& game = play.game;
    game.add_model({kRosterModel, standin::ModelKind::Ped, 3});
    game.know_group(kPlayerGroup);
    game.know_group(kGangGroup);
    game.add_ground({-1000, -1000, 1000, 1000, 10});
    game.add_model({kGangModel, standin::ModelKind::Ped, 2, true});
    // The two stand at (400, 320) and (400, 340), so 20 and 40 units from the waypoint set below.
    for (float dy : {20.0f, 40.0f}) {
        standin::EntityRef g = game.spawn(standin::Kind::Ped, {{400, 300 + dy, 10}});
        game.set_model(g, kGangModel);
        game.set_ped_group(g, kGangGroup);
    }
    game.set_waypoint_raw(400, 300, 1, 1);
    return map_and_link(play);
}

// Needs the game of set_up_gang_raid. The order to lead goes out while the boss is still far away,
// and only after some play does he appear at the target.
bool lead_the_raid(DemoPlay& play) {
    if (!run_test_script(play, "dispatch 0 0 lead 2\n"))
        return false;
    play.play(40 * 16);
    standin::Game& game = play.game;
    game.remove(play.player); // the boss turns up near the waypoint
    // The new boss is 30 units short of the waypoint and 50 from the nearer gang member. He is a
    // new entity, so references to the old one no longer stand for the player.
    play.player = game.spawn(standin::Kind::Ped, {{400, 270, 10}});
    game.set_player(&play.player);
    game.set_camera(0, {{400, 255, 11}, {0, 0, 0}, 50});
    play.play(3 * 1008);
    return true;
}

// Three soldiers who differ only in their first skill, 5, 9 and 6, so a choice made by that skill
// can be told apart. The next id is 4 to match.
bool set_up_led_jewelry_job(DemoPlay& play) {
    prepare_game_folder(play.host, "# Ormel store 1\n"
                                   "ostrel.next_id\t4\n"
                                   "ostrel.soldiers\t1|Rico|0|5|5|5|15|501d1e55|0|0|0|;"
                                   "2|Kilo|0|9|5|5|15|501d1e55|0|0|0|;3|Dex|0|6|5|5|15|501d1e55|0|0|0|\n");
    standin::Game& game = play.game;
    game.add_model({kRosterModel, standin::ModelKind::Ped, 3});
    // Registers the whole fallback list, so whichever of these models is asked for is known to the
    // game.
    for (std::uint64_t m : standin::layout::led_job::kFallbackGuardModels)
        game.add_model({m, standin::ModelKind::Ped, 3});
    game.know_group(kPlayerGroup);
    game.know_group(kGuardGroup);
    // Spawned directly rather than through spawn_boss, so this game gets no cash item and no set
    // clock.
    play.player = game.spawn(standin::Kind::Ped, {{100, 200, 10}});
    game.set_player(&play.player);
    return map_and_link(play);
}

// Replaces the boss instead of moving him, so set_player must follow the spawn. The height is
// fixed at 10.
void boss_turns_up_at(DemoPlay& play, float x, float y) {
    play.game.remove(play.player);
    play.player = play.game.spawn(standin::Kind::Ped, {{x, y, 10}});
    play.game.set_player(&play.player);
}

// The first match in the game's order is returned; blips_with_sprite tells whether there are
// several.
std::optional<standin::BlipView> blip_with_sprite(const standin::Game& game, std::uint32_t sprite) {
    for (const standin::BlipView& b : game.blips())
        if (b.sprite == sprite)
            return b;
    return std::nullopt;
}

std::size_t blips_with_sprite(const standin::Game& game, std::uint32_t sprite) {
    std::size_t n = 0;
    for (const standin::BlipView& b : game.blips())
        n += b.sprite == sprite;
    return n;
}

// The health test leaves out guards who are dead but whose bodies are still among the game's peds.
std::vector<standin::EntityRef> standing_guards(const standin::Game& game) {
    std::vector<standin::EntityRef> out;
    for (const standin::EntityRef& e : game.live(standin::Kind::Ped))
        if (game.group_of(e) == kGuardGroup && game.health(e) > 0)
            out.push_back(e);
    return out;
}

std::vector<std::string> speech_drawn(const standin::Game& game, std::size_t& from) {
    const std::vector<std::string> frames = game.speech_frames();
    std::vector<std::string> out;
    // Empty frames are dropped before the comparison, so A, A, empty, A, B comes back as A, B,
    // while A, B, A keeps all three. The comparison starts afresh with each call.
    for (std::size_t i = from; i < frames.size(); ++i)
        if (!frames[i].empty() && (out.empty() || out.back() != frames[i]))
            out.push_back(frames[i]);
    // Moves the caller's position to the end, so the next call returns only later frames.
    from = frames.size();
    return out;
}

void place_two_willing_soldiers(DemoPlay& play) {
    // The boss must be spawned already, and no other ped after him, since the two are meant to be
    // the second and third.
    standin::place_two_willing_soldiers(play.game, play.game.position(play.player));
}

// Writes only the store, not the settings that switch on the test script's input. Rico's row ends
// in stored clothes and Kilo's does not, which gives one soldier of each sort.
bool set_up_backup_roster(DemoPlay& play) {
    Host& host = play.host;
    host.write_game_file("mods\\ormel-vellmark\\store.txt",
                         "# Ormel store 1\n"
                         "ostrel.next_id\t3\n"
                         "ostrel.soldiers\t1|Rico|0|5|5|5|15|501d1e55|0|0|0|100:2,200:0,300:1;"
                         "2|Kilo|0|9|5|5|15|501d1e55|0|0|0|\n");
    standin::Game& game = play.game;
    standin::ModelSpec roster_model{kRosterModel, standin::ModelKind::Ped, 3};
    // The model needs its list of clothes before it is added, because the game is handed the
    // finished description.
    roster_model.clothes = {kRosterModelClothes.begin(), kRosterModelClothes.end()};
    game.add_model(roster_model);
    game.add_model({kCarModel, standin::ModelKind::Vehicle, 2});
    game.know_group(kPlayerGroup);
    play.player = game.spawn(standin::Kind::Ped, {{100, 200, 10}});
    game.set_player(&play.player);
    if (!host.load())
        return false;
    standin::GameImports::install();
    standin::link_game_image(*host.link());
    play.play(5 * 16);
    return true;
}

// Needs the input setting that prepare_game_folder writes. The file's disappearance is the sign
// that the mod took the script; if it is still there after 200 frames, the result is false.
bool run_test_script(DemoPlay& play, std::string_view lines) {
    play.host.write_game_file("mods\\ormel_vellmark.quicktest", lines);
    for (int frame = 0; frame < 200 && play.host.game_file_exists("mods\\ormel_vellmark.quicktest"); ++frame)
        play.frame();
    if (play.host.game_file_exists("mods\\ormel_vellmark.quicktest"))
        return false;
    // Gives the commands a little play to take effect before the caller looks.
    play.play(32);
    return true;
}

bool dispatch_jewelry_heist(DemoPlay& play) { return run_test_script(play, "armory 3\nmorale 100\ndispatch 1 3 - 4\n"); }

// Later texts overwrite earlier ones, so the newest of the kind remains; with none shown the
// result is empty.
std::string last_shown(const standin::Game& game, standin::ScreenText::Kind kind) {
    std::string out;
    for (const standin::ScreenText& t : game.screen_texts())
        if (t.kind == kind)
            out = t.text;
    return out;
}

void advance_game_clock(standin::Game& game, std::uint32_t minutes) {
    const auto [hour, minute] = game.clock();
    // Wraps at midnight: 23:50 plus 20 minutes is 1450, which becomes 10, or 00:10. Only the time
    // of day moves, so whole days added make no difference.
    const std::uint32_t later = (hour * 60 + minute + minutes) % 1440;
    game.set_clock(later / 60, later % 60);
}

// Reads the file rather than the mod's memory, so a change shows up only once the store has been
// written.
std::string stored_value(const Host& host, std::string_view key) {
    return standin::store_value(host.read_game_file(standin::kStoreFile), key);
}

} // namespace winhost
