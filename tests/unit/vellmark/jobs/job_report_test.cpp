// A finished job's texts: the name list of who was paid, the Ops Log lines and messages
// of a win and a loss, the report's lead and the morale after a lost squad job.
#include <gtest/gtest.h>

#include <vector>

#include "vellmark/jobs/job_payout.h"
#include "vellmark/jobs/job_report.h"

namespace ormel {
namespace {

// The loop raises amount before each push, so the names get 1,250 up to 2,750 in steps of 250 and
// the manager's 4,800 comes last. Four names are spelled out and the rest fold into one tail with
// their sum: 2,250 + 2,500 + 2,750 + 4,800 = 12,300.
TEST(JobReport, NameListOfSevenAndAManager) {
    std::vector<PaidName> paid;
    const char* names[] = {"Rico-12", "Knox-40", "Elite Vera-26", "Dex-24", "Toro-55", "Mako-31", "Cruz-90"};
    u32 amount = 1000;
    for (const char* n : names)
        paid.push_back({n, amount += 250});
    paid.push_back({"Mgr Vance-17", 4800});
    EXPECT_EQ(format_name_list(paid), "Rico-12 $1,250, Knox-40 $1,500, Elite Vera-26 $1,750, Dex-24 $2,000, "
                                      "+4 more $12,300");
    // Exactly four names still fit, so no tail follows; the fold begins at the fifth.
    EXPECT_EQ(format_name_list(std::span(paid).first(4)),
              "Rico-12 $1,250, Knox-40 $1,500, Elite Vera-26 $1,750, Dex-24 $2,000");
    EXPECT_EQ(format_name_list({}), "");
    // The total is passed in and not summed from the names: $3,200 stands beside a list that holds
    // only $1,250.
    EXPECT_EQ(crew_paid_note(3200, std::span(paid).first(1), 12800),
              "Crew paid $3,200: Rico-12 $1,250. Your cut: $12,800.");
}

TEST(JobReport, WinTexts) {
    const std::string prefix = job_report_prefix("Mgr Vance-17");
    EXPECT_EQ(prefix, "[Mgr Vance-17] ");
    EXPECT_EQ(job_report_prefix(std::nullopt), "");
    // The amounts tie up: crew 38,630 + boss 26,848 = score 65,478. The Safe's 6,848 is a part of
    // the boss's share, not an extra.
    EXPECT_EQ(job_success_log_line(prefix, 2, 3, 65478, 38630, 26848, 6848, 55),
              "[Mgr Vance-17] SUCCESS Armored Convoy Hit: score $65,478 (Tyrone), crew $38,630, you $26,848, "
              "$6,848 to Safe (+55 Rep)");
    // A Safe amount of 0 drops the whole "to Safe" clause instead of printing $0, while a crew
    // share of 0 is still printed.
    EXPECT_EQ(job_success_log_line("", 3, 0, 1000, 0, 1000, 0, 50),
              "SUCCESS VIP Ransom Op: score $1,000 (Fast & Safe drop), crew $0, you $1,000 (+50 Rep)");
    // Wallet full: the message names both parts; deferred or all in the wallet, no tail.
    EXPECT_EQ(job_done_message("", 1, "Vice Beach Strip", 2, 45000, 45, JobPayment{1000, 20000, false}),
              "Ostrel JOB DONE: Jewelry Heist @ Vice Beach Strip! Score $45,000 from High-End Collector | +45 Rep. "
              "Wallet full: $1,000 to you, $20,000 waits in the Ostrel Safe.");
    EXPECT_EQ(job_done_message("", 0, "Little Cuba Warehouse", 1, 900, 35, JobPayment{500, 0, true}),
              "Ostrel JOB DONE: Gang Base Raid @ Little Cuba Warehouse! Score $900 from Black Market Broker | +35 Rep.");
}

TEST(JobReport, LossTexts) {
    // Amounts in jailed entries carry no thousands separator, unlike those in the pay texts.
    const std::vector<std::string> jailed = {jailed_entry("Rico-12", 3960), jailed_entry("Knox-40", 6500)};
    const std::vector<std::string> killed = {"Dex-24"};
    EXPECT_EQ(job_failure_detail(jailed, killed), "Jailed: Rico-12 ($3960), Knox-40 ($6500) | KIA: Dex-24");
    EXPECT_EQ(job_failure_detail({}, killed), "KIA: Dex-24");
    EXPECT_EQ(job_failure_detail(jailed, {}), "Jailed: Rico-12 ($3960), Knox-40 ($6500)");
    // With both lists empty the detail still says something, so the "FAILED ...:" line never ends
    // in a bare colon.
    EXPECT_EQ(job_failure_detail({}, {}), "Squad escaped empty-handed");
    EXPECT_EQ(job_failed_log_line("", 0, "KIA: Dex-24"), "FAILED Gang Base Raid: KIA: Dex-24");
    // The prefix brings its own trailing space, which is why an empty one leaves no gap in the
    // line.
    EXPECT_EQ(job_failed_message("[Mgr Vance-17] ", 3, "Waypoint (12, -40)", "Squad escaped empty-handed"),
              "Ostrel [Mgr Vance-17] FAILED: VIP Ransom Op @ Waypoint (12, -40) - Squad escaped empty-handed");
}

TEST(JobReport, LeadAndMoraleAfterALoss) {
    auto s = [](u8 cmb, u16 jobs) {
        Soldier x;
        x.cmb = cmb;
        x.jobs = jobs;
        return x;
    };
    // Combat skill decides first: the soldier at index 1 with 9 leads although the one after him
    // has nine jobs to his one.
    EXPECT_EQ(job_report_lead(std::vector<Soldier>{s(5, 0), s(9, 1), s(7, 9)}), 1u);
    EXPECT_EQ(job_report_lead(std::vector<Soldier>{s(9, 3), s(9, 1)}), 0u);          // more jobs
    EXPECT_EQ(job_report_lead(std::vector<Soldier>{s(9, 3), s(9, 3), s(2, 0)}), 1u); // the later
    EXPECT_EQ(job_report_lead({}), std::nullopt);

    // A lost job alone costs 3 morale. The counts 2 and 1 cost 12 more, 60 to 45, which is already
    // the fund's floor, so the fund changes nothing on the line after.
    EXPECT_EQ(morale_after_failed_squad_job(60, 0, 0, false), 57);
    EXPECT_EQ(morale_after_failed_squad_job(60, 2, 1, false), 45);
    EXPECT_EQ(morale_after_failed_squad_job(60, 2, 1, true), 45);
    EXPECT_EQ(morale_after_failed_squad_job(50, 0, 3, true), 45); // the fund's floor
    // Without the fund there is a lower floor, 10: eight casualties take only 10 points here,
    // where three took 15 from 60.
    EXPECT_EQ(morale_after_failed_squad_job(20, 4, 4, false), 10);
}

} // namespace
} // namespace ormel
