// The game access layer's plain values and helpers: debug forms, the retry
// verdict of timed tasks, the camera rotation matrix, hash display forms.
#include <cmath>

#include "tests/unit/host_fixture.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel/game/inventory/hash_display.h"
#include "ormel/game/spawning/retry.h"
#include "ormel/game/world/rotation.h"
#include "ormel/game/entities/seat.h"

namespace {

using namespace ormel;

TEST(GameValues, DebugForms) {
    // Whole floats keep a ".0" in the debug form, so 1 must print as 1.0.
    EXPECT_EQ(format("{:?}", Vec3{1, -2.5f, 0.125f}), "Vec3 { x: 1.0, y: -2.5, z: 0.125 }");
    // The second word is 2^64 - 1, which would print as -1 if it were formatted as a signed
    // number.
    EXPECT_EQ(format("{:?}", Handle{{7, 0xFFFFFFFFFFFFFFFFull}}), "Handle([7, 18446744073709551615])");
    EXPECT_EQ(optional_handle_debug(std::nullopt), "None");
    EXPECT_EQ(optional_handle_debug(Handle{{1, 2}}), "Some(Handle([1, 2]))");
    EXPECT_EQ(format("{:?}", Seat::driver()), "Driver");
    EXPECT_EQ(format("{:?}", Seat::passenger(3)), "Passenger(3)");
}

TEST(GameValues, HashDisplayForms) {
    EXPECT_EQ(weapon_hash_display(0x1B06D571), "weapon 0x1b06d571");
    // Weapon hashes are padded to 8 hex digits and model hashes to 16, so 0xA gains seven zeros
    // here.
    EXPECT_EQ(weapon_hash_display(0xA), "weapon 0x0000000a");
    EXPECT_EQ(model_hash_display(0xB779A091), "model 0x00000000b779a091");
    EXPECT_EQ(model_hash_display(0xFEDCBA9876543210ull), "model 0xfedcba9876543210");
}

TEST(GameValues, RotationMatrix) {
    const auto identity = rotation_matrix({0, 0, 0});
    EXPECT_EQ(identity[0], (Vec3{1, 0, 0}));
    EXPECT_EQ(identity[1], (Vec3{0, 1, 0}));
    EXPECT_EQ(identity[2], (Vec3{0, 0, 1}));
    // A quarter turn about z: forward points to -x; pitch up by a quarter: forward points up.
    const auto yaw = rotation_matrix({0, 0, 1.5707964f});
    // The rows are right, forward and up. The float angle is not exactly half of pi, so its cosine
    // is tiny but not zero, hence the tolerance.
    EXPECT_NEAR(yaw[1].x, -1, 1e-6);
    EXPECT_NEAR(yaw[1].y, 0, 1e-6);
    EXPECT_NEAR(yaw[0].y, 1, 1e-6);
    const auto pitch = rotation_matrix({1.5707964f, 0, 0});
    EXPECT_NEAR(pitch[1].z, 1, 1e-6);
    EXPECT_NEAR(pitch[2].y, -1, 1e-6);
    // Any finite angles give three orthonormal rows, also those fsincos gives up on.
    const Vec3 angles[] = {{0.3f, -1.1f, 2.7f}, {1e19f, -1e19f, 3e38f}, {0x1p63f, -3e38f, 1e-30f}};
    auto dot = [](const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    for (const Vec3& a : angles) {
        const auto m = rotation_matrix(a);
        // A row times itself must give 1 (unit length), and two different rows must give 0 (right
        // angles).
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(dot(m[i], m[j]), i == j ? 1 : 0, 1e-5) << format("{:?} rows {} {}", a, i, j);
    }
}

class GameRetry : public HostFixture {};

TEST_F(GameRetry, Verdicts) {
    struct Case {
        const char* name;
        Status result;
        u64 now, first;
        RetryVerdict verdict;
        const char* line; // the log line, or null for none
    };
    // The window of 5000 excludes its end: 4999 - 0 still retries, 5000 - 0 gives up. With now =
    // 10 and first = 500 a plain unsigned difference would wrap to a huge number and look expired,
    // yet a retry is expected.
    const Case cases[] = {
        {"success", Status{}, 5000, 0, RetryVerdict::Done, nullptr},
        {"streaming inside the window", Error::model_streaming(), 4999, 0, RetryVerdict::TryAgain, nullptr},
        {"streaming at the window", Error::model_streaming(), 5000, 0, RetryVerdict::GiveUp,
         "timer failed: the model did not stream in in time"},
        {"clock behind the first try", Error::model_streaming(), 10, 500, RetryVerdict::TryAgain, nullptr},
        {"another error", Error::refused("ped creation"), 1, 0, RetryVerdict::GiveUp,
         "timer failed: the game refused: ped creation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is emptied for each case, because the checks below count its lines.
        host().clear_debug();
        EXPECT_EQ(retry_verdict(c.result, c.now, c.first, 5000), c.verdict);
        const auto lines = host().debug_lines();
        if (c.line) {
            // ASSERT stops here on an empty log, where lines[0] below would read past the end.
            ASSERT_EQ(lines.size(), 1u);
            // The text is searched for inside the line, so whatever surrounds it in the log is
            // free to change.
            EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
}

} // namespace
