// The crew's voice as a player hears it: a manager recruited on the street tells the boss
// in person how his crew's job went, and the crew answers the boss with the follow line
// when he leads them into a gang's base. The speech scene's bubbles are shown as drawn.
#include <algorithm>
#include <string>
#include <vector>

#include "standin/host/win/crew_play.h"
#include "standin/host/win/demo/demo_play.h"

namespace winhost {

namespace {

using Text = standin::ScreenText;

// The lines the speech scene drew over the speakers since the last look, each once, and
// whether one of them holds the line (the bubble breaks lines where it likes: compared
// without blanks).
bool show_bubbles(DemoPlay& play, const std::vector<std::string>& lines) {
    auto squeezed = [](const std::string& text) {
        std::string out;
        for (char c : text)
            if (static_cast<unsigned char>(c) > ' ')
                out += c;
        return out;
    };
    bool found = false;
    for (const standin::Seen& seen : play.view.look()) {
        if (seen.what != standin::Seen::What::Bubble && seen.what != standin::Seen::What::SpeechSubtitle)
            continue;
        demo_say("  " + standin::describe(seen));
        for (const std::string& line : lines)
            found = found || squeezed(seen.text).find(squeezed(line)) != std::string::npos;
    }
    return found;
}

} // namespace

void demo_talk(Host& host) {
    {
        host.release();
        standin::Game game;
        DemoPlay play{host, game};
        demo_say("talk: Rico and Kilo are out on a Jewelry Heist for a manager still to be found; a civilian stands by "
                 "the boss");
        if (!set_up_managers_job(play))
            return check_failed(__FILE__, __LINE__, "the DLL did not map");
        for (int i = 0; i < 2; ++i) {
            play.press_key(kScanKey);
            play.play(48);
        }
        const std::string joined = last_shown(game, Text::Kind::Subtitle);
        demo_say("  subtitle: " + joined);
        DEMO_CHECK(joined.starts_with("Recruited Operations Manager "));
        play.play(1100);
        (void)show_bubbles(play, {});
        demo_say("talk: the game clock passes the job's end; the manager, standing by the boss, tells him himself");
        advance_game_clock(game, 130);
        play.play(10000);
        DEMO_CHECK(show_bubbles(play, {"The jewelry heist came through, boss.", "Boss, can we talk?"}));
        std::string message;
        for (const Text& t : game.screen_texts())
            if (t.text.starts_with("Ostrel [") && t.kind == Text::Kind::Notification)
                message = t.text;
        DEMO_CHECK(!message.empty());
        demo_say("  notification: " + message);
        host.unload();
    }
    host.release();
    standin::Game game;
    DemoPlay play{host, game};
    demo_say("talk: the boss leads Rico and Kilo into a gang's base at his waypoint");
    if (!set_up_gang_raid(play))
        return check_failed(__FILE__, __LINE__, "the DLL did not map");
    DEMO_CHECK(lead_the_raid(play));
    demo_say("  subtitle: " + last_shown(game, Text::Kind::Subtitle));
    DEMO_CHECK(show_bubbles(play, {"Right behind you, boss.", "Say the word, boss.", "We're with you."}));
    host.unload();
}

} // namespace winhost
