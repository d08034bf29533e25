// Counters and money that stop at their type's limits instead of wrapping.
#include <gtest/gtest.h>

#include <limits>

#include "vellmark/core/saturating.h"

namespace {

using namespace ormel;

// Checks that sums, differences and narrowing casts stop at the target type's limits. These
// constants are the upper ends the cases run into.
constexpr u64 kU64Max = std::numeric_limits<u64>::max();
constexpr u32 kU32Max = std::numeric_limits<u32>::max();
constexpr i64 kI64Max = std::numeric_limits<i64>::max();

TEST(Saturating, SumsAndNarrowingsStopAtTheLimits) {
    EXPECT_EQ(sat_add<u64>(kU64Max - 1, 5), kU64Max);
    EXPECT_EQ(sat_add<u64>(2, 3), 5u);
    EXPECT_EQ(sat_add<i32>(std::numeric_limits<i32>::min(), -1), std::numeric_limits<i32>::min());
    // 3 - 5 would wrap to 4294967294 in u32.
    EXPECT_EQ(sat_sub<u32>(3, 5), 0u);

    struct Row {
        i64 value;
        u32 as_u32;
        u64 as_u64;
        u8 at_most_3;
    };
    // The third cast takes its own ceiling, so 300 becomes 3 and not 255. 2^32 is the first value
    // too large for u32, and negative input becomes 0.
    for (const Row& r :
         {Row{-1, 0, 0, 0}, Row{0, 0, 0, 0}, Row{2, 2, 2, 2}, Row{300, 300, 300, 3},
          Row{i64{1} << 32, kU32Max, u64{1} << 32, 3}, Row{kI64Max, kU32Max, static_cast<u64>(kI64Max), 3}}) {
        SCOPED_TRACE(r.value);
        EXPECT_EQ(sat_cast<u32>(r.value), r.as_u32);
        EXPECT_EQ(sat_cast<u64>(r.value), r.as_u64);
        EXPECT_EQ(sat_cast<u8>(r.value, 3), r.at_most_3);
    }
    EXPECT_EQ(sat_cast<u32>(kU64Max), kU32Max);
    // The largest value that fits passes unchanged.
    EXPECT_EQ(sat_cast<u32>(u64{kU32Max}), kU32Max);
}

} // namespace
