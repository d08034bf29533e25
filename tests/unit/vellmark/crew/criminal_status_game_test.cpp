// The criminal status written into the stand-in game's profile through its commands: the
// bisection lands in the band the stand-in's own thresholds read as the tier, a pair's
// fallback is used only when its first value is not in use, and the feedback shows.
#include "tests/unit/ormel/game/fixture_play.h"
#include "standin/game/layout/criminal.h"
#include "vellmark/crew/criminal_status.h"

namespace {

using namespace ormel;
namespace sc = standin::layout::criminal;

class CriminalInGame : public GamePlayWorld {
protected:
    void SetUp() override {
        GamePlayWorld::SetUp();
        criminal_feedback_memo() = {};
    }
    void set_raw(i32 a, i32 b, i32 c, i32 d) {
        const i32 raw[4] = {a, b, c, d};
        for (int i = 0; i < 4; ++i)
            game().set_profile_stat(sc::kStatusValues[i], raw[i]);
    }
    i32 raw(int i) { return game().profile_stat(sc::kStatusValues[i]); }
    std::string last_text() {
        const auto& texts = game().screen_texts();
        return texts.empty() ? std::string() : texts.back().text;
    }
};

TEST_F(CriminalInGame, WritesTheTierAndTellsIt) {
    const struct {
        i32 alignment;
        i32 raw;
        const char* label;
    } cases[] = {
        {20, 4, "2/4 - Violent"}, {0, 5, "3/4 - Hardened"}, {90, 2, "1/4 - Psycho"}, {-60, 7, "4/4 - Professional"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alignment);
        // Pair one by its first value; pair two by its fallback, the first not in use.
        set_raw(c.raw == 7 ? 2 : 7, 5, sc::kNotInUse, c.raw == 7 ? 2 : 7);
        sync_criminal_status(context(), now(), c.alignment, 3);
        EXPECT_EQ(raw(0), c.raw);
        EXPECT_EQ(raw(1), 5); // a fallback is never touched when its first value is in use
        EXPECT_EQ(raw(2), sc::kNotInUse);
        EXPECT_EQ(raw(3), c.raw);
        EXPECT_EQ(last_text(), std::string("Your criminal profile is now ") + c.label + " (Ostrel alignment " +
                                   std::to_string(c.alignment) + ").");
    }
}

TEST_F(CriminalInGame, StaysFeedbackOncePerMinute) {
    set_raw(4, 6, 4, 6);
    sync_criminal_status(context(), now(), 40, 8);
    EXPECT_EQ(last_text(), "Ostrel alignment +8 (now 40): 5 more to Psycho (profile now 2/4 - Violent).");
    const usize shown = game().screen_texts().size();
    sync_criminal_status(context(), now() + 30000, 41, 1);
    EXPECT_EQ(game().screen_texts().size(), shown);
    EXPECT_EQ(raw(0), 4);
}

TEST_F(CriminalInGame, NoValueInUseWritesNothing) {
    set_raw(6, 6, 6, 6);
    sync_criminal_status(context(), now(), 20, 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(raw(i), sc::kNotInUse);
    EXPECT_TRUE(game().screen_texts().empty());
}

} // namespace
