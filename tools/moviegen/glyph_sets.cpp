/*
 * Decides which characters the movie fonts carry. The speech set is a fixed list, while the menu
 * set grows from a fixed base by each printable character found in the language files. Those menu
 * characters are binding: one that either face lacks stops the build. Wider script ranges are then
 * added only where both faces have the glyph. Both sets come out ascending and without duplicates,
 * as convert_font requires.
 */
#include "glyph_sets.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace moviegen {

std::vector<char32_t> speech_glyph_set() {
    // The blocks do not overlap, so the result has 95 + 96 + 8 + 17 = 216 entries. Nothing here
    // removes duplicates, so a code point added to one list must not be in another.
    std::vector<char32_t> cps;
    for (char32_t c = 0x20; c <= 0x7E; ++c)
        cps.push_back(c);
    for (char32_t c = 0xA0; c <= 0xFF; ++c)
        cps.push_back(c);
    for (char32_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026})
        cps.push_back(c);
    // The icons a speech line may carry.
    for (char32_t c : {0x2605, 0x2665, 0x2666, 0x2660, 0x2663, 0x25CF, 0x25A0, 0x25B2, 0x260E, 0x26A0, 0x2620, 0x266A,
                       0x2709, 0x2713, 0x2717, 0x2691, 0x2694})
        cps.push_back(c);
    // The icons are not listed in order, but convert_font needs ascending code points.
    std::sort(cps.begin(), cps.end());
    return cps;
}

// Appends to out without clearing it. On malformed input the characters decoded before the bad
// byte stay in out.
bool decode_utf8(std::string_view s, std::vector<char32_t>& out) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        char32_t cp;
        std::size_t len;
        if (b < 0x80) {
            cp = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            len = 4;
        } else {
            return false;
        }
        // Tested before the continuation bytes are read, so a sequence cut off at the end cannot
        // read past the text.
        if (i + len > s.size())
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 80 A6 goes from 0x2 to 0x80 to 0x2026.
            cp = (cp << 6) | (c & 0x3F);
        }
        // Indexed by sequence length, this refuses characters written longer than needed: C0 80
        // gives 0, below the 0x80 that two bytes must reach. Surrogates and values above 0x10FFFF
        // are refused too.
        static constexpr char32_t min_for_len[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < min_for_len[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        out.push_back(cp);
        i += len;
    }
    return true;
}

namespace {

std::string hex(char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", unsigned(cp));
    return buf;
}

} // namespace

bool menu_glyph_set(const std::string& lang_dir, const FaceCoverage& regular, const FaceCoverage& bold,
                    std::vector<char32_t>& out, std::string& error) {
    std::set<char32_t> required;
    for (char32_t c = 0x20; c <= 0x7E; ++c)
        required.insert(c);
    for (char32_t c = 0xA0; c <= 0xFF; ++c)
        required.insert(c);
    required.insert(0x203A); // submenu mark
    required.insert(0x2026); // ellipsis of a cut text

    // Without the language files the fonts would silently lack the characters the menus show.
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(lang_dir, ec)) {
        error = "no language folder " + lang_dir + ": the menu fonts must cover its texts";
        return false;
    }
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(lang_dir, ec))
        if (e.is_regular_file())
            files.push_back(e.path());
    if (ec || files.empty()) {
        error = "no language files in " + lang_dir + ": the menu fonts must cover their texts";
        return false;
    }
    // Directory order is unspecified; sorting makes the same bad file be reported first on each
    // run.
    std::sort(files.begin(), files.end());
    for (const auto& p : files) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::vector<char32_t> cps;
        // An empty file passes and adds nothing, since only the state of in counts here, not that
        // of ss.
        if (!in || !decode_utf8(ss.str(), cps)) {
            error = p.string() + ": not readable as UTF-8";
            return false;
        }
        // Line breaks, other control characters and the byte order mark are never drawn, so the
        // faces need no glyph for them.
        for (char32_t c : cps)
            if (c >= 0x20 && c != 0x7F && c != 0xFEFF && !(c >= 0x80 && c < 0xA0))
                required.insert(c);
    }

    std::set<char32_t> all;
    for (char32_t c : required) {
        // Code points above 0xFFFF are refused even if both faces have them.
        if (c > 0xFFFF || !regular.has(c) || !bold.has(c)) {
            error = "the menu fonts cannot show " + hex(c) + ", which the menus need";
            return false;
        }
        all.insert(c);
    }

    // Extra coverage for mod texts: European scripts, Greek, Cyrillic, Vietnamese, punctuation.
    const std::pair<char32_t, char32_t> ranges[] = {
        {0x0100, 0x017F}, // Latin Extended-A
        {0x0180, 0x024F}, // Latin Extended-B (Romanian comma letters, Vietnamese horn letters)
        {0x0370, 0x03FF}, // Greek
        {0x0400, 0x04FF}, // Cyrillic
        {0x1EA0, 0x1EF9}, // Vietnamese letters
        {0x2000, 0x206F}, // general punctuation
        {0x20A0, 0x20BF}, // currency signs
        {0x2100, 0x2122}, // letterlike symbols up to the trade mark sign
    };
    for (auto [lo, hi] : ranges)
        for (char32_t c = lo; c <= hi; ++c)
            if (regular.has(c) && bold.has(c))
                all.insert(c);
    // out is written only here, so a failed call leaves it as it was.
    out.assign(all.begin(), all.end());
    return true;
}

} // namespace moviegen
