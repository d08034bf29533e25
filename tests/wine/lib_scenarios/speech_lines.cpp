// Speech lines of several mods on one speech board under Windows: a mod of another
// build (played by the host, from its own copy of the layout) holds mod slot 0, the
// library built into this program is the mod "ormel-sibling" and, publishing its
// "speech_host" first, hosts the board; the mapped DLL is the mod itself. Lines said
// here and lines the other build writes into the ring reach this board; a larger
// "speech_host" value elsewhere moves the board away.
#include <windows.h>

#include "ormel-rt/host/link.h"
#include "ormel-rt/host/log.h"
#include "ormel/runtime.h"
#include "ormel/speech/say.h"
#include "standin/game/game.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/win/bus_peer.h"
#include "standin/host/win/win_host.h"
#include "tests/wine/lib_scenarios/siblings.h"

extern "C" ORMEL_MSABI ormel::i32 ormel_unload();

namespace {

using namespace ormel;
using winhost::BusPeer;

// "sender:text" per shown line and "sender:+text" per queued line of this copy's board.
std::string board_text() {
    std::string out;
    for (const Speaker& s : runtime_cell().state->speech.board.speakers) {
        if (s.shown)
            out += (out.empty() ? "" : ",") + s.shown->line.sender + ":" + s.shown->line.text;
        for (const BoardLine& l : s.queue)
            out += (out.empty() ? "" : ",") + l.sender + ":+" + l.text;
    }
    return out;
}

// A Say as the other build encodes it: duration and size as integers, an icon.
std::string peer_say(std::uint64_t entity, std::uint32_t handle, const std::string& text, int values = 12) {
    const std::string all[] = {BusPeer::int_value(1),
                               BusPeer::text_value("say"),
                               BusPeer::int_value(static_cast<std::int64_t>(entity)),
                               BusPeer::int_value(handle),
                               BusPeer::text_value(text),
                               BusPeer::int_value(3),
                               BusPeer::text_value("Glyph"),
                               BusPeer::int_value(0x123456),
                               BusPeer::int_value(1),
                               BusPeer::int_value(2),
                               BusPeer::int_value(1),
                               BusPeer::text_value("\xE2\x98\x85")};
    std::string out;
    for (int i = 0; i < values; ++i)
        out += all[i];
    return out;
}

} // namespace

WIN_SCENARIO(speech_lines) {
    standin::Game game;
    libscenario::link_this_copy(host, 3, 1);
    auto now = [] { return now_ms(); };

    std::optional<BusPeer> peer = libscenario::other_build_on_a_fresh_bus("ormel-glyphor", "2.0.1", now());
    if (!peer)
        return;
    BusPeer& glyphor = *peer;

    if (!libscenario::start_sibling([](Registrar&) {}) || !libscenario::map_the_dll(host, 3, 2))
        return;
    host.game_input(1, 2, 3, 4);
    auto frame = [&](std::uint64_t ms) {
        host.advance_ms(ms);
        glyphor.beat(now());
        ormel_input_hook_entry();
        host.game_input(1, 2, 3, 4);
        game.step(ms);
    };
    frame(16);
    const SpeechState& speech = runtime_cell().state->speech;
    WCHECK(speech.host.decided && speech.host.hosts);

    // A line said here and one from the other build, on two peds.
    const standin::EntityRef ped = game.spawn(standin::Kind::Ped, {{100, 200, 10}});
    const standin::EntityRef other = game.spawn(standin::Kind::Ped, {{104, 200, 10}});
    std::optional<Ped> p = Ped::of_object(ped.object);
    WCHECK(p.has_value());
    if (!p)
        return;
    SayOptions o;
    o.priority = 1;
    {
        auto ctx = runtime_cell().state->context.borrow();
        WCHECK(say_line(*ctx, now(), *p, "Get in!", o).is_ok());
    }
    glyphor.send("ormel.speech", peer_say(other.object, game.pool_handle(other), "Over here"));
    // Malformed: too few values; a Say on the first ped is no line of this board.
    glyphor.send("ormel.speech", peer_say(ped.object, p->handle(), "Too few", 10));
    frame(16);
    WCHECK(board_text() == "ormel-sibling:Get in!,ormel-glyphor:Over here");
    const std::vector<Speaker>& speakers = speech.board.speakers;
    if (speakers.size() == 2 && speakers[1].shown) {
        const BoardLine& l = speakers[1].shown->line;
        WCHECK(l.icon == 0x2605 && l.colour == 0x123456 && l.speaker == "Glyph" && l.mode == 1 && l.priority == 2 &&
               l.size == 1.0f && l.duration == 3.0f);
        WCHECK_EQ(speakers[1].shown->end - speakers[1].shown->start, std::uint64_t{3000});
    }

    // A larger value elsewhere: at the next check this copy stops hosting and its
    // board is emptied.
    glyphor.publish(5, "speech_host", "+3");
    for (int i = 0; i < 70 && speech.host.hosts; ++i)
        frame(16);
    WCHECK(!speech.host.hosts);
    WCHECK(board_text().empty());
    WCHECK_EQ(host.unload(), 0);
    WCHECK_EQ(ormel_unload(), 0);
    testing_only::set_registration(nullptr);
}
