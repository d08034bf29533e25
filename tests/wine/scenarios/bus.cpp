// The mods' bus with the real DLL under Windows: a sibling mod of another build
// (played by the host) creates the block, the DLL takes its slot, and a second copy
// of the DLL mapped from another file name loads again into the same slot.
#include <algorithm>
#include <cstring>

#include "ormel-rt/game_build/input.h"
#include "standin/game/game.h"
#include "standin/game/image/game_image.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/win/bus_peer.h"
#include "standin/host/win/win_host.h"

namespace {

using winhost::BusPeer;

int count_logged(winhost::Host& host, const std::string& message) {
    std::vector<std::string> messages = host.log_messages();
    return static_cast<int>(std::count(messages.begin(), messages.end(), message));
}

// The game image with its import slots and a key state the tick can read.
void link_game(ormel::LinkBlock& block) {
    standin::GameImports::install();
    standin::GameImage::instance().commit(ormel::game_build::kKeyStateHalvesOffset, 512);
    standin::GameImage::instance().commit(ormel::game_build::kKeyStateFlipIndexOffset, 4);
    standin::link_game_image(block);
}

bool inside(const winhost::MappedDll& dll, std::uint64_t address) {
    auto base = reinterpret_cast<std::uint64_t>(dll.base);
    return address >= base && address < base + dll.size;
}

using Hook = std::uint64_t (*)(std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t);

} // namespace

WIN_SCENARIO(bus_two_copies) {
    standin::Game game; // the mod's prompt actions read its pads
    std::uint8_t* block = BusPeer::create_block();
    WCHECK(block == reinterpret_cast<std::uint8_t*>(0x4F5250000000ull));
    if (!block)
        return;
    WCHECK(host.load());
    link_game(*host.link());
    host.link()->mod_slot = (2u << 16) | 0;
    auto now = [&] { return winhost::host_now_ms(*host.link()); };

    BusPeer sibling(block);
    WCHECK(sibling.join("ormel-glyphor", "2.0.1", now()));
    sibling.publish(4, "pad_host", "2");

    // The first copy starts and takes the next free slot.
    host.game_input(1, 2, 3, 4);
    WCHECK(host.logged("bus: at 0x4f5250000000, mod slot 1 (generation 1), 6 export(s); 1 other mod(s) running"));
    BusPeer::Slot first = sibling.slot_named("ormel-vellmark");
    WCHECK_EQ(first.index, 1);
    WCHECK_EQ(first.generation, 1u);
    WCHECK(first.version == "0.5.8");
    WCHECK(inside(host.dll(), first.entry));
    std::vector<BusPeer::Export> values = sibling.exports();
    // The mod's menu, pad, speech and phone values beside the sibling's one.
    WCHECK_EQ(values.size(), 7u);
    WCHECK(std::any_of(values.begin(), values.end(), [](const BusPeer::Export& e) {
        return e.owner == 2 && e.kind == 5 && e.name == "speech_host" && e.value == "1";
    }));

    // Every tick is a heartbeat; without ticks the slot stops counting as alive.
    host.advance_ms(250);
    host.game_input(1, 2, 3, 4);
    WCHECK_EQ(sibling.slot_named("ormel-vellmark").last_seen, now());
    host.advance_ms(4999);
    WCHECK(BusPeer::alive(sibling.slot_named("ormel-vellmark"), now()));
    host.advance_ms(1);
    WCHECK(!BusPeer::alive(sibling.slot_named("ormel-vellmark"), now()));
    WCHECK_EQ(sibling.call("ormel-vellmark", 1, "status", "", now()).code, -100);
    host.game_input(1, 2, 3, 4);

    // Calls through the slot's entry, as another mod makes them.
    WCHECK_EQ(sibling.call("ormel-vellmark", 1, "status", "", now()).code, -1);     // exports no commands
    WCHECK_EQ(sibling.call("ormel-vellmark", 1, "\xFF", "", now()).code, -1);       // not UTF-8
    WCHECK_EQ(sibling.call("ormel-vellmark", 1, "status", "\x09", now()).code, -6); // arguments do not decode
    WCHECK_EQ(sibling.call("ormel-vellmark", 3, "hello", "", now()).code, 0);       // queued
    host.game_input(1, 2, 3, 4);
    WCHECK(host.logged("no action `hello` to run"));

    // A second copy under another file name is the same mod loading again.
    std::wstring copy_path = L"ormel_vellmark_copy.dll";
    WCHECK(CopyFileW(host.options().dll_path.c_str(), copy_path.c_str(), FALSE));
    winhost::MappedDll second = winhost::map_dll(copy_path);
    WCHECK(second.base != nullptr && second.base != host.dll().base);
    if (!second.base)
        return;
    auto* second_link = reinterpret_cast<ormel::LinkBlock*>(second.find_export("ORMEL_LINK"));
    winhost::fill_block(*second_link, host.options());
    link_game(*second_link);
    second_link->mod_slot = (2u << 16) | 1;
    auto second_hook = reinterpret_cast<Hook>(second.find_export("ormel_input_hook"));
    host.advance_ms(16);
    sibling.beat(now());
    second_hook(1, 2, 3, 4);
    WCHECK(host.logged("bus: at 0x4f5250000000, mod slot 1 (generation 2), 6 export(s); 1 other mod(s) running"));
    BusPeer::Slot again = sibling.slot_named("ormel-vellmark");
    WCHECK_EQ(again.index, 1);
    WCHECK_EQ(again.generation, 2u);
    WCHECK(inside(second, again.entry));
    WCHECK_EQ(sibling.exports().size(), 7u); // the second copy's values replaced the first's

    // A queued name now reaches the second copy only.
    WCHECK_EQ(sibling.call("ormel-vellmark", 3, "hi", "", now()).code, 0);
    host.game_input(1, 2, 3, 4);
    WCHECK_EQ(count_logged(host, "no action `hi` to run"), 0);
    second_hook(1, 2, 3, 4);
    WCHECK_EQ(count_logged(host, "no action `hi` to run"), 1);

    // Unloading the second copy withdraws its rows and leaves the sibling's.
    WCHECK_EQ(reinterpret_cast<int (*)()>(second.find_export("ormel_unload"))(), 0);
    values = sibling.exports();
    WCHECK(values.size() == 1 && values[0].owner == 1 && values[0].name == "pad_host");
    BusPeer::Slot kept = sibling.slot_named("ormel-vellmark");
    WCHECK(kept.generation == 2 && kept.entry == again.entry);
    WCHECK_EQ(host.unload(), 0);
    WCHECK(BusPeer::calls_received().empty());
}
