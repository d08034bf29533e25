// A finished squad job: which job is taken, the roll applied to the roster, counters and
// morale, and the Ops Log line, digest and message once paid. The seeds' outcomes were
// worked out apart from the code.
#include <gtest/gtest.h>

#include "vellmark/jobs/finished_job.h"
#include "vellmark/state/mod_state.h"

namespace ormel {
namespace {

// Every soldier starts with two jobs done, so a counted job shows as 3 and an untouched soldier
// stays at 2.
Soldier soldier(u32 id, u8 cmb, u8 stl, u8 drv, u8 cut, bool elite = false) {
    Soldier s;
    s.id = id;
    s.name = "S" + std::to_string(id);
    s.cmb = cmb;
    s.stl = stl;
    s.drv = drv;
    s.cut = cut;
    s.elite = elite;
    s.jobs = 2;
    return s;
}

// Shared by the op and by time_for_seed. The seed XORs the shifted start minute with the time, so
// building the time from the same start cancels it and leaves s. If the two differed, the expected
// outcomes would belong to other seeds.
constexpr u64 kStart = 500;
// With start minute 500 and no job resolved yet, this time gives the seed `s`.
u64 time_for_seed(u64 s) { return (kStart << 13) ^ s; }

// One convoy, due exactly at the current minute 900, with soldiers 4, 9 and 12 on it. Soldier 2
// stays home to show that others are left alone. Without a manager the op has no manager's cut,
// though the manager is still in the state.
ModState with_job(std::optional<u32> manager) {
    ModState state;
    state.rep = 100;
    state.game_minutes = 900;
    state.soldiers = {soldier(2, 5, 5, 5, 15), soldier(4, 7, 5, 6, 15), soldier(9, 9, 8, 8, 22, true),
                      soldier(12, 3, 4, 2, 10)};
    for (usize i = 1; i < 4; ++i)
        state.soldiers[i].status = SoldierStatus::on_mission(900);
    Manager m;
    m.name = "Mgr Vance-17";
    m.id = 77;
    m.cut = 12;
    state.managers = {m};
    ActiveOp op;
    op.target = "Leonida Keys Highway";
    op.crew = {4, 9, 12};
    op.manager = manager;
    op.manager_cut = manager ? 12 : 0;
    op.start_min = kStart;
    op.end_min = 900;
    op.distance_m = 7400;
    op.kind = 2;
    op.fence = 3;
    state.active_ops = {op};
    return state;
}

// Op 3 is taken before op 4 although op 4 ended earlier: list order decides, not end time. An end
// equal to the current minute counts as finished, and op 2, due at 101, has to wait.
TEST(FinishedJob, TakenInListOrderButNotTheLedOne) {
    ModState state;
    state.game_minutes = 100;
    auto op = [](u64 start, u64 end, u32 first) {
        ActiveOp o;
        o.start_min = start;
        o.end_min = end;
        o.crew = {first};
        return o;
    };
    state.active_ops = {op(1, 100, 5), op(2, 101, 6), op(3, 100, 7), op(4, 90, 8)};
    LedJob led;
    // The led job is matched to its op by start minute and first crew id, so both must equal those
    // of the first op.
    led.op_start_min = 1;
    led.op_first_crew_id = 5;
    state.led_job = led;
    EXPECT_EQ(take_finished_job(state)->start_min, 3u);
    EXPECT_EQ(take_finished_job(state)->start_min, 4u);
    EXPECT_EQ(take_finished_job(state), std::nullopt);
    // The led op and the unfinished one remain, which shows that taking a job also removes it from
    // the list.
    EXPECT_EQ(state.active_ops.size(), 2u);
    state.led_job.reset();
    EXPECT_EQ(take_finished_job(state)->start_min, 1u);
}

TEST(FinishedJob, AWinByAManagersJob) {
    ModState state = with_job(77);
    state.notify = notify_mode::kEverything;
    const ActiveOp op = *take_finished_job(state);
    const std::optional<ResolvedJob> job = resolve_job_on_state(state, op, time_for_seed(1));
    ASSERT_TRUE(job);
    ASSERT_TRUE(job->outcome.success);
    // This seed's base of 32,311 at 168% (100 + 40 for the crew + 28 for 7 km) is 54,282, and the
    // fence pays 105% of that. Nothing is added for investments or garage.
    EXPECT_EQ(job->outcome.fenced, 56996u);
    EXPECT_EQ(job->outcome.boss_share, 23370u);
    EXPECT_EQ(state.rep, 155u);
    EXPECT_EQ(state.total_ops, 1u);
    EXPECT_EQ(state.successful_ops, 1u);
    EXPECT_EQ(state.total_earned, 23370u);
    EXPECT_EQ(state.managers[0].jobs, 1);
    // The manager is busy for 120 minutes after the job: 900 + 120.
    EXPECT_EQ(state.managers[0].next_free_min, 1020u);
    for (usize i = 1; i < 4; ++i) {
        EXPECT_EQ(state.soldiers[i].status, SoldierStatus::available());
        EXPECT_EQ(state.soldiers[i].jobs, 3);
    }
    EXPECT_EQ(state.soldiers[0].jobs, 2);
    EXPECT_EQ(state.talk.last_job, last_job_result::kWon);
    EXPECT_EQ(job->lead, 1u); // CMB 9
    EXPECT_EQ(job->note, "Crew paid $33,626: S4 $8,549, S9 $12,539, S12 $5,699, Mgr Vance-17 $6,839. Your cut: "
                         "$23,370.");
    // The report needs the payment first, since its texts tell wallet from Safe. The two parts,
    // 1,000 and 22,370, add up to the boss share.
    const std::string message = finish_job_report(state, *job, JobPayment{1000, 22370, false}, 5000);
    EXPECT_EQ(state.ops_log.front(), "[Mgr Vance-17] SUCCESS Armored Convoy Hit: score $56,996 (Tyrone), crew "
                                     "$33,626, you $23,370, $22,370 to Safe (+55 Rep)");
    EXPECT_EQ(message, "Ostrel [Mgr Vance-17] JOB DONE: Armored Convoy Hit @ Leonida Keys Highway! Score $56,996 "
                       "from Tyrone | +55 Rep. Wallet full: $1,000 to you, $22,370 waits in the Ostrel Safe.");
    // A result shown at once is not counted in the digest as well.
    EXPECT_EQ(state.digest.jobs_paid, 0u);
}

TEST(FinishedJob, AManagersJobGoesToTheDigest) {
    ModState state = with_job(77); // notifications on Digest
    const ActiveOp op = *take_finished_job(state);
    const ResolvedJob job = *resolve_job_on_state(state, op, time_for_seed(1));
    EXPECT_FALSE(job.show_now);
    EXPECT_EQ(job.note, std::nullopt);
    // An empty message means there is nothing to show now. The pay is added to the digest, which
    // also takes the time passed here, while the Ops Log gets its line all the same.
    EXPECT_EQ(finish_job_report(state, job, JobPayment{23370, 0, true}, 7'200'000), "");
    EXPECT_EQ(state.digest.jobs_paid, 1u);
    EXPECT_EQ(state.digest.paid_to_player, 23370u);
    EXPECT_EQ(state.digest_ms, 7'200'000u);
    EXPECT_EQ(state.ops_log.front().rfind("[Mgr Vance-17] SUCCESS", 0), 0u);
}

TEST(FinishedJob, ALossJailsKillsAndCostsMorale) {
    ModState state = with_job(std::nullopt);
    const ActiveOp op = *take_finished_job(state);
    const ResolvedJob job = *resolve_job_on_state(state, op, time_for_seed(3));
    ASSERT_FALSE(job.outcome.success);
    // Shown at once under the same notify setting that held back the manager's win.
    EXPECT_TRUE(job.show_now);
    ASSERT_EQ(state.soldiers.size(), 3u); // S9 killed
    // S9 has been erased from the roster, so S4 is still at index 1 and S12 has moved up to index
    // 2.
    EXPECT_EQ(state.soldiers[1].status, SoldierStatus::imprisoned(3960));
    EXPECT_EQ(state.soldiers[2].id, 12u);
    EXPECT_EQ(state.soldiers[2].status, SoldierStatus::available());
    EXPECT_EQ(state.morale, 48); // 60 - 3 - 3 - 6
    EXPECT_EQ(state.fallen, (std::vector<std::string>{"S9"}));
    EXPECT_EQ(state.talk.last_job, last_job_result::kLost);
    // Counts the dead only; S4 in jail is not a loss here.
    EXPECT_EQ(state.talk.last_job_losses, 1u);
    EXPECT_EQ(state.rep, 100u);
    EXPECT_EQ(state.total_ops, 1u);
    EXPECT_EQ(job.detail, "Jailed: S4 ($3960) | KIA: S9");
    EXPECT_EQ(finish_job_report(state, job, JobPayment{}, 5000),
              "Ostrel FAILED: Armored Convoy Hit @ Leonida Keys Highway - Jailed: S4 ($3960) | KIA: S9");
    EXPECT_EQ(state.ops_log.front(), "FAILED Armored Convoy Hit: Jailed: S4 ($3960) | KIA: S9");
}

TEST(FinishedJob, ACrewAllGoneVanishes) {
    ModState state = with_job(std::nullopt);
    // Leaves only soldier 2, who is not in the crew. The op was taken off the list, yet no result
    // comes back and neither counters nor log change.
    state.soldiers.resize(1);
    const ActiveOp op = *take_finished_job(state);
    EXPECT_FALSE(resolve_job_on_state(state, op, time_for_seed(1)).has_value());
    EXPECT_EQ(state.total_ops, 0u);
    EXPECT_TRUE(state.ops_log.empty());
}

} // namespace
} // namespace ormel
