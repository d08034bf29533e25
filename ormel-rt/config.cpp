/*
 * Reads and writes a small line-based settings format and turns setting texts into typed values.
 * Text becomes a flat list of lower-cased `section.key` entries plus a list of line errors; a bad
 * line doesn't stop the reading. Lookups let a later entry override an earlier one, so appending
 * one list to another layers settings. The writer groups the list back into sections with quoted
 * values. The typed readers work on a value's text alone and answer with no value or an error when
 * it doesn't fit; floats are rounded with exact big-integer arithmetic.
 */
#include "ormel-rt/config.h"

#include <bit>

#include "ormel-rt/fatal.h"
#include "ormel-rt/pad/buttons.h"

namespace ormel {

// ---------------------------------------------------------------------------
// Text helpers

namespace {

// Lies above the Unicode range, so it equals no real character and trimming stops at it.
constexpr char32_t kNoChar = 0xFFFFFFFF;

// Decodes the character at `i`; `*len` gets its length. Invalid bytes give kNoChar
// with length 1 so that callers treat them as ordinary text.
char32_t decode_at(std::string_view s, usize i, usize* len) {
    // Plain char may be signed; the cast keeps bytes from 0x80 up positive for the range tests.
    auto b = [&](usize k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    *len = 1;
    if (c < 0x80)
        return c;
    usize n;
    char32_t cp;
    char32_t min;
    // The lead byte gives the length, the first payload bits and the smallest value that needs
    // this length. C3 A9 starts with 3, and the next byte makes it 3 * 64 + 0x29 = 0xE9.
    if ((c & 0xE0) == 0xC0) {
        n = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return kNoChar;
    }
    if (i + n > s.size())
        return kNoChar;
    for (usize k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return kNoChar;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Refuses values written with more bytes than they need, such as C0 80 for 0, as well as
    // values past the Unicode range and surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kNoChar;
    *len = n;
    return cp;
}

std::string_view trim_start(std::string_view s) {
    usize i = 0;
    while (i < s.size()) {
        usize n;
        if (!is_white_space(decode_at(s, i, &n)))
            break;
        i += n;
    }
    return s.substr(i);
}

std::string_view trim_end(std::string_view s) {
    usize end = s.size();
    while (end > 0) {
        usize start = end - 1;
        // Steps back over at most three continuation bytes to find where the last character
        // starts.
        while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80)
            --start;
        usize n;
        char32_t cp = decode_at(s, start, &n);
        // If the character decoded at `start` doesn't reach `end`, the tail is malformed and stays
        // as ordinary text.
        if (start + n != end || !is_white_space(cp))
            break;
        end = start;
    }
    return s.substr(0, end);
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Leaves bytes outside A-Z alone, so multi-byte characters pass through unchanged and compare
// exactly.
char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool is_white_space(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

// The result is a view into `text` and is valid no longer than it.
std::string_view trim_white_space(std::string_view text) { return trim_end(trim_start(text)); }

bool eq_ignore_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (usize i = 0; i < a.size(); ++i)
        if (lower_ascii(a[i]) != lower_ascii(b[i]))
            return false;
    return true;
}

std::string to_ascii_lowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = lower_ascii(c);
    return out;
}

// ---------------------------------------------------------------------------
// Reader

namespace {

constexpr std::string_view kErrArrayOfTables = "arrays of tables (`[[...]]`) are not supported";
constexpr std::string_view kErrHeaderNoClose = "section header without `]`";
constexpr std::string_view kErrAfterHeader = "unexpected text after the section header";
constexpr std::string_view kErrBadSection = "bad section name";
constexpr std::string_view kErrNoEquals = "expected `key = value`";
constexpr std::string_view kErrBadKey = "bad key (use letters, digits, `_`, `-` and `.`)";
constexpr std::string_view kErrUnknownEscape = "unknown escape (use \\\" \\\\ \\n \\t)";
constexpr std::string_view kErrNoCloseDouble = "string without a closing `\"`";
constexpr std::string_view kErrNoCloseSingle = "string without a closing `'`";
constexpr std::string_view kErrAfterQuote = "unexpected text after the closing quote";
constexpr std::string_view kErrMissingValue = "missing value";
constexpr std::string_view kErrArrayValue = "arrays and inline tables are not supported";

// Limits how many layers of quoting are taken off one value.
constexpr int kMaxUnwrapRounds = 16;

// What may follow a closing quote: nothing or a comment.
bool only_comment_left(std::string_view rest) {
    rest = trim_white_space(rest);
    return rest.empty() || rest[0] == '#';
}

ConfigValueParse value_error(std::string_view message) { return ConfigValueParse{{}, message}; }

} // namespace

// Refuses empty parts: "a.b" passes, while ".a", "a." and "a..b" fail. Names read from a file can
// therefore be joined and split at points without producing an empty piece.
bool valid_config_name(std::string_view name) {
    if (name.empty() || name.front() == '.' || name.back() == '.')
        return false;
    char prev = 0;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c) || c == '_' || c == '-' || c == '.';
        if (!ok || (c == '.' && prev == '.'))
            return false;
        prev = c;
    }
    return true;
}

// The first character chooses the form: double quotes with escapes, single quotes taken literally,
// or a bare value. Leading blanks must already be gone, or a quoted value would be read as a bare
// one.
ConfigValueParse parse_config_value(std::string_view text) {
    if (!text.empty() && text[0] == '"') {
        std::string out;
        for (usize i = 1; i < text.size(); ++i) {
            char c = text[i];
            // An escaped quote never gets here, because the escape branch steps over it; this one
            // closes the string.
            if (c == '"') {
                if (!only_comment_left(text.substr(i + 1)))
                    return value_error(kErrAfterQuote);
                return ConfigValueParse{std::move(out), {}};
            }
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            // Moves on to the escaped character. A text that ends right after the backslash is
            // reported as a bad escape, not as a missing quote.
            if (++i == text.size())
                return value_error(kErrUnknownEscape);
            switch (text[i]) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case 'n': out.push_back('\n'); break;
            case 't': out.push_back('\t'); break;
            default: return value_error(kErrUnknownEscape);
            }
        }
        return value_error(kErrNoCloseDouble);
    }
    if (!text.empty() && text[0] == '\'') {
        // No escapes here: the next single quote closes the string, and a backslash is an ordinary
        // character.
        usize close = text.find('\'', 1);
        if (close == std::string_view::npos)
            return value_error(kErrNoCloseSingle);
        if (!only_comment_left(text.substr(close + 1)))
            return value_error(kErrAfterQuote);
        return ConfigValueParse{std::string(text.substr(1, close - 1)), {}};
    }
    // A `#` ends a bare value even without a blank before it, so `a#b` gives `a`. Without a `#`,
    // find returns npos and substr takes the whole text.
    std::string_view bare = trim_white_space(text.substr(0, text.find('#')));
    if (bare.empty())
        return value_error(kErrMissingValue);
    // A value that really starts with a bracket or brace has to be quoted.
    if (bare[0] == '[' || bare[0] == '{')
        return value_error(kErrArrayValue);
    return ConfigValueParse{std::string(bare), {}};
}

// Takes off quoting nested inside a value that has already been parsed. It ends when the text no
// longer looks quoted, doesn't parse or stops changing, and keeps the last good text: `'tis` has
// no closing quote and stays as it is.
std::string unwrap_config_value(std::string value) {
    for (int round = 0; round < kMaxUnwrapRounds; ++round) {
        ConfigValueParse again;
        if (!value.empty() && (value[0] == '"' || value[0] == '\'')) {
            again = parse_config_value(value);
        } else if (!value.empty() && value[0] == '\\' && value.find("\\\"") != std::string::npos) {
            // The text `\"on\"` has escaped quotes but no outer pair. Adding one lets the parser
            // resolve the escapes to `"on"`, and the next round takes off those quotes and leaves
            // `on`.
            std::string quoted;
            quoted.reserve(value.size() + 2);
            quoted.push_back('"');
            quoted.append(value);
            quoted.push_back('"');
            again = parse_config_value(quoted);
        } else {
            break;
        }
        if (!again.ok() || again.value == value)
            break;
        value = std::move(again.value);
    }
    return value;
}

namespace {

// One physical line (CR LF and a final line without LF already split off).
void read_line(std::string_view raw, usize line_no, std::string& section, ConfigParse& out) {
    // Records the message and nothing else: a failing line adds no entry, and a failing header
    // leaves `section` as it was, so the keys below it still join the previous section.
    auto fail = [&](std::string_view message) { out.errors.push_back({line_no, std::string(message)}); };

    // A byte order mark may stand before the first character; blanks next to it are
    // still blanks, so a "BOM, blank, # comment" line stays a comment.
    std::string_view line = trim_white_space(raw);
    while (starts_with(line, kByteOrderMark))
        line = trim_start(line.substr(kByteOrderMark.size()));

    if (line.empty() || line[0] == '#')
        return;

    if (line[0] == '[') {
        if (line.size() > 1 && line[1] == '[')
            return fail(kErrArrayOfTables);
        // The first `]` closes the header; what follows it may only be a comment.
        usize close = line.find(']');
        if (close == std::string_view::npos)
            return fail(kErrHeaderNoClose);
        if (!only_comment_left(line.substr(close + 1)))
            return fail(kErrAfterHeader);
        std::string_view name = trim_white_space(line.substr(1, close - 1));
        if (!valid_config_name(name))
            return fail(kErrBadSection);
        // Stored in lower case because the section functions compare key prefixes exactly.
        section = to_ascii_lowercase(name);
        return;
    }

    // Splits at the first `=`, so `a = b=c` gives key `a` and value `b=c`.
    usize eq = line.find('=');
    if (eq == std::string_view::npos)
        return fail(kErrNoEquals);
    std::string_view key = trim_white_space(line.substr(0, eq));
    if (!valid_config_name(key))
        return fail(kErrBadKey);
    // The trim gives the value parser the opening quote, if there is one, as its first character.
    ConfigValueParse value = parse_config_value(trim_white_space(line.substr(eq + 1)));
    if (!value.ok())
        return fail(value.error);

    // Under `[pad]`, `Host` becomes `pad.host`. Before any header, `debug` becomes `ormel.debug`,
    // while a key with a point, such as `pad.host`, is already complete.
    std::string full;
    if (!section.empty()) {
        full.reserve(section.size() + 1 + key.size());
        full.append(section).push_back('.');
    } else if (key.find('.') == std::string_view::npos) {
        full = "ormel.";
    }
    full.append(to_ascii_lowercase(key));
    out.doc.entries.push_back({std::move(full), unwrap_config_value(std::move(value.value))});
}

} // namespace

// Feeds the lines in order to read_line, carrying the current section from one to the next. Blank
// and comment lines count too, so error numbers match the text, starting at 1.
ConfigParse parse_config_text(std::string_view text) {
    ConfigParse out;
    std::string section;
    usize line_no = 0;
    usize pos = 0;
    while (pos < text.size()) {
        usize lf = text.find('\n', pos);
        usize end = lf == std::string_view::npos ? text.size() : lf;
        std::string_view line = text.substr(pos, end - pos);
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        read_line(line, ++line_no, section, out);
        // A text that ends in LF puts `pos` at its end here, so no extra empty line is read.
        pos = lf == std::string_view::npos ? text.size() : lf + 1;
    }
    return out;
}

std::string ConfigLineError::display() const { return format("line {}: {}", line, message); }

void ConfigLineError::fmt_display(TextSink& sink) const { format_to(sink, "line {}: {}", line, message); }

// ---------------------------------------------------------------------------
// Document and lookups

std::optional<std::string_view> config_get(std::span<const ConfigEntry> entries, std::string_view key) {
    // Searches from the back so that the latest entry for a key wins. The answer is a view into
    // that entry and lasts until the entry changes or goes away.
    for (usize i = entries.size(); i-- > 0;)
        if (eq_ignore_ascii_case(entries[i].key, key))
            return std::string_view(entries[i].value);
    return std::nullopt;
}

// Takes the key as a full name: it is lower-cased for the exact comparisons elsewhere, but gets no
// prefix and no check.
void config_push(ConfigDoc& doc, std::string_view key, std::string_view value) {
    doc.entries.push_back({to_ascii_lowercase(key), std::string(value)});
}

// The entries of `other` land behind those of `doc` and so override them in lookups. The two must
// be different documents, since the loop reads one list while it grows the other.
void config_append(ConfigDoc& doc, ConfigDoc&& other) {
    doc.entries.reserve(doc.entries.size() + other.entries.size());
    for (ConfigEntry& e : other.entries)
        doc.entries.push_back(std::move(e));
    other.entries.clear();
}

// Collects the keys at any depth below the section, whose name must be in the same case as the
// stored keys. A repeated key keeps its first place but takes its last value: a=1, b=2, a=3 gives
// a=3, b=2.
std::vector<ConfigPair> config_section_keys(std::span<const ConfigEntry> entries, std::string_view section) {
    std::vector<ConfigPair> out;
    for (const ConfigEntry& e : entries) {
        std::string_view key = e.key;
        // The size test comes first so that the index after the prefix exists. The point test
        // keeps section `pad` from matching `padding.x`.
        if (key.size() <= section.size() || !starts_with(key, section) || key[section.size()] != '.')
            continue;
        std::string_view name = key.substr(section.size() + 1);
        bool seen = false;
        for (ConfigPair& p : out) {
            if (p.name == name) {
                p.value = e.value;
                seen = true;
                break;
            }
        }
        if (!seen)
            out.push_back({std::string(name), e.value});
    }
    return out;
}

std::vector<ConfigPair> config_direct_children(std::span<const ConfigEntry> entries, std::string_view section) {
    std::vector<ConfigPair> pairs = config_section_keys(entries, section);
    std::vector<ConfigPair> out;
    // For section `a`, the key `a.b` is a direct child; `a.b.c` is not, because it belongs to
    // section `a.b`.
    for (ConfigPair& p : pairs)
        if (p.name.find('.') == std::string::npos)
            out.push_back(std::move(p));
    return out;
}

namespace {
std::string_view section_of(std::string_view key) {
    // Splits at the last point, so `a.b.c` lies in `a.b`. A key without a point gives an empty
    // section.
    usize dot = key.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : key.substr(0, dot);
}
} // namespace

// Lists sections in order of first appearance. Keys without a point add an empty name to the list,
// which the writer skips.
std::vector<std::string> config_sections(std::span<const ConfigEntry> entries) {
    std::vector<std::string> out;
    for (const ConfigEntry& e : entries) {
        std::string_view s = section_of(e.key);
        bool seen = false;
        for (const std::string& have : out)
            if (have == s) {
                seen = true;
                break;
            }
        if (!seen)
            out.emplace_back(s);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Writer

namespace {

// Values are written in double quotes with the escapes that parse_config_value understands, so a
// `#`, a quote or an outer blank reads back as part of the value.
void write_pair(std::string& out, std::string_view name, std::string_view value) {
    out.append(name).append(" = \"");
    for (char c : value) {
        switch (c) {
        case '\t': out.append("\\t"); break;
        case '\n': out.append("\\n"); break;
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        // The reader has no escape for a carriage return, so it is dropped.
        case '\r': break;
        default: out.push_back(c);
        }
    }
    out.append("\"\n");
}

} // namespace

std::string write_config_text(std::span<const ConfigEntry> entries) {
    std::string out;
    // Keys without a point belong to no section; a header "[]" would not read back,
    // so they go first, where a key without a header stands.
    std::vector<ConfigPair> loose;
    for (const ConfigEntry& e : entries) {
        if (e.key.find('.') != std::string::npos)
            continue;
        bool seen = false;
        for (ConfigPair& p : loose)
            if (p.name == e.key) {
                p.value = e.value;
                seen = true;
            }
        if (!seen)
            loose.push_back({e.key, e.value});
    }
    for (const ConfigPair& p : loose)
        write_pair(out, p.name, p.value);

    // Blocks are separated by a blank line, but none opens the text.
    bool first_block = loose.empty();
    for (const std::string& section : config_sections(entries)) {
        if (section.empty())
            continue;
        if (!first_block)
            out.push_back('\n');
        first_block = false;
        out.append("[").append(section).append("]\n");
        // Just the direct children go here; deeper keys appear under their own section's header.
        // Repeated keys are already merged to the last value, in agreement with config_get.
        for (const ConfigPair& p : config_direct_children(entries, section))
            write_pair(out, p.name, p.value);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Value readers

std::optional<bool> parse_config_bool(std::string_view text) {
    std::string t = to_ascii_lowercase(trim_white_space(text));
    if (t == "1" || t == "on" || t == "yes" || t == "true")
        return true;
    if (t == "0" || t == "no" || t == "off" || t == "false")
        return false;
    return std::nullopt;
}

// Reads decimal or `0x` hexadecimal with `_` allowed between digits: `1_000` gives 1000 and `0x1F`
// gives 31. The prefix is looked for before the plus sign, so `+0x10` is read as decimal and fails
// at `x`. A minus sign fails as well.
std::optional<u64> parse_config_int(std::string_view text) {
    std::string_view t = trim_white_space(text);
    u64 base = 10;
    if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    }
    std::string digits;
    digits.reserve(t.size());
    for (char c : t)
        if (c != '_')
            digits.push_back(c);
    std::string_view d = digits;
    if (!d.empty() && d[0] == '+')
        d.remove_prefix(1);
    // Catches texts with no digits at all, such as a lone `0x`, `_` or `+`.
    if (d.empty())
        return std::nullopt;
    u64 value = 0;
    for (char c : d) {
        int v = base == 16 ? hex_digit(c) : (is_digit(c) ? c - '0' : -1);
        if (v < 0)
            return std::nullopt;
        // A number past 64 bits is refused, not wrapped: 18446744073709551615 is the largest
        // accepted.
        if (__builtin_mul_overflow(value, base, &value) || __builtin_add_overflow(value, static_cast<u64>(v), &value))
            return std::nullopt;
    }
    return value;
}

namespace {

// An unsigned integer of fixed capacity, little-endian 32-bit limbs. Big enough for
// every number the float reader builds (about 620 bits at most).
class BigNum {
public:
    // 40 limbs hold 1280 bits; growth beyond that is stopped by the checks in push and shift_left.
    static constexpr usize kLimbs = 40;

    // Zero is stored as size 0. The highest limb in use is nonzero in every other number, and
    // bit_length and compare depend on that.
    void set_small(u32 v) {
        size_ = v ? 1 : 0;
        limbs_[0] = v;
    }

    // On zero the loop does nothing and `add` becomes the first limb, so leading zero digits leave
    // it zero. `m` must not be 0, which would leave zero limbs at the top.
    void mul_add_small(u32 m, u32 add) {
        u64 carry = add;
        for (usize i = 0; i < size_; ++i) {
            // The largest product of two limbs plus the largest carry still fits 64 bits.
            u64 t = static_cast<u64>(limbs_[i]) * m + carry;
            limbs_[i] = static_cast<u32>(t);
            carry = t >> 32;
        }
        if (carry)
            push(static_cast<u32>(carry));
    }

    void mul_pow10(u64 n) {
        // 10^9 is the largest power of ten that fits a limb, so 10^20 takes two such steps and
        // then a factor of 100.
        for (; n >= 9; n -= 9)
            mul_add_small(1000000000u, 0);
        static constexpr u32 kPow10[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
        if (n)
            mul_add_small(kPow10[n], 0);
    }

    void shift_left(usize bits) {
        if (size_ == 0 || bits == 0)
            return;
        usize words = bits / 32;
        unsigned rest = static_cast<unsigned>(bits % 32);
        // Asks for room for a carry limb before it is known whether one is needed.
        ORMEL_VERIFY(size_ + words + 1 <= kLimbs);
        // Skipped for whole-limb shifts, since `v >> 32` on a 32-bit value is undefined.
        if (rest) {
            u32 carry = 0;
            for (usize i = 0; i < size_; ++i) {
                u32 v = limbs_[i];
                limbs_[i] = (v << rest) | carry;
                carry = v >> (32 - rest);
            }
            if (carry)
                limbs_[size_++] = carry;
        }
        if (words) {
            // Runs from the top down so that no limb is overwritten before it has been moved.
            for (usize i = size_; i-- > 0;)
                limbs_[i + words] = limbs_[i];
            for (usize i = 0; i < words; ++i)
                limbs_[i] = 0;
            size_ += words;
        }
    }

    usize bit_length() const {
        if (size_ == 0)
            return 0;
        // For the limbs {0, 1}, the value 2^32, this gives 32 + 1 = 33.
        return (size_ - 1) * 32 + static_cast<usize>(32 - std::countl_zero(limbs_[size_ - 1]));
    }

    bool is_zero() const { return size_ == 0; }

    int compare(const BigNum& o) const {
        // With no zero limbs at the top, the number with more limbs is the larger one.
        if (size_ != o.size_)
            return size_ < o.size_ ? -1 : 1;
        for (usize i = size_; i-- > 0;)
            if (limbs_[i] != o.limbs_[i])
                return limbs_[i] < o.limbs_[i] ? -1 : 1;
        return 0;
    }

    // *this -= o; needs *this >= o.
    void subtract(const BigNum& o) {
        u64 borrow = 0;
        for (usize i = 0; i < size_; ++i) {
            // Held in 64 bits, because a full limb plus the borrow would wrap in 32.
            u64 rhs = (i < o.size_ ? o.limbs_[i] : 0) + borrow;
            u64 lhs = limbs_[i];
            borrow = lhs < rhs ? 1 : 0;
            limbs_[i] = static_cast<u32>(lhs - rhs);
        }
        ORMEL_VERIFY(borrow == 0);
        trim();
    }

private:
    void push(u32 v) {
        ORMEL_VERIFY(size_ < kLimbs);
        limbs_[size_++] = v;
    }
    void trim() {
        while (size_ > 0 && limbs_[size_ - 1] == 0)
            --size_;
    }

    u32 limbs_[kLimbs]{};
    usize size_ = 0;
};

// Significant digits kept; the longest decimal expansion of a point halfway between
// two floats has 113, so everything after 128 can only act as a sticky bit.
constexpr usize kMaxDigits = 128;

// The digits are values 0 to 9, not characters, and those from `count` on are not set. Zero has a
// count of 0 and still keeps its sign.
struct DecimalText {
    bool negative = false;
    u8 digits[kMaxDigits];
    usize count = 0;       // significant digits, no leading or trailing zeros
    i64 exponent = 0;      // value = digits * 10^exponent (+ a tail when `inexact`)
    bool inexact = false;  // nonzero digits were dropped after the kept ones
};

// Optional sign, digits with an optional point (at least one digit), optional
// exponent with at least one digit; nothing else.
bool read_decimal(std::string_view s, DecimalText& d) {
    usize i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        d.negative = s[i] == '-';
        ++i;
    }
    bool any_digit = false;
    // Adds one digit and keeps the exponent in step. "12.50" gives the digits 1 2 5 0 with
    // exponent -2, which the final strip turns into 1 2 5 with -1.
    auto take = [&](char c, bool fraction) {
        any_digit = true;
        u8 v = static_cast<u8>(c - '0');
        // A leading zero is not stored, but after the point it still shifts the value: 0.05
        // becomes the digit 5 with exponent -2.
        if (d.count == 0 && v == 0) {
            if (fraction)
                --d.exponent;
        } else if (d.count < kMaxDigits) {
            d.digits[d.count++] = v;
            if (fraction)
                --d.exponent;
        } else {
            // Past the limit, a dropped integer digit still makes the number ten times larger,
            // while a dropped fraction digit changes nothing but the tail flag.
            d.inexact |= v != 0;
            if (!fraction)
                ++d.exponent;
        }
    };
    for (; i < s.size() && is_digit(s[i]); ++i)
        take(s[i], false);
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && is_digit(s[i]); ++i)
            take(s[i], true);
    // Refuses a sign or a point with no digit beside it; "5." and ".5" pass.
    if (!any_digit)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool exp_negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            exp_negative = s[i] == '-';
            ++i;
        }
        if (i == s.size() || !is_digit(s[i]))
            return false;
        // Far beyond the float range either way; saturating keeps the sums small.
        constexpr i64 kExponentCap = 1000000000;
        i64 e = 0;
        // Digits beyond the cap are still consumed so that the end-of-text check works; e stays
        // below 10^10.
        for (; i < s.size() && is_digit(s[i]); ++i)
            if (e < kExponentCap)
                e = e * 10 + (s[i] - '0');
        d.exponent += exp_negative ? -e : e;
    }
    if (i != s.size())
        return false;
    // Dropping trailing zeros keeps the big numbers small: 1000 becomes the digit 1 with exponent
    // 3.
    while (d.count > 0 && d.digits[d.count - 1] == 0) {
        --d.count;
        ++d.exponent;
    }
    return true;
}

constexpr u32 kInfinityBits = 0x7F800000;

// The float nearest to the decimal (ties to even), as bits; exact arithmetic only.
u32 round_to_float_bits(const DecimalText& d) {
    u32 sign = d.negative ? 0x80000000u : 0;
    // Zero keeps its sign, so "-0" gives negative zero.
    if (d.count == 0)
        return sign;
    // The value lies in [10^lead, 10^(lead+1)).
    i64 lead = d.exponent + static_cast<i64>(d.count) - 1;
    if (lead > 38)
        return sign | kInfinityBits; // at least 1e39, above the largest float
    if (lead < -46)
        return sign; // below 1e-46, less than half the smallest float

    // The value is held as the exact fraction num / den. A negative exponent multiplies the
    // denominator instead of dividing, so nothing is lost: 12.5 becomes 125 / 10.
    BigNum num;
    BigNum den;
    num.set_small(0);
    for (usize i = 0; i < d.count; ++i)
        num.mul_add_small(10, d.digits[i]);
    den.set_small(1);
    if (d.exponent >= 0)
        num.mul_pow10(static_cast<u64>(d.exponent));
    else
        den.mul_pow10(static_cast<u64>(-d.exponent));

    // Scale so that q = floor(num / den / 2^b) holds 25 bits: 24 of the significand and
    // the rounding bit. The significand's unit 2^(b+1) can't go below 2^-149.
    i64 b = static_cast<i64>(num.bit_length()) - static_cast<i64>(den.bit_length()) - 25;
    // Near zero the unit stops shrinking, so q gets fewer bits and the result loses precision as
    // subnormal floats do.
    if (b < -150)
        b = -150;
    // The power of two goes to whichever side keeps both numbers whole. For 12.5, the lengths 7
    // and 4 give b = -22, so the numerator is shifted left by 22.
    if (b >= 0)
        den.shift_left(static_cast<usize>(b));
    else
        num.shift_left(static_cast<usize>(-b));

    // The quotient is below 2^26: long division one bit at a time.
    u32 q = 0;
    for (int bit = 26; bit >= 0; --bit) {
        // The shift works on a copy, since the next bit needs the unshifted denominator. What
        // remains in `num` after the loop is the remainder.
        BigNum t = den;
        t.shift_left(static_cast<usize>(bit));
        if (num.compare(t) >= 0) {
            num.subtract(t);
            q |= 1u << bit;
        }
    }
    // A remainder or dropped digits mean that the true value lies above q, which settles what
    // would otherwise look like a tie.
    bool sticky = !num.is_zero() || d.inexact;
    // Bit lengths give the ratio only to within a factor of two, so q can have 26 bits. The extra
    // low bit moves into `sticky`: for 12.5, q goes from 52428800 to 26214400 and b to -21.
    if (q >= (1u << 25)) {
        sticky |= (q & 1) != 0;
        q >>= 1;
        ++b;
    }

    u32 m = q >> 1;
    bool round = (q & 1) != 0;
    // An exact half goes to the even neighbour. 16777217 has m = 8388608, which is even, and
    // rounds down to 16777216; 16777219 has the odd m = 8388609 and rounds up to 16777220.
    if (round && (sticky || (m & 1)))
        ++m;
    i64 unit = b + 1;
    // Rounding up can carry into a 25th bit; halving m and raising the unit keeps the value the
    // same.
    if (m == (1u << 24)) {
        m >>= 1;
        ++unit;
    }
    // A subnormal that rounds up to exactly 2^23 doesn't stop here; it goes on and gets exponent
    // field 1, the smallest normal float.
    if (m < (1u << 23))
        return sign | m; // subnormal (unit is 2^-149 here)
    i64 biased = unit + 23 + 127;
    // Catches what the early range test lets through: 3.5e38 has lead 38 but is above the largest
    // float.
    if (biased >= 255)
        return sign | kInfinityBits;
    // The leading bit of m is implied by the format, so it is taken off. For 12.5, m = 13107200
    // and unit = -20 give the exponent field 130 and the bits 0x41480000.
    return sign | (static_cast<u32>(biased) << 23) | (m - (1u << 23));
}

} // namespace

std::optional<float> parse_config_float(std::string_view text, float minimum, float maximum) {
    DecimalText d;
    if (!read_decimal(trim_white_space(text), d))
        return std::nullopt;
    u32 bits = round_to_float_bits(d);
    // Overflow is refused, not clamped to `maximum`.
    if ((bits & kInfinityBits) == kInfinityBits)
        return std::nullopt;
    float value = std::bit_cast<float>(bits);
    // Both bounds are included and compared after rounding, so a decimal slightly above `maximum`
    // that rounds to it is accepted. Written this way round, a NaN bound refuses the value.
    if (!(minimum <= value && value <= maximum))
        return std::nullopt;
    return value;
}

// ---------------------------------------------------------------------------
// Pad chords

namespace {

// Compared before the buttons, so a trigger gets its own error and not "unknown button".
constexpr std::string_view kTriggerNames[] = {"LT", "RT", "L2", "R2", "LeftTrigger", "RightTrigger"};

// The part without blanks, `-` and `_`, so "left stick" and "Left_Stick" read alike.
std::string squeeze_name(std::string_view part) {
    std::string out;
    for (usize i = 0; i < part.size();) {
        usize n;
        char32_t cp = decode_at(part, i, &n);
        // Works on whole characters, so wide blanks go too. Invalid bytes are kept, and the name
        // then has to match with them in it.
        if (!is_white_space(cp) && cp != '-' && cp != '_')
            out.append(part.substr(i, n));
        i += n;
    }
    return out;
}

// Answers 0 for an unknown name. Empty cells in the name table are skipped, or the empty part in
// "A+" would match one.
u16 button_mask(std::string_view name) {
    for (const PadChordName& row : kPadChordNames)
        for (std::string_view n : row.names)
            if (!n.empty() && eq_ignore_ascii_case(n, name))
                return row.bit;
    return 0;
}

} // namespace

std::string_view pad_chord_error_text(PadChordError error) {
    switch (error) {
    case PadChordError::UnknownButton:
        return "unknown button (use A B X Y LB RB L3 R3 View Menu DPadUp/Down/Left/Right)";
    case PadChordError::Trigger: return "triggers (LT / RT) can't be in a chord";
    case PadChordError::NamedTwice: return "a button is named twice";
    case PadChordError::TooFewButtons: return "a chord needs at least two buttons";
    }
    return {};
}

// Checks the parts from left to right and reports the first problem. An empty text is one empty
// part and so an unknown button; "A" alone is too few.
PadChordParse parse_pad_chord(std::string_view text) {
    auto fail = [](PadChordError e) { return PadChordParse{0, e}; };
    u16 chord = 0;
    usize parts = 0;
    for (usize pos = 0;; ++parts) {
        usize plus = text.find('+', pos);
        usize end = plus == std::string_view::npos ? text.size() : plus;
        std::string name = squeeze_name(trim_white_space(text.substr(pos, end - pos)));
        for (std::string_view t : kTriggerNames)
            if (eq_ignore_ascii_case(t, name))
                return fail(PadChordError::Trigger);
        u16 mask = button_mask(name);
        if (mask == 0)
            return fail(PadChordError::UnknownButton);
        // Names in the same table row share one bit, so a button given under two different names
        // is caught as well.
        if (chord & mask)
            return fail(PadChordError::NamedTwice);
        chord |= mask;
        if (plus == std::string_view::npos) {
            // The break skips the loop's own increment, so the last part is counted here.
            ++parts;
            break;
        }
        pos = plus + 1;
    }
    if (parts < 2)
        return fail(PadChordError::TooFewButtons);
    return PadChordParse{chord, std::nullopt};
}

} // namespace ormel
