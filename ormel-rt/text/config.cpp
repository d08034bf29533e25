/*
 * Turns settings text into an ordered list of entries with full lower-case keys, answers lookups
 * over that list, and writes it back as text grouped by section. Reading goes one line at a time:
 * the current section name is carried from line to line, the value is read and freed of extra
 * quoting, and the result becomes either an entry or a recorded error. Duplicates stay in the
 * list, so each lookup and the writer settle them themselves, and the last value wins. Values
 * remain text until a caller passes them to the bool or integer reader at the end.
 */
#include "ormel-rt/text/config.h"

#include <algorithm>

#include "ormel-rt/text/text_index.h"

namespace ormel {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// substr clamps to the length of `s`, so a text shorter than the prefix compares unequal instead
// of being read past its end.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The -1 for any other character is what parse_config_int tests for to reject the whole number.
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

// ---------------------------------------------------------------------------
// Reader

namespace {

// ConfigValueParse keeps its error as a view, so these messages must live as long as the program.
// None may be empty, because an empty error means the value was read.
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

// A round that succeeds always gives a shorter text, so unwrapping would end without this bound;
// it limits the work spent on deeply nested quoting.
constexpr int kMaxUnwrapRounds = 16;

// What may follow a closing quote: nothing or a comment.
bool only_comment_left(std::string_view rest) {
    rest = trim_white_space(rest);
    return rest.empty() || rest[0] == '#';
}

ConfigValueParse value_error(std::string_view message) { return ConfigValueParse{{}, message}; }

} // namespace

// A name that passes holds no blank, `]`, `=` or `#`, so it can stand unquoted in a header or
// before an equals sign. `a.b` passes; `.a`, `a.` and `a..b` do not.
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

// The first character picks the form, so a blank before an opening quote would make the value a
// bare one. A `#` is text inside quotes but starts a comment in a bare value: `"a#b"` gives a#b,
// while `a#b` gives a.
ConfigValueParse parse_config_value(std::string_view text) {
    if (!text.empty() && text[0] == '"') {
        std::string out;
        for (usize i = 1; i < text.size(); ++i) {
            char c = text[i];
            if (c == '"') {
                if (!only_comment_left(text.substr(i + 1)))
                    return value_error(kErrAfterQuote);
                return ConfigValueParse{std::move(out), {}};
            }
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            // Steps onto the escaped character; a backslash at the very end of the text has none,
            // and is refused before text[i] would be read out of range.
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
    // A literal string has no escapes: 'C:\new' keeps its backslash, and the first apostrophe
    // after the opening one closes it. The search starts at 1, so `close` is at least 1 and ''
    // gives an empty value.
    if (!text.empty() && text[0] == '\'') {
        usize close = text.find('\'', 1);
        if (close == std::string_view::npos)
            return value_error(kErrNoCloseSingle);
        if (!only_comment_left(text.substr(close + 1)))
            return value_error(kErrAfterQuote);
        return ConfigValueParse{std::string(text.substr(1, close - 1)), {}};
    }
    // Without a `#`, find answers npos and substr takes the whole text. Quotes further inside a
    // bare value have no meaning, so `a "b#c"` is cut to `a "b`.
    std::string_view bare = trim_white_space(text.substr(0, text.find('#')));
    // Nothing after the equals sign is an error; an empty value has to be written as a pair of
    // quotes.
    if (bare.empty())
        return value_error(kErrMissingValue);
    if (bare[0] == '[' || bare[0] == '{')
        return value_error(kErrArrayValue);
    return ConfigValueParse{std::string(bare), {}};
}

// Each round removes one layer, until the text no longer looks quoted or no longer parses. For
// example, `"8"` with its quotes becomes 8 in the first round, and the second round stops because
// 8 starts with neither a quote nor a backslash.
std::string unwrap_config_value(std::string value) {
    for (int round = 0; round < kMaxUnwrapRounds; ++round) {
        ConfigValueParse again;
        if (!value.empty() && (value[0] == '"' || value[0] == '\'')) {
            again = parse_config_value(value);
        } else if (!value.empty() && value[0] == '\\' && value.find("\\\"") != std::string::npos) {
            // Here the outer quotes are gone but the escapes remain, as in \"8\". Putting quotes
            // around the text lets parse_config_value undo the escapes, giving "8", and the next
            // round takes off those quotes.
            std::string quoted;
            quoted.reserve(value.size() + 2);
            quoted.push_back('"');
            quoted.append(value);
            quoted.push_back('"');
            again = parse_config_value(quoted);
        } else {
            break;
        }
        // A text that only starts like a quoted string, such as `"a" b`, fails to parse and is
        // kept as it stands; the failure is not reported as a line error.
        if (!again.ok() || again.value == value)
            break;
        value = std::move(again.value);
    }
    return value;
}

namespace {

// One physical line (CR LF and a final line without LF already split off).
void read_line(std::string_view raw, usize line_no, std::string& section, ConfigParse& out) {
    // Only records the message: callers return right after it, so a faulty line adds no entry and
    // reading goes on with the next one.
    auto fail = [&](std::string_view message) { out.errors.push_back({line_no, std::string(message)}); };

    // A byte order mark may stand before the first character; blanks next to it are
    // still blanks, so a "BOM, blank, # comment" line stays a comment.
    std::string_view line = trim_white_space(raw);
    // Loops because several marks may stand in a row, with blanks between them.
    while (starts_with(line, kByteOrderMark))
        line = trim_start(line.substr(kByteOrderMark.size()));

    if (line.empty() || line[0] == '#')
        return;

    // `section` is assigned only after every check has passed. A faulty header therefore leaves
    // the earlier section in force, and the keys below it are filed there.
    if (line[0] == '[') {
        if (line.size() > 1 && line[1] == '[')
            return fail(kErrArrayOfTables);
        usize close = line.find(']');
        if (close == std::string_view::npos)
            return fail(kErrHeaderNoClose);
        if (!only_comment_left(line.substr(close + 1)))
            return fail(kErrAfterHeader);
        std::string_view name = trim_white_space(line.substr(1, close - 1));
        if (!valid_config_name(name))
            return fail(kErrBadSection);
        section = to_ascii_lowercase(name);
        return;
    }

    // The first equals sign splits the line, so later ones belong to the value: `path = a=b` gives
    // a=b. A comment sign before it ends up in the key and makes the key invalid.
    usize eq = line.find('=');
    if (eq == std::string_view::npos)
        return fail(kErrNoEquals);
    std::string_view key = trim_white_space(line.substr(0, eq));
    if (!valid_config_name(key))
        return fail(kErrBadKey);
    ConfigValueParse value = parse_config_value(trim_white_space(line.substr(eq + 1)));
    if (!value.ok())
        return fail(value.error);

    // Under [Pad], `Left.X` becomes pad.left.x. Before any header, `volume` becomes ormel.volume,
    // while `pad.x` already names its section and stays pad.x.
    std::string full;
    if (!section.empty()) {
        full.reserve(section.size() + 1 + key.size());
        full.append(section).push_back('.');
    } else if (key.find('.') == std::string_view::npos) {
        full = "ormel.";
    }
    full.append(to_ascii_lowercase(key));
    // The writer has no escape for CR and drops it, so a value keeps none: what is written
    // reads back the same (a CR between a backslash and a quote, dropped only on the
    // way back, would turn into one more layer of quoting).
    std::erase(value.value, '\r');
    out.doc.entries.push_back({std::move(full), unwrap_config_value(std::move(value.value))});
}

} // namespace

// `section` starts out empty and outlives each read_line call, which is how a header reaches the
// keys below it. An empty text gives neither entries nor errors.
ConfigParse parse_config_text(std::string_view text) {
    ConfigParse out;
    // At most one entry per line: a large text is not copied over and over as it grows.
    out.doc.entries.reserve(static_cast<usize>(std::count(text.begin(), text.end(), '\n')) + 1);
    std::string section;
    usize line_no = 0;
    usize pos = 0;
    while (pos < text.size()) {
        usize lf = text.find('\n', pos);
        usize end = lf == std::string_view::npos ? text.size() : lf;
        std::string_view line = text.substr(pos, end - pos);
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The number goes up for blank and comment lines too, so an error names the line as an
        // editor counts it.
        read_line(line, ++line_no, section, out);
        // Moves past the LF; a text that ends in one has no further empty line.
        pos = lf == std::string_view::npos ? text.size() : lf + 1;
    }
    return out;
}

std::string ConfigLineError::display() const { return format("line {}: {}", line, message); }

// Uses the same pattern as display, and the two must stay alike.
void ConfigLineError::fmt_display(TextSink& sink) const { format_to(sink, "line {}: {}", line, message); }

// ---------------------------------------------------------------------------
// Document and lookups

std::optional<std::string_view> config_get(std::span<const ConfigEntry> entries, std::string_view key) {
    // Walks from the back, so the first hit is the last entry with that key. The decrement inside
    // the test lets the unsigned index stop at 0 and handles an empty list.
    for (usize i = entries.size(); i-- > 0;)
        if (eq_ignore_ascii_case(entries[i].key, key))
            return std::string_view(entries[i].value);
    return std::nullopt;
}

void config_push(ConfigDoc& doc, std::string_view key, std::string_view value) {
    doc.entries.push_back({to_ascii_lowercase(key), std::string(value)});
}

void config_append(ConfigDoc& doc, ConfigDoc&& other) {
    doc.entries.reserve(doc.entries.size() + other.entries.size());
    for (ConfigEntry& e : other.entries)
        doc.entries.push_back(std::move(e));
    // The strings were moved out, so the emptied shells are dropped and `other` is left without
    // entries.
    other.entries.clear();
}

namespace {

// Looks `text` up in `index` over the texts `text_at` answers; when absent, `add`
// appends it to the list, at position `count`. Answers the position and whether
// the text was there before.
template <typename TextAt, typename Add>
std::pair<usize, bool> find_or_add(TextIndex& index, std::string_view text, usize count, const TextAt& text_at,
                                   const Add& add) {
    usize at = index.find_or_add(text, count, text_at);
    if (at != TextIndex::kAbsent)
        return {at, true};
    // `count` has to be the current size of the list, and `add` has to append exactly one item, or
    // positions from the index would no longer match the list that `text_at` reads.
    add();
    return {count, false};
}

// `pad.left.x` belongs to `pad.left`; a key without a point gives the empty name.
std::string_view section_of(std::string_view key) {
    usize dot = key.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : key.substr(0, dot);
}

} // namespace

std::vector<ConfigPair> config_section_keys(std::span<const ConfigEntry> entries, std::string_view section) {
    std::vector<ConfigPair> out;
    TextIndex names;
    // Goes through `out` on each call, so it stays valid when the vector grows and moves its
    // strings.
    auto name_at = [&](usize i) -> const std::string& { return out[i].name; };
    for (const ConfigEntry& e : entries) {
        std::string_view key = e.key;
        // The length test comes first so that key[section.size()] is in range. The point test
        // keeps `padding.x` out of section `pad`, while `pad.left.x` is taken in with the short
        // name `left.x`.
        if (key.size() <= section.size() || !starts_with(key, section) || key[section.size()] != '.')
            continue;
        std::string_view name = key.substr(section.size() + 1);
        auto [at, seen] = find_or_add(names, name, out.size(), name_at, [&] {
            out.push_back({std::string(name), e.value});
        });
        // Only the value is replaced and the pair keeps its place: a=1, b=2, a=3 gives a=3, b=2.
        if (seen)
            out[at].value = e.value;
    }
    return out;
}

std::vector<ConfigPair> config_direct_children(std::span<const ConfigEntry> entries, std::string_view section) {
    std::vector<ConfigPair> pairs = config_section_keys(entries, section);
    std::vector<ConfigPair> out;
    for (ConfigPair& p : pairs)
        if (p.name.find('.') == std::string::npos)
            out.push_back(std::move(p));
    return out;
}

// Keys without a point add the empty name to the result, once.
std::vector<std::string> config_sections(std::span<const ConfigEntry> entries) {
    std::vector<std::string> out;
    TextIndex seen;
    auto section_at = [&](usize i) -> const std::string& { return out[i]; };
    for (const ConfigEntry& e : entries) {
        std::string_view s = section_of(e.key);
        find_or_add(seen, s, out.size(), section_at, [&] { out.emplace_back(s); });
    }
    return out;
}

// Children are positions in `entries`, not copies, so the blocks are of use only while that list
// stays unchanged.
std::vector<ConfigBlock> config_blocks(std::span<const ConfigEntry> entries) {
    std::vector<ConfigBlock> blocks;
    TextIndex sections;
    auto section_at = [&](usize i) -> const std::string& { return blocks[i].section; };
    // Keys are indexed by the entry that brought each one first; a later entry with
    // the same key becomes the one whose value counts. The key hashes are taken
    // first, so the index can be read a few entries ahead.
    std::vector<u32> hashes;
    hashes.reserve(entries.size());
    for (const ConfigEntry& e : entries)
        hashes.push_back(TextIndex::hash(e.key));
    TextIndex keys;
    keys.reserve(entries.size());
    auto key_at = [&](usize i) -> const std::string& { return entries[i].key; };
    // Indexed by the first entry of a key, and holding the latest repeat, or kAbsent when there is
    // none. For pad.x, pad.y, pad.x the children are collected as 0 and 1, last[0] becomes 2, and
    // the closing loop turns them into 2 and 1.
    std::vector<usize> last(entries.size(), TextIndex::kAbsent);
    usize block = TextIndex::kAbsent;
    for (usize i = 0; i < entries.size(); ++i) {
        // The last few entries have nothing that far ahead to prefetch, and the test keeps the
        // read inside `hashes`.
        if (i + kTextIndexLookahead < entries.size())
            keys.prefetch(hashes[i + kTextIndexLookahead]);
        const ConfigEntry& e = entries[i];
        std::string_view section = section_of(e.key);
        // Entries of one section mostly come together.
        if (block == TextIndex::kAbsent || blocks[block].section != section)
            block = find_or_add(sections, section, blocks.size(), section_at, [&] {
                        blocks.push_back({std::string(section), {}});
                    }).first;
        // Its block with the empty section name has been made by now and stays without children;
        // write_config_text passes over it.
        if (e.key.find('.') == std::string::npos)
            continue; // a key without a point is no section's child
        // The position handed over is that of the entry, not a running count, because `key_at`
        // looks into `entries`. One index serves all sections, since equal full keys have equal
        // sections.
        usize first = keys.find_or_add(e.key, hashes[i], i, key_at);
        if (first != TextIndex::kAbsent)
            last[first] = i;
        else
            blocks[block].children.push_back(i);
    }
    for (ConfigBlock& b : blocks)
        for (usize& child : b.children)
            if (last[child] != TextIndex::kAbsent)
                child = last[child];
    return blocks;
}

// ---------------------------------------------------------------------------
// Writer

namespace {

// The escapes are exactly those parse_config_value undoes, so a new one has to be added in both
// places. The name is written as it is and must already be valid.
void write_pair(std::string& out, std::string_view name, std::string_view value) {
    out.append(name).append(" = \"");
    for (char c : value) {
        switch (c) {
        case '\t': out.append("\\t"); break;
        case '\n': out.append("\\n"); break;
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\r': break;
        default: out.push_back(c);
        }
    }
    out.append("\"\n");
}

} // namespace

// Sections appear in the order they are first met, which brings scattered entries together: a.x,
// b.y, a.z is written as x and z under [a], then y under [b].
std::string write_config_text(std::span<const ConfigEntry> entries) {
    std::string out;
    std::vector<ConfigBlock> blocks = config_blocks(entries);
    // Keys without a point belong to no section; a header "[]" would not read back,
    // so they go first, where a key without a header stands.
    std::vector<ConfigPair> loose;
    TextIndex loose_names;
    auto name_at = [&](usize i) -> const std::string& { return loose[i].name; };
    for (const ConfigEntry& e : entries) {
        // parse_config_text gives every key a point, so a key without one was added some other
        // way, for instance through config_push.
        if (e.key.find('.') != std::string::npos)
            continue;
        auto [at, seen] = find_or_add(loose_names, e.key, loose.size(), name_at, [&] {
            loose.push_back({e.key, e.value});
        });
        if (seen)
            loose[at].value = e.value;
    }
    for (const ConfigPair& p : loose)
        write_pair(out, p.name, p.value);

    // A blank line goes before each header except one that opens the text, so loose keys above
    // count as a block already written.
    bool first_block = loose.empty();
    for (const ConfigBlock& block : blocks) {
        if (block.section.empty())
            continue;
        if (!first_block)
            out.push_back('\n');
        first_block = false;
        out.append("[").append(block.section).append("]\n");
        for (usize i : block.children) {
            const ConfigEntry& e = entries[i];
            // A child's key is its section, a point and the short name, so skipping the section's
            // length plus one leaves the name: pad.left.x is written as x under [pad.left].
            write_pair(out, std::string_view(e.key).substr(block.section.size() + 1), e.value);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Value readers

std::optional<bool> parse_config_bool(std::string_view text) {
    // Blanks around the word and its case do not matter, so ` Yes ` is true; other texts, such as
    // 2 or an empty one, give none.
    std::string t = to_ascii_lowercase(trim_white_space(text));
    if (t == "1" || t == "on" || t == "yes" || t == "true")
        return true;
    if (t == "0" || t == "no" || t == "off" || t == "false")
        return false;
    return std::nullopt;
}

std::optional<u64> parse_config_int(std::string_view text) {
    std::string_view t = trim_white_space(text);
    u64 base = 10;
    // The prefix has to open the text: 0x10 is 16, but in +0x10 the base stays 10 and the x is
    // refused.
    if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    }
    std::string digits;
    digits.reserve(t.size());
    // Underscores go wherever they stand, so 1_000 is 1000, and a lone `_` leaves no digits and
    // gives none.
    for (char c : t)
        if (c != '_')
            digits.push_back(c);
    std::string_view d = digits;
    if (!d.empty() && d[0] == '+')
        d.remove_prefix(1);
    if (d.empty())
        return std::nullopt;
    u64 value = 0;
    for (char c : d) {
        // Decimal has its own test because hex_digit would also accept the letters a to f.
        int v = base == 16 ? hex_digit(c) : (is_digit(c) ? c - '0' : -1);
        if (v < 0)
            return std::nullopt;
        // Both builtins answer true when the result does not fit, and the wrapped value is then
        // discarded. 18446744073709551615 is still read, while one more overflows in the addition
        // and gives none.
        if (__builtin_mul_overflow(value, base, &value) || __builtin_add_overflow(value, static_cast<u64>(v), &value))
            return std::nullopt;
    }
    return value;
}

} // namespace ormel
