/*
 * Builds the names, notes, log lines and messages for a resolved job, and also picks the crew's
 * lead and the morale after a loss. The functions work on their arguments alone and return new
 * text, so they can be called while the state is borrowed. The resolve step uses the prefix, the
 * crew note and the failure detail and stores them; the report step then fits the stored prefix
 * and detail into the log line and the player's message.
 */
#include "vellmark/jobs/job_report.h"

#include "ormel-rt/text/format.h"
#include "vellmark/core/draws.h"
#include "vellmark/core/job_tables.h"
#include "vellmark/core/saturating.h"
#include "vellmark/jobs/job_payout.h"
#include "vellmark/money/money_text.h"

namespace ormel {

namespace {

std::string joined(std::span<const std::string> parts, std::string_view sep) {
    std::string out;
    for (usize i = 0; i < parts.size(); ++i) {
        if (i)
            out.append(sep);
        out.append(parts[i]);
    }
    return out;
}

} // namespace

std::string_view job_kind_name(u8 kind) {
    switch (kind) {
    case job_kind::kJewelryHeist: return "Jewelry Heist";
    case job_kind::kArmoredConvoyHit: return "Armored Convoy Hit";
    case job_kind::kVipRansomOp: return "VIP Ransom Op";
    // An unknown kind reads as a raid, the same fallback the odds and the loot use.
    default: return "Gang Base Raid";
    }
}

// Names the first four and sums up the rest, so the note stays short for a large crew. Six people
// paid gives four names and then ", +2 more" with the total of the last two. The manager comes
// last in the list, so with four or more crew members he falls into that rest.
std::string format_name_list(std::span<const PaidName> paid) {
    std::string out;
    for (usize i = 0; i < paid.size() && i < 4; ++i) {
        if (i)
            out.append(", ");
        out.append(format("{} {}", paid[i].name, format_money(paid[i].amount)));
    }
    if (paid.size() > 4) {
        u64 rest = 0;
        for (usize i = 4; i < paid.size(); ++i)
            rest = sat_add<u64>(rest, paid[i].amount);
        out.append(format(", +{} more {}", paid.size() - 4, format_money(rest)));
    }
    return out;
}

// The trailing space belongs to the prefix, so callers put it directly before the next word and an
// empty prefix leaves no gap.
std::string job_report_prefix(std::optional<std::string_view> manager_name) {
    return manager_name ? format("[{}] ", *manager_name) : std::string();
}

std::string crew_paid_note(u32 crew_paid, std::span<const PaidName> paid, u32 boss_share) {
    return format("Crew paid {}: {}. Your cut: {}.", format_money(crew_paid), format_name_list(paid),
                  format_money(boss_share));
}

std::string job_success_log_line(std::string_view prefix, u8 kind, u8 fence, u32 fenced, u32 crew_paid, u32 boss_share,
                                 u32 safe_part, u32 rep) {
    // The Safe part is named only when it is above zero; it is a portion of the boss share printed
    // before it, not an addition to it.
    return format("{}SUCCESS {}: score {} ({}), crew {}, you {}{} (+{} Rep)", prefix, job_kind_name(kind),
                  format_money(fenced), fence_name(fence, kind), format_money(crew_paid), format_money(boss_share),
                  safe_part > 0 ? format(", {} to Safe", format_money(safe_part)) : std::string(), rep);
}

std::string job_done_message(std::string_view prefix, u8 kind, std::string_view target, u8 fence, u32 fenced, u32 rep,
                             const JobPayment& payment) {
    // A deferred payment puts nothing in the Safe, so the wallet sentence belongs to the split
    // payment alone.
    const std::string wallet = !payment.deferred && payment.safe > 0
                                   ? format(" Wallet full: {} to you, {} waits in the Ostrel Safe.",
                                            format_money(payment.wallet), format_money(payment.safe))
                                   : std::string();
    return format("Ostrel {}JOB DONE: {} @ {}! Score {} from {} | +{} Rep.{}", prefix, job_kind_name(kind), target,
                  format_money(fenced), fence_name(fence, kind), rep, wallet);
}

std::string jailed_entry(std::string_view name, u32 bail) { return format("{} (${})", name, bail); }

// Both groups join with a bar, as in "Jailed: A ($3240) | KIA: B". With neither, the text says the
// squad got away, so the detail is never empty.
std::string job_failure_detail(std::span<const std::string> jailed, std::span<const std::string> killed) {
    std::string out;
    if (!jailed.empty())
        out = "Jailed: " + joined(jailed, ", ");
    if (!killed.empty()) {
        if (!out.empty())
            out.append(" | ");
        out.append("KIA: " + joined(killed, ", "));
    }
    return out.empty() ? std::string("Squad escaped empty-handed") : out;
}

std::string job_failed_log_line(std::string_view prefix, u8 kind, std::string_view detail) {
    return format("{}FAILED {}: {}", prefix, job_kind_name(kind), detail);
}

std::string job_failed_message(std::string_view prefix, u8 kind, std::string_view target, std::string_view detail) {
    return format("Ostrel {}FAILED: {} @ {} - {}", prefix, job_kind_name(kind), target, detail);
}

// The highest cmb leads; on a tie, more jobs decide. The >= lets the later member win a full tie,
// so two members with cmb 6 and 2 jobs each give index 1. An empty crew gives no lead.
std::optional<usize> job_report_lead(std::span<const Soldier> crew) {
    std::optional<usize> lead;
    for (usize i = 0; i < crew.size(); ++i) {
        if (!lead || crew[i].cmb > crew[*lead].cmb ||
            (crew[i].cmb == crew[*lead].cmb && crew[i].jobs >= crew[*lead].jobs))
            lead = i;
    }
    return lead;
}

// Any loss costs 3, plus 3 for each jailed and 6 for each killed: two jailed and one killed make
// -3 - 6 - 6 = -15. The counts are widened to signed 64-bit first, as unsigned arithmetic would
// wrap below zero.
u8 morale_after_failed_squad_job(u8 morale, u32 jailed, u32 killed, bool fund_on) {
    return apply_morale(morale, -3 - 3 * i64{jailed} - 6 * i64{killed}, fund_on);
}

} // namespace ormel
