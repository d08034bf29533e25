/*
 * Builds the small world a play session runs in: flat ground, the crew's game tables, a boss with
 * cash and a bank balance, and two civilians beside him. set_up_play_world returns the boss with
 * the list of peds it placed; the session later tells the mod's entities from the world's own by
 * that list, so it has to be taken before the mod runs. store_value is separate and reads one
 * value out of a saved text.
 */
#include "standin/host/play_world.h"

#include "standin/game/layout/spawning.h"


namespace standin {

namespace {

// Two of the crew's models: for the stand-in's second and third peds both draw a Willing Soldier.
constexpr std::uint64_t kFirstCivilianModel = 0xB71CA950F8EADFE5;
constexpr std::uint64_t kSecondCivilianModel = 0xF469F100A0C99134;

constexpr float kWorldHalfSide = 10000;

} // namespace

void add_crew_weapons(Game& game) {
    for (const PlayWeapon& w : kCrewWeapons)
        game.add_weapon({w.hash, w.group, w.label, w.name});
}

void add_crew_game_tables(Game& game) {
    game.add_item(kCashItem, 0x11111111);
    add_crew_weapons(game);
    game.add_model({kRosterModel, ModelKind::Ped, 3});
    game.add_model({kCarModel, ModelKind::Vehicle, 2});
    for (std::uint64_t m : layout::led_job::kFallbackGuardModels)
        game.add_model({m, ModelKind::Ped, 3});
    game.know_group(kPlayerGroup);
    game.know_group(kGuardGroup);
}

void place_two_willing_soldiers(Game& game, const Vec& at) {
    for (auto [dx, model] : {std::pair{4.0f, kFirstCivilianModel}, std::pair{7.0f, kSecondCivilianModel}}) {
        game.add_model({model, ModelKind::Ped, 2, true});
        EntityRef civilian = game.spawn(Kind::Ped, {{at.x + dx, at.y, at.z}});
        game.set_model(civilian, model);
    }
}

void camera_behind(Game& game, const EntityRef& ped) {
    const Vec at = game.position(ped);
    // A ped at (100, 200, 10) puts the camera at (100, 190, 11). The position is worked out once
    // per call, so the session calls this every frame.
    game.set_camera(0, {{at.x, at.y - 10, at.z + 1}, {0, 0, 0}, 50});
}

PlayWorld set_up_play_world(Game& game, const Vec& at) {
    // The ground lies at at.z, so the boss stands on it at whatever height --at names.
    game.add_ground({-kWorldHalfSide, -kWorldHalfSide, kWorldHalfSide, kWorldHalfSide, at.z});
    add_crew_game_tables(game);
    PlayWorld world;
    world.boss = game.spawn(Kind::Ped, {at});
    game.set_player(&world.boss);
    game.set_item_count(world.boss, kCashItem, 1000);
    game.set_currency(world.boss, kBankCurrency, 2000);
    game.set_clock(8, 0);
    camera_behind(game, world.boss);
    place_two_willing_soldiers(game, at);
    // Taken after the spawns. The loop below starts at 1 because the boss, spawned first, is
    // expected at the front.
    world.placed = game.live(Kind::Ped);
    // The street's people are of the game's ambient population and its civilians' group.
    for (std::size_t i = 1; i < world.placed.size(); ++i) {
        game.set_population(world.placed[i], layout::spawning::kPopulationAmbient);
        game.set_ped_group(world.placed[i], kCivilianGroup);
    }
    return world;
}

std::string store_value(std::string_view store, std::string_view key) {
    for (std::size_t at = 0; at < store.size();) {
        std::size_t end = store.find('\n', at);
        if (end == std::string_view::npos)
            end = store.size();
        const std::string_view line = store.substr(at, end - at);
        // The tab right after the key keeps ostrel.safe from matching a line for ostrel.safe2. The
        // first match wins, and a key that isn't there gives an empty text.
        if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == '\t')
            return std::string(line.substr(key.size() + 1));
        at = end + 1;
    }
    return {};
}

} // namespace standin
