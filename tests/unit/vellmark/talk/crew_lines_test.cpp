// What the crew says: bark throttles in a led fight, job reports and status lines, the
// follow line, the end of a raid and the names speakers go by.
#include <set>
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

// The crew's pools as the player hears them, written out here: a test that took the
// code's own table would pass a wrong line or a wrong pool size.
using Pool = std::vector<std::string>;
// Order counts as well as wording: drawn() picks by position, so two lines swapped on one side
// only fail the tests though the pool still holds the same words.
const Pool kReloading = {"Reloading!", "Cover me, reloading!", "Changing mags!"};
const Pool kGotOne = {"Got one!", "He's down!", "One less!"};
// Four lines where the other fight pools have three, so the same draw lands elsewhere: 7 is the
// last line here (7 % 4 = 3) and the second line there (7 % 3 = 1).
const Pool kContact = {"Contact!", "Here they come!", "Hostiles!", "They're shooting!"};
const Pool kManDown = {"Man down!", "We lost one!", "They got one of ours!"};
const Pool kJobDone = {"Job's done, boss. Clean.", "We got it, boss. Money's coming.", "All done. Nobody followed us.",
                       "Easy work, boss."};
const Pool kJobFailed = {"It went bad, boss. We pulled out.", "Cops were all over it, boss.",
                         "We came back empty, boss."};
const Pool kCrewJailed = {"Some of ours got pinched, boss.", "Cops grabbed a couple of ours, boss."};
const Pool kCrewKilled = {"We lost people out there, boss.", "Bad day, boss. Not all of us made it."};
const Pool kFollow = {"Right behind you, boss.", "Say the word, boss.", "We're with you."};
const Pool kRaidClear = {"Clear!", "All clear!", "Area's clear, boss!"};
const Pool kRaidWon = {"Good work, boss. Place is ours.", "That's how it's done.", "Nobody left standing, boss."};
const Pool kRaidLost = {"We gotta go, boss!", "Pull back! Pull back!", "This is bad, boss. Move!"};
const Pool kRaidNothing = {"Nothing's happening, boss. We're out.", "Waste of a day, boss."};
// Both name pools hold ten, so one draw gives the same place in each: 16 is "Nico" here and "Kiki"
// below.
const Pool kMaleNames = {"Manny", "Dre", "Lalo", "Benny", "Tito", "Junior", "Nico", "Mateo", "Carlos", "Hector"};
const Pool kFemaleNames = {"Elena", "Sofia", "Camila", "Valentina", "Carmen", "Maya", "Kiki", "Roz", "Luciana", "Nadia"};

// The pool's line drawn with `draw`.
std::string drawn(const Pool& pool, u64 draw) { return pool[draw % pool.size()]; }

// Job names are lower-cased whole ("VIP" becomes "vip"), and a count of 1 is spelled "one". Bad
// news has an order: people lost come first, even when a jailed name is given too; then the first
// jailed name without its bracketed number; then the plain "went bad" line.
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

// Fight tests work on two members who stand near the boss. Everything is public because the
// provoke lambdas below hold a plain CrewLines& and reach game, wait, bark and peds_ through it.
class CrewLines : public TalkWorld {
public:
    using TalkWorld::game;
    using TalkWorld::wait;

    // Two crew members with drawn pistols and full clips.
    void SetUp() override {
        TalkWorld::SetUp();
        for (int i = 0; i < 2; ++i) {
            // Dre stands 2 m from the boss and Tito 3 m, so both count as near until a test moves
            // them.
            peds_[i] = crew_ped({102.0f + i, 200, 10});
            game().set_drawn_weapon(peds_[i], kPistol);
            voices_[i] = {i == 0 ? "Dre" : "Tito", handle(peds_[i])};
        }
    }
    // One look at the fight at the current clock. A crew of 1 passes only Dre's voice, which the
    // code under test sees as a crew that has shrunk; what it remembers between looks lives in
    // talk.
    bool bark(u64 enemies, bool started_this_run = false, usize crew = 2) {
        return crew_combat_bark(context(), now(), talk, true, std::span<const CrewVoice>(voices_, crew), enemies, true,
                                started_this_run);
    }
    standin::EntityRef peds_[2];
    CrewVoice voices_[2];
};

// With the contact at 0 ms, the looks fall at 3000, 4000, 9000 and 13000 ms. The 4000 one may
// speak because 3500 ms have passed, the 9000 one may not because the last "got one" is only 5000
// ms old, and at 13000 exactly 9000 ms have gone by, which is enough.
TEST_F(CrewLines, AFightStartsWithContactThenOneGotOnePerNineSeconds) {
    EXPECT_TRUE(bark(5, true));
    std::vector<SpeechRequest> out = said();
    ASSERT_EQ(out.size(), 1u);
    // The draw comes from the clock alone, so the expected line can be worked out here without a
    // seed.
    EXPECT_EQ(out[0].text, drawn(kContact, mix(now())));
    EXPECT_EQ(out[0].priority, 2);

    wait(3000);
    EXPECT_FALSE(bark(4)); // within 3500 ms of any bark
    wait(1000);
    EXPECT_TRUE(bark(3)); // an enemy fell
    EXPECT_EQ(said_texts(), std::vector<std::string>{drawn(kGotOne, mix(now()))});
    wait(5000);
    EXPECT_FALSE(bark(2)); // the second within 9000 ms: quiet
    wait(4000);
    EXPECT_TRUE(bark(1));
    EXPECT_EQ(said().size(), 1u);
    EXPECT_FALSE(bark(0)); // nobody left: no got one
}

// The tables use lambdas without captures, since each is stored as a plain function pointer and
// gets the fixture as its argument.
TEST_F(CrewLines, EachBarkIsTheLineOfItsDrawFromItsWholePool) {
    // Each bark provoked afresh at clock after clock: every time the line the draw names,
    // and in the end every line of its pool heard (a pool cut short never says its last).
    struct Case {
        const char* what;
        const Pool& pool;
        void (*provoke)(CrewLines&); // leaves the bark under test as the last line said
    };
    const Case cases[] = {
        {"contact", kContact, [](CrewLines& t) { (void)t.bark(5, true); }},
        {"got one", kGotOne,
         [](CrewLines& t) {
             (void)t.bark(5, true);
             // Longer than the 3500 ms gap between barks, or the opening contact would silence the
             // bark under test.
             t.wait(4000);
             (void)t.bark(3);
         }},
        {"man down", kManDown,
         [](CrewLines& t) {
             (void)t.bark(4, true);
             // One second is enough here: a man down is called even inside the 3500 ms gap that
             // holds back the other barks.
             t.wait(1000);
             (void)t.bark(4, false, 1);
         }},
        {"reloading", kReloading,
         [](CrewLines& t) {
             (void)t.bark(3, true);
             t.wait(4000);
             // The enemy count stays at 3 on both looks, so no "got one" can take the place of the
             // reloading line.
             t.game().set_clip_rounds(t.peds_[1], 0);
             (void)t.bark(3);
             // Refilled so that the next round starts with two full clips again.
             t.game().set_clip_rounds(t.peds_[1], 30);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::set<std::string> heard;
        // Stops as soon as the whole pool has been heard; 200 rounds is only the ceiling for a
        // pool that never completes.
        for (int k = 0; k < 200 && heard.size() < c.pool.size(); ++k) {
            // A fresh state forgets the throttles and counts of the round before, so each round
            // opens with its own contact.
            talk = TalkState{};
            // The step grows by 7 ms a round, which keeps the clock, and with it the draw, from
            // repeating a fixed pattern.
            wait(30000 + 7 * static_cast<u64>(k));
            c.provoke(*this);
            const std::vector<std::string> lines = said_texts();
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back(), drawn(c.pool, mix(now())));
            heard.insert(lines.back());
        }
        // Comparing whole sets catches a line that is never said as well as one that doesn't
        // belong.
        EXPECT_EQ(heard, std::set<std::string>(c.pool.begin(), c.pool.end()));
    }
}

// With the contact at 0 ms, Tito calls his empty clip at 4000. Dre's unreadable one is held back
// at 8000 and called at 18000, exactly 14 s after Tito's.
TEST_F(CrewLines, ReloadingIsTheFirstArmedMemberWithAnEmptyOrUnreadableClip) {
    ASSERT_TRUE(bark(3, true));
    said();
    wait(4000);
    // A quiet look starts no throttle: the next call, at the same clock, may speak.
    EXPECT_FALSE(bark(3)); // full clips, nobody fell
    game().set_clip_rounds(peds_[1], 0);
    EXPECT_TRUE(bark(3));
    std::vector<SpeechRequest> out = said();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].speaker, "Tito");
    EXPECT_EQ(out[0].text, drawn(kReloading, mix(now())));
    wait(4000);
    game().set_clip_rounds(peds_[0], -1); // the game can't count: counts as empty
    EXPECT_FALSE(bark(3));                // within 14 s of the last reloading bark
    wait(10000);
    EXPECT_TRUE(bark(3));
    // Tito's clip is still empty too, but Dre comes first in the list, so he speaks.
    EXPECT_EQ(said()[0].speaker, "Dre");
    wait(14000);
    // Another 14 s have passed and both clips still read as empty, so only the missing weapons can
    // keep this look quiet.
    game().set_drawn_weapon(peds_[0], 0);
    game().set_drawn_weapon(peds_[1], 0);
    EXPECT_FALSE(bark(3)); // unarmed: no reloading
}

// With the contact at 0 ms, the first man down comes at 1000, the refused one at 6999 and the next
// at 7000, exactly 6000 ms after the first.
TEST_F(CrewLines, ManDownAtMostEverySixSecondsAndNewContactAfterTwentyFive) {
    ASSERT_TRUE(bark(4, true));
    said();
    wait(1000);
    EXPECT_TRUE(bark(4, false, 1)); // one soldier died
    std::vector<SpeechRequest> out = said();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, drawn(kManDown, mix(now())));
    EXPECT_EQ(out[0].priority, 3);
    talk.last_crew_count = 2; // as though he came back
    wait(5999);
    EXPECT_FALSE(bark(4, false, 1)); // 3500 ms since a bark have passed, but not 6000 since man down
    wait(1);
    // Set again so that this look sees a drop from two to one, whatever the refused look left
    // behind.
    talk.last_crew_count = 2;
    EXPECT_TRUE(bark(4, false, 1));
    said();
    // More enemies, 25 s after the contact: contact again.
    wait(25000);
    // The crew was already one at the last look, so no man down competes with the contact that the
    // rise from 4 to 6 enemies brings.
    EXPECT_TRUE(bark(6, false, 1));
    EXPECT_EQ(said_texts(), std::vector<std::string>{drawn(kContact, mix(now()))});
}

// The report goes out on the boss's handle while the speaker's name stays the member's.
TEST_F(CrewLines, JobReportIsSaidOverTheBossUnderTheMembersName) {
    struct Case {
        JobReportResult result;
        const Pool& pool;
    };
    // The flag marks a failed job, followed by the jailed and the killed. The second row has both,
    // and the killed decide the pool.
    const Case cases[] = {
        {{false, 0, 0}, kJobDone},
        {{true, 1, 2}, kCrewKilled},
        {{true, 1, 0}, kCrewJailed},
        {{true, 0, 0}, kJobFailed},
    };
    const u32 boss = pool_handle_of_player();
    for (const Case& c : cases) {
        // Moves the clock on, so each row is checked with a draw of its own.
        wait(7);
        ASSERT_TRUE(crew_job_report_line(context(), now(), talk, true, "Lalo", c.result));
        std::vector<SpeechRequest> out = said();
        ASSERT_EQ(out.size(), 1u);
        // The clock is changed by ^ 4 before mixing, so a report and a bark at the same moment
        // don't share a draw.
        EXPECT_EQ(out[0].text, drawn(c.pool, mix(now() ^ 4)));
        EXPECT_EQ(out[0].speaker, "Lalo");
        EXPECT_EQ(out[0].handle, boss);
        EXPECT_EQ(out[0].priority, 2);
        EXPECT_EQ(out[0].mode, 2);
    }
    // With speech switched off the call reports false instead of picking a line.
    EXPECT_FALSE(crew_job_report_line(context(), now(), talk, false, "Lalo", {}));
}

// The first call, with 0 at the end, must send nothing: its output isn't collected apart, so a
// stray line would make the size check below fail.
TEST_F(CrewLines, FollowLineAndStatusReportBySpeaker) {
    EXPECT_FALSE(crew_follow_line(context(), now(), talk, true, voices_[0], 0));
    ASSERT_TRUE(crew_follow_line(context(), now(), talk, true, voices_[0], 2));
    std::vector<SpeechRequest> out = said();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, drawn(kFollow, mix(now())));
    EXPECT_EQ(out[0].speaker, "Dre");
    EXPECT_EQ(out[0].priority, 2);

    wait(10);
    // One lost member and no jailed names give the "We lost" form, at priority 3 where the follow
    // line has 2.
    ASSERT_TRUE(
        crew_status_report(context(), now(), talk, true, voices_[1].ped, "Tito", rep::BadNews{"Jewelry Heist", 1, ""}));
    out = said();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, "Boss, can we talk? We lost 1 on the jewelry heist.");
    EXPECT_EQ(out[0].priority, 3);
    EXPECT_EQ(out[0].mode, 0);
}

// Both the number and the ped must fit: 9 is not in the list, and a listed member still has to be
// close and alive.
TEST_F(CrewLines, TheCrewMemberNearTheBoss) {
    const std::pair<u32, Handle> spawned[] = {{7, voices_[0].ped}, {8, voices_[1].ped}};
    EXPECT_TRUE(find_crew_member_near(spawned, 8).has_value());
    EXPECT_FALSE(find_crew_member_near(spawned, 9).has_value());
    // Now 21 m from the boss instead of 3, which is out of reach.
    move_to(peds_[1], {100, 221, 10});
    EXPECT_FALSE(find_crew_member_near(spawned, 8).has_value());
    // Dre still stands 2 m away, so only his death rules him out.
    game().set_health(peds_[0], 0, 100);
    EXPECT_FALSE(find_crew_member_near(spawned, 7).has_value());
}

// A won raid gives two lines from two speakers at one clock, the area call before the outcome.
TEST_F(CrewLines, RaidEndLines) {
    const Vec3 boss{100, 200, 10};
    ASSERT_TRUE(raid_end_lines(context(), now(), talk, true, voices_, boss, raid_outcome::kWon));
    std::vector<SpeechRequest> out = said();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].speaker, "Tito"); // the last near member calls the area clear
    EXPECT_EQ(out[0].text, drawn(kRaidClear, mix(now())));
    EXPECT_EQ(out[1].speaker, "Dre");
    // The ^ 1 gives the outcome its own draw, apart from the "clear" line said at the same moment.
    EXPECT_EQ(out[1].text, drawn(kRaidWon, mix(now() ^ 1)));

    // Nobody near: over the boss under the first member's name, or "Crew".
    move_to(peds_[0], {200, 200, 10});
    // Both are now about 100 m off, so neither can speak from his own place.
    move_to(peds_[1], {200, 200, 10});
    wait(10);
    ASSERT_TRUE(raid_end_lines(context(), now(), talk, true, voices_, boss, raid_outcome::kLost));
    out = said();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, drawn(kRaidLost, mix(now() ^ 1)));
    EXPECT_EQ(out[0].speaker, "Dre");
    EXPECT_EQ(out[0].handle, pool_handle_of_player());
    EXPECT_EQ(out[0].mode, 2);
    wait(10);
    // An empty crew has no first member to lend a name, which is the case that needs the fallback.
    ASSERT_TRUE(raid_end_lines(context(), now(), talk, true, {}, boss, raid_outcome::kNothing));
    out = said();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, drawn(kRaidNothing, mix(now() ^ 1)));
    EXPECT_EQ(out[0].speaker, "Crew");
}

// A driver persona's model has a fixed name; other speakers get one drawn from a pool by seed.
TEST_F(CrewLines, SpeakerNames) {
    game().add_model({kDriverPersonas[0].alt_model, standin::ModelKind::Ped});
    game().add_model({kCrewModels[6], standin::ModelKind::Ped});
    game().set_model(peds_[0], kDriverPersonas[0].alt_model);
    EXPECT_EQ(speaker_display_name(voices_[0].ped, 1), "Vega");
    game().set_model(peds_[1], kCrewModels[6]);
    for (u64 seed : {0ull, 1ull, 77ull}) {
        // The same seed always gives the same name, and the model picks the pool: this one takes
        // the female names, while a speaker without a ped falls back to the male ones.
        EXPECT_EQ(speaker_display_name(voices_[1].ped, seed), drawn(kFemaleNames, mix(seed ^ 0xD71E)));
        EXPECT_EQ(speaker_display_name(std::nullopt, seed), drawn(kMaleNames, mix(seed ^ 0xD71E)));
    }
}

} // namespace
