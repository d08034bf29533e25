// The pad menu across mods under Windows: a mod of another build (played by the host
// from its own copy of the layout) made the block and publishes a menu but no
// "pad_host", as builds before the host role do; the library built into this program
// is the mod "ormel-sibling" with a menu. The sibling hosts the chord, moves its menu
// value first for the older build, shows the picker of both menus, forwards its pad
// buttons in the pad word while the picker is open, and its rows open the other
// mod's menu through that mod's entry or its own menu on its next tick.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ormel-rt/host/link.h"
#include "ormel-rt/host/log.h"
#include "ormel-rt/pad/controls.h"
#include "ormel-rt/pad/pad_state.h"
#include "ormel-rt/pad/poll.h"
#include "ormel/menu/menu_page.h"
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

constexpr u8 kVkDown = 0x28;
constexpr u8 kVkEnter = 0x0D;
constexpr u16 kChord = pad_button::View | pad_button::DPadDown;

class SiblingMenu final : public MenuProvider {
public:
    Result<MenuPage> open(const CallCtx&) override {
        return menu_page_new("Sibling menu", 1, {menu_item_new("Follow", MenuItemKind::Action)});
    }
    Status on_event(const CallCtx&, std::vector<MenuPage>&, const MenuEvent&) override { return Status(); }
    void on_close(const CallCtx&) override {}
    void on_frame(const CallCtx&, std::vector<MenuPage>&) override {}
};

void sibling_mod(Registrar& r) { r.register_menu(std::make_unique<SiblingMenu>(), {KeyBinding{0, 0, 0, key::F6}}); }

} // namespace

WIN_SCENARIO(pad_menu_across_mods) {
    winhost::link_in_process(host);
    testing_only::reset_pad_cells();
    testing_only::reset_control_cells();
    standin::Game game;
    standin::GameImports::install();
    standin::link_game_image(ORMEL_LINK);
    ORMEL_LINK.mod_slot = (2u << 16) | 1;
    auto now = [] { return now_ms(); };

    std::optional<BusPeer> peer = libscenario::other_build_on_a_fresh_bus("ormel-glyphor", "1.4.0", now());
    if (!peer)
        return;
    BusPeer& old = *peer;
    old.publish(3, "glyph_menu", "Glyphor");

    if (!libscenario::start_sibling(sibling_mod))
        return;
    auto frames = [&](std::uint64_t ms) {
        for (std::uint64_t t = 0; t < ms; t += 16) {
            host.advance_ms(16);
            old.beat(now());
            ormel_input_hook_entry();
            game.step(16);
        }
    };
    auto tap = [&](std::uint8_t vk) {
        game.set_key(vk, true);
        frames(48);
        game.set_key(vk, false);
        frames(160);
    };

    // The sibling hosts; the older build, which takes the first menu value as the
    // host, finds the sibling's there now.
    frames(32);
    WCHECK(host.debug_has("pad menu: this mod hosts the chord, View + DPadDown held 600 ms (its menu moved first "
                          "on the bus for older mods)"));
    std::vector<BusPeer::Export> exports = old.exports();
    WCHECK(!exports.empty() && exports[0].kind == 3 && exports[0].owner == 2 && exports[0].value == "Sibling");
    WCHECK_EQ(old.pad_word(), std::uint64_t{0});

    // The chord held 600 ms: the picker of both mods' menus.
    set_simulated_pad_buttons(kChord, now() + 640);
    frames(800);
    WCHECK(host.debug_has("pad menu: picker with 2 mod menus"));
    const std::string panel = game.menu_panel_text();
    WCHECK(panel.rfind("== Ormel Mods ==\n", 0) == 0);
    WCHECK(panel.find(" > Glyphor ") != std::string::npos && panel.find("   Sibling ") != std::string::npos);

    // While the picker is open the older build reads the host's pad in the pad word.
    set_simulated_pad_buttons(pad_button::Y, now() + 40);
    frames(16);
    WCHECK_EQ(old.pad_word() & 0xFFFF, std::uint64_t{pad_button::Y});
    WCHECK(old.pad_word() >> 16 == (now() & 0xFFFFFFFFFFFFull));
    frames(64);
    WCHECK_EQ(old.pad_word() & 0xFFFF, std::uint64_t{0});
    WCHECK(old.menu_open_until() > now());

    // The older build's row: its entry is asked to queue the action that opens its menu.
    tap(kVkEnter);
    WCHECK(game.menu_panel_text().empty());
    std::vector<std::pair<std::uint32_t, std::string>> calls = BusPeer::calls_received();
    WCHECK(calls.size() == 1 && calls[0].first == 3 && calls[0].second == "glyph_menu");
    // 350 ms after the picker closed, the word is written once more without buttons
    // and then left alone.
    frames(400);
    const std::uint64_t last = old.pad_word();
    WCHECK_EQ(last & 0xFFFF, std::uint64_t{0});
    frames(160);
    WCHECK_EQ(old.pad_word(), last);

    // The sibling's own row opens its own menu on its next tick.
    set_simulated_pad_buttons(kChord, now() + 640);
    frames(800);
    tap(kVkDown);
    tap(kVkEnter);
    WCHECK(game.menu_panel_text().rfind("== Sibling menu ==\n", 0) == 0);
    WCHECK_EQ(BusPeer::calls_received().size(), std::size_t{1});

    WCHECK_EQ(ormel_unload(), 0);
    testing_only::set_registration(nullptr);
    testing_only::reset_pad_cells();
    testing_only::reset_control_cells();
}
