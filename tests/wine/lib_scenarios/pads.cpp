// Pads and control holds inside the Windows process: XInput from the loader's own
// libraries, GameInput through the stand-in game's import, the game's pad records,
// and the player-control routines run for real after their first bytes are checked.
#include "ormel-rt/host/link.h"
#include "ormel-rt/pad/controls.h"
#include "ormel-rt/pad/gameinput.h"
#include "ormel-rt/pad/poll.h"
#include "ormel-rt/pad/xinput.h"
#include "standin/game/game.h"
#include "standin/game/layout/pads.h"
#include "standin/host/win/win_host.h"
#include "standin/system_modules/gameinput.h"

WIN_SCENARIO(pads_and_control_holds) {
    winhost::link_in_process(host);
    ormel::set_link_pointer();
    ormel::testing_only::reset_pad_cells();
    ormel::testing_only::reset_control_cells();
    standin::GameOptions options;
    options.import_gameinput = true;
    standin::Game game(options);
    ORMEL_LINK.image_base = game.base();

    // Wine's XInput loads through LoadLibraryW and has no pads: every user is silent.
    const ormel::xinput::GetStateFn get_state = ormel::xinput_get_state();
    WCHECK(get_state != nullptr);
    ormel::xinput::State state{};
    for (ormel::u32 user = 0; get_state && user < 4; ++user)
        WCHECK(get_state(user, &state) != 0);

    // The game's import leads to the stand-in GameInput.
    WCHECK(reinterpret_cast<const void*>(ormel::game_imported_gameinput_create()) ==
           standin::GameInput::create_function());
    standin::GameInput gameinput;
    gameinput.set_pad(standin::GameInputPad{0x0040, 0, 1.0f, 0, 0.5f}); // D-pad up, right trigger
    game.set_pad_record(1, standin::GamePadRecord{standin::layout::pads::button::A, -1.0f, 0});
    const ormel::PadReadings r = ormel::read_gameinput_pad(ormel::KeySnapshot{}, 1000);
    WCHECK_EQ(r.gameinput.buttons, 0x0001);
    WCHECK_EQ(r.gameinput.right_trigger, 255);
    WCHECK_EQ(r.gameinput.left_stick_y, 16383);
    WCHECK_EQ(r.game.buttons, 0x1000);
    WCHECK_EQ(r.game.left_stick_x, -32767);
    WCHECK_EQ(ormel::merge_pad_readings(r).buttons, 0x1001);
    WCHECK_EQ(gameinput.live_readings(), std::uint64_t{0});
    WCHECK_EQ(ormel::gameinput_status(), ormel::gameinput::kStatusReading);

    // The routines' heads run as the game's would: the player slot is loaded, the
    // controls object's field read, then the stand-in takes over.
    auto me = game.spawn(standin::Kind::Ped);
    game.set_player(&me);
    game.clear_calls();
    ormel::block_all_game_controls();
    WCHECK_EQ(game.calls_named("player_controls").size(), std::size_t{1});
    const auto disable_all = game.calls_named("controls_disable_all_for");
    WCHECK_EQ(disable_all.size(), std::size_t{1});
    if (disable_all.size() == 1)
        WCHECK(disable_all[0].args[0] == game.controls_object() && disable_all[0].args[1] == 120);
    WCHECK_EQ(game.calls_named("disable_control").size(), std::size_t{144});
    WCHECK(game.control_held_back(standin::layout::pads::kMenuHeldControls[143]));
    WCHECK_EQ(game.foreign_thread_calls(), std::uint64_t{0});

    ormel::testing_only::reset_pad_cells();
    ormel::testing_only::reset_control_cells();
    ORMEL_LINK.image_base = 0;
}
