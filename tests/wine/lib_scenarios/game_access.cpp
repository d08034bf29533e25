// The game access layer against the stand-in game inside the Windows process:
// find the player, read its position, call a command found by hash.
#include "ormel-rt/cell.h"
#include "ormel-rt/engine/command_table.h"
#include "ormel-rt/host/link.h"
#include "ormel/game/commands.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/entity_writes.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/entities/player.h"
#include "standin/game/game.h"
#include "standin/game/layout/commands.h"
#include "standin/game/layout/mod_commands.h"
#include "standin/host/win/win_host.h"

namespace {

struct Context {
    ormel::CommandTable command_table;
};

} // namespace

WIN_SCENARIO(game_access) {
    winhost::link_in_process(host);
    standin::Game game;
    ORMEL_LINK.image_base = game.base();

    WCHECK(!ormel::player_ped().has_value());
    auto me = game.spawn(standin::Kind::Ped, {{-120.5f, 3000.25f, 12}, 0, {2, 0, 0}});
    game.set_player(&me);
    const auto player = ormel::player_ped();
    WCHECK(player.has_value());
    if (!player)
        return;
    const auto at = ormel::ped_position(*player);
    WCHECK(at.is_ok() && at.value() == (ormel::Vec3{-120.5f, 3000.25f, 12}));

    // The world steps with the clock; writes go through the game's own methods.
    host.advance_ms(500);
    game.step(500);
    WCHECK(ormel::ped_position(*player).value() == (ormel::Vec3{-119.5f, 3000.25f, 12}));
    WCHECK(ormel::set_heading(*player, 3.0f).is_ok());
    WCHECK(ormel::ped_heading(*player).value() > 2.999f);
    const auto handle = ormel::script_handle(*player);
    WCHECK(handle.is_ok() && ormel::ped_from_handle(handle.value()) == player);

    // A command by hash: the table comes from scanning the stand-in's code.
    ormel::BorrowCell<Context> cell;
    game.set_profile_stat(0x00C0FFEE, 77);
    const auto stat = ormel::read_profile_stat(cell, 0x00C0FFEE);
    WCHECK(stat.is_ok() && stat.value() == 77);
    WCHECK(ormel::write_profile_stat(cell, 0x00C0FFEE, -5.0f).is_ok());
    WCHECK_EQ(game.profile_stat(0x00C0FFEE), -5);
    // Every hashed command the stand-in generates, and the two relationship handlers.
    WCHECK_EQ(cell.borrow()->command_table.entries().size(),
              std::size(standin::layout::commands::kHashedCommands) +
                  std::size(standin::layout::mod_commands::kHashedCommands) + 2);

    // A stale reference never reaches the game.
    game.remove(me);
    game.clear_calls();
    WCHECK(ormel::ped_position(*player).error().kind() == ormel::ErrorKind::EntityGone);
    WCHECK(game.calls().empty());
    WCHECK_EQ(game.foreign_thread_calls(), std::uint64_t{0});
    ORMEL_LINK.image_base = 0;
}
