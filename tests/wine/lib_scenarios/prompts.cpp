// Button prompts of several mods on one prompt table under Windows: a mod of another
// build (played by the host, from its own copy of the layout) holds mod slot 0, the
// library built into this program is the mod "ormel-sibling" with two prompt actions,
// and the mapped DLL is the mod itself. Conflicts, who draws the bar, expiry, a pad
// press, the DLL's unload and a table of another layout cross between them.
#include <windows.h>

#include "ormel-rt/host/link.h"
#include "ormel-rt/host/log.h"
#include "ormel-rt/pad/poll.h"
#include "ormel-rt/pad/pad_state.h"
#include "ormel/prompts/button_prompts.h"
#include "ormel/runtime.h"
#include "standin/game/game.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/win/bus_peer.h"
#include "standin/host/win/win_host.h"
#include "tests/wine/lib_scenarios/siblings.h"

extern "C" ORMEL_MSABI ormel::i32 ormel_unload();

namespace {

using namespace ormel;
using winhost::BusPeer;

int g_stops = 0;

void prompt_mod(Registrar& r) {
    PromptActionDef stop = prompt_action_def("stop", 6, key::Space); // pad X / Square
    r.add_prompt_action(std::move(stop), [](const CallCtx&) -> Status {
        ++g_stops;
        return {};
    });
    PromptActionDef chat = prompt_action_def("chat", 7, key::K); // pad Y, K
    chat.priority = 55;
    r.add_prompt_action(std::move(chat), [](const CallCtx&) { return Status(); });
}

Result<PromptResult> push(const char* action, const char* text) {
    return push_prompt(runtime_cell().state->context, now_ms(), action, text);
}

bool pushed(const char* action, const char* text, PromptResult expected) {
    Result<PromptResult> r = push(action, text);
    return r.is_ok() && r.value() == expected;
}

// The help-text box as the game saw it: "cleared" or the text shown.
std::vector<std::string> box(const standin::Game& game) {
    std::vector<std::string> out;
    for (const standin::ScreenText& t : game.screen_texts()) {
        if (t.kind == standin::ScreenText::Kind::HelpCleared)
            out.push_back("cleared");
        else if (t.kind == standin::ScreenText::Kind::Help)
            out.push_back(t.text);
    }
    return out;
}

} // namespace

WIN_SCENARIO(bus_prompts) {
    standin::Game game;
    libscenario::link_this_copy(host, 3, 1);
    auto now = [] { return now_ms(); };

    // The mod of another build made the block and holds slot 0: owner 1.
    std::optional<BusPeer> peer = libscenario::other_build_on_a_fresh_bus("ormel-glyphor", "2.0.1", now());
    if (!peer)
        return;
    BusPeer& glyphor = *peer;

    // This program's copy: slot 1, owner 2. The DLL: slot 2, owner 3.
    if (!libscenario::start_sibling(prompt_mod) || !libscenario::map_the_dll(host, 3, 2))
        return;
    host.game_input(1, 2, 3, 4);
    WCHECK_EQ(glyphor.slot_named("ormel-sibling").index, 1);
    WCHECK_EQ(glyphor.slot_named("ormel-vellmark").index, 2);
    // One frame of the game: this copy ticks, then the DLL.
    auto frame = [&](std::uint64_t ms) {
        host.advance_ms(ms);
        glyphor.beat(now());
        ormel_input_hook_entry();
        host.game_input(1, 2, 3, 4);
        game.step(ms);
    };

    // The other build's row on pad Y with the key label "k": this copy's K prompt on
    // pad Y is taken, its prompt on pad X is shown.
    const std::uint64_t t0 = now();
    glyphor.put_prompt(0, 8, 60, t0 + 500, "Theirs", "k");
    WCHECK(pushed("chat", "Answer", PromptResult::Taken));
    WCHECK(pushed("stop", "Stop", PromptResult::Shown));
    std::vector<BusPeer::PromptRow> rows = glyphor.prompt_rows();
    WCHECK_EQ(rows.size(), std::size_t{2});
    WCHECK(rows.size() == 2 && rows[1].owner == 2 && rows[1].button == 7 && rows[1].priority == 50 &&
           rows[1].expiry == t0 + 1000 && rows[1].text == "Stop" && rows[1].key_label == "Space");

    // Owner 1 has a live row: it draws, this copy leaves the box alone.
    frame(16);
    WCHECK(box(game).empty());
    // Its row is 500 ms old: this copy is the lowest owner left and draws.
    while (now() < t0 + 500)
        frame(16);
    WCHECK(box(game) == (std::vector<std::string>{"cleared", "[Space] Stop"}));

    // A pad press fires the live prompt once; with ormel-glyphor alive the bar names
    // the PlayStation button.
    set_simulated_pad_buttons(pad_button::X, now() + 20);
    frame(16);
    frame(16);
    WCHECK_EQ(g_stops, 1);
    WCHECK(box(game).back() == "(Square) Stop");

    // A row under the DLL's owner number (as if it had shown one) goes with the DLL's
    // unload; this copy's stays.
    WCHECK(pushed("stop", "Stop", PromptResult::Shown));
    glyphor.put_prompt(5, 2, 40, now() + 60000, "The DLL's", "", 3);
    WCHECK_EQ(host.unload(), 0);
    rows = glyphor.prompt_rows();
    WCHECK(rows.size() == 1 && rows[0].owner == 2 && rows[0].text == "Stop");

    // A table of another layout: refused, never drawn from, left as it is by unload;
    // the box this copy drew into is cleared.
    glyphor.set_prompt_magic("ORMLPRM2");
    const std::string before = glyphor.prompt_table_bytes();
    Result<PromptResult> refused = push("stop", "Stop");
    WCHECK(refused.is_error() && refused.error().kind() == ErrorKind::Unsupported);
    const std::size_t drawn = box(game).size();
    ormel_input_hook_entry();
    WCHECK_EQ(box(game).size(), drawn);
    WCHECK_EQ(ormel_unload(), 0);
    WCHECK(glyphor.prompt_table_bytes() == before);
    WCHECK(box(game).size() == drawn + 1 && box(game).back() == "cleared");
    testing_only::set_registration(nullptr);
}
