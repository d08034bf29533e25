// The demo's pad-menu step: two mods' menus behind one chord on the pad.
#pragma once

#include <cstdint>
#include <functional>

namespace ormel {
class ModCell;
}

namespace standin {

class Game;

// ormel-glyphor (already on the bus) publishes a menu of its own; the player holds
// the chord, the picker lists both mods' menus and the player picks each row in
// turn. `frames(ms)` runs the game that long with every mod ticking. Answers whether
// it went as shown.
bool demo_pad_menu(Game& world, ormel::ModCell& glyphor, const std::function<void(std::uint64_t)>& frames);

} // namespace standin
