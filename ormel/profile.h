// The built-in profiler: the framework's costly steps add their microseconds to
// named scopes, and the tick writes the scopes to the log once a period.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ormel-rt/base.h"

namespace ormel {

class ModCell;

struct ProfileScope {
    std::string name;
    u64 count = 0;
    u64 total = 0; // microseconds
    u64 min = ~u64{0};
    u64 max = 0;
};

// Kept in the mod context.
struct ProfileState {
    std::vector<ProfileScope> scopes; // in order of first use
    u64 period_ms = 0;                // ormel.profile_ms; 0: no report
    u64 last_report = 0;              // 0: not yet started
    bool sampling = false;            // ormel.profile_actions
};

// Adds one sample to the scope of that name (created on first use).
void profile_record(std::vector<ProfileScope>& scopes, std::string_view name, u64 micros);

// The report's lines for `scopes`: the header, then one line per scope, largest
// total first, equal totals by name.
std::vector<std::string> profile_report_lines(std::vector<ProfileScope> scopes);

// The tick's report step: once a period, logs the scopes and starts afresh.
void profile_report(ModCell& context, u64 now_ms);

// Times one piece of work when sampling is on; reads no clock when it is off. Holds
// no borrow of the context between start and finish, so the work may borrow it.
class ProfileSample {
public:
    explicit ProfileSample(ModCell& context);
    // Records the sample under `prefix` + `name` (the text is built only when on).
    void finish(std::string_view prefix, std::string_view name = {});

private:
    ModCell& context_;
    bool on_;
    u64 start_ = 0;
};

} // namespace ormel
