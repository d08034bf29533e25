// The mod's [mod] settings with their limits, and its own settings file
// "mods\ormel_vellmark.toml": the one-time move of three old default keys, the key
// labels the mod's texts show and the default keys added when missing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/text/config.h"
#include "ormel-rt/keys/keys.h"

namespace ormel {

class Registrar;

inline constexpr u64 kModSettingsFileCap = 65536;
inline constexpr std::string_view kModSettingsFile = "mods\\ormel_vellmark.toml";

// A [mod] number as written: a leading '-' is kept apart, since the framework's reader
// takes no sign.
struct SettingNumber {
    bool negative = false;
    u64 magnitude = 0;
};

u64 clamp_max_backup(SettingNumber n);
u32 clamp_mission_time_pct(SettingNumber n);

struct ModSettings {
    u64 max_backup = 3;
    u32 mission_time_pct = 100;
    std::optional<bool> hang_out;
    bool quick_test_input = false;
};

// Reads the four [mod] settings from the framework's merged settings; a value that
// does not read leaves the registrar's warning and the default.
ModSettings read_mod_settings(Registrar& registrar);

// `keys.menu`, trimmed; none when absent, empty or "none".
std::optional<std::string> menu_key_text(const Registrar& registrar);

struct KeyMove {
    std::string_view action;
    std::string_view old_default;
    std::string_view new_default;
};
inline constexpr KeyMove kKeyMoves[] = {
    {"ostrel_scan", "Alt+O", "O"},
    {"ostrel_backup", "Alt+I", "I"},
    {"ostrel_dismiss", "Alt+U", "U"},
};

// The folders whose "mods\ormel_vellmark.toml" the key migration looks at: the game
// folder, and its parent when the game folder is a ".ormel-rt-" work folder.
std::vector<std::u16string> settings_file_candidates(std::u16string_view game_folder);

// Moves the old default keys once in every readable candidate file and answers the
// document of the first one read (migrated or not), or none.
std::optional<ConfigDoc> migrate_settings_file(std::u16string_view game_folder);

// The bindings an action is registered with under "{}_moved" this run: none when the
// framework's text and the file's agree (or either is missing, or the file's does not read).
std::optional<std::vector<KeyBinding>> key_text_moved(std::optional<std::string_view> loaded,
                                                      std::optional<std::string_view> file);

// The short text the mod shows for an action's key ("O", "Num 5", "no key").
std::string key_binding_label(const ConfigDoc& settings, const ConfigDoc* file_doc, std::string_view action,
                              std::string_view default_text);

// Adds the missing default keys to `folder`'s settings file. A file that exists but
// cannot be read, is too large or is not UTF-8 is left exactly as it is; the file is
// created only when nothing is at its path.
void ensure_default_keys(std::u16string_view folder);

} // namespace ormel
