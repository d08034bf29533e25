// What the crew says: bark throttles in a led fight, job reports and status lines, the
// follow line, the end of a raid and the names speakers go by.
#include <string>
#include <vector>

#include "tests/unit/vellmark/talk/talk_fixture.h"
#include "vellmark/core/draws.h"
#include "vellmark/crew/crew_models.h"
#include "vellmark/talk/crew_lines.h"
#include "vellmark/talk/crew_speech.h"
#include "vellmark/vehicles/driver_personas.h"

namespace {

using namespace ormel;
namespace rep = crew_report;

TEST(CrewReportText, EveryReport) {
    struct Case {
        CrewReport report;
        const char* text;
    };
    const Case cases[] = {
        {rep::Sending{1, "Jewelry Heist"}, "Sending one of ours on a jewelry heist, boss."},
        {rep::Sending{3, "VIP Ransom Op"}, "Sending 3 of ours on a vip ransom op, boss."},
        {rep::CameThrough{"Armored Convoy Hit"}, "The armored convoy hit came through, boss."},
        {rep::BadNews{"Gang Base Raid", 2, "Rico (1500)"}, "Boss, can we talk? We lost 2 on the gang base raid."},
        {rep::BadNews{"Gang Base Raid", 0, "Rico (1500), Dre (900)"}, "Boss, can we talk? Rico got locked up."},
        {rep::BadNews{"Gang Base Raid", 0, ""}, "Boss, can we talk? The gang base raid went bad."},
        {rep::NewRecruit{"Nico"}, "Brought in someone new: Nico."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(crew_report_text(c.report), c.text);
}

class CrewLines : public TalkWorld {
protected:
    // Two crew members with drawn pistols and full clips.
    void SetUp() override {
        TalkWorld::SetUp();
        for (int i = 0; i < 2; ++i) {
            peds_[i] = crew_ped({102.0f + i, 200, 10});
            game().set_drawn_weapon(peds_[i], kPistol);
            voices_[i] = {i == 0 ? "Dre" : "Tito", handle(peds_[i])};
        }
    }
    bool bark(u64 enemies, bool started_this_run = false, usize crew = 2) {
        return crew_combat_bark(context(), now(), talk, true, std::span<const CrewVoice>(voices_, crew), enemies, true,
                                started_this_run);
    }
    standin::EntityRef peds_[2];
    CrewVoice voices_[2];
};

TEST_F(CrewLines, AFightStartsWithContactThenOneGotOnePerNineSeconds) {
    EXPECT_TRUE(bark(5, true));
    std::vector<SpeechRequest> out = said();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, crew_lines::kContact[mix(now()) % 4]);
    EXPECT_EQ(out[0].priority, 2);

    wait(3000);
    EXPECT_FALSE(bark(4)); // within 3500 ms of any bark
    wait(1000);
    EXPECT_TRUE(bark(3)); // an enemy fell
    EXPECT_EQ(said_texts(), std::vector<std::string>{std::string(crew_lines::kGotOne[mix(now()) % 3])});
    wait(5000);
    EXPECT_FALSE(bark(2)); // the second within 9000 ms: quiet
    wait(4000);
    EXPECT_TRUE(bark(1));
    EXPECT_EQ(said().size(), 1u);
    EXPECT_FALSE(bark(0)); // nobody left: no got one
}

TEST_F(CrewLines, ReloadingIsTheFirstArmedMemberWithAnEmptyOrUnreadableClip) {
    ASSERT_TRUE(bark(3, true));
    said();
    wait(4000);
    EXPECT_FALSE(bark(3)); // full clips, nobody fell
    game().set_clip_rounds(peds_[1], 0);
    EXPECT_TRUE(bark(3));
    std::vector<SpeechRequest> out = said();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].speaker, "Tito");
    EXPECT_EQ(out[0].text, crew_lines::kReloading[mix(now()) % 3]);
    wait(4000);
    game().set_clip_rounds(peds_[0], -1); // the game can't count: counts as empty
    EXPECT_FALSE(bark(3));                // within 14 s of the last reloading bark
    wait(10000);
    EXPECT_TRUE(bark(3));
    EXPECT_EQ(said()[0].speaker, "Dre");
    wait(14000);
    game().set_drawn_weapon(peds_[0], 0);
    game().set_drawn_weapon(peds_[1], 0);
    EXPECT_FALSE(bark(3)); // unarmed: no reloading
}

TEST_F(CrewLines, ManDownAtMostEverySixSecondsAndNewContactAfterTwentyFive) {
    ASSERT_TRUE(bark(4, true));
    said();
    wait(1000);
    EXPECT_TRUE(bark(4, false, 1)); // one soldier died
    std::vector<SpeechRequest> out = said();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, crew_lines::kManDown[mix(now()) % 3]);
    EXPECT_EQ(out[0].priority, 3);
    talk.last_crew_count = 2; // as though he came back
    wait(5999);
    EXPECT_FALSE(bark(4, false, 1)); // 3500 ms since a bark have passed, but not 6000 since man down
    wait(1);
    talk.last_crew_count = 2;
    EXPECT_TRUE(bark(4, false, 1));
    said();
    // More enemies, 25 s after the contact: contact again.
    wait(25000);
    EXPECT_TRUE(bark(6, false, 1));
    EXPECT_EQ(said_texts(), std::vector<std::string>{std::string(crew_lines::kContact[mix(now()) % 4])});
}

TEST_F(CrewLines, JobReportIsSaidOverTheBossUnderTheMembersName) {
    struct Case {
        JobReportResult result;
        std::span<const std::string_view> pool;
    };
    const Case cases[] = {
        {{false, 0, 0}, crew_lines::kJobDone},
        {{true, 1, 2}, crew_lines::kCrewKilled},
        {{true, 1, 0}, crew_lines::kCrewJailed},
        {{true, 0, 0}, crew_lines::kJobFailed},
    };
    const u32 boss = pool_handle_of_player();
    for (const Case& c : cases) {
        wait(7);
        ASSERT_TRUE(crew_job_report_line(context(), now(), talk, true, "Lalo", c.result));
        std::vector<SpeechRequest> out = said();
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].text, c.pool[mix(now() ^ 4) % c.pool.size()]);
        EXPECT_EQ(out[0].speaker, "Lalo");
        EXPECT_EQ(out[0].handle, boss);
        EXPECT_EQ(out[0].priority, 2);
        EXPECT_EQ(out[0].mode, 2);
    }
    EXPECT_FALSE(crew_job_report_line(context(), now(), talk, false, "Lalo", {}));
}

TEST_F(CrewLines, FollowLineAndStatusReportBySpeaker) {
    EXPECT_FALSE(crew_follow_line(context(), now(), talk, true, voices_[0], 0));
    ASSERT_TRUE(crew_follow_line(context(), now(), talk, true, voices_[0], 2));
    std::vector<SpeechRequest> out = said();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, crew_lines::kFollow[mix(now()) % 3]);
    EXPECT_EQ(out[0].speaker, "Dre");
    EXPECT_EQ(out[0].priority, 2);

    wait(10);
    ASSERT_TRUE(
        crew_status_report(context(), now(), talk, true, voices_[1].ped, "Tito", rep::BadNews{"Jewelry Heist", 1, ""}));
    out = said();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, "Boss, can we talk? We lost 1 on the jewelry heist.");
    EXPECT_EQ(out[0].priority, 3);
    EXPECT_EQ(out[0].mode, 0);
}

TEST_F(CrewLines, TheCrewMemberNearTheBoss) {
    const std::pair<u32, Handle> spawned[] = {{7, voices_[0].ped}, {8, voices_[1].ped}};
    EXPECT_TRUE(find_crew_member_near(spawned, 8).has_value());
    EXPECT_FALSE(find_crew_member_near(spawned, 9).has_value());
    move_to(peds_[1], {100, 221, 10});
    EXPECT_FALSE(find_crew_member_near(spawned, 8).has_value());
    game().set_health(peds_[0], 0, 100);
    EXPECT_FALSE(find_crew_member_near(spawned, 7).has_value());
}

TEST_F(CrewLines, RaidEndLines) {
    const Vec3 boss{100, 200, 10};
    ASSERT_TRUE(raid_end_lines(context(), now(), talk, true, voices_, boss, raid_outcome::kWon));
    std::vector<SpeechRequest> out = said();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].speaker, "Tito"); // the last near member calls the area clear
    EXPECT_EQ(out[0].text, crew_lines::kRaidClear[mix(now()) % 3]);
    EXPECT_EQ(out[1].speaker, "Dre");
    EXPECT_EQ(out[1].text, crew_lines::kRaidWon[mix(now() ^ 1) % 3]);

    // Nobody near: over the boss under the first member's name, or "Crew".
    move_to(peds_[0], {200, 200, 10});
    move_to(peds_[1], {200, 200, 10});
    wait(10);
    ASSERT_TRUE(raid_end_lines(context(), now(), talk, true, voices_, boss, raid_outcome::kLost));
    out = said();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, crew_lines::kRaidLost[mix(now() ^ 1) % 3]);
    EXPECT_EQ(out[0].speaker, "Dre");
    EXPECT_EQ(out[0].handle, pool_handle_of_player());
    EXPECT_EQ(out[0].mode, 2);
    wait(10);
    ASSERT_TRUE(raid_end_lines(context(), now(), talk, true, {}, boss, raid_outcome::kNothing));
    out = said();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, crew_lines::kRaidNothing[mix(now() ^ 1) % 2]);
    EXPECT_EQ(out[0].speaker, "Crew");
}

TEST_F(CrewLines, SpeakerNames) {
    game().add_model({kDriverPersonas[0].alt_model, standin::ModelKind::Ped});
    game().add_model({kCrewModels[6], standin::ModelKind::Ped});
    game().set_model(peds_[0], kDriverPersonas[0].alt_model);
    EXPECT_EQ(speaker_display_name(voices_[0].ped, 1), "Vega");
    game().set_model(peds_[1], kCrewModels[6]);
    for (u64 seed : {0ull, 1ull, 77ull}) {
        EXPECT_EQ(speaker_display_name(voices_[1].ped, seed), crew_lines::kFemaleNames[mix(seed ^ 0xD71E) % 10]);
        EXPECT_EQ(speaker_display_name(std::nullopt, seed), crew_lines::kMaleNames[mix(seed ^ 0xD71E) % 10]);
    }
}

} // namespace
