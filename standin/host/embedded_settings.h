// The embedded settings text a host of the mod family puts into the link block: the text
// of the mod's settings file beside the DLL ("mods\ormel_vellmark.toml" in the game folder),
// so the player's [mod] and [keys] values there reach the framework. A text the host's
// options give (a test's own) is used instead.
#pragma once

#include <string>
#include <string_view>

#include "ormel-rt/host/link.h"
#include "standin/host/host_options.h"

namespace standin {

inline constexpr std::string_view kModSettingsFile = "mods/ormel_vellmark.toml";

// `mod_file` is the file's text (empty when it is missing). A text longer than the block's
// field is cut after its last whole line that fits, so no line or character arrives cut.
inline std::string embedded_settings_for(const HostOptions& options, std::string mod_file) {
    if (!options.embedded_settings.empty())
        return options.embedded_settings;
    constexpr std::size_t room = ormel::kEmbeddedSettingsSize - 1; // the field keeps a NUL
    if (mod_file.size() <= room)
        return mod_file;
    std::size_t last_line_end = mod_file.rfind('\n', room - 1);
    return last_line_end == std::string::npos ? std::string() : mod_file.substr(0, last_line_end + 1);
}

} // namespace standin
