// The mod's own settings file as a player or another tool left it: the input is
// mods\ormel_vellmark.toml. The start's migration and default keys run on it; the file
// they leave reads without error, holds the three keys and keys_version 1, and a
// second start changes nothing more and reads every key as the first left it.
#include <string>

#include "ormel-rt/text/config.h"
#include "ormel-rt/host/files.h"
#include "ormel-rt/text/utf8.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_host.h"
#include "vellmark/mod/settings_file.h"

using namespace ormel;

namespace {
constexpr std::string_view kPath = "mods/ormel_vellmark.toml";

void one_input(const uint8_t* data, size_t size) {
    standin::NativeHost& host = fuzz::host();
    std::string_view text = fuzz::text_of(data, size);
    host.write_game_file(kPath, text);
    const std::u16string folder = game_directory();

    std::optional<ConfigDoc> first = migrate_settings_file(folder);
    ensure_default_keys(folder);
    const std::string after = host.read_game_file(kPath);
    if (!valid_utf8(text)) {
        // Not text: not the mod's to replace.
        FUZZ_CHECK(!first && after == text, "a file that is not UTF-8 was changed to {:?}", after);
        host.clear_debug();
        return;
    }
    ConfigParse read = parse_config_text(after);
    FUZZ_CHECK(read.errors.empty(), "the file left reads with {}", read.errors[0].display());
    for (std::string_view key : {"keys.ostrel_scan", "keys.ostrel_backup", "keys.ostrel_dismiss"})
        FUZZ_CHECK(config_get(read.doc.entries, key).has_value(), "{} missing from {:?}", key, after);

    // A second start: nothing to move, nothing to add.
    std::optional<ConfigDoc> second = migrate_settings_file(folder);
    ensure_default_keys(folder);
    FUZZ_CHECK(second.has_value(), "the file left is not read again");
    const std::string again = host.read_game_file(kPath);
    FUZZ_CHECK(again == after, "a second start rewrote {:?} as {:?}", after, again);
    host.clear_debug();
}
} // namespace

FUZZ_TARGET(one_input)
