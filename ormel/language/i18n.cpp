/*
 * Turns a dotted key into on-screen text by scanning the embedded language files, which use a
 * small TOML-like syntax. tr picks the language row, language_file_text finds the file by that
 * row's code, and language_file_value walks its lines, tracking the current section until a name
 * matches. The text is parsed afresh on each lookup, without an index or cache, and the values
 * come back as copies. The one piece of shared state is the atomic language index, which must be
 * set before lookups start.
 */
#include "ormel/language/i18n.h"

#include <atomic>

#include "lang.gen.h"
#include "ormel-rt/text/config.h"
#include "ormel-rt/error.h"
#include "ormel-rt/text/format.h"
#include "ormel-rt/text/languages.h"
#include "ormel-rt/text/text.h"

namespace ormel {

// language_file indexes the generated table up to this count, so a mismatch would read past the
// table or leave a file unreachable.
static_assert(gen::kLanguageFileCount == kLanguageFileCount, "one embedded file per language with strings");

namespace {

// Written once by start-up before any lookup, read from then on.
constinit std::atomic<usize> g_ui_language{kEnglishLanguage};

// The bytes of the UTF-8 sequence that starts at `i` (1 for a byte that starts none), never
// past the end.
usize char_length(std::string_view s, usize i) {
    // Unsigned, because a signed char would put lead bytes such as 0xE2 below 0xC0 and count them
    // as one byte; as it is, 0xE2 gives 3.
    auto c = static_cast<unsigned char>(s[i]);
    usize n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    return n < s.size() - i ? n : s.size() - i;
}

// A double-quoted value with its escapes; `v` starts at the opening quote.
std::optional<std::string> basic_string(std::string_view v) {
    std::string out;
    StringSink sink(out);
    usize i = 1;
    for (;;) {
        if (i >= v.size())
            return std::nullopt; // no closing quote
        char c = v[i];
        if (c == '"')
            return out; // whatever follows is ignored
        if (c != '\\') {
            // Bytes are copied singly, so multi-byte UTF-8 passes through unchanged.
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 >= v.size())
            return std::nullopt; // a backslash at the very end
        char e = v[i + 1];
        switch (e) {
        case '"':
            out.push_back('"');
            i += 2;
            break;
        case '\\':
            out.push_back('\\');
            i += 2;
            break;
        case 'n':
            out.push_back('\n');
            i += 2;
            break;
        case 't':
            out.push_back('\t');
            i += 2;
            break;
        case 'u':
        case 'U': {
            // The next 4 (or 8) characters, whatever they are, form the number.
            usize want = e == 'u' ? 4 : 8;
            usize start = i + 2;
            usize end = start;
            for (usize k = 0; k < want && end < v.size(); ++k)
                end += char_length(v, end);
            std::optional<u64> cp = parse_hex_u64(v.substr(start, end - start));
            // Numbers beyond Unicode and those in the surrogate range stand for no character, so
            // the whole value is given up.
            if (!cp || *cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF))
                return std::nullopt;
            sink.put_code_point(static_cast<char32_t>(*cp));
            i = end;
            break;
        }
        default:
            // Kept as written: the backslash now, the character on the next round.
            out.push_back('\\');
            ++i;
            break;
        }
    }
}

// The text of a value part (already trimmed); none when it gives no text.
std::optional<std::string> value_text(std::string_view v) {
    if (v.empty())
        return std::nullopt;
    if (v.front() == '"')
        return basic_string(v);
    if (v.front() == '\'') {
        // Single quotes take no escapes: a backslash stays a backslash, and the text ends at the
        // next quote.
        usize close = v.find('\'', 1);
        if (close == std::string_view::npos)
            return std::nullopt;
        return std::string(v.substr(1, close - 1));
    }
    return std::nullopt; // bare values are not texts
}

std::string_view strip_double_quotes(std::string_view s) {
    while (!s.empty() && s.front() == '"')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == '"')
        s.remove_suffix(1);
    return s;
}

// `key` is `name` with no section, or `section` '.' `name` inside one.
bool key_matches(std::string_view key, std::string_view section, std::string_view name) {
    if (section.empty())
        return key == name;
    // The size test comes first, which keeps the dot's index in range and the two parts from
    // overlapping. For `menu.title` in section `menu`, 4 + 1 + 5 is 10 and key[4] is the dot.
    return key.size() == section.size() + 1 + name.size() && key.starts_with(section) && key[section.size()] == '.' &&
           key.ends_with(name);
}

std::string replace_all(std::string_view text, std::string_view what, std::string_view with) {
    std::string out;
    usize pos = 0;
    for (;;) {
        usize at = text.find(what, pos);
        if (at == std::string_view::npos)
            break;
        out.append(text.substr(pos, at - pos));
        out.append(with);
        // Moves past the match in the source, so inserted text is not searched again, even if it
        // holds `what` itself. `what` must not be empty, or `pos` would stand still.
        pos = at + what.size();
    }
    out.append(text.substr(pos));
    return out;
}

} // namespace

LanguageFile language_file(usize index) {
    ORMEL_VERIFY(index < kLanguageFileCount);
    const gen::EmbeddedLanguageFile& f = gen::kLanguageFiles[index];
    return {f.code, std::string_view(reinterpret_cast<const char*>(f.bytes), f.size)};
}

std::optional<std::string_view> language_file_text(std::string_view code) {
    for (usize i = 0; i < kLanguageFileCount; ++i) {
        LanguageFile f = language_file(i);
        if (eq_ignore_ascii_case(f.code, code))
            return f.text;
    }
    return std::nullopt;
}

usize ui_language() {
    // Relaxed is enough: the index is the whole message, and no other data is published through
    // it.
    usize index = g_ui_language.load(std::memory_order_relaxed);
    return index < kLanguageCount ? index : kLanguageCount - 1;
}

void set_ui_language(usize index) { g_ui_language.store(index, std::memory_order_relaxed); }

usize ui_strings_language() {
    usize index = ui_language();
    return language_row(index).has_strings ? index : kEnglishLanguage;
}

std::optional<std::string> language_file_value(std::string_view text, std::string_view key) {
    std::string_view section;
    usize pos = 0;
    while (pos <= text.size()) {
        usize lf = text.find('\n', pos);
        std::string_view line = lf == std::string_view::npos ? text.substr(pos) : text.substr(pos, lf - pos);
        // One past the end marks the last line as done, since the loop still runs for `pos` equal
        // to the size. For the three bytes `a`, line feed, `b`, `pos` goes 0, 2, 4.
        pos = lf == std::string_view::npos ? text.size() + 1 : lf + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        line = trim_white_space(line);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            std::string_view name = line.substr(1);
            while (!name.empty() && name.back() == ']')
                name.remove_suffix(1);
            section = trim_white_space(name);
            continue;
        }
        // Split at the first `=`, so a value may hold more of them.
        usize eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        std::string_view name = strip_double_quotes(trim_white_space(line.substr(0, eq)));
        if (!key_matches(key, section, name))
            continue;
        // The first matching line decides, even when its value gives no text.
        return value_text(trim_white_space(line.substr(eq + 1)));
    }
    return std::nullopt;
}

std::optional<std::string> find_language_file(std::string_view code, std::string_view key) {
    std::optional<std::string_view> text = language_file_text(code);
    if (!text)
        return std::nullopt;
    return language_file_value(*text, key);
}

std::string tr(std::string_view key) {
    usize row = ui_strings_language();
    if (std::optional<std::string> text = find_language_file(language_row(row).code, key))
        return std::move(*text);
    // Skipped when English was just searched, as the result would be the same.
    if (row != kEnglishLanguage) {
        if (std::optional<std::string> text = find_language_file(language_row(kEnglishLanguage).code, key))
            return std::move(*text);
    }
    return std::string(key);
}

std::string localized_error(const Error& error) {
    std::string text = tr(Error::language_key(error.kind()));
    // Kinds that carry no text return here, so a placeholder in their text would be shown as
    // written.
    if (!Error::carries_text(error.kind()))
        return text;
    return replace_all(text, "{what}", error.text());
}

std::string Error::localized() const { return localized_error(*this); }

} // namespace ormel
