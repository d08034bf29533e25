// Two different mods on one bus under Windows: the library built into this program
// is the mod "ormel-sibling", the mapped DLL is the mod itself, and the host plays a
// third mod of another build. Slots, values, calls and events cross between them.
#include <windows.h>

#include <algorithm>

#include "ormel-rt/bus/ring.h"
#include "ormel-rt/bus/tables.h"
#include "ormel-rt/game_build/input.h"
#include "ormel-rt/host/log.h"
#include "ormel/bus/call.h"
#include "ormel/runtime.h"
#include "standin/game/game.h"
#include "standin/game/image/game_image.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/win/bus_peer.h"
#include "standin/host/win/win_host.h"
#include "tests/wine/lib_scenarios/siblings.h"

extern "C" ORMEL_MSABI ormel::i32 ormel_unload();

namespace {

using namespace ormel;
using winhost::BusPeer;

// "sender/name/value" of every event this copy's pump handed to its handler.
std::string g_heard;

void sibling_mod(Registrar& r) {
    r.add_event_handler("*", [](const CallCtx&, const ReceivedEvent& e) -> Status {
        std::optional<i64> n = event_arg_int(e.values, 0);
        g_heard += (g_heard.empty() ? "" : ",") + e.sender + "/" + e.name + "/" + (n ? std::to_string(*n) : "?");
        return {};
    });
    r.add_exported_command(
        {"whoami", 1, "", [](const CallCtx&, const std::vector<EventValue>&) -> Result<std::vector<EventValue>> {
             return std::vector<EventValue>{EventValue::of_text("ormel-sibling")};
         }});
}

BusAttachment sibling_bus() { return runtime_cell().state->context.borrow_shared()->bus; }

std::string names(const std::vector<BusModInfo>& mods) {
    std::string out;
    for (const BusModInfo& m : mods)
        out += m.name + (m.alive ? "+ " : "- ");
    return out;
}

} // namespace

WIN_SCENARIO(bus_two_mods) {
    standin::Game game; // the mod's prompt actions read its pads
    winhost::link_in_process(host);
    standin::GameImports::install();
    standin::GameImage::instance().commit(game_build::kKeyStateHalvesOffset, 512);
    standin::GameImage::instance().commit(game_build::kKeyStateFlipIndexOffset, 4);
    standin::link_game_image(ORMEL_LINK);
    ORMEL_LINK.mod_slot = (2u << 16) | 0;
    auto now = [] { return now_ms(); };

    // This program's copy comes first and creates the block.
    libscenario::start_sibling(sibling_mod);
    WCHECK(host.logged("bus: at 0x4f5250000000, mod slot 0 (generation 1), 2 export(s); 0 other mod(s) running"));

    // The DLL is another mod: the next slot.
    if (!libscenario::map_the_dll(host, 2, 1))
        return;
    host.game_input(1, 2, 3, 4);
    WCHECK(host.logged("bus: at 0x4f5250000000, mod slot 1 (generation 1), 6 export(s); 1 other mod(s) running"));
    WCHECK(names(bus_list_mods(sibling_bus(), now())) == "ormel-sibling+ ormel-vellmark+ ");
    std::vector<BusExportInfo> values = bus_list_exports(sibling_bus(), now());
    WCHECK_EQ(values.size(), 8u);
    WCHECK(std::any_of(values.begin(), values.end(),
                       [](const BusExportInfo& e) { return e.owner == "ormel-vellmark" && e.name == "speech_host"; }));

    // This copy calls into the DLL's code through its slot.
    Result<ModCallAnswer> r = call_mod_entry(sibling_bus(), "ormel-vellmark", 1, "whoami", {}, 64, now());
    WCHECK(r.is_ok() && r.value().code == -1);
    r = call_mod_entry(sibling_bus(), "ormel-vellmark", 3, "ping", {}, 64, now());
    WCHECK(r.is_ok() && r.value().code == 0);
    host.advance_ms(16);
    host.game_input(1, 2, 3, 4);
    WCHECK(host.logged("no action `ping` to run"));

    // A mod of another build calls this copy, and events go both ways.
    BusPeer third(BusPeer::find_block());
    WCHECK(third.join("ormel-glyphor", "2.0.1", now()));
    BusPeer::Answer who = third.call("ormel-sibling", 1, "whoami", "", now());
    WCHECK_EQ(who.code, 0);
    WCHECK(who.reply == BusPeer::text_value("ormel-sibling"));
    std::vector<EventValue> seven = {EventValue::of_int(7)};
    WCHECK(bus_send_event(sibling_bus(), "sibling.hello", seven).value());
    auto heard = third.read();
    WCHECK(heard.size() == 1 && heard[0].first == "ormel-sibling" && heard[0].second == "sibling.hello");
    third.send("glyphor.hello", BusPeer::int_value(9));
    {
        auto ctx = runtime_cell().state->context.borrow();
        BusEventBatch got = bus_read_events(ctx->bus);
        WCHECK_EQ(got.events.size(), 2u); // its own event, then the third mod's
        WCHECK(got.events.size() == 2 && got.events[1].sender == "ormel-glyphor" &&
               got.events[1].name == "glyphor.hello" && got.events[1].payload == BusPeer::int_value(9));
    }

    // Each copy's events pump: another build's event reaches this copy's handler on its
    // next tick; the DLL's pump, a whole ring behind, counts what it lost.
    third.send("glyphor.again", BusPeer::int_value(10));
    host.advance_ms(16);
    ormel_input_hook_entry();
    WCHECK(g_heard == "ormel-glyphor/glyphor.again/10");
    host.game_input(1, 2, 3, 4);
    for (int i = 0; i < 300; ++i)
        third.send("glyphor.burst", BusPeer::int_value(i));
    host.advance_ms(16);
    host.game_input(1, 2, 3, 4);
    WCHECK(host.logged("events: 44 event(s) from other mods were overwritten before this mod read them"));

    // A DLL that stops ticking stops counting as alive and is no longer called.
    for (int i = 0; i < 50; ++i) {
        host.advance_ms(100);
        ormel_input_hook_entry();
    }
    WCHECK(names(bus_list_mods(sibling_bus(), now())) == "ormel-sibling+ ormel-vellmark- ormel-glyphor- ");
    WCHECK(call_mod_entry(sibling_bus(), "ormel-vellmark", 1, "whoami", {}, 64, now()).is_error());
    host.game_input(1, 2, 3, 4);
    WCHECK(call_mod_entry(sibling_bus(), "ormel-vellmark", 1, "whoami", {}, 64, now()).is_ok());

    // Unloading the DLL clears its rows only; once its image is gone it is never called.
    WCHECK_EQ(host.unload(), 0);
    values = bus_list_exports(sibling_bus(), now());
    WCHECK(values.size() == 2 && values[0].owner == "ormel-sibling" && values[1].owner == "ormel-sibling");
    WCHECK(VirtualFree(host.dll().base, 0, MEM_RELEASE));
    WCHECK(names(bus_list_mods(sibling_bus(), now())) == "ormel-sibling+ ormel-vellmark+ ormel-glyphor- ");
    r = call_mod_entry(sibling_bus(), "ormel-vellmark", 1, "whoami", {}, 64, now());
    WCHECK(r.is_error() && r.error().kind() == ErrorKind::NoSuchExport);
    WCHECK_EQ(ormel_unload(), 0);
    testing_only::set_registration(nullptr);
}
