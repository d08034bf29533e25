// The framework's settings sources as start-up reads them: the host's embedded text,
// "ormel.toml" and the mod's "settings.toml" (the input, split at its first two NULs).
// Every typed value ends inside its range whatever the texts say, and every warning
// is UTF-8 text (warnings go to the log).
#include <bit>
#include <optional>
#include <string>

#include "ormel-rt/text/utf8.h"
#include "ormel/settings.h"
#include "tests/fuzz/fuzz_check.h"

using namespace ormel;

namespace {
// The next part up to a NUL (or the end); none when the input is used up.
std::optional<std::string> next_part(std::string_view& rest) {
    if (rest.data() == nullptr)
        return std::nullopt;
    usize nul = rest.find('\0');
    std::string part(rest.substr(0, nul));
    rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    return part;
}

void one_input(const uint8_t* data, size_t size) {
    std::string_view rest = fuzz::text_of(data, size);
    if (rest.data() == nullptr)
        rest = std::string_view("", 0);
    std::string embedded = next_part(rest).value_or("");
    if (!valid_utf8(embedded)) // as embedded_settings_text hands it over
        embedded.clear();
    std::optional<std::string> ormel_toml = next_part(rest);
    std::optional<std::string> settings_toml = next_part(rest);

    RuntimeSettings s = read_framework_settings(embedded, ormel_toml);
    take_saved_settings(s, settings_toml);
    for (const std::string& w : s.warnings)
        FUZZ_CHECK(valid_utf8(w), "warning {:?}", w);
    FUZZ_CHECK(s.model_wait_ms <= 60000 && s.pad_menu_hold_ms <= 5000, "{} {}", s.model_wait_ms, s.pad_menu_hold_ms);
    FUZZ_CHECK(std::popcount(s.pad_menu_chord) >= 2, "chord {}", s.pad_menu_chord);
    FUZZ_CHECK(s.speech_distance >= 2.0f && s.speech_distance <= 100.0f, "distance {}", s.speech_distance);
    FUZZ_CHECK(s.speech_size >= 0.5f && s.speech_size <= 2.0f, "size {}", s.speech_size);
    FUZZ_CHECK(s.speech_secs >= 0.0f && s.speech_secs <= 30.0f, "secs {}", s.speech_secs);
    FUZZ_CHECK(s.speech_mode <= 2, "mode {}", s.speech_mode);
    // Only [mod...] and [keys] come from the mod's file.
    FUZZ_CHECK(s.saved_settings_taken <= s.merged.entries.size(), "{}", s.saved_settings_taken);
    for (usize i = s.merged.entries.size() - s.saved_settings_taken; i < s.merged.entries.size(); ++i) {
        const std::string& key = s.merged.entries[i].key;
        FUZZ_CHECK(key.starts_with("mod.") || key.starts_with("keys."), "saved key {:?}", key);
    }
    std::string line = choose_ui_language(s.merged);
    FUZZ_CHECK(valid_utf8(line), "{:?}", line);
}
} // namespace

FUZZ_TARGET(one_input)
