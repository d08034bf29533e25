// What a finished squad job reports: the note of who was paid, the Ops Log lines and
// the messages of a win and a loss, the job's lead, and the morale after a lost job.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ormel-rt/base.h"
#include "vellmark/state/soldier.h"

namespace ormel {

struct JobPayment;

struct PaidName {
    std::string name;
    u32 amount = 0;
};

std::string_view job_kind_name(u8 kind);

// The first four as "name $amount", then "+N more $sum" for the rest, joined by ", ".
std::string format_name_list(std::span<const PaidName> paid);

// "[Manager] " for a manager's job, else empty.
std::string job_report_prefix(std::optional<std::string_view> manager_name);

// "Crew paid $x: names. Your cut: $y."
std::string crew_paid_note(u32 crew_paid, std::span<const PaidName> paid, u32 boss_share);

std::string job_success_log_line(std::string_view prefix, u8 kind, u8 fence, u32 fenced, u32 crew_paid, u32 boss_share,
                                 u32 safe_part, u32 rep);
std::string job_done_message(std::string_view prefix, u8 kind, std::string_view target, u8 fence, u32 fenced, u32 rep,
                             const JobPayment& payment);

// "name ($bail)", the bail as a plain number.
std::string jailed_entry(std::string_view name, u32 bail);
// "Jailed: .. | KIA: ..", or "Squad escaped empty-handed".
std::string job_failure_detail(std::span<const std::string> jailed, std::span<const std::string> killed);
std::string job_failed_log_line(std::string_view prefix, u8 kind, std::string_view detail);
std::string job_failed_message(std::string_view prefix, u8 kind, std::string_view target, std::string_view detail);

// The member who reports the job: the highest CMB, then the most jobs, then the later in
// roster order. None for no crew.
std::optional<usize> job_report_lead(std::span<const Soldier> crew);

// After a lost squad job: 3 less, 3 more per jailed and 6 per killed, within the morale
// rule's floor and 100.
u8 morale_after_failed_squad_job(u8 morale, u32 jailed, u32 killed, bool fund_on);

} // namespace ormel
