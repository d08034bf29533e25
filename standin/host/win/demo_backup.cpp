// The demo's backup step, as the player sees it: two soldiers of the roster come to the
// boss on the backup key, form up behind him, get into his car with him, get out after
// him and go home when he dismisses them.
#include "standin/host/win/demo_backup.h"

#include <cstdio>
#include <string>
#include <vector>

#include "standin/game/game.h"
#include "standin/game/game_imports.h"

namespace demo {

namespace {

// The soldiers' records in the store text below carry this same value as bare hex, `501d1e55`;
// change both together.
constexpr std::uint64_t kSoldierModel = 0x00000000501D1E55;
constexpr std::uint64_t kCarModel = 0x00000000CA7CA7CA;
constexpr std::uint32_t kPlayerGroup = 0x6F0783F5;

void say(const char* text) {
    std::printf("demo: %s\n", text);
    std::fflush(stdout);
}

// What appeared on the screen since the last look.
void show_new_texts(const standin::Game& game, std::size_t& seen) {
    // `seen` is the caller's counter and advances here, so a later look prints only texts added
    // since.
    const auto& texts = game.screen_texts();
    for (; seen < texts.size(); ++seen)
        std::printf("demo:   on screen: \"%s\"\n", texts[seen].text.c_str());
}

} // namespace

void backup_walks_with_the_boss(winhost::Host& host) {
    say("backup: Rico and Kilo are in the roster; the boss presses the backup key (I)");
    // The store is written before the DLL is loaded, so the roster is in place when the mod
    // starts. Records are split by `;` and fields by `|`, and `next_id` 3 lies above the ids 1 and
    // 2 already used.
    host.write_game_file("mods\\ormel-vellmark\\store.txt",
                         "# Ormel store 1\n"
                         "ostrel.next_id\t3\n"
                         "ostrel.soldiers\t1|Rico|0|5|5|5|15|501d1e55|0|0|0|;2|Kilo|0|9|5|5|15|501d1e55|0|0|0|\n");
    standin::Game game;
    game.add_model({kSoldierModel, standin::ModelKind::Ped, 3});
    game.add_model({kCarModel, standin::ModelKind::Vehicle, 2});
    game.know_group(kPlayerGroup);
    standin::EntityRef boss = game.spawn(standin::Kind::Ped, {{100, 200, 10}});
    game.set_player(&boss);
    if (!host.load())
        return winhost::check_failed(__FILE__, __LINE__, "the DLL did not map");
    // This needs the link of the loaded DLL, and it comes before the first frame runs the mod.
    standin::GameImports::install();
    standin::link_game_image(*host.link());
    // Each frame is 16 ms, so 63 of them make 1008 ms, just over one second of the mod's tick.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            host.advance_ms(16);
            game.step(16);
            host.game_input(1, 2, 3, 4);
        }
    };
    std::size_t seen = 0;
    // The mod starts on a frame with the player in the game, so a few pass before the action is
    // queued.
    frames(5);
    std::printf("demo: ormel_queue_action(\"ostrel_backup\") = %d\n", host.queue_action("ostrel_backup"));
    frames(60);
    show_new_texts(game, seen);
    std::vector<standin::EntityRef> crew;
    // The boss is the only ped spawned by this step, so every other live one counts as a soldier
    // who came.
    for (const standin::EntityRef& e : game.live(standin::Kind::Ped))
        if (e.id != boss.id)
            crew.push_back(e);
    if (crew.size() != 2)
        return winhost::check_failed(__FILE__, __LINE__, "two soldiers did not come");
    for (const standin::EntityRef& c : crew) {
        const standin::Vec at = game.position(c);
        std::printf("demo:   a soldier stands at (%.1f, %.1f), in the boss's group: %s\n", at.x, at.y,
                    game.group_of(c) == kPlayerGroup ? "yes" : "no");
    }

    frames(2 * 63); // two mod ticks: they form up behind him and wait while he stands
    for (const standin::EntityRef& c : crew) {
        const standin::Vec at = game.position(c);
        const standin::Vec b = game.position(boss);
        // The distance is taken along y alone: with the boss at y 200, a soldier at y 197.5 prints
        // 2.5.
        std::printf("demo:   a soldier waits %.1f m behind the boss\n", b.y - at.y);
    }

    say("backup: the boss gets into a car; the soldiers take the seats behind him");
    standin::EntityRef car = game.spawn(standin::Kind::Vehicle,
                                        {{game.position(boss).x + 3, game.position(boss).y, 10}});
    frames(4);
    game.put_in_seat(boss, car, -1);
    frames(5 * 63);
    // The seat is tested before it is read, since a soldier on foot has none to print.
    for (const standin::EntityRef& c : crew) {
        if (!game.seat_of(c))
            return winhost::check_failed(__FILE__, __LINE__, "a soldier did not get in");
        std::printf("demo:   a soldier sits in passenger seat %d\n", *game.seat_of(c));
    }

    say("backup: the boss gets out; 1.5 s later they get out too; then he sends them home (U)");
    game.leave_vehicle(boss);
    // These frames last 4032 ms, which leaves room for the 1.5 s delay plus the wait for the next
    // tick.
    frames(4 * 63);
    for (const standin::EntityRef& c : crew)
        if (game.seat_of(c))
            return winhost::check_failed(__FILE__, __LINE__, "a soldier stayed in the car");
    // Queueing only hands the action over; the three frames after it let the mod carry it out
    // before the texts and tasks are read.
    std::printf("demo: ormel_queue_action(\"ostrel_dismiss\") = %d\n", host.queue_action("ostrel_dismiss"));
    frames(3);
    show_new_texts(game, seen);
    // Going home is judged by the wander task, not by the soldiers disappearing, so the references
    // gathered earlier are still used here.
    for (const standin::EntityRef& c : crew)
        if (game.task_of(c).kind != standin::TaskKind::Wander)
            return winhost::check_failed(__FILE__, __LINE__, "a soldier did not go home");
    say("backup: both wander off; the host unloads the mod");
    std::printf("demo: ormel_unload() = %d\n", host.unload());
}

} // namespace demo
