// The files the launcher reads to start the surface host: "surfaces\active_phone.toml"
// and, for an inline page, the page itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ormel/phone/phone_app.h"

namespace ormel {

// A text as a TOML basic string's inside: the movie-text escapes, and every other
// control character as \u00XX, so the file stays valid TOML (bytes that are not
// UTF-8 become U+FFFD).
std::string launcher_escape(std::string_view text);

// The launcher file's text. `app_dir` and `url` are written only when present.
std::string launcher_file_text(const PhoneAppDescriptor& d, std::string_view producer,
                               const std::optional<std::string>& app_dir, const std::optional<std::string>& url);

// Creates the folders, writes the page (inline pages) and the launcher file, each
// atomically, in the game folder `folder` (ending in a separator).
void write_launcher_files(const std::u16string& folder, const PhoneAppDescriptor& d, const PhonePageSource& page);

} // namespace ormel
