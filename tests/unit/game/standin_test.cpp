// The stand-in game itself: what it does when the library calls something it does
// not know, or calls it from the wrong thread.
#include <thread>

#include "tests/unit/host_fixture.h"
#include "ormel-rt/engine.h"
#include "ormel/game/entity_reads.h"
#include "standin/game/game.h"

namespace {

using namespace ormel;

class GameStandIn : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        game_ = std::make_unique<standin::Game>();
        ORMEL_LINK.image_base = game_->base();
    }
    void TearDown() override {
        game_.reset();
        ORMEL_LINK.image_base = 0;
        HostFixture::TearDown();
    }
    std::unique_ptr<standin::Game> game_;
};

using GameStandInDeathTest = GameStandIn;

TEST_F(GameStandInDeathTest, AnUnknownOffsetFailsLoudlyWithTheOffset) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using Fn = void(ORMEL_MSABI*)();
    // A page the stand-in never committed, a byte of int3 in one of its code pages, and data.
    EXPECT_DEATH(game_function<Fn>(0x123450)(), "call of unknown game offset 0x123450");
    EXPECT_DEATH(game_function<Fn>(0x2A6540)(), "call of unknown game offset 0x2a6540");
    EXPECT_DEATH(
        {
            volatile u64 value = game_read<u64>(game_image_base() + 0x8000000);
            (void)value;
        },
        "access to unknown game offset 0x8000000");
}

TEST_F(GameStandIn, CallsFromAnotherThreadAreCounted) {
    auto p = game_->spawn(standin::Kind::Ped, {{1, 2, 3}});
    const Entity e = entity_of_object(EntityKind::Ped, p.object).value();
    EXPECT_TRUE(entity_health(e).is_ok());
    EXPECT_EQ(game_->foreign_thread_calls(), 0u);
    std::thread other([&] { (void)entity_health(e); });
    other.join();
    EXPECT_EQ(game_->foreign_thread_calls(), 1u);
}

} // namespace
