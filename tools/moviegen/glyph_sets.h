#pragma once
// Which characters each movie's fonts carry.

#include "font_converter.h"

#include <string>
#include <string_view>
#include <vector>

namespace moviegen {

// The speech fonts: printable ASCII, Latin-1, a few typographic marks and the 17 speech icons.
std::vector<char32_t> speech_glyph_set();

// The menu fonts: everything the menus can show. Characters of the language files (a missing or
// empty folder is an error) and the fixed required set must exist in both faces; the generous
// extra ranges keep what the faces have.
bool menu_glyph_set(const std::string& lang_dir, const FaceCoverage& regular, const FaceCoverage& bold,
                    std::vector<char32_t>& out, std::string& error);

// Strict UTF-8 decoding; false on malformed input.
bool decode_utf8(std::string_view text, std::vector<char32_t>& out);

} // namespace moviegen
