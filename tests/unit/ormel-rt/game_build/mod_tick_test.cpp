// What the mod's tick reads, in the library's binding against the stand-in
// game's own table.
#include "tests/unit/ormel-rt/game_build/compare.h"

#include "ormel-rt/game_build/mod_tick.h"
#include "standin/game/layout/mod_tick.h"

namespace {

namespace gb = ormel::game_build;
namespace mt = standin::layout::mod_tick;
using binding_test::expect_slots;

TEST(BindingModTick, DataAndValues) {
    expect_slots<mt::Data>({{gb::kGameClockHour, mt::Data::ClockHour},
                            {gb::kGameClockMinute, mt::Data::ClockMinute},
                            {gb::kClockFrozenByte, mt::Data::ClockFrozen}},
                           mt::kData);
    EXPECT_EQ(gb::kClockFrozenBit, mt::kClockFrozenMask);
    EXPECT_EQ(gb::kLedJobTargetSprite, mt::kTargetSprite);
}

} // namespace
