// The stand-in world with models, a player, a mod context and a wallet, weapons and
// labels in the item table; a frame also runs the upkeep of outfits, weapon draws
// and blip links as the tick does.
#pragma once

#include <string>

#include "tests/unit/ormel/game/fixture_spawn.h"
#include "ormel/game/world/blips.h"
#include "ormel/game/spawning/outfits.h"
#include "ormel/game/inventory/weapons.h"

class GamePlayWorld : public GameSpawnWorld {
public:
    static constexpr ormel::u32 kCash = 0x7C407083;
    static constexpr ormel::u32 kPistol = 0x1B06D571;
    static constexpr ormel::u32 kRifle = 0xBFEFFF6D;
    static constexpr ormel::u32 kKnife = 0x99B507EA;
    static constexpr ormel::u32 kNotAWeapon = 0x0000B0B0;

protected:
    void SetUp() override {
        GameSpawnWorld::SetUp();
        game().add_item(kCash, 0x11111111);
        game().add_item(kNotAWeapon, 0x22222222);
        game().add_weapon({kPistol, 0x18D5FA97, 0xAB000001, "Pistol"});
        game().add_weapon({kRifle, 0x39D5C192, 0xAB000002, "Carbine Rifle"});
        game().add_weapon({kKnife, 0xD49321D4, 0xAB000003, "Knife"});
    }

public:
    // The frame upkeep, with this area's drains in the tick's order.
    void play_frame(ormel::u64 ms = 16) {
        advance(ms);
        auto ctx = context().borrow();
        ormel::drain_blip_links(*ctx);
        ormel::drain_pending_outfits(*ctx, now());
        ormel::drain_weapon_draws(*ctx, now());
    }
    standin::EntityRef player() const { return player_; }
    ormel::Ped player_ped() { return ped(player_); }
};
