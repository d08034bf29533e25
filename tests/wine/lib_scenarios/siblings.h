// What the scenarios of several mods on one bus share: this program's copy of the library
// linked over the stand-in game, a mod of another build holding the first slot of a fresh
// bus block, this copy started as the mod "ormel-sibling", and the real DLL mapped beside
// it, each in the mod slot the scenario gives.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "ormel-rt/host/link.h"
#include "ormel/runtime.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/win/bus_peer.h"
#include "standin/host/win/win_host.h"

namespace libscenario {

inline std::uint32_t mod_slot(std::uint32_t mods, std::uint32_t slot) { return (mods << 16) | slot; }

// This program's copy in mod slot `slot` of `mods`, over the stand-in game made before.
inline void link_this_copy(winhost::Host& host, std::uint32_t mods, std::uint32_t slot) {
    winhost::link_in_process(host);
    standin::GameImports::install();
    standin::link_game_image(ORMEL_LINK);
    ORMEL_LINK.mod_slot = mod_slot(mods, slot);
}

// A fresh bus block with a mod of another build in its first slot; none (a failed check)
// when no block could be made.
inline std::optional<winhost::BusPeer> other_build_on_a_fresh_bus(const char* name, const char* version,
                                                                  std::uint64_t now) {
    std::uint8_t* block = winhost::BusPeer::create_block();
    WCHECK(block != nullptr);
    if (!block)
        return std::nullopt;
    winhost::BusPeer peer(block);
    WCHECK(peer.join(name, version, now));
    return peer;
}

// This copy started as the mod "ormel-sibling"; true while it runs.
inline bool start_sibling(ormel::Registration registration) {
    ormel::testing_only::set_registration(registration, "ormel-sibling");
    ormel::ormel_input_hook_entry();
    WCHECK(ormel::runtime_cell().tag == ormel::RuntimeTag::Running);
    return ormel::runtime_cell().tag == ormel::RuntimeTag::Running;
}

// The real DLL mapped in mod slot `slot` of `mods` over the same stand-in game: from the
// host's path, else from the build's mods folder (this program runs in its own folder of
// the build). False when it did not load.
inline bool map_the_dll(winhost::Host& host, std::uint32_t mods, std::uint32_t slot) {
    if (GetFileAttributesW(host.options().dll_path.c_str()) == INVALID_FILE_ATTRIBUTES)
        host.options().dll_path = L"..\\..\\mods\\ormel_vellmark.dll";
    WCHECK(host.load());
    if (!host.link())
        return false;
    standin::link_game_image(*host.link());
    host.link()->mod_slot = mod_slot(mods, slot);
    return true;
}

} // namespace libscenario
