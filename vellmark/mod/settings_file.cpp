/*
 * Turns the framework's merged settings into limited values, and keeps the mod's own settings file
 * up to date with its default keys. Migration goes through the candidate folders one by one: read,
 * parse, replace untouched old defaults, mark the version, write back. The document of the first
 * readable file goes to the caller, who can pass it on to the label code, where it takes the place
 * of the loaded settings. Adding missing keys is a separate path that sets no version mark.
 * Nothing is held in memory between calls; what they share is the file on disk.
 */
#include "vellmark/mod/settings_file.h"

#include "ormel-rt/host/files.h"
#include "ormel-rt/text/format.h"
#include "ormel-rt/host/log.h"
#include "ormel-rt/text/text.h"
#include "ormel-rt/text/utf8.h"
#include "ormel-rt/windows/win32.h"
#include "ormel/registrar.h"

namespace ormel {

namespace {

std::u16string settings_path(std::u16string_view folder) {
    return wide_path(with_trailing_separator(folder), kModSettingsFile);
}

// The sign is split off here and the limits are applied later by the clamp functions. "-5" gives
// {true, 5} and " 250 " gives {false, 250}. "-0" counts as plain zero, so it ends at the lower
// limit and not at the upper one, where negative numbers go.
std::optional<SettingNumber> read_number(Registrar& registrar, std::string_view name) {
    auto text = registrar.mod_config_value(name);
    if (!text)
        return std::nullopt;
    std::string_view t = trim_white_space(*text);
    if (t.size() > 1 && t[0] == '-' && t[1] != '+') {
        if (auto n = parse_config_int(t.substr(1)))
            return SettingNumber{*n != 0, *n};
    }
    if (auto n = parse_config_int(t))
        return SettingNumber{false, *n};
    registrar.warn(format("`mod.{}` = {} is not a number; ignored", name, *text));
    return std::nullopt;
}

// An optional '+', then digits only, within 32 bits.
std::optional<u32> keys_version_number(std::string_view text) {
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    // The limit is tested after each digit, so the 64-bit value cannot wrap however long the text
    // is. "+1" gives 1, 4294967295 is still accepted and 4294967296 gives none.
    u64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<u64>(c - '0');
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<u32>(value);
}

// Compares the parsed bindings, so a different spelling of the same keys still matches. Text that
// does not parse matches nothing, which leaves the player's entry alone during migration.
bool same_hotkeys(std::string_view a, std::string_view b) {
    ParsedHotkeys pa = parse_hotkeys(a);
    ParsedHotkeys pb = parse_hotkeys(b);
    return pa.is_ok() && pb.is_ok() && pa.bindings() == pb.bindings();
}

// The text as read, or the migrated text; none when the file is absent or not UTF-8.
std::optional<std::string> migrate_one(const std::u16string& path) {
    std::optional<std::string> text = read_file_capped(path, kModSettingsFileCap);
    if (!text || !valid_utf8(*text))
        return std::nullopt;
    ConfigDoc doc = parse_config_text(*text).doc;
    // A version of 1 or more ends the migration for this file. A missing, zero or unreadable
    // version counts as not migrated yet.
    if (auto version = config_get(doc.entries, "mod.keys_version")) {
        auto n = keys_version_number(trim_white_space(*version));
        if (n && *n != 0)
            return text;
    }
    // Only a key still at its old default is replaced: "Alt+O" for ostrel_scan becomes "O", while
    // "Alt+P" stays. An action the file does not name is not added here.
    for (const KeyMove& move : kKeyMoves) {
        std::string key = format("keys.{}", move.action);
        auto value = config_get(doc.entries, key);
        if (value && same_hotkeys(*value, move.old_default))
            config_push(doc, key, move.new_default);
    }
    // The mark is set even when no key was moved. Without it, a player who later chooses "Alt+O"
    // on purpose would lose that choice at the next migration.
    config_push(doc, "mod.keys_version", "1");
    std::string migrated = write_config_text(doc.entries);
    // A failed write is only logged. The migrated text is still answered, so the caller works with
    // the new keys even if the file keeps the old ones.
    if (!write_file_atomic(path, migrated))
        log_fmt("vellmark: could not write {}", utf16_to_utf8(path));
    return migrated;
}

std::optional<char> numpad_symbol(std::string_view rest) {
    if (rest == "divide" || rest == "slash")
        return '/';
    if (rest == "multiply" || rest == "star")
        return '*';
    if (rest == "subtract" || rest == "minus")
        return '-';
    if (rest == "add" || rest == "plus")
        return '+';
    if (rest == "decimal" || rest == "dot")
        return '.';
    return std::nullopt;
}

} // namespace

// A negative number is treated as too large, not too small: -1 gives 3, 0 gives 1, and 1 to 3 stay
// as they are.
u64 clamp_max_backup(SettingNumber n) {
    if (n.negative || n.magnitude >= 3)
        return 3;
    return n.magnitude == 0 ? 1 : n.magnitude;
}

// The upper limit is tested on the full 64 bits before the cast; otherwise 4294967396 would be cut
// down to 100. Negative numbers give 1000, and 0 to 24 give 25.
u32 clamp_mission_time_pct(SettingNumber n) {
    if (n.negative || n.magnitude > 1000)
        return 1000;
    return n.magnitude < 25 ? 25 : static_cast<u32>(n.magnitude);
}

ModSettings read_mod_settings(Registrar& registrar) {
    ModSettings s;
    if (auto n = read_number(registrar, "max_backup"))
        s.max_backup = clamp_max_backup(*n);
    if (auto n = read_number(registrar, "mission_time_pct"))
        s.mission_time_pct = clamp_mission_time_pct(*n);
    // Stays optional, so the caller can tell a setting that is not there from one set to false.
    s.hang_out = registrar.mod_config_bool("hang_out");
    s.quick_test_input = registrar.mod_config_bool("quick_test_input").value_or(false);
    return s;
}

std::optional<std::string> menu_key_text(const Registrar& registrar) {
    auto text = registrar.config_key_value("menu");
    if (!text)
        return std::nullopt;
    std::string_view t = trim_white_space(*text);
    if (t.empty() || eq_ignore_ascii_case(t, "none"))
        return std::nullopt;
    return std::string(t);
}

// The order matters: the game folder comes first, and migrate_settings_file answers the first
// document it can read.
std::vector<std::u16string> settings_file_candidates(std::u16string_view game_folder) {
    std::vector<std::u16string> out;
    std::u16string_view folder = drop_trailing_separators(game_folder);
    if (folder.empty())
        return out;
    out.emplace_back(folder);
    // The folder part includes its separator, hence the cut - 1 below. For "D:\Game\.ormel-rt-7"
    // the cut is 8, the last part is ".ormel-rt-7" and the parent is "D:\Game". A cut of 0 means
    // there is no parent to add.
    const usize cut = folder_part(folder).size();
    if (cut == 0)
        return out;
    std::u16string_view last = folder.substr(cut);
    constexpr std::string_view kWorkPrefix = ".ormel-rt-";
    bool work_folder = last.size() >= kWorkPrefix.size();
    for (usize i = 0; work_folder && i < kWorkPrefix.size(); ++i) {
        char16_t c = last[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
        work_folder = c == static_cast<char16_t>(kWorkPrefix[i]);
    }
    std::u16string_view parent = folder.substr(0, cut - 1);
    if (work_folder && !parent.empty())
        out.emplace_back(parent);
    return out;
}

std::optional<ConfigDoc> migrate_settings_file(std::u16string_view game_folder) {
    std::optional<std::string> kept;
    // The loop goes on after the first readable file, so that the other candidate is migrated on
    // disk too, though its text is dropped.
    for (const std::u16string& candidate : settings_file_candidates(game_folder)) {
        std::optional<std::string> text = migrate_one(settings_path(candidate));
        if (text && !kept)
            kept = std::move(text);
    }
    if (!kept)
        return std::nullopt;
    return parse_config_text(*kept).doc;
}

std::optional<std::vector<KeyBinding>> key_text_moved(std::optional<std::string_view> loaded,
                                                      std::optional<std::string_view> file) {
    if (!loaded || !file)
        return std::nullopt;
    // Compares the texts and not the parsed bindings, so two spellings of the same keys count as
    // different and the file's bindings are answered.
    if (eq_ignore_ascii_case(trim_white_space(*loaded), trim_white_space(*file)))
        return std::nullopt;
    ParsedHotkeys parsed = parse_hotkeys(*file);
    if (parsed.is_error())
        return std::nullopt;
    return parsed.release_bindings();
}

std::string key_binding_label(const ConfigDoc& settings, const ConfigDoc* file_doc, std::string_view action,
                              std::string_view default_text) {
    std::string key = format("keys.{}", action);
    // When a file document is given it replaces the settings entirely: a key missing there shows
    // the default text, even if the loaded settings have one.
    auto text = config_get(file_doc ? file_doc->entries : settings.entries, key);
    std::string_view t = text ? trim_white_space(*text) : default_text;
    // Only the first of several keys is shown: "O, Num5" gives "O".
    t = trim_white_space(t.substr(0, t.find(',')));
    if (t.empty() || eq_ignore_ascii_case(t, "none"))
        return "no key";
    std::string lower = to_ascii_lowercase(t);
    std::string_view rest = lower;
    // "numpad" has to be tried before "num", or "numpad5" would leave "pad5". Both "numpad5" and
    // "num5" give "Num 5"; a name with an unknown rest, such as "numlock", is shown as written.
    if (rest.size() > 5 && rest.starts_with("numpad"))
        rest.remove_prefix(6);
    else if (rest.starts_with("num"))
        rest.remove_prefix(3);
    else
        return std::string(t);
    if (rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9')
        return format("Num {}", rest);
    if (auto symbol = numpad_symbol(rest))
        return format("Num {}", std::string_view(&*symbol, 1));
    return std::string(t);
}

void ensure_default_keys(std::u16string_view folder) {
    if (folder.empty())
        return;
    const std::u16string base = with_trailing_separator(folder);
    // The "mods" folder is never created here; without it nothing is written.
    PathState mods = path_exists(wide_path(base, "mods"));
    if (!mods.exists || (mods.attributes & win::kFileAttributeDirectory) == 0)
        return;
    const std::u16string path = settings_path(base);
    std::optional<std::string> text = read_file_capped(path, kModSettingsFileCap);
    // A failed read alone does not prove the file is missing, so the path is checked as well
    // before a new file may be made.
    const bool absent = !text && !path_exists(path).exists;
    if (!absent && (!text || !valid_utf8(*text)))
        return; // unreadable, too large or not text: not ours to replace
    ConfigDoc doc = parse_config_text(text ? *text : std::string()).doc;
    bool added = false;
    for (const KeyMove& move : kKeyMoves) {
        std::string key = format("keys.{}", move.action);
        // Any entry counts as present, whatever its value, so a key the player set to "none" is
        // not given back its default.
        if (!config_get(doc.entries, key)) {
            config_push(doc, key, move.new_default);
            added = true;
        }
    }
    // With nothing to add the file is not rewritten, which keeps its text exactly as the player
    // left it.
    if (!added)
        return;
    std::string out = write_config_text(doc.entries);
    if (absent)
        (void)write_new_file(path, out);
    else
        (void)write_file_atomic(path, out);
}

} // namespace ormel
