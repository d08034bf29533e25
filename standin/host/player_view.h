// What a player sees of the stand-in game, looked at between frames: the texts the game
// put on the screen, the menu panel as the menu scene drew it, the lines the speech scene
// drew over the speakers, and the map's blips. Each look tells what came (and what went)
// since the one before, once each, in words a player would use. The play command and the
// demo both look through it.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "standin/game/game.h"

namespace standin {

struct Seen {
    enum class What : std::uint8_t {
        Notification,
        Subtitle,
        Prompt,        // the help box (the button prompts' bar)
        PromptCleared, // the help box was cleared
        Menu,          // the menu panel as drawn: title, position, rows with the selection, description
        MenuHidden,
        Bubble,         // a line over a speaker: "label: text"
        SpeechSubtitle, // a line the speech scene drew at the bottom of the screen
        BlipAdded,
        BlipChanged,
        BlipRemoved,
    };
    What what;
    std::string text;

    bool operator==(const Seen&) const = default;
};

// "notification: ...", "menu:\n| == Title ==\n| ...", "blip 3 added: ..." and so on.
std::string describe(const Seen& seen);

// A blip as the map shows it: sprite, colour, name and where it stands.
std::string describe_blip(const BlipView& blip);

// The speech scene's lines of one frame text (11 TAB-separated fields a line), each as
// Bubble or SpeechSubtitle with "label: text"; the bubble's own line breaks become blanks.
std::vector<Seen> speech_lines(const std::string& frame);

class PlayerView {
public:
    // Starts from what the game shows now: the first look tells only what comes later.
    explicit PlayerView(const Game& game);

    std::vector<Seen> look();

private:
    const Game& game_;
    std::size_t texts_seen_ = 0;
    std::size_t speech_seen_ = 0;
    std::string panel_;
    std::set<std::string> speech_shown_;         // the lines of the last speech frame
    std::map<std::uint32_t, std::string> blips_; // id -> as last described
};

} // namespace standin
