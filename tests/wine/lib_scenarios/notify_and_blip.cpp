// On-screen text and blips against the stand-in game inside the Windows process: a
// notification, a subtitle and a help text land in the game's text log as the game
// takes them, and a blip on the player follows the player and goes again, with
// nothing left taken from the game.
#include <string>

#include "ormel-rt/host/link.h"
#include "ormel-rt/host/log.h"
#include "ormel/context.h"
#include "ormel/game/world/blips.h"
#include "ormel/game/entities/entity_writes.h"
#include "ormel/game/entities/player.h"
#include "ormel/game/world/screen_text.h"
#include "standin/game/game.h"
#include "standin/host/win/win_host.h"

WIN_SCENARIO(notify_and_blip) {
    using namespace ormel;
    using Text = standin::ScreenText;
    winhost::link_in_process(host);
    standin::Game game;
    ORMEL_LINK.image_base = game.base();
    auto me = game.spawn(standin::Kind::Ped, {{-310, 1450, 22}});
    game.set_player(&me);
    const auto player = player_ped();
    WCHECK(player.has_value());
    if (!player)
        return;

    // Texts as the game gets them: NUL bytes dropped, cut at the game's byte limits.
    WCHECK(show_notification(std::string("Phone: Ostrel\0", 14)));
    WCHECK(show_notification(std::string(300, 'n')));
    WCHECK(show_subtitle("Ostrel JOB DONE", 3000000000u).shown);
    WCHECK(show_help_text("Press E to talk", 2500));
    const auto& texts = game.screen_texts();
    WCHECK_EQ(texts.size(), std::size_t{4});
    if (texts.size() == 4) {
        WCHECK(texts[0] == (Text{Text::Kind::Notification, "Phone: Ostrel", 0, 0}));
        WCHECK(texts[1].text == std::string(250, 'n'));
        WCHECK(texts[2] == (Text{Text::Kind::Subtitle, "Ostrel JOB DONE", 0x7FFFFFFF, 0}));
        WCHECK(texts[3] == (Text{Text::Kind::Help, "Press E to talk", 0, 2.5f}));
    }
    game.set_feed(false);
    WCHECK(!show_notification("nobody sees this"));
    WCHECK_EQ(game.screen_texts().size(), std::size_t{4});

    // A blip on the player that follows the player.
    ModCell context(std::string("ormel-vellmark"));
    const auto blip = add_ped_blip(context, 0x1E, *player);
    WCHECK(blip.is_ok());
    if (blip.is_error())
        return;
    WCHECK(set_blip_name(blip.value(), "Boss").is_ok());
    WCHECK(set_ped_position(*player, {-200, 1500, 25}).is_ok());
    host.advance_ms(16);
    game.step(16);
    drain_blip_links(*context.borrow());
    const auto blips = game.blips();
    WCHECK_EQ(blips.size(), std::size_t{1});
    if (blips.size() == 1) {
        WCHECK(blips[0].name == "Boss");
        WCHECK(blips[0].position == (standin::Vec{-200, 1500, 25}));
    }
    WCHECK(remove_blip(context, blip.value()).is_ok());
    WCHECK(game.blips().empty());
    WCHECK(context.borrow()->blip_links.empty());
    WCHECK(game.unreleased().empty());
    WCHECK_EQ(game.foreign_thread_calls(), std::uint64_t{0});
}
