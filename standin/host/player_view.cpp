/*
 * Turns the game's current state into a list of what changed since the last look. PlayerView::look
 * keeps a position in the growing lists of texts and speech frames, and a copy of the last panel,
 * speech lines and blips to compare with. The same wording that describes a blip or a spoken line
 * also serves as the key by which look decides whether it is new. Each look moves this stored
 * state on, so its result can be had just once.
 */
#include "standin/host/player_view.h"

#include <cstdio>

namespace standin {

namespace {

// The result has at least one piece, and a separator at the end adds an empty one: "a\tb\t" gives
// "a", "b" and "". That keeps a count of fields right when the last field is blank.
std::vector<std::string> split(const std::string& text, char at) {
    std::vector<std::string> out;
    for (std::size_t from = 0;;) {
        const std::size_t end = text.find(at, from);
        out.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
        if (end == std::string::npos)
            return out;
        from = end + 1;
    }
}

std::string hex(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", v);
    return text;
}

} // namespace

// look compares these texts to find changed blips, so whatever is left out here goes unreported.
std::string describe_blip(const BlipView& b) {
    std::string out = "sprite " + hex(b.sprite);
    if (b.colour)
        out += ", colour " + hex(b.colour);
    if (!b.name.empty())
        out += ", \"" + b.name + "\"";
    if (b.position_info) {
        char at[64];
        // Whole units only: a blip moving from 100.2 to 100.4 keeps the text "100" and does not
        // count as changed.
        std::snprintf(at, sizeof at, " at (%.0f, %.0f)", b.position.x, b.position.y);
        out += at;
    } else {
        out += " on an entity";
    }
    return out;
}

std::string describe(const Seen& seen) {
    switch (seen.what) {
    case Seen::What::Notification: return "notification: " + seen.text;
    case Seen::What::Subtitle: return "subtitle: " + seen.text;
    case Seen::What::Prompt: return "prompt: " + seen.text;
    case Seen::What::PromptCleared: return "prompt cleared";
    case Seen::What::Menu: {
        std::string out;
        std::vector<std::string> lines = split(seen.text, '\n');
        // A newline at the end of the panel leaves an empty last piece, which would show as a
        // blank menu row. "A\nB\n" becomes two rows, while blank rows in the middle stay.
        if (!lines.empty() && lines.back().empty())
            lines.pop_back();
        for (const std::string& line : lines)
            out += (out.empty() ? "menu | " : "\nmenu | ") + line;
        return out;
    }
    case Seen::What::MenuHidden: return "menu hidden";
    case Seen::What::Bubble: return "speech bubble: " + seen.text;
    case Seen::What::SpeechSubtitle: return "speech subtitle: " + seen.text;
    case Seen::What::BlipAdded: return "blip " + seen.text;
    case Seen::What::BlipChanged: return "blip " + seen.text;
    case Seen::What::BlipRemoved: return "blip " + seen.text;
    }
    // Reached only by a value outside the enumeration, since each named kind returns above.
    return seen.text;
}

std::vector<Seen> speech_lines(const std::string& frame) {
    std::vector<Seen> out;
    if (frame.empty())
        return out;
    for (const std::string& line : split(frame, '\n')) {
        // kind, x, y, scale, alpha, colour, width, height, size, label, text
        const std::vector<std::string> fields = split(line, '\t');
        // A line with another number of fields is skipped, which also keeps the reads of fields 9
        // and 10 in range.
        if (fields.size() != 11)
            continue;
        std::string said = fields[9] + ": " + fields[10];
        for (char& c : said)
            if (static_cast<unsigned char>(c) < ' ')
                c = ' ';
        out.push_back({fields[0] == "b" ? Seen::What::Bubble : Seen::What::SpeechSubtitle, said});
    }
    return out;
}

// The first look is thrown away, but it fills the stored state, so what is on the screen already
// is not told as news.
PlayerView::PlayerView(const Game& game) : game_(game) { (void)look(); }

std::vector<Seen> PlayerView::look() {
    std::vector<Seen> out;
    const std::vector<ScreenText>& texts = game_.screen_texts();
    for (; texts_seen_ < texts.size(); ++texts_seen_) {
        const ScreenText& t = texts[texts_seen_];
        switch (t.kind) {
        case ScreenText::Kind::Notification: out.push_back({Seen::What::Notification, t.text}); break;
        case ScreenText::Kind::Subtitle: out.push_back({Seen::What::Subtitle, t.text}); break;
        case ScreenText::Kind::Help: out.push_back({Seen::What::Prompt, t.text}); break;
        case ScreenText::Kind::HelpCleared: out.push_back({Seen::What::PromptCleared, {}}); break;
        }
    }

    const std::string panel = game_.menu_panel_text();
    // Only a difference from the last panel is told, and an empty text stands for no panel. A menu
    // that opened and closed between two looks leaves no trace.
    if (panel != panel_)
        out.push_back(panel.empty() ? Seen{Seen::What::MenuHidden, {}} : Seen{Seen::What::Menu, panel});
    panel_ = panel;

    for (const std::string& frame : game_.speech_frames_from(speech_seen_)) {
        std::set<std::string> now;
        for (Seen& line : speech_lines(frame)) {
            const std::string key = describe(line);
            // Compared with the frame just before, not with all earlier ones: a line that stays up
            // is told once, and one that goes away for a frame and returns is told again.
            if (!speech_shown_.count(key))
                out.push_back(line);
            now.insert(key);
        }
        // Replaced after each frame, so a frame without lines empties the set.
        speech_shown_ = std::move(now);
    }

    // Built afresh from the game's list, so that blips missing from it can be told by comparing
    // with the old map.
    std::map<std::uint32_t, std::string> blips;
    for (const BlipView& b : game_.blips()) {
        const std::string now = describe_blip(b);
        const auto before = blips_.find(b.id);
        const std::string id = std::to_string(b.id);
        if (before == blips_.end())
            out.push_back({Seen::What::BlipAdded, id + " added: " + now});
        else if (before->second != now)
            out.push_back({Seen::What::BlipChanged, id + " now: " + now});
        blips[b.id] = now;
    }
    // Has to run before blips_ is replaced, because the last description of a removed blip exists
    // only in the old map.
    for (const auto& [id, was] : blips_)
        if (!blips.count(id))
            out.push_back({Seen::What::BlipRemoved, std::to_string(id) + " removed (" + was + ")"});
    blips_ = std::move(blips);
    return out;
}

} // namespace standin
