// Crew looks in the stand-in world: a look recorded the first time a soldier's ped is
// with the boss (and again for another model), a ped seen wearing it, a ped dressed back
// in it by the two tasks, the ways a dressing ends without it (never streamed, never
// shown, refused), three tries 12 s apart, and every game outfit given back once.
#include "tests/unit/vellmark/crew_world.h"
#include "ormel/store.h"
#include "vellmark/crew/crew_looks.h"
#include "vellmark/followers/followers.h"

namespace {

using namespace ormel;
using standin::OutfitItem;

const std::vector<OutfitItem> kTheirs = {{0x300, 1}, {0x100, 2}, {0x200, 0}};
const std::vector<LookPair> kTheirLook = {{0x100, 2}, {0x200, 0}, {0x300, 1}};
const std::vector<OutfitItem> kOther = {{0x100, 2}, {0x200, 5}, {0x400, 1}};

class CrewLooks : public CrewWorld {
protected:
    // Rico follows the boss in a ped of kPedModel wearing `clothes`.
    standin::EntityRef rico(const std::vector<OutfitItem>& clothes, std::vector<LookPair> look = {},
                            u64 model = kPedModel) {
        Soldier& s = add_soldier("Rico", model);
        s.look = std::move(look);
        const Ped p = new_ped({101, 198, 10});
        const standin::EntityRef ref = ref_of(p);
        frame(); // the spawn's default outfit comes and goes first
        play_frame(0);
        game().set_clothes(ref, clothes);
        EXPECT_TRUE(summon_follower(ctx(), *cell().borrow(), p, 1));
        return ref;
    }
    void keep() { keep_crew_looks(ctx(), *cell().borrow()); }
    std::vector<LookPair> look() { return cell().borrow()->soldiers.at(0).look; }
    usize settled() { return cell().borrow()->looks_done.size(); }
    void expect_outfits_back() {
        EXPECT_EQ(game().live_outfits(), 0u);
        for (const auto& [what, n] : game().unreleased())
            EXPECT_TRUE(what.find("outfit") == std::string::npos) << what << " " << n;
    }
};

TEST_F(CrewLooks, TheFirstSightRecordsTheLookAndSaves) {
    const standin::EntityRef p = rico({});
    keep(); // clothes that can't be read: tried again next tick
    EXPECT_TRUE(look().empty());
    EXPECT_EQ(settled(), 0u);

    game().set_clothes(p, kTheirs);
    keep();
    EXPECT_EQ(look(), kTheirLook);
    EXPECT_EQ(settled(), 1u);
    EXPECT_EQ(log_count("vellmark: look of Rico recorded: model 0x12345678, 3 items"), 1u);
    const std::optional<std::string> stored = store_get(context(), "ostrel.soldiers");
    ASSERT_TRUE(stored);
    EXPECT_NE(stored->find("100:2,200:0,300:1"), std::string::npos) << *stored;

    // Settled: later ticks leave it alone.
    game().clear_calls();
    keep();
    EXPECT_TRUE(game().calls_named("capture_outfit").empty());
    expect_outfits_back();
}

TEST_F(CrewLooks, AnotherModelIsRecordedAgainInsteadOfDressed) {
    rico(kOther, kTheirLook, 0x77);
    keep();
    EXPECT_EQ(look(), (std::vector<LookPair>{{0x100, 2}, {0x200, 5}, {0x400, 1}}));
    EXPECT_EQ(cell().borrow()->soldiers[0].model, kPedModel);
    EXPECT_EQ(log_count("vellmark: look of Rico recorded: model 0x12345678, 3 items"), 1u);
    EXPECT_EQ(game().outfit_stream_requests(), 0u);

    // A ped no longer with the boss is forgotten.
    cell().borrow()->followers.clear();
    keep();
    EXPECT_EQ(settled(), 0u);
}

TEST_F(CrewLooks, APedInItsLookIsOnlyNoted) {
    rico(kTheirs, kTheirLook);
    keep();
    EXPECT_EQ(log_count("vellmark: Rico wears their look (3 items, model 0x12345678)"), 1u);
    EXPECT_EQ(settled(), 1u);
    EXPECT_EQ(game().outfit_stream_requests(), 0u);
    EXPECT_FALSE(store_get(context(), "ostrel.soldiers")); // nothing to save
}

TEST_F(CrewLooks, ARespawnedPedIsDressedBackAndThenLeftAlone) {
    const standin::EntityRef p = rico(kOther, kTheirLook);
    keep();
    EXPECT_EQ(log_count("vellmark: Rico spawned wearing 2 of 3 items not theirs: dressing (try 1)"), 1u);
    ASSERT_EQ(game().calls_named("request_outfit_stream").size(), 1u);
    EXPECT_EQ(game().calls_named("request_outfit_stream")[0].args[1], 6u);
    play(500);
    EXPECT_EQ(log_count("vellmark: Rico dressed in their look: Ok(())"), 1u);
    EXPECT_EQ(game().clothes(p), (std::vector<OutfitItem>{{0x100, 2}, {0x200, 0}, {0x300, 1}}));
    expect_outfits_back();

    advance(1000);
    keep();
    EXPECT_EQ(log_count("vellmark: Rico wears their look (3 items, model 0x12345678)"), 1u);
    EXPECT_EQ(settled(), 1u);
    EXPECT_EQ(game().outfit_stream_requests(), 1u);
}

// Each way a dressing ends without the look: one log line (at once, or once the task's
// 10 s are up), the ped's clothes as they were, and the outfits all back.
struct FailedDressing {
    const char* name;
    void (*arrange)(standin::Game&);
    bool waits;
    const char* line;
};

const FailedDressing kFailedDressings[] = {
    {"never streamed", [](standin::Game& g) { g.set_outfit_ready_frames(standin::kNever); }, true,
     "vellmark: Rico dressed in their look: Err(Refused(\"the outfit didn't stream in in time\"))"},
    {"never shown", [](standin::Game& g) { g.set_clothes_change_frames(standin::kNever); }, true,
     "vellmark: Rico dressed in their look: Err(Refused(\"the ped didn't change in time\"))"},
    {"stream refused", [](standin::Game& g) { g.set_outfit_streams_refused(true); }, false,
     "vellmark: dressing Rico failed: the game won't stream the outfit"},
    {"item refused", [](standin::Game& g) { g.reject_outfit_item(0x300); }, false,
     "vellmark: dressing Rico failed: the game has no such item, or it doesn't fit"},
};

class DressingFails : public CrewLooks, public testing::WithParamInterface<FailedDressing> {};

TEST_P(DressingFails, WithOneLineAndTheOutfitsBack) {
    const FailedDressing& c = GetParam();
    const standin::EntityRef p = rico(kOther, kTheirLook);
    c.arrange(game());
    keep();
    play(9900);
    EXPECT_EQ(log_count(c.line), c.waits ? 0u : 1u);
    play(700);
    EXPECT_EQ(log_count(c.line), 1u);
    EXPECT_EQ(game().clothes(p), kOther);
    expect_outfits_back();
}

INSTANTIATE_TEST_SUITE_P(CrewLooks, DressingFails, testing::ValuesIn(kFailedDressings),
                         [](const testing::TestParamInfo<FailedDressing>& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (ch == ' ')
                                     ch = '_';
                             return n;
                         });

TEST_F(CrewLooks, APedGoneBeforeItShowsTheLookEndsTheChainAfterTenSeconds) {
    const standin::EntityRef p = rico(kOther, kTheirLook);
    game().set_clothes_change_frames(50);
    keep();
    play(200); // streamed and applied; the apply task watches
    game().remove(p);
    keep();
    EXPECT_EQ(settled(), 0u);
    play(10000);
    EXPECT_EQ(log_count("vellmark: Rico dressed in their look: Err(Refused(\"the ped didn't change in time\"))"), 1u);
    expect_outfits_back();
}

TEST_F(CrewLooks, ThreeTriesTwelveSecondsApartThenTheClothesStay) {
    rico(kOther, kTheirLook);
    game().set_clothes_change_frames(standin::kNever);
    const u64 t0 = now();
    const struct {
        u64 at; // ms after the first try
        u64 tries;
    } ticks[] = {{0, 1}, {11999, 1}, {12000, 2}, {23999, 2}, {24000, 3}, {36000, 3}};
    for (const auto& t : ticks) {
        const u64 left = t0 + t.at - now();
        play(left - left % 16);
        advance(left % 16);
        keep();
        EXPECT_EQ(game().outfit_stream_requests(), t.tries) << t.at;
    }
    EXPECT_EQ(log_count("vellmark: Rico could not be dressed in their look (3 tries)"), 1u);
    EXPECT_EQ(settled(), 1u);
    play(12000);
    keep();
    EXPECT_EQ(game().outfit_stream_requests(), 3u);
    expect_outfits_back();
}

TEST_F(CrewLooks, AChainDroppedUnfinishedGivesItsOutfitBack) {
    rico(kOther, kTheirLook);
    game().set_outfit_ready_frames(standin::kNever);
    keep();
    play(100);
    EXPECT_EQ(game().live_outfits(), 1u);
    context().borrow()->schedule.pending.clear(); // as at unload
    expect_outfits_back();
}

} // namespace
