// The crew's voice in the real DLL, as the stand-in's speech scene drew it: the manager
// of a finished job tells the boss how it went in person, and when the boss leads a raid
// on a gang's base his crew answers with the follow line.
#include <algorithm>
#include <string>
#include <vector>

#include "standin/game/game.h"
#include "standin/host/win/crew_play.h"
#include "standin/host/win/demo/demo_play.h"
#include "standin/host/win/win_host.h"

namespace {

using Text = standin::ScreenText;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The bubble breaks its lines where it likes: compared without blanks and breaks.
std::string squeezed(const std::string& text) {
    std::string out;
    for (char c : text)
        if (static_cast<unsigned char>(c) > ' ')
            out += c;
    return out;
}

bool drawn(const std::vector<std::string>& frames, const std::string& line) {
    return std::any_of(frames.begin(), frames.end(),
                       [&](const std::string& f) { return has(squeezed(f), squeezed(line)); });
}

} // namespace

WIN_SCENARIO(talk_the_manager_reports_his_job) {
    standin::Game game;
    winhost::DemoPlay play{host, game};
    const bool mapped = winhost::set_up_managers_job(play);
    WCHECK(mapped);
    if (!mapped)
        return;
    std::size_t seen = 0;
    // Two scans recruit the civilian as the job's manager; he stays by the boss.
    for (int i = 0; i < 2; ++i) {
        play.press_key(winhost::kScanKey);
        play.play(48);
    }
    const std::string joined = winhost::last_shown(game, Text::Kind::Subtitle);
    WCHECK(joined.starts_with("Recruited Operations Manager "));
    const std::string name = joined.substr(29, joined.find(" (Cut") - 29);
    play.play(1100); // a mod tick sees the game clock before it moves on
    (void)winhost::speech_drawn(game, seen);

    // The clock passes the job's end: he tells it, and the message is a notification.
    winhost::advance_game_clock(game, 130);
    play.play(2000);
    play.play(8000); // the board plays it once his last line has had its time
    std::string message;
    std::vector<Text::Kind> shown_as;
    for (const Text& t : game.screen_texts())
        if (t.text.starts_with("Ostrel [" + name + "] ")) {
            message = t.text;
            shown_as.push_back(t.kind);
        }
    WCHECK(shown_as == std::vector<Text::Kind>{Text::Kind::Notification});
    const bool won = message.starts_with("Ostrel [" + name + "] JOB DONE: ");
    const std::string line = won ? "The jewelry heist came through, boss." : "Boss, can we talk?";
    WCHECK(play.logged("vellmark: speech [" + name + "] The jewelry heist came through, boss.") || !won);
    const std::vector<std::string> frames = winhost::speech_drawn(game, seen);
    WCHECK(drawn(frames, line));
    WCHECK_EQ(host.unload(), 0);
}

WIN_SCENARIO(talk_the_crew_follows_the_boss_into_a_raid) {
    standin::Game game;
    winhost::DemoPlay play{host, game};
    const bool mapped = winhost::set_up_gang_raid(play);
    WCHECK(mapped);
    if (!mapped)
        return;
    std::size_t seen = 0;
    WCHECK(winhost::lead_the_raid(play));
    WCHECK(has(winhost::last_shown(game, Text::Kind::Subtitle), " of your crew are with you and follow your lead."));
    const std::vector<std::string> frames = winhost::speech_drawn(game, seen);
    const char* const follow[] = {"Right behind you, boss.", "Say the word, boss.", "We're with you."};
    WCHECK(std::any_of(std::begin(follow), std::end(follow), [&](const char* l) { return drawn(frames, l); }));
    WCHECK_EQ(host.unload(), 0);
}
