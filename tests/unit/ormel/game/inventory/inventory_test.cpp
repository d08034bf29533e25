#include <algorithm>

#include "tests/unit/ormel/game/fixture_play.h"
#include "tests/unit/host_allocations.h"
#include "ormel-rt/engine/engine.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/inventory/inventory.h"

namespace {

using namespace ormel;
using standin::Fault;
using standin::Kind;

class GameInventory : public GamePlayWorld {
protected:
    std::vector<PendingWeaponDraw> draws() { return context().borrow()->weapon_draws; }
    std::vector<PendingOutfit> pending() { return context().borrow()->pending_outfits; }
    standin::EntityRef new_ped_ref(Vec3 at = {110, 200, 10}) { return game().spawn(Kind::Ped, {{at.x, at.y, at.z}}); }
};

// ---- Cash ------------------------------------------------------------------------

TEST_F(GameInventory, TakeCashTakesWhatIsThereAndMovesTheCounter) {
    // The held count is signed because a negative count is one of the cases. The amount taken is
    // the smaller of held and asked, or 0 when nothing positive is held.
    struct Case {
        const char* name;
        std::int32_t held;
        u32 asked;
        u32 taken;
    };
    for (const Case& c : {Case{"more than held", 300, 10000, 300}, Case{"less than held", 20000, 10000, 10000},
                          Case{"one", 5, 1, 1}, Case{"nothing held", 0, 50, 0}, Case{"a negative count", -7, 50, 0}}) {
        SCOPED_TRACE(c.name);
        const standin::EntityRef p = new_ped_ref();
        game().set_item_count(p, kCash, c.held);
        // The counter runs on from case to case, so the check compares against its value just
        // before the call.
        const u32 counter = game().transaction_counter();
        game().clear_calls();
        EXPECT_EQ(take_cash(ped(p), c.asked).value(), c.taken);
        // No transaction without cash: the counter stays.
        EXPECT_EQ(game().calls_named("take_inventory_item").size(), c.taken ? 1u : 0u);
        // The counter moves by one for a transaction, whatever the amount: taking 300 adds 1, not
        // 300.
        EXPECT_EQ(game().transaction_counter(), counter + (c.taken ? 1 : 0));
        // With 20000 held and 10000 taken, 10000 must be left; a count of -7 stays -7 instead of
        // being set to 0.
        EXPECT_EQ(game().item_count(p, kCash), c.taken ? c.held - static_cast<std::int32_t>(c.taken) : c.held);
    }
}

TEST_F(GameInventory, CashLimitsComeBeforeTheGameIsAsked) {
    const standin::EntityRef p = new_ped_ref();
    game().set_item_count(p, kCash, 100);
    game().remove(p); // even a stale ped is not looked at
    game().clear_calls();
    EXPECT_EQ(take_cash(ped(player_), 0).error(), Error::invalid_argument("a count from 1 to 10000"));
    EXPECT_EQ(take_cash(ped(player_), 10001).error(), Error::invalid_argument("a count from 1 to 10000"));
    EXPECT_EQ(give_cash(ped(player_), 0).error(), Error::invalid_argument("a cash amount from 1 to 10000000"));
    EXPECT_EQ(give_cash(ped(player_), 10000001).error(), Error::invalid_argument("a cash amount from 1 to 10000000"));
    // An empty call record shows that the four amounts just outside the limits were turned down
    // without a call into the game.
    EXPECT_TRUE(game().calls().empty());

    // The upper limits themselves are allowed: 10000000 goes in with one call, and 10000 can be
    // taken out with one.
    EXPECT_TRUE(give_cash(player_ped(), 10000000).is_ok());
    EXPECT_EQ(game().item_count(player_, kCash), 10000000);
    EXPECT_EQ(take_cash(player_ped(), 10000).value(), 10000u);
}

TEST_F(GameInventory, RefusedTransactionsAndMissingInventories) {
    const standin::EntityRef p = new_ped_ref();
    game().set_item_count(p, kCash, 100);
    // The ped still has an inventory here, so the errors are refusals; the missing inventory
    // further down is a different kind of error.
    game().set_inventory_accepts(p, false);
    EXPECT_EQ(take_cash(ped(p), 50).error(), Error::refused("the inventory refused to give the item up"));
    EXPECT_EQ(give_cash(ped(p), 50).error(), Error::refused("the wallet couldn't accept more cash"));
    // Neither refusal may change the count.
    EXPECT_EQ(game().item_count(p, kCash), 100);

    game().set_inventory(p, false);
    EXPECT_EQ(take_cash(ped(p), 50).error().kind(), ErrorKind::NoInventory);
    EXPECT_EQ(item_count(ped(p), kCash).error().kind(), ErrorKind::NoInventory);
    // An inventory address the game answers that is not an address counts as none.
    game().set_inventory(p, true);
    game().set_fault("ped_inventory", Fault::AnswerBadAddress);
    EXPECT_EQ(ped_inventory(ped(p)).error().kind(), ErrorKind::NoInventory);
    // Cleared so that the errors below come from the removed ped and the missing item table, not
    // from this fault.
    game().set_fault("ped_inventory", Fault::None);

    // The handle has to be made while the ped exists, because ped() takes the value of a lookup
    // that must succeed.
    const Ped gone = ped(p);
    game().remove(p);
    EXPECT_EQ(give_cash(gone, 50).error().kind(), ErrorKind::EntityGone);
    // Without the wallet in the item table the game has nowhere to put cash.
    game().set_item_table(false);
    // The player is a live ped, so NotFound can be put down to the missing table and not to the
    // ped.
    EXPECT_EQ(give_cash(player_ped(), 50).error().kind(), ErrorKind::NotFound);
    EXPECT_FALSE(item_info(kCash).has_value());
}

TEST_F(GameInventory, ItemsAndTheSlotStore) {
    // A plain item has its own hash as the second field; for a weapon that field holds the label
    // value SetUp registered, 0xAB000001 for the pistol.
    EXPECT_EQ(item_info(kCash), (ItemInfo{0x11111111, kCash}));
    EXPECT_EQ(item_info(kPistol), (ItemInfo{0xE68A4A98, 0xAB000001})); // a weapon resolves to its label
    EXPECT_FALSE(item_info(0x5EEDF00D).has_value());

    const Inventory inv = ped_inventory(player_ped()).value();
    EXPECT_FALSE(find_inventory_item(inv, kCash).has_value());
    // The same Inventory is used throughout: a find reflects what the ped holds at the time of the
    // call, so the item turns up once the count is 3.
    game().set_item_count(player_, kCash, 3);
    EXPECT_TRUE(find_inventory_item(inv, kCash).has_value());
    // Slot stores the game has not set up are not searched.
    for (u32 groups : {0u, 4097u}) {
        game().set_slot_groups(player_, groups);
        game().clear_calls();
        EXPECT_FALSE(find_inventory_item(inv, kCash).has_value()) << groups;
        // The search must not reach the game at all; a mere "not found" from the game would hide a
        // call made on a store that is not set up.
        EXPECT_TRUE(game().calls_named("find_inventory_item").empty());
    }
    // 4096 groups is still accepted, right next to the refused 4097.
    game().set_slot_groups(player_, 4096);
    EXPECT_TRUE(find_inventory_item(inv, kCash).has_value());
    game().set_fault("find_inventory_item", Fault::AnswerBadAddress);
    EXPECT_FALSE(find_inventory_item(inv, kCash).has_value());

    // A count of 0 is answered with false and adds nothing, so the 3 held plus the 2 added next
    // make 5.
    EXPECT_FALSE(add_inventory_item(inv, kCash, 0));
    EXPECT_TRUE(add_inventory_item(inv, kCash, 2));
    EXPECT_EQ(game().item_count(player_, kCash), 5);
    EXPECT_EQ(inventory_counters(player_ped()).value(), (std::array<u64, 4>{11, 22, 33, 44}));
}

// ---- Weapons ---------------------------------------------------------------------

TEST_F(GameInventory, GiveWeaponChecksTheWeaponThenThePed) {
    const standin::EntityRef p = new_ped_ref();
    // An unknown hash and an item that is in the table but is no weapon get the same error.
    EXPECT_EQ(give_weapon(context(), now(), ped(p), 0x5EEDF00D, 10).error().kind(), ErrorKind::UnknownWeapon);
    EXPECT_EQ(give_weapon(context(), now(), ped(p), kNotAWeapon, 10).error().kind(), ErrorKind::UnknownWeapon);
    game().set_inventory(p, false);
    EXPECT_EQ(give_weapon(context(), now(), ped(p), kPistol, 10).error().kind(), ErrorKind::NoInventory);
    // The inventory is put back so that the next call gets as far as the refusal instead of
    // stopping at NoInventory.
    game().set_inventory(p, true);
    game().set_inventory_accepts(p, false);
    EXPECT_EQ(give_weapon(context(), now(), ped(p), kPistol, 10).error(),
              Error::refused("the inventory did not take the weapon"));
    const Ped gone = ped(p);
    game().remove(p);
    EXPECT_EQ(give_weapon(context(), now(), gone, kPistol, 10).error().kind(), ErrorKind::EntityGone);
    // None of the five failed calls above may leave a draw behind.
    EXPECT_TRUE(draws().empty());

    // Rounds are capped where the game reads them as signed.
    ASSERT_TRUE(give_weapon(context(), now(), player_ped(), kRifle, 0xFFFFFFFF).is_ok());
    // 0xFFFFFFFF would be negative as a signed 32-bit number, so it is cut to the largest positive
    // one.
    EXPECT_EQ(game().ammo(player_, kRifle), 0x7FFFFFFFu);
    // A weapon already held: the game adds nothing, yet it counts as given and is drawn.
    game().set_inventory_accepts(player_, false);
    EXPECT_TRUE(give_weapon(context(), now(), player_ped(), kRifle, 5).is_ok());
    // No frame has run since the two successful calls, so both entries are still queued; a second
    // draw of the same weapon is not merged with the first.
    ASSERT_EQ(draws().size(), 2u);
    EXPECT_EQ(draws()[1].weapon, kRifle);
    EXPECT_EQ(draws()[1].pool_handle, player_ped().handle());
}

TEST_F(GameInventory, AGivenWeaponIsDrawnOnceItArrivesOrForgottenAfterSixSeconds) {
    game().set_weapon_arrival_ms(2000);
    ASSERT_TRUE(give_weapon(context(), now(), player_ped(), kPistol, 30).is_ok());
    // The weapon arrives after 2000 ms: at 1984 the draw still waits, and the 16 ms frame after it
    // lands on 2000 exactly, when the weapon is drawn.
    play_frame(1984);
    EXPECT_EQ(draws().size(), 1u);
    EXPECT_EQ(game().drawn_weapon(player_), 0u);
    play_frame(16);
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(game().drawn_weapon(player_), kPistol);
    EXPECT_EQ(log_count("drawing weapon 0x1b06d571 (equip request)"), 1u);

    game().set_weapon_arrival_ms(standin::kNeverArrives);
    // The waiting time is counted from the time passed to give_weapon, so it is kept for the check
    // of the clock below.
    const u64 given = now();
    ASSERT_TRUE(give_weapon(context(), given, player_ped(), kRifle, 30).is_ok());
    play_frame(6000);
    ASSERT_EQ(now() - given, 6000u);
    EXPECT_EQ(draws().size(), 1u); // at exactly 6000 ms it is still waited for
    // At 6001 ms the limit is passed, and the entry is dropped with a log line.
    play_frame(1);
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(log_count("weapon 0xbfefff6d never appeared in the inventory; not drawing it"), 1u);
    // A further frame shows that the entry is really gone: the line is not written again.
    play_frame();
    EXPECT_EQ(log_count("weapon 0xbfefff6d never appeared in the inventory; not drawing it"), 1u);
}

// For the equip way, the mode is 1 when the stance is set and 2 when it is not. The case whose
// equip request has no effect must end with the weapon drawn by the script way.
TEST_F(GameInventory, DrawingTakesTheEquipWayOrTheScriptWay) {
    struct Case {
        const char* name;
        bool equip_works, ready, stance;
        const char* way;
        u64 mode; // of the equip request
    };
    for (const Case& c : {Case{"equip with the stance", true, true, true, "equip", 1},
                          Case{"equip without it", true, true, false, "equip", 2},
                          Case{"script, not ready yet", false, false, false, "script", 2}}) {
        SCOPED_TRACE(c.name);
        const standin::EntityRef p = new_ped_ref();
        game().set_weapon_state(p, c.ready, c.stance);
        game().set_equip_works(c.equip_works);
        ASSERT_TRUE(give_weapon(context(), now(), ped(p), kKnife, 1).is_ok());
        // Cleared after the weapon is given, so that the counts below cover the drawing frame
        // alone.
        game().clear_calls();
        const std::string line = std::string("drawing weapon 0x99b507ea (") + c.way + " request)";
        // The first two cases write the same line and the log is not emptied between them, so the
        // check is for one line more than before.
        const std::size_t lines = log_count(line);
        play_frame();
        EXPECT_EQ(game().drawn_weapon(p), kKnife);
        EXPECT_EQ(game().drawn_by(p), c.way);
        EXPECT_EQ(log_count(line), lines + 1);
        const auto equip = game().calls_named("equip_weapon");
        // The equip request is made once in the script case too; the script way comes in addition
        // to it, not instead of it.
        ASSERT_EQ(equip.size(), 1u);
        EXPECT_EQ(equip[0].args[3], c.mode);
        // A ped that is not ready for a weapon is readied through its script handle first.
        const auto readied = game().calls_named("ready_ped_for_weapon");
        ASSERT_EQ(readied.size(), c.ready ? 0u : 1u);
        if (!c.ready) {
            EXPECT_EQ(readied[0].args[0], script_handle(ped(p)).value().words[0]);
        }
        game().remove(p);
    }
}

TEST_F(GameInventory, DrawsOfGonePedsAreDroppedSilently) {
    const standin::EntityRef a = new_ped_ref();
    const standin::EntityRef b = new_ped_ref({120, 200, 10});
    game().set_weapon_arrival_ms(standin::kNeverArrives);
    ASSERT_TRUE(give_weapon(context(), now(), ped(a), kPistol, 1).is_ok());
    ASSERT_TRUE(give_weapon(context(), now(), ped(b), kPistol, 1).is_ok());
    game().remove(a);
    // This ped still exists but has lost its inventory, and its draw is dropped just like that of
    // the removed ped.
    game().set_inventory(b, false);
    game().spawn(Kind::Ped, {}); // takes a's slot again: a's draw must not land on it
    play_frame();
    EXPECT_TRUE(draws().empty());
    EXPECT_TRUE(game().calls_named("equip_weapon").empty());
    // The "never appeared" line belongs to the six-second limit; a draw dropped for want of a ped
    // or an inventory must not write it.
    EXPECT_EQ(log_count("weapon 0x1b06d571 never appeared in the inventory; not drawing it"), 0u);
}

TEST_F(GameInventory, WhatAPedHolds) {
    struct Case {
        u32 drawn;
        bool armed;
        // Whether ped_armed is asked as well. The three values of the unarmed cases settle the
        // answer by themselves, so the second question is made for the pistol alone.
        bool asked_twice;
    };
    for (const Case& c : {Case{0, false, false}, Case{0x5595784F, false, false}, Case{0xA2719263, false, false},
                          Case{kPistol, true, true}}) {
        SCOPED_TRACE(c.drawn);
        game().set_drawn_weapon(player_, c.drawn);
        game().clear_calls();
        const HeldWeapon held = ped_weapon(player_ped()).value();
        EXPECT_EQ(held.armed, c.armed);
        // The hash is compared for an armed ped only; the test lays down nothing about it for an
        // unarmed one.
        if (c.armed) {
            EXPECT_EQ(held.hash, c.drawn);
        }
        EXPECT_EQ(game().calls_named("ped_armed").size(), c.asked_twice ? 1u : 0u);
    }
}

TEST_F(GameInventory, TheWeaponListIsOrderedByGroupThenName) {
    game().add_weapon({0x00000A01, 0x451B04BC, 0xAB000010, "Minigun"});     // machine gun: first group
    game().add_weapon({0x00000A02, 0x12345678, 0xAB000011, "Odd Thing"});   // unknown group: last
    game().add_weapon({0x00000A03, 0x29268262, 0xAB000012, "Taser"});       // stun gun
    game().add_weapon({0x00000A04, 0x18D5FA97, 0xAB000013, "pistol mk2"});  // sorts with "Pistol" ignoring case
    game().add_weapon({0x00000A05, 0x18D5FA97, 0xAB000014, ""});            // no label: after the named pistols
    game().add_weapon({0x00000A06, 0x18D5FA97, 0xAB000015, "PISTOL"});      // equal to "Pistol" but for case
    game().add_weapon({0x00000A07, 0x18D5FA97, 0xAB000016, "Gone", false}); // no weapon info: skipped
    // Registered in the same way as the named pistols, yet list_weapons leaves this hash out, so
    // it is missing from the expected order.
    game().add_weapon({0x86C4F67D, 0x18D5FA97, 0xAB000017, "Left out"});
    // Group 0 ends up beside the unknown group, at index 13 with an empty group name.
    game().add_weapon({0x00000A08, 0, 0xAB000018, "No group"}); // no group record

    std::vector<std::string> order;
    // An entry without a name prints as its hash, which is why 0x00000a05 stands in the expected
    // list.
    for (const WeaponEntry& e : list_weapons())
        order.push_back(format("{}|{}|{}", e, e.group_index, e.group_name));
    // "Pistol" was registered in SetUp, before "PISTOL", and so comes first of the two. "pistol
    // mk2" was added before "PISTOL" but sorts after it, being the longer name. The two entries at
    // index 13 are ordered by name as well.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "Minigun|0|Machine gun",
                         "Pistol|1|Pistol",
                         "PISTOL|1|Pistol", // equal names keep the table's order
                         "pistol mk2|1|Pistol",
                         "0x00000a05|1|Pistol",
                         "Carbine Rifle|4|Rifle",
                         "Knife|8|Melee",
                         "Taser|12|Stun gun",
                         "No group|13|",
                         "Odd Thing|13|",
                     }));
}

TEST_F(GameInventory, WeaponEntryOrder) {
    auto entry = [](u32 group, std::string name) { return WeaponEntry{std::move(name), "", group, 0}; };
    struct Case {
        WeaponEntry a, b;
        // When both are false the entries count as equal, and a sort that keeps equal entries in
        // place leaves them in the table's order.
        bool a_first, b_first;
    };
    // The group decides before the name, so "Zed" in group 0 precedes "Alpha" in group 1. Within a
    // group an empty name goes last, case is ignored, and "ab" precedes the longer "abc".
    for (const Case& c :
         {Case{entry(0, "Zed"), entry(1, "Alpha"), true, false}, Case{entry(3, ""), entry(3, "B"), false, true},
          Case{entry(3, "ab"), entry(3, "AB"), false, false}, Case{entry(3, "ab"), entry(3, "abc"), true, false},
          // Lowered, 'Z' becomes 'z', which sorts after '_'.
          Case{entry(3, "a_"), entry(3, "AZ"), true, false}}) {
        SCOPED_TRACE(c.a.display_name + " / " + c.b.display_name);
        EXPECT_EQ(weapon_entry_order(c.a, c.b), c.a_first);
        EXPECT_EQ(weapon_entry_order(c.b, c.a), c.b_first);
    }
}

// ---- Outfits ---------------------------------------------------------------------

TEST_F(GameInventory, NewOutfitRefusesIdsWithAllLowBitsSet) {
    // The low 16 bits decide: 0x0001FFFF is refused although a higher bit is set too, while
    // 0x00010000 further down is a good id.
    for (u32 id : {0x0000FFFFu, 0x0001FFFFu}) {
        game().set_next_outfit(id);
        EXPECT_EQ(new_outfit().error(), Error::refused("no free outfit")) << id;
    }
    game().set_next_outfit(0x00010000);
    const u32 id = new_outfit().value();
    EXPECT_EQ(id, 0x00010000u);
    EXPECT_EQ(outfit_add_item(id, {0, 1}).error(), Error::refused("the game has no such item, or it doesn't fit"));
    ASSERT_TRUE(outfit_add_item(id, {0xC0FFEE, 0x12}).is_ok());
    // Hash and variant travel as one 64-bit argument, with the variant in the upper half: 0x12
    // above 0x00C0FFEE gives 0x0000001200C0FFEE.
    EXPECT_EQ(game().calls_named("outfit_add_item").back().args, (std::vector<u64>{id, 0x0000001200C0FFEEull}));
    EXPECT_EQ(game().outfit_items(id), (std::vector<standin::OutfitItem>{{0xC0FFEE, 0x12}}));
    release_outfit(id);
    EXPECT_TRUE(game().unreleased().empty());
}

TEST_F(GameInventory, CaptureGivesTheOutfitBackOnEveryFailure) {
    // A variant of 0 is included, since it must come through like the others.
    const std::vector<standin::OutfitItem> clothes = {{0x100, 1}, {0x200, 0}, {0x300, 7}};
    game().set_clothes(player_, clothes);
    const u32 id = capture_ped_outfit(player_ped()).value();
    EXPECT_EQ(game().outfit_items(id), clothes);
    EXPECT_EQ(outfit_items(id), (std::vector<Item>{{0x100, 1}, {0x200, 0}, {0x300, 7}}));
    // A successful capture hands the outfit to the caller, who has to release it.
    release_outfit(id);

    game().set_fault("capture_outfit", Fault::AnswerZero);
    EXPECT_EQ(capture_ped_outfit(player_ped()).error(), Error::refused("the ped's clothes can't be read"));
    game().set_fault("capture_outfit", Fault::None);
    const standin::EntityRef p = new_ped_ref();
    const Ped gone = ped(p);
    game().remove(p);
    EXPECT_EQ(capture_ped_outfit(gone).error().kind(), ErrorKind::EntityGone);
    game().set_next_outfit(0x0003FFFF);
    EXPECT_EQ(capture_ped_outfit(player_ped()).error(), Error::refused("no free outfit"));

    // The one successful capture was released above, so an outfit left over here would come from
    // one of the failed ones.
    EXPECT_EQ(game().live_outfits(), 0u);
    EXPECT_TRUE(game().unreleased().empty());
}

TEST_F(GameInventory, OutfitItemsAreReadUnderTheGamesLock) {
    const u32 id = new_outfit().value();
    for (u32 i = 1; i <= 300; ++i)
        ASSERT_TRUE(outfit_add_item(id, {i, i * 2}).is_ok());
    const std::vector<Item> items = outfit_items(id);
    // 300 items were added but a read returns at most 255, so the last one is the item added with
    // i = 255, with variant 510.
    ASSERT_EQ(items.size(), 255u);
    EXPECT_EQ(items[254], (Item{255, 510}));
    EXPECT_EQ(format("{:?}", items[0]), "Item { hash: 1, variant: 2 }");

    // No record, or one the game answers with a bad address: nothing, and the lock is given back.
    EXPECT_TRUE(outfit_items(0x7777).empty());
    game().set_fault("outfit_record", Fault::AnswerBadAddress);
    EXPECT_TRUE(outfit_items(id).empty());
    // Three reads make three pairs of lock calls: the full one, the one without a record and the
    // one with the bad address. The early returns must release the lock as well.
    EXPECT_EQ(game().calls_named("take_lock").size(), 3u);
    EXPECT_EQ(game().calls_named("release_lock").size(), 3u);
    EXPECT_EQ(game().unlocked_outfit_reads(), 0u);
    release_outfit(id);
    EXPECT_TRUE(game().unreleased().empty());
}

// The list is allocated after the game's lock is given back: a refusal is a fatal
// stop, and it must not leave the game's lock held.
TEST_F(GameInventory, ARefusedItemListLeavesTheGamesLockFree) {
    const u32 id = new_outfit().value();
    for (u32 i = 1; i <= 300; ++i)
        ASSERT_TRUE(outfit_add_item(id, {i, i}).is_ok());
    ASSERT_EQ(outfit_items(id).size(), 255u);
    // An Item takes 8 bytes, so the list of 255 is one allocation of 2040 bytes, the size named in
    // the fatal message below.
    host_allocations::refuse_next_of_size(255 * sizeof(Item));
    const std::optional<std::string> stop = host().expect_fatal([&] { (void)outfit_items(id); });
    ASSERT_TRUE(stop.has_value());
    EXPECT_NE(stop->find("memory allocation of 2040 bytes failed"), std::string::npos) << *stop;
    // Just the lock is looked up, because the outfit itself is still held until the end of the
    // test.
    EXPECT_EQ(game().unreleased().count("outfit lock"), 0u);
    EXPECT_EQ(game().calls_named("take_lock").size(), game().calls_named("release_lock").size());
    release_outfit(id);
}

TEST_F(GameInventory, AnOutfitIsAppliedOnlyOnceReady) {
    const u32 id = new_outfit().value();
    const OutfitDescriptor d = outfit_descriptor(id);
    // The word is the id with the top three bits of a 32-bit value set; an id of 0x00010000 would
    // give 0xE0010000.
    EXPECT_EQ(d, (OutfitDescriptor{0xE0000000ull | id, 6}));
    game().clear_calls();
    // An outfit that is not ready is no error: the call succeeds with false, and the caller can
    // try again on a later frame.
    EXPECT_FALSE(apply_outfit(player_ped(), d).value());
    EXPECT_TRUE(game().calls_named("apply_outfit").empty());
    play_frame();
    play_frame();
    EXPECT_TRUE(outfit_ready(d));
    EXPECT_TRUE(apply_outfit(player_ped(), d).value());
    EXPECT_EQ(game().applied_outfit(player_), std::make_pair(d.word, d.tail));
    release_outfit(id);
}

TEST_F(GameInventory, PendingOutfitsOfNewPeds) {
    // Spawning queues the model's default outfit; two frames later the game has it.
    const Ped fresh = new_ped();
    const standin::EntityRef fresh_ref = ref_of(fresh);
    // new_ped may run frames while the model streams in, but those frames go through frame(),
    // which does not drain outfits, so the entry is still queued.
    ASSERT_EQ(pending().size(), 1u);
    // A copy, because the queue is empty by the time the descriptor is compared, and the entries
    // made by hand below use it again.
    const PendingOutfit queued = pending()[0];
    play_frame();
    EXPECT_EQ(pending().size(), 1u);
    play_frame();
    play_frame();
    EXPECT_TRUE(pending().empty());
    EXPECT_EQ(game().applied_outfit(fresh_ref), std::make_pair(queued.descriptor.word, queued.descriptor.tail));

    // Never ready: kept for 15000 ms, then dropped without applying; a gone ped's at once.
    game().set_outfit_ready_frames(standin::kNever);
    const standin::EntityRef a = new_ped_ref();
    const standin::EntityRef b = new_ped_ref({120, 200, 10});
    const u64 at = now();
    {
        // The borrow ends with this block, before play_frame takes its own.
        auto ctx = context().borrow();
        // Queued by hand, since peds from new_ped_ref have no default outfit waiting. Both entries
        // carry the same start time, so one clock step tests the two together.
        ctx->pending_outfits.push_back({queued.descriptor, a.object, at, ped(a).handle()});
        ctx->pending_outfits.push_back({queued.descriptor, b.object, at, ped(b).handle()});
    }
    game().remove(b);
    play_frame(15000);
    // At exactly 15000 ms the entry of the living ped is still there, while that of the removed
    // one is gone; 1 ms more drops the first too.
    ASSERT_EQ(pending().size(), 1u);
    EXPECT_EQ(pending()[0].ped, a.object);
    play_frame(1);
    EXPECT_TRUE(pending().empty());
    EXPECT_FALSE(game().applied_outfit(a).has_value());
}

} // namespace
