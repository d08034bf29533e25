// The first crew as a player meets it: two civilians stand by the boss, the scan key (O)
// shows each and a second press recruits them, the test script sends both on a Jewelry
// Heist with two veterans of the roster, and once the game clock passes the job's end
// it is resolved and paid.
#include <cstdio>
#include <string>

#include "standin/host/win/crew_play.h"
#include "standin/host/win/demo/demo_play.h"

namespace winhost {

namespace {

using Text = standin::ScreenText;

// What the game showed since the last look, as the player reads it.
void show_screen(DemoPlay& play) {
    for (const Text& t : play.new_screen_texts())
        if (t.kind == Text::Kind::Subtitle || t.kind == Text::Kind::Notification)
            demo_say(std::string(t.kind == Text::Kind::Subtitle ? "  subtitle: " : "  notification: ") + t.text);
}

std::string scan(DemoPlay& play) {
    play.press_key(kScanKey);
    play.play(48);
    show_screen(play);
    return last_shown(play.game, Text::Kind::Subtitle);
}

} // namespace

void demo_crew(Host& host) {
    host.release(); // a game and a mapping of its own
    standin::Game game;
    DemoPlay play{host, game};
    demo_say(
        "crew: a fresh game; the veterans Rico and Kilo are in the roster, two civilians stand by the boss, and the "
        "scan key (O) looks at everyone within 12 m");
    if (!set_up_crew_game(play))
        return check_failed(__FILE__, __LINE__, "the DLL did not map");
    place_two_willing_soldiers(play);
    (void)play.new_screen_texts();
    for (int recruit = 0; recruit < 2; ++recruit) {
        DEMO_CHECK(scan(play).find("[Willing Soldier]") != std::string::npos);
        demo_say("crew: O again within 15 s recruits the best prospect");
        DEMO_CHECK(scan(play).starts_with("Recruited "));
    }
    demo_say("crew: both follow the boss; U sends them home, free for a job");
    play.press_key(kDismissKey);
    play.play(48);
    show_screen(play);
    DEMO_CHECK(last_shown(game, Text::Kind::Notification) == "Sent 2 soldier(s) home.");

    demo_say(
        "crew: with a full Armory and morale at 100 the developer test script sends Rico, Kilo and both recruits on a "
        "Jewelry Heist to Starfish Island Estates");
    DEMO_CHECK(dispatch_jewelry_heist(play));
    show_screen(play);
    DEMO_CHECK(last_shown(game, Text::Kind::Subtitle)
                   .starts_with("Ostrel: 4 soldier(s) off to Jewelry Heist @ Starfish Island Estates"));

    const std::int32_t wallet = game.item_count(play.player, kCashItem);
    demo_say("crew: the game clock moves on 200 minutes, past the job's end; the next mod tick resolves it");
    advance_game_clock(game, 200);
    play.play(4000);
    show_screen(play);
    std::string done;
    for (const Text& t : game.screen_texts())
        if (t.text.starts_with("Ostrel JOB DONE: ") || t.text.starts_with("Ostrel FAILED: "))
            done = t.text;
    DEMO_CHECK(done.starts_with("Ostrel JOB DONE: Jewelry Heist @ Starfish Island Estates!"));
    std::printf("demo:   wallet $%d -> $%d, Safe $%s; the store counts %s job(s) done\n", wallet,
                game.item_count(play.player, kCashItem), stored_value(host, "ostrel.safe").c_str(),
                stored_value(host, "ostrel.successful_ops").c_str());
    DEMO_CHECK(game.item_count(play.player, kCashItem) > wallet);
    std::printf("demo: ormel_unload() = %d\n", host.unload());
}

} // namespace winhost
