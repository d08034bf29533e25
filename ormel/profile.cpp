/*
 * Gathers timings into named scopes and turns them into log lines once a period. A ProfileSample
 * reads the clock when built and again in finish, which passes the difference to profile_record
 * under a borrow of the context. profile_report takes the gathered scopes out of the context, so
 * the next samples start new ones.
 */
#include "ormel/profile.h"

#include <algorithm>

#include "ormel-rt/host/log.h"
#include "ormel/context.h"

namespace ormel {

namespace {

// Microseconds shown as milliseconds with three decimals.
std::string ms_text(u64 micros) { return format("{}.{:03}", micros / 1000, micros % 1000); }

} // namespace

void profile_record(std::vector<ProfileScope>& scopes, std::string_view name, u64 micros) {
    auto it = std::find_if(scopes.begin(), scopes.end(), [&](const ProfileScope& s) { return s.name == name; });
    if (it == scopes.end()) {
        scopes.push_back(ProfileScope{std::string(name)});
        it = scopes.end() - 1;
    }
    it->count += 1;
    it->total += micros;
    // A new scope's min starts at the largest u64, so the first sample replaces it: samples 5 and
    // 3 leave min 3, max 5, total 8.
    it->min = std::min(it->min, micros);
    it->max = std::max(it->max, micros);
}

std::vector<std::string> profile_report_lines(std::vector<ProfileScope> scopes) {
    std::sort(scopes.begin(), scopes.end(), [](const ProfileScope& a, const ProfileScope& b) {
        if (a.total != b.total)
            return a.total > b.total;
        return a.name < b.name; // byte order; a prefix sorts first
    });
    std::vector<std::string> lines;
    lines.push_back(format("profile: {} scope(s) (count, total, mean, min, max; ms)", scopes.size()));
    for (const ProfileScope& s : scopes) {
        // Whole microseconds, rounded down: total 10 over 3 samples gives 3, shown as 0.003.
        u64 mean = s.count ? s.total / s.count : 0;
        u64 min = s.count ? s.min : 0;
        lines.push_back(format("profile: {:<28} {:>6} {:>10} {:>9} {:>9} {:>9}", s.name, s.count, ms_text(s.total),
                               ms_text(mean), ms_text(min), ms_text(s.max)));
    }
    return lines;
}

void profile_report(ModCell& context, u64 now) {
    std::vector<ProfileScope> taken;
    {
        auto ctx = context.borrow();
        ProfileState& p = ctx->profile;
        if (p.period_ms == 0 || p.scopes.empty())
            return;
        // The first call that finds scopes only starts the period: begun at 1000 with a period of
        // 5000, the report comes at 6000 or later.
        if (p.last_report == 0) {
            p.last_report = now;
            return;
        }
        if (now < p.last_report || now - p.last_report < p.period_ms)
            return;
        p.last_report = now;
        // The swap leaves the context's list empty, and the borrow ends with this block, before
        // the formatting and logging.
        taken.swap(p.scopes);
    }
    for (const std::string& line : profile_report_lines(std::move(taken)))
        log_line(line);
}

ProfileSample::ProfileSample(ModCell& context) : context_(context), on_(context.borrow_shared()->profile.sampling) {
    if (on_)
        start_ = now_micros();
}

void ProfileSample::finish(std::string_view prefix, std::string_view name) {
    if (!on_)
        return;
    // Read before the name is built and the context borrowed, so neither counts in the sample.
    u64 end = now_micros();
    u64 sample = end > start_ ? end - start_ : 0;
    std::string scope(prefix);
    scope.append(name);
    auto ctx = context_.borrow();
    profile_record(ctx->profile.scopes, scope, sample);
}

} // namespace ormel
