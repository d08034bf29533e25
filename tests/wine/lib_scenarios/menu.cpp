// A mod menu inside the Windows process, the runtime driven through its hook: the
// hotkey opens a test menu and the stand-in game shows the drawn panel, the game's
// pad moves the selection, B closes the menu, and the game's controls are released
// 350 ms after B is let go.
#include <memory>
#include <string>
#include <vector>

#include "ormel-rt/host/link.h"
#include "ormel-rt/pad/controls.h"
#include "ormel-rt/pad/poll.h"
#include "ormel/menu/menu_page.h"
#include "ormel/runtime.h"
#include "standin/game/game.h"
#include "standin/game/image/game_imports.h"
#include "standin/game/layout/pads.h"
#include "standin/host/register_probe.h"
#include "standin/host/win/win_host.h"

extern "C" ORMEL_MSABI ormel::i32 ormel_unload();
// Never called directly here: its address goes to the probe, which enters it with a prepared set
// of registers.
extern "C" ORMEL_MSABI ormel::u64 ormel_input_hook();

namespace {

using namespace ormel;

constexpr u8 kVkF6 = 0x75;
constexpr u32 kFirstHeldControl = standin::layout::pads::kMenuHeldControls[0];
std::vector<std::string> g_heard;

// Offers one fixed page and records the calls it gets, so the scenario can check both which ones
// came and their order.
class TestMenu final : public MenuProvider {
public:
    Result<MenuPage> open(const CallCtx&) override {
        return menu_page_new("Test menu", 1,
                             {menu_item_new("First", MenuItemKind::Action),
                              menu_item_new("Second", MenuItemKind::Action),
                              menu_item_with_value(menu_item_new("Third", MenuItemKind::Action), "3")});
    }
    Status on_event(const CallCtx&, std::vector<MenuPage>&, const MenuEvent& e) override {
        // Events other than Closed are recorded as well, so the exact comparison at the end also
        // shows that moving the selection sends none.
        g_heard.push_back(e.kind == MenuEvent::Kind::Closed ? "Closed" : "other");
        return Status();
    }
    void on_close(const CallCtx&) override { g_heard.push_back("on_close"); }
    void on_frame(const CallCtx&, std::vector<MenuPage>&) override {}
};

void menu_mod(Registrar& r) { r.register_menu(std::make_unique<TestMenu>(), {KeyBinding{0, 0, 0, key::F6}}); } // F6

} // namespace

WIN_SCENARIO(menu_hotkey_pad_and_release) {
    namespace button = standin::layout::pads::button;
    winhost::link_in_process(host);
    // These cells outlive a scenario, so they are reset here and again at the end to keep pad and
    // control state from leaking between runs.
    testing_only::reset_pad_cells();
    testing_only::reset_control_cells();
    g_heard.clear();
    standin::Game game;
    standin::GameImports::install();
    standin::link_game_image(ORMEL_LINK);
    auto me = game.spawn(standin::Kind::Ped);
    game.set_player(&me);
    // Where the hook goes on to when it is done, so it must be set before the first frame runs.
    ORMEL_LINK.hook_continuation = reinterpret_cast<u64>(&standin_probe_handler);
    testing_only::set_registration(menu_mod);

    ProbeRegs regs{1, 2, 3, 4, 0, 0, 0, 0};
    void* hook = reinterpret_cast<void*>(&ormel_input_hook);
    bool held = false;
    // Runs whole 16 ms frames, rounding up: 48 gives 3 and 160 gives 10. After the call, held
    // keeps the answer of the last frame only, read after the hook but before the game steps.
    auto frames = [&](u64 ms) {
        for (u64 t = 0; t < ms; t += 16) {
            standin_probe_call(&regs, hook);
            held = game.control_held_back(kFirstHeldControl);
            game.step(16);
            host.advance_ms(16);
        }
    };
    // Zero removes the pad record altogether; it does not send a record with no buttons pressed.
    auto pad = [&](std::uint32_t buttons) {
        game.set_pad_record(0, buttons ? std::optional<standin::GamePadRecord>(standin::GamePadRecord{buttons})
                                       : std::nullopt);
    };

    frames(64);
    WCHECK(!held);
    game.set_key(kVkF6, true);
    frames(48);
    game.set_key(kVkF6, false);
    frames(160);
    WCHECK(held);
    WCHECK(game.menu_panel_text() ==
           "== Test menu ==\n   1/3\n > First\n   Second\n   Third" + std::string(35, ' ') + "3\n");

    // Three frames with Down held must move the selection by one item only, from 1/3 to 2/3.
    pad(button::Down);
    frames(48);
    pad(0);
    frames(160);
    WCHECK(game.menu_panel_text().find("\n > Second\n") != std::string::npos);
    WCHECK(game.menu_panel_text().find("   2/3\n") != std::string::npos);

    // B closes the menu; it is held a while, and the controls stay held back until
    // 350 ms after it is let go.
    pad(button::B);
    frames(48);
    WCHECK(game.menu_panel_text().empty());
    // B is still down after well over 350 ms, and the controls must still be held: the countdown
    // starts at the release, not at the press or when the menu closes.
    frames(480);
    WCHECK(held);
    pad(0);
    // The last of these 20 frames samples 304 ms after the release, still inside the 350 ms. The
    // next four sample at 320, 336, 352 and 368, so the last one is past it.
    frames(320);
    WCHECK(held);
    frames(64);
    WCHECK(!held);
    WCHECK((g_heard == std::vector<std::string>{"Closed", "on_close"}));
    WCHECK(host.debug_has("menu: page \"Test menu\" [en]: First | Second | Third"));
    WCHECK(host.debug_has("menu: Down"));
    WCHECK(host.debug_has("menu: closed"));
    WCHECK_EQ(game.foreign_thread_calls(), std::uint64_t{0});

    // Unload comes before the registration is cleared and the cells are reset, so the runtime is
    // shut down while its mod is still registered.
    WCHECK_EQ(ormel_unload(), 0);
    testing_only::set_registration(nullptr);
    testing_only::reset_pad_cells();
    testing_only::reset_control_cells();
}
