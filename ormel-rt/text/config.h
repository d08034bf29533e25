// Settings text: the small TOML subset every settings file is written in (sections,
// key = value, comments, basic and literal strings, bare values), the ordered
// document it reads into, the writer, and the readers of typed values.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/text/format.h"
#include "ormel-rt/pad/pad_chord.h"
#include "ormel-rt/text/text.h"

namespace ormel {

// One setting: the full key (lower-case section, a point, the key name) and its text.
struct ConfigEntry {
    std::string key;
    std::string value;

    bool operator==(const ConfigEntry&) const = default;
};

// Entries in the order they were read. Nothing is merged: a later entry with the
// same key stands behind the earlier one and every lookup takes the last.
struct ConfigDoc {
    std::vector<ConfigEntry> entries;
};

struct ConfigLineError {
    usize line; // 1-based physical line
    std::string message;

    // "line {}: {}"
    std::string display() const;
    void fmt_display(TextSink& sink) const;
    bool operator==(const ConfigLineError&) const = default;
};

struct ConfigParse {
    ConfigDoc doc;
    std::vector<ConfigLineError> errors;
};

// One (short name, value) pair of a section.
struct ConfigPair {
    std::string name;
    std::string value;

    bool operator==(const ConfigPair&) const = default;
};

// The value of one `key = value` line: the text, or one of the reader's fixed messages.
struct ConfigValueParse {
    std::string value;
    std::string_view error; // empty when the value was read

    bool ok() const { return error.empty(); }
};

// Reads a whole text; never stops at an error, and a faulty line adds no entry.
ConfigParse parse_config_text(std::string_view text);

// Section names and keys: non-empty ASCII letters, digits, `_`, `-` and `.`, with no
// point at either end and no two points in a row.
bool valid_config_name(std::string_view name);

// The text after the equals sign (already trimmed): basic string, literal string or bare value.
ConfigValueParse parse_config_value(std::string_view text);

// Undoes values that were stored quoted more than once (at most 16 rounds).
std::string unwrap_config_value(std::string value);

// The value of the last entry whose key equals `key` ignoring ASCII case. The view
// lives as long as the entry it points into.
std::optional<std::string_view> config_get(std::span<const ConfigEntry> entries, std::string_view key);

// Appends one entry; the key is lower-cased (ASCII), the value kept as given.
void config_push(ConfigDoc& doc, std::string_view key, std::string_view value);

// Appends every entry of `other` behind those of `doc`, so `other`'s values win.
void config_append(ConfigDoc& doc, ConfigDoc&& other);

// Every key of `section` (given in lower case): one pair per distinct short name in
// the order of first appearance, with the value of the last entry of that name.
std::vector<ConfigPair> config_section_keys(std::span<const ConfigEntry> entries, std::string_view section);

// The pairs of config_section_keys whose short name holds no further point.
std::vector<ConfigPair> config_direct_children(std::span<const ConfigEntry> entries, std::string_view section);

// Distinct section names (everything before a key's last point) in order of first appearance.
std::vector<std::string> config_sections(std::span<const ConfigEntry> entries);

// One section with its direct children: for each distinct key, the position of the
// last entry that has it (whose value counts), in the order the keys first appear.
struct ConfigBlock {
    std::string section;
    std::vector<usize> children;

    bool operator==(const ConfigBlock&) const = default;
};

// Every section of config_sections with its config_direct_children, in one pass
// over the entries (a large document is not scanned once per section).
std::vector<ConfigBlock> config_blocks(std::span<const ConfigEntry> entries);

// One block per section, every value as a basic string; reads back to the same
// entries (CR dropped). Keys without any point go first, ahead of every header.
std::string write_config_text(std::span<const ConfigEntry> entries);

// Value readers. None of them fails hard: an unreadable text is "none".
std::optional<bool> parse_config_bool(std::string_view text);
// Decimal or 0x hexadecimal, `_` ignored, an optional plus sign; no minus, no overflow.
std::optional<u64> parse_config_int(std::string_view text);

} // namespace ormel
