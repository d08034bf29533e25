// The framework's settings: three sources merged into one document, the typed
// [ormel] and [speech] keys, and one warning for every problem.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/text/config.h"

namespace ormel {

struct RuntimeSettings {
    ConfigDoc merged;
    std::vector<std::string> warnings;
    bool enabled = true;
    bool log_file = true;
    bool update = true;
    bool pad_menu = true;
    bool profile_actions = false;
    u64 pad_menu_hold_ms = 600;
    u64 model_wait_ms = 5000;
    u64 profile_ms = 0;
    u16 pad_menu_chord = 0x0022; // View + DPadDown
    std::optional<std::string> game_language;
    bool speech_enabled = true;
    bool speech_ambient = true;
    float speech_distance = 25.0f;
    float speech_size = 1.0f;
    float speech_secs = 0.0f;
    u8 speech_mode = 0; // 0 auto, 1 bubbles, 2 subtitles
    usize saved_settings_taken = 0;
    // For the start-up line about the embedded text and "ormel.toml".
    usize embedded_bytes = 0;
    bool ormel_toml_found = false;
};

inline constexpr usize kOrmelTomlCap = 65536;

// Sources 1 and 2 (the embedded text and "ormel.toml"), the [ormel] keys, the
// section check and the [speech] keys. Warnings are collected, not logged.
RuntimeSettings read_framework_settings(std::string_view embedded_text, std::optional<std::string> ormel_toml);
// The embedded text of the link block: up to its first NUL; empty when not UTF-8.
std::string_view embedded_settings_text();
// Source 3: the [mod], [mod.…] and [keys] entries of the mod's "settings.toml".
void take_saved_settings(RuntimeSettings& settings, std::optional<std::string> settings_toml);

// Chooses the user-interface language from `ormel.language` and stores it as the
// process-wide UI language; answers the line to log, empty for English.
std::string choose_ui_language(const ConfigDoc& merged);

} // namespace ormel
