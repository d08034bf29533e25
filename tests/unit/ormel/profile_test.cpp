// The profile scopes and the report the tick writes once a period.
#include "tests/bus/bus_fixture.h"
#include "ormel/profile.h"
#include "ormel/runtime.h"

namespace {

using namespace ormel;

// Times are in microseconds; the report prints them as milliseconds, so a total of 1000 reads
// 1.000.
ProfileScope scope(std::string name, u64 count, u64 total, u64 min, u64 max) {
    return ProfileScope{std::move(name), count, total, min, max};
}

// Samples 5, 2 and 9 interleave with one for "a", so a repeated name has to find its own entry
// instead of appending a second: 5 + 2 + 9 = 16, min 2, max 9.
TEST(Profile, RecordKeepsCountTotalMinAndMax) {
    std::vector<ProfileScope> scopes;
    profile_record(scopes, "b", 5);
    profile_record(scopes, "a", 1);
    profile_record(scopes, "b", 2);
    profile_record(scopes, "b", 9);
    ASSERT_EQ(scopes.size(), 2u);
    EXPECT_EQ(scopes[0].name, "b"); // in order of first use
    EXPECT_EQ(scopes[0].count, 3u);
    EXPECT_EQ(scopes[0].total, 16u);
    EXPECT_EQ(scopes[0].min, 2u);
    EXPECT_EQ(scopes[0].max, 9u);
    EXPECT_EQ(scopes[1].min, 1u);
}

TEST(Profile, ReportLinesLargestTotalFirstThenByName) {
    // Neither the input order nor the names alone give the expected order. "never" holds the
    // untouched state, with min at the largest u64 and count 0.
    std::vector<ProfileScope> scopes = {
        scope("timers", 2, 999, 499, 500),
        scope("action:menu_2", 1, 1000, 1000, 1000),
        scope("action:menu", 1, 1000, 1000, 1000), // a prefix of the name above sorts first
        scope("event:a_scope_name_over_28_bytes", 3, 1234567, 5, 1234000),
        scope("never", 0, 0, ~u64{0}, 0),
    };
    // Means drop the fraction of a microsecond: 999 / 2 gives 499, printed 0.499. A name wider
    // than its column is kept whole and pushes the numbers right. A count of 0 prints zeros, with
    // no division and without the huge initial min.
    std::vector<std::string> want = {
        "profile: 5 scope(s) (count, total, mean, min, max; ms)",
        "profile: event:a_scope_name_over_28_bytes      3   1234.567   411.522     0.005  1234.000",
        "profile: action:menu                       1      1.000     1.000     1.000     1.000",
        "profile: action:menu_2                     1      1.000     1.000     1.000     1.000",
        "profile: timers                            2      0.999     0.499     0.499     0.500",
        "profile: never                             0      0.000     0.000     0.000     0.000",
    };
    EXPECT_EQ(profile_report_lines(scopes), want);
}

void profiled_mod(Registrar& r) {
    r.register_action("go", {KeyBinding{0, 0, 0, key::F5}}, [](const CallCtx&) -> Status {
        // The virtual clock moves only when told to, so this step gives the action its measurable
        // 0.250 ms; scopes that don't advance it report 0.000.
        standin::NativeHost::current()->advance_us(250);
        return {};
    });
}

class ProfileReport : public bus_test::BusFixture {
protected:
    void TearDown() override {
        // The registration is global and would otherwise carry over into later tests.
        testing_only::set_registration(nullptr);
        BusFixture::TearDown();
    }
    void start(std::string settings) {
        standin::HostOptions o;
        o.embedded_settings = std::move(settings);
        reinstall(o);
        // Must be in place before the first hook entry below, which brings the runtime up.
        testing_only::set_registration(profiled_mod);
        host().advance_ms(1000);
        ormel_input_hook_entry();
        ASSERT_EQ(runtime_cell().tag, RuntimeTag::Running);
        // Drops the startup messages, so later checks see only what the ticks wrote.
        host().clear_debug();
    }
    // Ticks every 100 ms until `until` (ms on the host's clock), pressing F5 at `press`.
    void run_until(u64 until, u64 press = 0) {
        while (host().virtual_micros() / 1000 < until) {
            host().advance_ms(100);
            u64 now = host().virtual_micros() / 1000;
            // The key is down for the single tick whose time equals `press`, so `press` must fall
            // on the 100 ms grid. The default 0 never matches, as the clock has already advanced.
            key(0x74, now == press);
            ormel_input_hook_entry();
        }
    }
    std::vector<std::string> profile_lines() {
        std::vector<std::string> out;
        for (const std::string& m : messages())
            if (m.rfind("profile: ", 0) == 0)
                out.push_back(m);
        return out;
    }
};

TEST_F(ProfileReport, OncePerPeriodWithThatPeriodsSamples) {
    start("[ormel]\nprofile_ms = 1000\nprofile_actions = true\n");
    // The first tick at 1100 starts the period; the report at 2100 covers 11 ticks, two
    // of them with a speech host check.
    run_until(2100, 1500);
    std::vector<std::string> first = {
        "profile: 3 scope(s) (count, total, mean, min, max; ms)",
        "profile: action:go                         1      0.250     0.250     0.250     0.250",
        "profile: speech                            2      0.000     0.000     0.000     0.000",
        "profile: timers                           11      0.000     0.000     0.000     0.000",
    };
    EXPECT_EQ(profile_lines(), first);
    host().clear_debug();
    // 3000 is 900 ms after the last report, one tick short of a period.
    run_until(3000);
    EXPECT_TRUE(profile_lines().empty());
    run_until(3100);
    // Ticks 2200 to 3100 make 10. The action is absent because a report starts the scopes afresh.
    std::vector<std::string> second = {
        "profile: 2 scope(s) (count, total, mean, min, max; ms)",
        "profile: speech                            1      0.000     0.000     0.000     0.000",
        "profile: timers                           10      0.000     0.000     0.000     0.000",
    };
    EXPECT_EQ(profile_lines(), second);
}

TEST_F(ProfileReport, NothingWithoutSamplingOrWithoutAPeriod) {
    struct Case {
        const char* settings;
        bool scopes_grow;
    };
    // The first case has a period but takes no samples; the second collects samples that no period
    // ever writes out.
    const Case cases[] = {
        {"[ormel]\nprofile_ms = 1000\n", false},
        {"[ormel]\nprofile_actions = true\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        // Each case needs its own startup, since the settings are read by a new runtime.
        testing_only::reset_runtime_cells();
        start(c.settings);
        run_until(5000, 1500);
        EXPECT_TRUE(profile_lines().empty());
        EXPECT_EQ(runtime_cell().state->context.borrow_shared()->profile.scopes.empty(), !c.scopes_grow);
    }
}

} // namespace
