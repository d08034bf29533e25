/*
 * Drives the mod through a script file and reads the answers back from its log. The constructor
 * prepares settings and store, loads the DLL and runs the first frames; after that each script
 * line is written to the file and frames are played until the mod has removed it. The reports are
 * parsed from log text, so the wording of those log lines is part of what this code relies on.
 */
#include "standin/host/win/requests_play.h"

#include <cstdlib>

#include "standin/game/image/game_imports.h"
#include "standin/host/play_world.h"

namespace winhost {

namespace {

constexpr std::uint64_t kJasonModel = 0xFBF1DAE41545B75Dull;
constexpr const char* kScriptFile = "mods\\ormel_vellmark.quicktest";

// Reads the digits right after the first `key`. Only a missing key gives nullopt; a key with no
// number behind it gives 0.
std::optional<std::uint64_t> number_after(const std::string& text, const std::string& key) {
    const std::size_t at = text.find(key);
    if (at == std::string::npos)
        return std::nullopt;
    return std::strtoull(text.c_str() + at + key.size(), nullptr, 10);
}

} // namespace

RequestsPlay::RequestsPlay(Host& host, std::uint64_t safe) : host_(host) {
    const std::string settings = "[mod]\nquick_test_input = true\n";
    host.write_game_file("mods\\ormel_vellmark.toml", settings);
    host.options().embedded_settings = settings;
    host.write_game_file("mods\\ormel-vellmark\\store.txt",
                         "# Ormel store 1\nostrel.safe\t" + std::to_string(safe) + "\nostrel.morale\t60\n");
    DeleteFileW((host.game_dir() + L"mods\\ormel_vellmark.quicktest").c_str()); // left by an earlier run
    game_.add_model({kJasonModel, standin::ModelKind::Ped});
    boss_ = game_.spawn(standin::Kind::Ped, {{100, 200, 10}});
    game_.set_model(boss_, kJasonModel);
    game_.set_player(&boss_);
    // ok_ stays false on this way out, and the link is not touched.
    if (!host.load())
        return;
    standin::GameImports::install();
    standin::link_game_image(*host.link());
    frames(5);
    ok_ = true;
}

void RequestsPlay::frames(int n) {
    for (int i = 0; i < n; ++i) {
        host_.advance_ms(16);
        game_.step(16);
        standin::camera_behind(game_, boss_); // the boss's own lines are heard where he stands
        host_.game_input(1, 2, 3, 4);
    }
}

// The file's disappearance is the sign that the line was taken. The wait ends there or after 80
// frames, 1280 ms of play.
bool RequestsPlay::script(const std::string& line) {
    host_.write_game_file(kScriptFile, line + "\n");
    for (int frame = 0; frame < 80 && host_.game_file_exists(kScriptFile); ++frame)
        frames(1);
    return !host_.game_file_exists(kScriptFile);
}

std::optional<RequestsPlay::Report> RequestsPlay::report() {
    // Marks the end of the log before the script runs, so an older morale line cannot pass for the
    // new answer.
    log_seen_ = host_.log_messages().size();
    if (!script("morale"))
        return std::nullopt;
    const std::vector<std::string> log = host_.log_messages();
    // Newest first, down to the mark: with 10 lines seen and 13 now, it visits 12, 11 and 10.
    for (std::size_t i = log.size(); i-- > log_seen_;) {
        const std::string& m = log[i];
        if (m.find("vellmark: morale ") == std::string::npos)
            continue;
        Report r;
        r.morale = static_cast<int>(number_after(m, "vellmark: morale ").value_or(0));
        r.safe = number_after(m, " safe ").value_or(0);
        // The text "favour Some((" is there only with an open request, and the number right behind
        // it is the cost; otherwise cost stays 0.
        r.open = m.find("favour Some((") != std::string::npos;
        if (r.open)
            r.cost = static_cast<std::uint32_t>(number_after(m, "favour Some((").value_or(0));
        return r;
    }
    return std::nullopt;
}

// Searches the whole log from its newest line, so it also finds a request opened before the last
// script call.
std::optional<std::uint32_t> RequestsPlay::last_request_cost() {
    const std::vector<std::string> log = host_.log_messages();
    for (std::size_t i = log.size(); i-- > 0;) {
        const std::size_t at = log[i].find("vellmark: request from ");
        if (at == std::string::npos)
            continue;
        // "vellmark: request from Tito: Bail 4300 (bail for their cousin)"
        const std::size_t open = log[i].find(" (", at);
        // In the example `open` is the blank before "(bail". The search starts one character
        // earlier, or it would find that same blank, and stops at the one after "Bail"; the number
        // read from there is 4300.
        const std::size_t blank = log[i].rfind(' ', open - 1);
        return static_cast<std::uint32_t>(std::strtoul(log[i].c_str() + blank + 1, nullptr, 10));
    }
    return std::nullopt;
}

// texts_seen_ moves to the end of the list, so a second call with nothing new returns an empty
// list.
std::vector<std::string> RequestsPlay::new_texts() {
    std::vector<std::string> out;
    const auto& texts = game_.screen_texts();
    for (; texts_seen_ < texts.size(); ++texts_seen_)
        out.push_back(texts[texts_seen_].text);
    return out;
}

} // namespace winhost
