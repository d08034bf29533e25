// File-fault sweeps over every step that writes a file: the store's write-back, the
// log, the phone's launcher and page files, and the mod's settings-file migration with
// its default keys. Each prints its counts (file calls
// covered, runs, findings).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "ormel-rt/text/config.h"
#include "ormel-rt/host/files.h"
#include "ormel-rt/host/log.h"
#include "ormel/context.h"
#include "ormel/phone/launcher.h"
#include "ormel/store.h"
#include "tests/faults/fault_sweep.h"
#include "vellmark/mod/settings_file.h"

namespace {

using namespace ormel;
using faults::Fault;
using faults::Files;

void report(const faults::Scenario& s, const faults::SweepResult& r) {
    std::printf("sweep %s: %llu file calls covered, %llu pairs of calls, %llu runs, %zu findings\n", s.name.c_str(),
                static_cast<unsigned long long>(r.file_calls), static_cast<unsigned long long>(r.pairs),
                static_cast<unsigned long long>(r.runs), r.findings.size());
    for (const std::string& f : r.findings)
        std::printf("  %s\n", f.c_str());
}

// Sweeps the scenario; it must reach more than `min_calls` file calls and find nothing.
void expect_clean_sweep(const faults::Scenario& s, u64 min_calls) {
    faults::SweepResult r = faults::sweep(s);
    report(s, r);
    EXPECT_GT(r.file_calls, min_calls);
    EXPECT_EQ(r.findings, std::vector<std::string>{});
}

bool logged_starting(standin::NativeHost& host, std::string_view prefix) {
    auto lines = host.log_messages();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
}

// ---- The store's write-back ---------------------------------------------------

constexpr std::string_view kStorePath = "mods/sweep-mod/store.txt";
constexpr std::string_view kStoreAside = "mods/sweep-mod/store.txt.bad";

std::optional<std::string> store_state(ModCell& cell) {
    auto text = [&](std::string_view key) { return store_get(cell, key).value_or("-"); };
    return format("rep {} cash {} new {}", text("ostrel.rep"), text("ostrel.cash"), text("ostrel.new"));
}

faults::Scenario store_write_back_scenario() {
    faults::Scenario s;
    s.name = "store-write-back";
    s.files = {std::string(kStorePath), std::string(kStoreAside)};
    s.prepare = [](standin::NativeHost& host) {
        host.write_game_file(kStorePath, "# Ormel store 1\nostrel.rep\t40\nostrel.cash\t7\n");
    };
    s.step = [](standin::NativeHost&) {
        ModCell cell{std::string("sweep-mod")};
        (void)store_set(cell, 1000, "ostrel.cash", "8");
        (void)store_set(cell, 1000, "ostrel.new", "x");
        auto ctx = cell.borrow();
        store_write_back(ctx->store, 2000);
    };
    // The store as before or as after, or (a file that could not be read) the old one kept
    // whole as store.txt.bad; either way a write that did not happen is logged.
    s.check_files = [](const Files& old_files, const Files& new_files, const Files& now) -> std::optional<std::string> {
        const auto& store = now.at(std::string(kStorePath));
        const auto& aside = now.at(std::string(kStoreAside));
        if ((store == old_files.at(std::string(kStorePath)) || store == new_files.at(std::string(kStorePath))) && !aside)
            return std::nullopt;
        if (aside == old_files.at(std::string(kStorePath)))
            return std::nullopt;
        return format("store.txt holds {:?} and store.txt.bad {:?}", store.value_or("(absent)"),
                      aside.value_or("(absent)"));
    };
    s.after_step = [](standin::NativeHost& host, Fault, const Files&, const Files& new_files,
                      const Files& now) -> std::optional<std::string> {
        if (now == new_files || logged_starting(host, "store: "))
            return std::nullopt;
        return std::string("the store was not written and nothing says so");
    };
    s.next_start = [](standin::NativeHost& host, const Files& old_files, const Files&) -> std::optional<std::string> {
        const bool kept_aside = host.read_game_file(kStoreAside) == old_files.at(std::string(kStorePath));
        const bool store_there = host.game_file_exists(kStorePath);
        ModCell cell{std::string("sweep-mod")};
        std::optional<std::string> state = store_state(cell);
        if (*state == "rep 40 cash 7 new -" || *state == "rep 40 cash 8 new x")
            return std::nullopt;
        // The old file set aside: a new store with what was set since; or, after a crash
        // between moving the old file aside and the new one in, no store yet.
        if (kept_aside && (*state == "rep - cash 8 new x" || !store_there))
            return std::nullopt;
        return format("the next start reads {}", *state);
    };
    return s;
}

TEST(FileFaults, TheStoresWriteBackLeavesTheOldOrTheNewStore) { expect_clean_sweep(store_write_back_scenario(), 5); }

// ---- The log --------------------------------------------------------------------

constexpr std::string_view kLogPath = "ormel.log";
const std::vector<std::string> kLogLines = {"first line", "second line", "third line"};

faults::Scenario log_scenario() {
    faults::Scenario s;
    s.name = "log";
    s.files = {std::string(kLogPath)};
    s.prepare = [](standin::NativeHost& host) { host.write_game_file(kLogPath, "[     0.000] the last session\r\n"); };
    s.step = [](standin::NativeHost&) {
        std::u16string path = wide_path(game_directory(), kLogPath);
        open_log_file(path.c_str());
        for (const std::string& line : kLogLines)
            log_line(line);
    };
    // Every start rewrites the log: what is there is the last session's log, or a start
    // of this one in whole lines.
    s.check_files = [](const Files& old_files, const Files& new_files, const Files& now) -> std::optional<std::string> {
        const auto& text = now.at(std::string(kLogPath));
        const std::string full = new_files.at(std::string(kLogPath)).value_or("");
        if (text == old_files.at(std::string(kLogPath)) || !text)
            return std::nullopt;
        if (full.starts_with(*text) && (text->empty() || text->ends_with("\r\n")))
            return std::nullopt;
        return format("the log holds {:?}", *text);
    };
    // Every line reaches the host's debug output, whatever happened to the file.
    s.after_step = [](standin::NativeHost& host, Fault, const Files&, const Files&,
                      const Files&) -> std::optional<std::string> {
        auto lines = host.log_messages();
        for (const std::string& want : kLogLines)
            if (std::find(lines.begin(), lines.end(), want) == lines.end())
                return format("{:?} did not reach the debug output", want);
        return std::nullopt;
    };
    return s;
}

TEST(FileFaults, TheLogKeepsWholeLinesAndTheDebugOutputKeepsEveryLine) { expect_clean_sweep(log_scenario(), 3); }

// ---- The phone's launcher and page files ----------------------------------------------

constexpr std::string_view kLauncherPath = "surfaces/active_phone.toml";
constexpr std::string_view kPagePath = "surfaces/apps/ostrel/index.html";

faults::Scenario launcher_scenario() {
    faults::Scenario s;
    s.name = "phone-launcher";
    s.files = {std::string(kLauncherPath), std::string(kPagePath)};
    s.prepare = [](standin::NativeHost& host) {
        host.write_game_file(kLauncherPath, "# an older launcher file\nid = \"ostrel\"\n");
        host.write_game_file(kPagePath, "<p>an older page</p>");
    };
    s.step = [](standin::NativeHost&) {
        PhoneAppDescriptor d{"ostrel", "Ostrel", std::nullopt, 512, 1024};
        write_launcher_files(game_directory(), d, {PhonePageSource::Kind::Inline, "<p>the page</p>"});
    };
    s.after_step = [](standin::NativeHost& host, Fault, const Files&, const Files& new_files,
                      const Files& now) -> std::optional<std::string> {
        if (now.at(std::string(kPagePath)) != new_files.at(std::string(kPagePath)) &&
            !logged_starting(host, "ormel::surface: writing the page"))
            return std::string("the page was not written and nothing says so");
        if (now.at(std::string(kLauncherPath)) != new_files.at(std::string(kLauncherPath)) &&
            !logged_starting(host, "ormel::surface: writing surfaces\\active_phone.toml failed"))
            return std::string("the launcher file was not written and nothing says so");
        return std::nullopt;
    };
    // The launcher reads what is there: a whole settings text.
    s.next_start = [](standin::NativeHost&, const Files&, const Files&) -> std::optional<std::string> {
        std::optional<std::string> text = read_file_capped(wide_path(game_directory(), "surfaces\\active_phone.toml"),
                                                           65536);
        if (!text)
            return std::string("no launcher file");
        ConfigParse p = parse_config_text(*text);
        if (!p.errors.empty())
            return format("the launcher file does not read: {}", p.errors[0].display());
        return std::nullopt;
    };
    return s;
}

TEST(FileFaults, ThePhonesLauncherAndPageFilesAreOldOrNewWhole) { expect_clean_sweep(launcher_scenario(), 8); }

// ---- The mod's settings file: the migration and the default keys ---------------------

constexpr std::string_view kModSettingsPath = "mods/ormel_vellmark.toml";

faults::Scenario mod_settings_scenario() {
    faults::Scenario s;
    s.name = "mod-settings-file";
    s.files = {std::string(kModSettingsPath)};
    s.prepare = [](standin::NativeHost& host) {
        host.write_game_file(kModSettingsPath, "[keys]\nostrel_scan = \"Alt+O\"\n[mod]\nmax_backup = 2\n");
    };
    // The migration alone; or the default keys alone, when the migration could not read the
    // file (it is then migrated at the next start).
    s.partial = {[](standin::NativeHost&) { (void)migrate_settings_file(game_directory()); },
                 [](standin::NativeHost&) { ensure_default_keys(game_directory()); }};
    s.step = [](standin::NativeHost&) {
        (void)migrate_settings_file(game_directory());
        ensure_default_keys(game_directory());
    };
    // A migration whose write failed is logged (one that could not read the file leaves it
    // whole for the next start); the default keys' failed write is ignored by design.
    s.after_step = [](standin::NativeHost& host, Fault, const Files& old_files, const Files&,
                      const Files& now) -> std::optional<std::string> {
        const std::string& hit = faults::hit_function();
        const bool write_failed = hit == "WriteFile" || hit == "MoveFileExW";
        if (write_failed && now == old_files && !logged_starting(host, "vellmark: could not write "))
            return std::string("the migration was not written and nothing says so");
        return std::nullopt;
    };
    // The next start reads the file and ends migrated, with every key in place.
    s.next_start = [](standin::NativeHost& host, const Files&, const Files&) -> std::optional<std::string> {
        std::optional<ConfigDoc> doc = migrate_settings_file(game_directory());
        ensure_default_keys(game_directory());
        if (!doc)
            return std::string("the next start reads no settings file");
        ConfigParse p = parse_config_text(host.read_game_file(kModSettingsPath));
        if (!p.errors.empty())
            return format("the file does not read: {}", p.errors[0].display());
        auto scan = config_get(p.doc.entries, "keys.ostrel_scan");
        auto backup = config_get(p.doc.entries, "mod.max_backup");
        if (scan != std::optional<std::string_view>("O") || backup != std::optional<std::string_view>("2"))
            return format("the next start ends with ostrel_scan {:?} and max_backup {:?}", scan.value_or("-"),
                          backup.value_or("-"));
        return std::nullopt;
    };
    return s;
}

TEST(FileFaults, TheModsSettingsFileMigratesOnceWhateverTheFilesDo) { expect_clean_sweep(mod_settings_scenario(), 8); }

} // namespace
