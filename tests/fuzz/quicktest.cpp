// The developer test script's command file as a tester, a harness or anything else left
// it: the input is mods\ormel_vellmark.quicktest. One second's run against a fresh state
// in the stand-in game: a file within the cap is deleted and every line it logs is the
// trimmed line, valid UTF-8, never empty; a larger file stays and logs nothing; the run
// leaves the state unborrowed.
#include <string>

#include "ormel-rt/host/log.h"
#include "ormel-rt/text/text.h"
#include "ormel-rt/text/utf8.h"
#include "ormel/context.h"
#include "standin/game/game.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_host.h"
#include "vellmark/state/state_cell.h"
#include "vellmark/testscript/quicktest.h"

using namespace ormel;

namespace {
constexpr std::string_view kPath = "mods/ormel_vellmark.quicktest";
constexpr std::string_view kLinePrefix = "vellmark: quicktest ";

// The game with a player, so that the commands that need the boss find him. Each input
// plays against the world as the first one found it: what it spawned is removed and the
// game's log of calls cleared after it. The stand-in also keeps every text it was shown
// for tests to read back (the texts and their records in its heap area), so a long run
// gets a fresh game every so many inputs, made before the input's time starts.
constexpr unsigned kInputsPerGame = 4096;
standin::Game* g_game = nullptr;
standin::EntityRef g_player;

void fresh_game_when_due() {
    static unsigned inputs = 0;
    if (g_game != nullptr && ++inputs % kInputsPerGame != 0)
        return;
    (void)fuzz::host();
    delete g_game;
    g_game = new standin::Game({});
    ORMEL_LINK.image_base = g_game->base();
    g_player = g_game->spawn(standin::Kind::Ped, {{100, 200, 10}});
    g_game->set_player(&g_player);
}

void back_to_the_first_world(standin::Game& game) {
    for (standin::Kind kind : {standin::Kind::Ped, standin::Kind::Vehicle, standin::Kind::Object})
        for (const standin::EntityRef& e : game.live(kind))
            if (e.id != g_player.id)
                game.remove(e);
    game.clear_calls();
}

void one_input(const uint8_t* data, size_t size) {
    standin::NativeHost& host = fuzz::host();
    // The log's debug output drops NUL bytes, which would hide what the line held; NUL is
    // nothing special to the script, so another control byte stands in for it.
    std::string bytes(fuzz::text_of(data, size));
    for (char& c : bytes)
        if (c == '\0')
            c = '\x01';
    host.write_game_file(kPath, bytes);
    host.clear_debug();

    ModCell context{std::string("ormel-vellmark")};
    SharedModState state = SharedModState::create();
    run_quicktest_script(CallCtx{context, now_ms()}, state);
    FUZZ_CHECK(!state.cell().is_borrowed(), "the run left the state borrowed");

    const bool taken = size <= kQuicktestFileCap;
    FUZZ_CHECK(host.game_file_exists(kPath) != taken, "a file of {} bytes was {}", size, taken ? "kept" : "deleted");
    for (const std::string& m : host.log_messages()) {
        if (!taken)
            FUZZ_CHECK(m.rfind("vellmark: quicktest", 0) != 0, "a file over the cap logged {:?}", m);
        if (m.rfind(kLinePrefix, 0) != 0 || m.find(": ", kLinePrefix.size()) != m.npos)
            continue; // not a line as read (an error line holds ": ")
        const std::string_view line = std::string_view(m).substr(kLinePrefix.size());
        FUZZ_CHECK(valid_utf8(line), "a line logged as {:?} is not UTF-8", m);
        FUZZ_CHECK(!line.empty() && trim_white_space(line).size() == line.size(), "a line logged untrimmed: {:?}", m);
        FUZZ_CHECK(line.find('\n') == line.npos, "a line logged with a line feed: {:?}", m);
    }
    host.clear_debug();
    back_to_the_first_world(*g_game);
}
} // namespace

// A line that changes a setting saves the whole state, as its row says: with a full roster
// about half a millisecond under the sanitizers, so a kilobyte of such lines may cost 50 ms.
// A cost that grows faster than the lines still stands out long before the 4 KiB cap.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fresh_game_when_due();
    fuzz::run_timed(data, size, one_input, 20.0, 50.0);
    return 0;
}
