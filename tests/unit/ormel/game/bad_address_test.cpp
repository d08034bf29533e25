// The library's answer when a game lookup gives an address that fails one rule of
// the game address check (not a multiple of 8, below the range, at the range's
// end): it treats the address as missing and never reads through it.
#include <functional>
#include <string>

#include "tests/unit/ormel/game/fixture_play.h"
#include "ormel/game/spawning/spawn.h"
#include "ormel/game/world/blips.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/inventory/inventory.h"
#include "ormel/game/spawning/outfits.h"
#include "ormel/game/entities/ped_state.h"
#include "ormel/game/world/screen_text.h"
#include "ormel/game/tasks/seating.h"
#include "ormel/game/entities/vehicles.h"
#include "ormel/game/inventory/weapons.h"
#include "ormel/game/world/world_queries.h"

namespace {

using namespace ormel;

// Compares with a whole Error, for answers where several refusals share a kind. is_error() comes
// first, so error() is only asked of a failed result.
template <typename R>
bool fails_with(const R& result, const Error& error) {
    return result.is_error() && result.error() == error;
}
// The looser form, for cases where the kind alone tells the missing record from other answers.
template <typename R>
bool fails_with(const R& result, ErrorKind kind) {
    return result.is_error() && result.error().kind() == kind;
}
using standin::Fault;
using standin::Kind;

// The world and helpers the case tables work on. The helpers are public because the lambdas reach
// them through a GameBadAddress reference from inside the generated test classes, where protected
// members would not be accessible.
class GameBadAddress : public GamePlayWorld {
public:
    // Spawns another vehicle at each call. A case that needs the same car twice has to keep the
    // reference, as the parts_record_of_id case does.
    standin::EntityRef car() { return game().spawn(Kind::Vehicle, {{105, 200, 10}}); }
    // The player seated in a car the way given: the library finds no vehicle.
    bool seated_in_nothing(standin::SeatWay way) {
        // The way of seating decides which lookups the library goes through to find the vehicle,
        // so each faulted lookup is paired with the way that reaches it. No vehicle is a
        // successful result with an empty value, not an error.
        game().seat(player(), car(), way);
        const auto found = ped_vehicle(player_ped());
        return found.is_ok() && found.value() == std::nullopt;
    }
    // How a pistol given to the player is drawn on the next frame.
    std::string weapon_drawn_by() {
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot stand
        // in a function that returns a string. Giving the weapon has to succeed even with the
        // fault set: the lookup under test shows in how the weapon is drawn one frame later.
        EXPECT_TRUE(give_weapon(context(), now(), player_ped(), kPistol, 10).is_ok());
        play_frame();
        return game().drawn_by(player());
    }
};

TEST_F(GameBadAddress, EveryLookupTreatsABadAddressAsMissing) {
    constexpr u32 kLabel = 0xAB000001;
    // Each case asks the library something with the lookup faulted, in a fresh world,
    // and says whether the answer is the one for a missing record (without the fault
    // the answer would be another).
    struct Case {
        const char* lookup;
        // Runs twice in one world, first with the fault and then without it, so it has to set up
        // what it needs itself and must work on top of what its first run left behind.
        std::function<bool(GameBadAddress&)> answers_missing;
        bool any_alignment = false; // a text may start anywhere: only the range rule applies
    };
    const Case cases[] = {
        {"object_of_script_handle",
         [](GameBadAddress& t) {
             // The handle is made while the fault is already set; only the way back from handle to
             // object is faulted. Both functions that go that way are checked.
             const Handle h = script_handle(t.entity(t.player())).value();
             return fails_with(entity_from_handle(h), ErrorKind::EntityGone) && !ped_from_handle(h);
         }},
        {"seat_component_of_id", [](GameBadAddress& t) { return t.seated_in_nothing(standin::SeatWay::SeatComponent); }},
        {"vehicle_of_id", [](GameBadAddress& t) { return t.seated_in_nothing(standin::SeatWay::SeatComponent); }},
        {"ped_record_of_id", [](GameBadAddress& t) { return t.seated_in_nothing(standin::SeatWay::PedRecord); }},
        {"item_record",
         [](GameBadAddress& t) {
             return !item_info(kCash) &&
                    fails_with(give_weapon(t.context(), now(), t.player_ped(), kPistol, 1), ErrorKind::UnknownWeapon);
         }},
        {"ped_inventory",
         [](GameBadAddress& t) { return fails_with(ped_inventory(t.player_ped()), ErrorKind::NoInventory); }},
        {"find_inventory_item",
         [](GameBadAddress& t) {
             // Puts the item there, since otherwise the run without the fault would find nothing
             // either and the case would prove nothing.
             t.game().set_item_count(t.player(), kCash, 5);
             return !find_inventory_item(ped_inventory(t.player_ped()).value(), kCash);
         }},
        {"ped_weapon_state", [](GameBadAddress& t) { return t.weapon_drawn_by() == "script"; }},
        {"ped_equipment", [](GameBadAddress& t) { return t.weapon_drawn_by() == "script"; }},
        {"weapon_info", [](GameBadAddress&) { return list_weapons().empty(); }},
        {"outfit_record",
         [](GameBadAddress& t) {
             // Clothes are set so that the outfit has an item to list when the record can be read.
             // The capture itself still works under the fault, and the outfit is released on both
             // runs.
             t.game().set_clothes(t.player(), {{0x11, 2}});
             const u32 id = capture_ped_outfit(t.player_ped()).value();
             const bool none = outfit_items(id).empty();
             release_outfit(id);
             return none;
         }},
        {"model_lookup", [](GameBadAddress&) { return !find_model(kPedModel); }},
        {"create_ped",
         [](GameBadAddress& t) {
             return fails_with(t.spawn_when_loaded([&] {
                 return spawn_ped(t.context(), now(), kPedModel, {1, 2, 3}, 0);
             }),
                               Error::refused("ped creation"));
         }},
        {"create_vehicle",
         [](GameBadAddress& t) {
             return fails_with(t.spawn_when_loaded([&] {
                 return spawn_vehicle(t.context(), now(), kCarModel, {1, 2, 3}, 0);
             }),
                               Error::refused("vehicle creation"));
         }},
        {"create_object",
         [](GameBadAddress& t) {
             t.game().place_object(kCrateModel, {9, 9, 9}); // the model is in use, so it may be created
             return fails_with(spawn_object(kCrateModel, {1, 2, 3}, 0), Error::refused("object creation"));
         }},
        {"seat_manager_of_id", [](GameBadAddress& t) { return !vehicle_seating_ready(t.vehicle(t.car())); }},
        {"paint_record_of_drawable",
         [](GameBadAddress& t) { return fails_with(vehicle_paint_rgb(t.vehicle(t.car())), ErrorKind::NotFound); }},
        {"damage_record_of",
         [](GameBadAddress& t) {
             return fails_with(set_vehicle_damage_flags(t.vehicle(t.car())),
                               Error::refused("the vehicle has no damage state"));
         }},
        {"parts_record_of_id",
         [](GameBadAddress& t) {
             // The restore reports success although the parts record is missing: that step is
             // passed over and the two damaged parts stay. Without the fault the count is no
             // longer 2.
             const standin::EntityRef car = t.car();
             t.game().damage_parts(car, 2);
             return restore_vehicle(t.vehicle(car)).is_ok() && t.game().damaged_parts(car) == 2;
         }},
        {"player_record_of_id",
         [](GameBadAddress& t) {
             // A missing player record reads as level 0 and not as an error, so a wanted level is
             // set first to make the unfaulted answer differ from 0.
             t.game().set_wanted_raw(t.player(), 3);
             const auto level = wanted_level(t.player_ped());
             return level.is_ok() && level.value() == 0;
         }},
        {"ped_skeleton",
         [](GameBadAddress& t) {
             return fails_with(ped_head_position(t.player_ped()), Error::refused("the ped has no head bone"));
         }},
        {"blip_of_id",
         [](GameBadAddress&) {
             // Adding the blip succeeds here; only looking up its object afterwards gives nothing.
             return !blip_object(add_blip(0x1E, {1, 2, 3}).value());
         }},
        {"create_blip",
         [](GameBadAddress&) {
             return fails_with(add_blip(0x1E, {1, 2, 3}), Error::refused("blip (unknown type, or no free blip)"));
         }},
        {"text_label", [](GameBadAddress&) { return !game_text_label(kLabel); }, true},
    };
    const std::pair<Fault, const char*> faults[] = {
        {Fault::AnswerBadAddress, "not a multiple of 8"},
        {Fault::AnswerAddressBelowRange, "below the range"},
        {Fault::AnswerAddressAboveRange, "at the range's end"},
    };
    for (const Case& c : cases)
        for (const auto& [fault, rule] : faults) {
            if (c.any_alignment && fault == Fault::AnswerBadAddress)
                continue;
            SCOPED_TRACE(std::string(c.lookup) + ", " + rule);
            // gtest has already called SetUp for this test, so the first round throws that world
            // away. Closing before opening keeps the calls in pairs, and gtest's own TearDown
            // closes the world of the last round.
            TearDown();
            SetUp();
            game().set_fault(c.lookup, fault);
            EXPECT_TRUE(c.answers_missing(*this));
            // Without this a case could pass because the library never came to the lookup at all.
            EXPECT_FALSE(game().calls_named(c.lookup).empty()) << "the lookup was not asked";
            game().set_fault(c.lookup, Fault::None);
            // The counter-check: the same question must get another answer once the lookup works,
            // so the first answer was due to the fault.
            EXPECT_FALSE(c.answers_missing(*this)) << "the same answer without the fault";
        }
}

TEST_F(GameBadAddress, AnAddressTheGameAnswersGoesBackToItOnlyOnceItPassedTheCheck) {
    // arrange makes the game hand out a bad address, act runs the library over it, and
    // never_called names the game call that would have received that address as an argument.
    struct Case {
        const char* what;
        std::function<void(GameBadAddress&)> arrange;
        std::function<bool(GameBadAddress&)> act; // answers what the library answers then
        const char* never_called;
    };
    const Case cases[] = {
        {"a misaligned vehicle set-up object", [](GameBadAddress& t) { t.game().set_vehicle_setup_host_misaligned(); },
         [](GameBadAddress& t) {
             (void)t.new_vehicle(); // still created, without the game's set-up
             // No set-up may be noted in the context and nothing may stay unreleased in the game,
             // since the set-up was never begun.
             return t.context().borrow()->vehicle_setups.empty() && t.game().unreleased().empty();
         },
         "begin_vehicle_setup"},
        {"a misaligned damage object", [](GameBadAddress& t) { t.game().set_damage_host_misaligned(); },
         [](GameBadAddress& t) {
             // The same refusal as when damage_record_of itself gives a bad address. Here the bad
             // address is the object that would be passed to it, so the call must not happen.
             return fails_with(set_vehicle_damage_flags(t.vehicle(t.car())),
                               Error::refused("the vehicle has no damage state"));
         },
         "damage_record_of"},
        {"a misaligned paint record while restoring",
         [](GameBadAddress& t) { t.game().set_fault("paint_record_of_drawable", Fault::AnswerBadAddress); },
         [](GameBadAddress& t) { return restore_vehicle(t.vehicle(t.car())).is_ok(); }, "restore_paint"},
        {"a paint record below the range while restoring",
         [](GameBadAddress& t) { t.game().set_fault("paint_record_of_drawable", Fault::AnswerAddressBelowRange); },
         [](GameBadAddress& t) { return restore_vehicle(t.vehicle(t.car())).is_ok(); }, "restore_paint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.arrange(*this);
        EXPECT_TRUE(c.act(*this));
        EXPECT_TRUE(game().calls_named(c.never_called).empty());
    }
}

} // namespace
