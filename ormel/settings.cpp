/*
 * Merges the settings texts into one document and reads the typed framework values from it. The
 * embedded text comes first and "ormel.toml" is appended, then the [ormel] and [speech] keys are
 * read. The mod's saved settings join through a separate call that takes only [mod...] and [keys]
 * sections, so they do not touch the typed values. A value that cannot be read leaves its field as
 * it was and adds a warning to the same settings object.
 */
#include "ormel/settings.h"

#include <cstring>

#include "ormel-rt/text/format.h"
#include "ormel-rt/text/languages.h"
#include "ormel-rt/host/link.h"
#include "ormel-rt/text/text_index.h"
#include "ormel-rt/text/utf8.h"
#include "ormel/language/i18n.h"
#include "ormel-rt/text/config_float.h"

namespace ormel {

namespace {

// Text that is no number and a number above `max` both answer empty, so the caller has one failure
// to report. The limit itself is allowed: with 5000, "5000" passes and "5001" does not.
std::optional<u64> int_in_range(std::string_view v, u64 max) {
    auto n = parse_config_int(v);
    if (!n || *n > max)
        return std::nullopt;
    return n;
}

void bad_value(RuntimeSettings& s, std::string_view section, std::string_view key, std::string_view value) {
    s.warnings.push_back(format("bad value for `{}.{}`: {}", section, key, value));
}

void read_bool(RuntimeSettings& s, std::string_view section, const ConfigPair& p, bool& out) {
    if (auto b = parse_config_bool(p.value))
        out = *b;
    else
        bad_value(s, section, p.name, p.value);
}

void read_ormel_keys(RuntimeSettings& s) {
    for (const ConfigPair& p : config_section_keys(s.merged.entries, "ormel")) {
        const std::string& k = p.name;
        if (k == "enabled") {
            read_bool(s, "ormel", p, s.enabled);
        } else if (k == "log_file") {
            read_bool(s, "ormel", p, s.log_file);
        } else if (k == "update") {
            read_bool(s, "ormel", p, s.update);
        } else if (k == "pad_menu") {
            read_bool(s, "ormel", p, s.pad_menu);
        } else if (k == "profile_actions") {
            read_bool(s, "ormel", p, s.profile_actions);
        } else if (k == "pad_menu_hold_ms") {
            if (auto n = int_in_range(p.value, 5000))
                s.pad_menu_hold_ms = *n;
            else
                bad_value(s, "ormel", k, p.value);
        } else if (k == "model_wait_ms") {
            if (auto n = int_in_range(p.value, 60000))
                s.model_wait_ms = *n;
            else
                bad_value(s, "ormel", k, p.value);
        } else if (k == "profile_ms") {
            // Unlike the two waits above, this number has no upper limit here.
            if (auto n = parse_config_int(p.value))
                s.profile_ms = *n;
            else
                bad_value(s, "ormel", k, p.value);
        } else if (k == "pad_menu_chord") {
            PadChordParse chord = parse_pad_chord(p.value);
            if (chord.ok())
                s.pad_menu_chord = chord.mask;
            else
                s.warnings.push_back(format("bad value for `ormel.pad_menu_chord`: {} ({})", p.value,
                                            pad_chord_error_text(*chord.error)));
        } else if (k == "game_language") {
            // Empty text or "auto" in any letter case clears the choice. Anything else is kept as
            // written, without the white space around it, and is not checked against known
            // languages here.
            std::string_view v = trim_white_space(p.value);
            if (v.empty() || eq_ignore_ascii_case(v, "auto"))
                s.game_language.reset();
            else
                s.game_language = std::string(v);
        } else if (k == "language" || k == "runtime") {
            // Read where they are used (the language below); accepted as any text.
        } else {
            s.warnings.push_back(format("unknown setting `ormel.{}`", k));
        }
    }
}

// Warns once for each unknown section, however many entries it has. The section is the text before
// the first dot, so `mod.colours.red` counts as `mod` and is accepted. A key without a dot is
// taken whole and reported as if it were a section. The views in `seen` point into the merged
// entries, which must not change during the loop.
void check_sections(RuntimeSettings& s) {
    std::vector<std::string_view> seen;
    TextIndex seen_index;
    auto seen_at = [&](usize i) { return seen[i]; };
    for (const ConfigEntry& e : s.merged.entries) {
        std::string_view key = e.key;
        std::string_view section = key.substr(0, key.find('.'));
        if (section == "ormel" || section == "keys" || section == "mod" || section == "speech")
            continue;
        // The index is given the position the section is about to get in `seen`, so the push below
        // has to follow each successful add or later lookups would read the wrong name.
        if (seen_index.find_or_add(section, seen.size(), seen_at) != TextIndex::kAbsent)
            continue;
        seen.push_back(section);
        s.warnings.push_back(format("unknown section `[{}]` (known: [ormel], [keys], [mod], [speech])", section));
    }
}

void read_float(RuntimeSettings& s, const ConfigPair& p, float lo, float hi, float& out) {
    if (auto f = parse_config_float(p.value, lo, hi))
        out = *f;
    else
        bad_value(s, "speech", p.name, p.value);
}

void read_speech_keys(RuntimeSettings& s) {
    for (const ConfigPair& p : config_section_keys(s.merged.entries, "speech")) {
        const std::string& k = p.name;
        if (k == "enabled") {
            read_bool(s, "speech", p, s.speech_enabled);
        } else if (k == "ambient") {
            read_bool(s, "speech", p, s.speech_ambient);
        } else if (k == "distance") {
            read_float(s, p, 2.0f, 100.0f, s.speech_distance);
        } else if (k == "size") {
            read_float(s, p, 0.5f, 2.0f, s.speech_size);
        } else if (k == "secs") {
            read_float(s, p, 0.0f, 30.0f, s.speech_secs);
        } else if (k == "mode") {
            // Letter case and outer white space do not matter, and singular and plural mean the
            // same: " Bubbles " gives 1. An unknown word keeps the mode already set.
            std::string mode = to_ascii_lowercase(trim_white_space(p.value));
            if (mode == "auto")
                s.speech_mode = 0;
            else if (mode == "bubble" || mode == "bubbles")
                s.speech_mode = 1;
            else if (mode == "subtitle" || mode == "subtitles")
                s.speech_mode = 2;
            else
                bad_value(s, "speech", k, p.value);
        } else {
            s.warnings.push_back(format("unknown setting `speech.{}`", k));
        }
    }
}

} // namespace

// The scan is bounded by the field's size, so a field filled to its last byte without a NUL is
// still read correctly. The view points into the link block and copies nothing. One invalid UTF-8
// sequence discards the whole text, not just the bad part.
std::string_view embedded_settings_text() {
    const char* field = ORMEL_LINK.embedded_settings;
    usize n = 0;
    while (n < kEmbeddedSettingsSize && field[n] != '\0')
        ++n;
    std::string_view text(field, n);
    return valid_utf8(text) ? text : std::string_view();
}

RuntimeSettings read_framework_settings(std::string_view embedded, std::optional<std::string> ormel_toml) {
    RuntimeSettings s;
    s.embedded_bytes = embedded.size();
    ConfigParse first = parse_config_text(embedded);
    for (const ConfigLineError& e : first.errors)
        s.warnings.push_back(format("embedded config {}", e));
    s.merged = std::move(first.doc);
    // A file that exists but is empty still counts as found; only a missing one does not.
    if (ormel_toml) {
        s.ormel_toml_found = true;
        ConfigParse second = parse_config_text(utf8_lossy(*ormel_toml));
        for (const ConfigLineError& e : second.errors)
            s.warnings.push_back(format("ormel.toml {}", e));
        config_append(s.merged, std::move(second.doc));
    }
    // These run after the append so that values and unknown names from both sources are seen.
    // Reading earlier would miss everything set in "ormel.toml".
    read_ormel_keys(s);
    check_sections(s);
    read_speech_keys(s);
    return s;
}

// Without a file nothing changes, not even the count of taken entries. Blocks are chosen first and
// their entries moved afterwards, because the blocks refer to entries by index and
// `saved.doc.entries` has to stay in place until the last move.
void take_saved_settings(RuntimeSettings& s, std::optional<std::string> settings_toml) {
    if (!settings_toml)
        return;
    ConfigParse saved = parse_config_text(utf8_lossy(*settings_toml));
    for (const ConfigLineError& e : saved.errors)
        s.warnings.push_back(format("settings.toml {}", e));
    std::vector<ConfigBlock> blocks = config_blocks(saved.doc.entries);
    std::vector<usize> taken;
    for (const ConfigBlock& block : blocks) {
        const std::string& section = block.section;
        // The dot is part of the comparison: `mod.colours` is taken, while `model` is refused with
        // a warning.
        bool take = section == "mod" || section == "keys" || section.compare(0, 4, "mod.") == 0;
        if (!take) {
            s.warnings.push_back(format("{}: section `[{}]` ignored (only [mod...] and [keys] are read there)",
                                        "settings.toml", section));
            continue;
        }
        taken.insert(taken.end(), block.children.begin(), block.children.end());
    }
    // Each taken entry is a distinct key already lower-cased by the reader: moved
    // behind everything else, not copied.
    s.saved_settings_taken = taken.size();
    s.merged.entries.reserve(s.merged.entries.size() + taken.size());
    for (usize i : taken)
        s.merged.entries.push_back(std::move(saved.doc.entries[i]));
}

// The language is stored even when it is English; only the log line is left out then. A missing
// setting is looked up as empty text.
std::string choose_ui_language(const ConfigDoc& merged) {
    auto setting = config_get(merged.entries, "ormel.language");
    usize index = language_for_setting(setting ? *setting : std::string_view());
    set_ui_language(index);
    if (index == kEnglishLanguage)
        return {};
    const LanguageRow& row = language_row(index);
    // A language without strings of its own stays the chosen one, but the log line names English
    // as the language of the menus.
    const LanguageRow& strings = row.has_strings ? row : language_row(kEnglishLanguage);
    return format("language: {} ({}), menus in {}", row.english_name, row.code, strings.english_name);
}

} // namespace ormel
