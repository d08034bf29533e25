/*
 * Turns raw UTF-8 into text the speech fonts can draw and works out the rows and size of its box.
 * All measuring goes through one decoder and one glyph table, in font units, so cleaned text and
 * measured text agree on where characters begin. Pixels come in only when a width is compared with
 * a limit or the finished box is sized. wrap_speech_text expects its name tag and text already
 * cleaned, since it breaks rows at plain spaces alone.
 */
#include "ormel/speech/speech_text.h"

#include <vector>

#include "ormel-rt/text/utf8.h"
#include "ormel/speech/board.h"
#include "movies.gen.h"

namespace ormel {

namespace {

constexpr u64 kUnitsPerEm = assets::speech_advance_units_per_em;
constexpr u64 kRowPx = 20;  // the rows' font size
constexpr u64 kNamePx = 17; // the name tag's
constexpr u64 kPadding = 20;
constexpr u64 kBoxMinPx = 40;
constexpr u64 kBoxPadding = 24;
constexpr u64 kNameHeight = 22;
constexpr char32_t kEllipsis = 0x2026;

// One code point and its length in bytes; an invalid sequence is one byte of U+FFFD.
struct Decoded {
    char32_t cp;
    usize bytes;
};

// A failed decode still consumes one byte, so callers that add `bytes` to their position move on
// and try again at the next byte. `at` must be inside the text.
Decoded decode(std::string_view s, usize at) {
    const u8 b = static_cast<u8>(s[at]);
    if (b < 0x80)
        return {b, 1};
    usize n = b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    if (n == 0 || at + n > s.size())
        return {0xFFFD, 1};
    // The shift keeps only the lead byte's payload bits. For C3 A9, n is 2 and the mask 0x1F, so
    // cp starts at 3 and becomes 3 << 6 | 0x29 = 0xE9.
    char32_t cp = b & (0x7F >> n);
    for (usize i = 1; i < n; ++i) {
        const u8 c = static_cast<u8>(s[at + i]);
        if ((c & 0xC0) != 0x80)
            return {0xFFFD, 1};
        cp = cp << 6 | (c & 0x3F);
    }
    // Two-byte forms need no test here, because leads C0 and C1 were already turned away.
    const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return {0xFFFD, 1};
    return {cp, n};
}

bool white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Binary search for the first entry not below cp, so the generated table must be sorted by rising
// code point. Null when the fonts lack the character.
const assets::SpeechGlyphAdvance* find_glyph(char32_t cp) {
    usize lo = 0, hi = assets::speech_glyph_count;
    while (lo < hi) {
        const usize mid = lo + (hi - lo) / 2;
        if (assets::speech_glyph_advances[mid].code_point < cp)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < assets::speech_glyph_count && assets::speech_glyph_advances[lo].code_point == cp
               ? &assets::speech_glyph_advances[lo]
               : nullptr;
}

// Whether text of these units stays within `limit` pixels at `px`.
bool fits(u64 units, u64 px, u64 limit) { return units * px <= limit * kUnitsPerEm; }

// Whole pixels at or above the units' width.
u64 ceil_px(u64 units, u64 px) { return (units * px + kUnitsPerEm - 1) / kUnitsPerEm; }

// Steps back over the continuation bytes and then removes the lead byte too, so a cut never leaves
// half a character. An empty string stays empty.
void drop_last_char(std::string& s) {
    usize i = s.size();
    while (i > 0 && (static_cast<u8>(s[i - 1]) & 0xC0) == 0x80)
        --i;
    s.resize(i > 0 ? i - 1 : 0);
}

} // namespace

std::string speech_safe_text(std::string_view text) {
    std::string out;
    // A space is only remembered here and written before the next visible character, which is why
    // none lands at either end: "  a \t b " becomes "a b".
    bool space = false;
    for (usize i = 0; i < text.size();) {
        const Decoded d = decode(text, i);
        i += d.bytes;
        if (white_space(d.cp)) {
            space = !out.empty();
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        append_utf8(out, find_glyph(d.cp) ? d.cp : U'?');
    }
    return out;
}

std::string speech_name_tag(std::string_view speaker, i32 icon) {
    std::string name = speech_safe_text(speaker);
    if (icon < 0)
        return name;
    std::string tag;
    // The icon is added after the name was cleaned and is not looked up itself, so it is never
    // turned into '?'.
    append_utf8(tag, static_cast<char32_t>(icon));
    if (!name.empty())
        tag += ' ' + name;
    return tag;
}

std::string speech_line_text(const BoardLine& line) { return speech_name_tag(line.speaker, line.icon); }

u32 speech_glyph_advance(char32_t cp, SpeechFace face) {
    const assets::SpeechGlyphAdvance* g = find_glyph(cp);
    // The table must hold '?', since the result of this second lookup is used without another
    // test.
    if (!g)
        g = find_glyph(U'?');
    return face == SpeechFace::Bold ? g->bold : g->regular;
}

u64 speech_text_units(std::string_view text, SpeechFace face) {
    u64 units = 0;
    for (usize i = 0; i < text.size();) {
        const Decoded d = decode(text, i);
        i += d.bytes;
        units += speech_glyph_advance(d.cp, face);
    }
    return units;
}

WrappedLine wrap_speech_text(std::string_view name_tag, std::string_view text, u32 box_width, u64 row_limit) {
    // A box no wider than the padding gets a limit of 0 instead of wrapping round to a huge
    // unsigned number.
    const u64 limit = box_width > kPadding ? box_width - kPadding : 0;
    const u64 max_rows = row_limit > 0 ? row_limit : 1;
    WrappedLine w;
    w.name_tag = std::string(name_tag);
    // Measured again after each dropped character; with a limit of 0 the tag ends up empty.
    while (!w.name_tag.empty() && !fits(speech_text_units(w.name_tag, SpeechFace::Bold), kNamePx, limit))
        drop_last_char(w.name_tag);

    std::vector<std::string> rows;
    std::string row;
    u64 row_units = 0;
    bool cut = false;
    // Finishes the row; false once the rows are all used and more text follows.
    auto finish = [&]() {
        rows.push_back(row);
        row.clear();
        row_units = 0;
        // finish is called only while a word or character still waits for a place, so filling the
        // last allowed row here means that text is lost.
        if (rows.size() == max_rows) {
            cut = true;
            return false;
        }
        return true;
    };
    const u64 space_units = speech_glyph_advance(U' ', SpeechFace::Regular);
    usize at = 0;
    while (at < text.size() && !cut) {
        usize end = text.find(' ', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty())
            continue;
        const u64 word_units = speech_text_units(word, SpeechFace::Regular);
        // The width the row would have with this word added; the joining space counts only when
        // the row already holds something.
        const u64 joined = row.empty() ? word_units : row_units + space_units + word_units;
        if (fits(joined, kRowPx, limit)) {
            if (!row.empty())
                row += ' ';
            row += word;
            row_units = joined;
            continue;
        }
        if (!row.empty() && !finish())
            break;
        if (fits(word_units, kRowPx, limit)) {
            row = std::string(word);
            row_units = word_units;
            continue;
        }
        // Too wide for any row: character by character.
        for (usize i = 0; i < word.size();) {
            const Decoded d = decode(word, i);
            const u64 units = speech_glyph_advance(d.cp, SpeechFace::Regular);
            // An empty row takes a character even if it is wider than the limit, so the loop
            // advances at any box width. The break leaves only this loop; `cut` then ends the
            // outer one.
            if (!row.empty() && !fits(row_units + units, kRowPx, limit) && !finish())
                break;
            row.append(word.substr(i, d.bytes));
            row_units += units;
            i += d.bytes;
        }
    }
    if (!cut && !row.empty())
        rows.push_back(row);
    if (cut) {
        std::string& last = rows.back();
        const u64 ellipsis = speech_glyph_advance(kEllipsis, SpeechFace::Regular);
        // Room for the ellipsis is made first, by dropping whole characters. If nothing is left,
        // the row is the ellipsis alone.
        while (!last.empty() && !fits(speech_text_units(last, SpeechFace::Regular) + ellipsis, kRowPx, limit))
            drop_last_char(last);
        while (!last.empty() && last.back() == ' ')
            last.pop_back();
        append_utf8(last, kEllipsis);
    }

    // The box shrinks to its widest row or name tag but not below this minimum: empty text without
    // a tag gives 40 + 24 = 64 pixels.
    u64 widest = kBoxMinPx;
    for (usize i = 0; i < rows.size(); ++i) {
        const u64 px = ceil_px(speech_text_units(rows[i], SpeechFace::Regular), kRowPx);
        widest = px > widest ? px : widest;
        if (i > 0)
            w.rows += '\r';
        w.rows += rows[i];
    }
    const u64 name_px = ceil_px(speech_text_units(w.name_tag, SpeechFace::Bold), kNamePx);
    widest = name_px > widest ? name_px : widest;
    w.row_count = rows.empty() ? 1 : rows.size();
    w.name_height = w.name_tag.empty() ? 0.0f : static_cast<float>(kNameHeight);
    w.box_width = static_cast<float>(widest + kBoxPadding);
    // rows × 20 × 1.17 + name height + 24, in tenths of a pixel, rounded up.
    const u64 tenths = w.row_count * 234 + (w.name_tag.empty() ? 0 : kNameHeight * 10) + 240;
    w.box_height = static_cast<float>((tenths + 9) / 10);
    return w;
}

} // namespace ormel
