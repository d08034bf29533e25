/*
 * Keeps a mod's key and value texts in memory and mirrors them to one escaped, tab-separated file
 * in the mod's folder. The first use loads the file; a put changes only memory and marks the store
 * changed, and store_write_back or store_commit later writes the whole text. Entries keep their
 * file order while the index finds them by key, so both must change together. Two flags, file_ours
 * and set_aside_pending, decide whether a save may overwrite the file, may only create it or must
 * first move it aside.
 */
#include "ormel/store.h"

#include <algorithm>
#include <charconv>

#include "ormel-rt/text/config.h"
#include "ormel-rt/host/files.h"
#include "ormel-rt/host/log.h"
#include "ormel-rt/text/utf8.h"
#include "ormel/context.h"

namespace ormel {

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

template <typename T>
std::string decimal(T v) {
    // The longest 64-bit values, signed or unsigned, take 20 characters, so the conversion cannot
    // run out of room and its error is not looked at.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

} // namespace

// Takes the line off the front of `text`. A last line without LF still counts, while a closing LF
// adds no empty line: "a\nb" gives a and b, "a\n" gives only a.
bool next_line(std::string_view& text, std::string_view& line) {
    if (text.empty())
        return false;
    usize lf = text.find('\n');
    if (lf == std::string_view::npos) {
        line = text;
        text = {};
    } else {
        line = text.substr(0, lf);
        text.remove_prefix(lf + 1);
    }
    return true;
}

// Escapes the characters that shape the file, so keys and values may hold tabs and line breaks. A
// leading '#' is not escaped, which is why store_put refuses such keys.
std::string store_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// The reverse of store_escape. A lone backslash at the end or an unknown escape gives nullopt, and
// store_parse then counts the line as bad.
std::optional<std::string> store_unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (usize i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            usize escape = text.find('\\', i);
            usize end = escape == std::string_view::npos ? text.size() : escape;
            out.append(text.substr(i, end - i));
            // One short of the next backslash, because the loop's own ++i then lands on it.
            i = end - 1;
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
        case '\\': out.push_back('\\'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        default: return std::nullopt;
        }
    }
    return out;
}

namespace {

// Starts with '#', so store_parse skips it as a comment.
constexpr std::string_view kStoreHeader = "# Ormel store 1\n";

// Has to count the same characters that store_escape doubles, or the size kept in file_bytes
// drifts from the real text. It saves building the escaped string just to measure it.
u64 escaped_bytes(std::string_view text) {
    u64 n = text.size();
    for (char c : text)
        n += c == '\\' || c == '\t' || c == '\n' || c == '\r';
    return n;
}

// The bytes one entry takes in the file: key, TAB, value, LF.
u64 line_bytes(std::string_view key, std::string_view value) { return escaped_bytes(key) + escaped_bytes(value) + 2; }

} // namespace

std::string store_file_text(const Entries& entries) {
    std::string text(kStoreHeader);
    for (const auto& [key, value] : entries) {
        text += store_escape(key);
        text.push_back('\t');
        text += store_escape(value);
        text.push_back('\n');
    }
    return text;
}

namespace {

// The index answers with positions, so it needs this to compare the keys themselves. The lambda
// holds a reference and must not outlive `entries`.
auto key_at(const Entries& entries) {
    return [&entries](usize i) -> const std::string& { return entries[i].first; };
}

// Replaces the value in place, or appends the pair at the end.
void put_entry(Entries& entries, TextIndex& index, std::string_view key, std::string_view value) {
    // A new key is recorded at entries.size(), the place the append below gives it; nothing may be
    // added in between.
    usize at = index.find_or_add(key, entries.size(), key_at(entries));
    if (at != TextIndex::kAbsent)
        entries[at].second.assign(value);
    else
        entries.emplace_back(std::string(key), std::string(value));
}

} // namespace

// `index` must already describe what `entries` holds on entry. Returns the number of lines that
// could not be used; comments and blank lines are not among them.
usize store_parse(std::string_view text, Entries& entries, TextIndex& index) {
    // Every good line is appended first; a second pass folds repeated keys into the
    // first one, as setting them one after the other would. In between, the key
    // hashes are known, so the index is read a few keys ahead.
    const usize first = entries.size();
    const usize lines = static_cast<usize>(std::count(text.begin(), text.end(), '\n')) + 1;
    entries.reserve(first + lines);
    index.reserve(index.size() + lines);
    std::vector<u32> hashes;
    hashes.reserve(lines);
    usize bad = 0;
    std::string_view line;
    while (next_line(text, line)) {
        // Accepts CRLF files. A carriage return that belongs to a value is written as an escape
        // and so is not lost here.
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == '#')
            continue;
        // The first tab ends the key, as tabs inside keys are escaped; a later raw tab stays in
        // the value.
        usize tab = line.find('\t');
        if (tab == std::string_view::npos) {
            ++bad;
            continue;
        }
        auto key = store_unescape(line.substr(0, tab));
        auto value = store_unescape(line.substr(tab + 1));
        if (!key || !value || key->empty()) {
            ++bad;
            continue;
        }
        hashes.push_back(TextIndex::hash(*key));
        entries.emplace_back(std::move(*key), std::move(*value));
    }

    // The new entries before `kept` are unique and in their final place, and `i` walks ahead of
    // it. With a=1, b=2, a=3 the third line finds the first, leaving a=3, b=2 and `kept` two past
    // `first`.
    usize kept = first;
    for (usize i = first; i < entries.size(); ++i) {
        const usize n = i - first;
        if (n + kTextIndexLookahead < hashes.size())
            index.prefetch(hashes[n + kTextIndexLookahead]);
        // Recorded under `kept`, where the entry is about to be moved, not under `i`. hashes[n]
        // belongs to entries[i], because both were appended together above.
        usize at = index.find_or_add(entries[i].first, hashes[n], kept, key_at(entries));
        if (at != TextIndex::kAbsent) {
            entries[at].second = std::move(entries[i].second);
            continue;
        }
        if (kept != i)
            entries[kept] = std::move(entries[i]);
        ++kept;
    }
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
    return bad;
}

usize store_parse(std::string_view text, Entries& entries) {
    TextIndex index;
    // Keys already present must be indexed first, so that parsed lines replace their values
    // instead of adding second entries.
    for (usize i = 0; i < entries.size(); ++i)
        index.find_or_add(entries[i].first, i, key_at(entries));
    return store_parse(text, entries, index);
}

Status store_put(Store& store, u64 now, std::string_view key, std::string_view value) {
    store_load(store);
    if (key.empty())
        return Error::invalid_argument("a store key can't be empty");
    // Such a line would be skipped as a comment at the next load.
    if (key[0] == '#')
        return Error::invalid_argument("a store key can't begin with `#`");
    // The reader replaces bytes that are not UTF-8.
    if (!valid_utf8(key) || !valid_utf8(value))
        return Error::invalid_argument("store keys and values are UTF-8 text");
    const std::string* old = store_find(store, key);
    // The size is worked out before anything changes, so a refused put leaves the store as it was.
    // The header is 16 bytes; hp=10 adds 2 + 2 + 2 for 22, and changing it to 9 gives 22 + 5 - 6 =
    // 21. `old` points into the entries and must be read before put_entry.
    u64 bytes = store.file_bytes + line_bytes(key, value) - (old ? line_bytes(key, *old) : 0);
    if (bytes > kModFileCap)
        return Error::invalid_argument("the store can't grow past 16 MiB");
    put_entry(*store.entries, store.index, key, value);
    store.file_bytes = bytes;
    store.changed = 1;
    store.last_change = now;
    return {};
}

// The pointer leads into the entries, so a later put can change its text or leave it dangling;
// copy the value to keep it.
const std::string* store_find(Store& store, std::string_view key) {
    store_load(store);
    usize at = store.index.find(key, key_at(*store.entries));
    return at == TextIndex::kAbsent ? nullptr : &(*store.entries)[at].second;
}

namespace {
// After a write, good or failed: the changed mark, the retry time and the log lines.
void note_write(Store& store, const Status& saved, u64 now) {
    if (saved.is_error()) {
        // Only the first failure in a row is logged. `changed` stays set, so store_write_back
        // tries again once next_try is reached.
        if (store.failed_writes++ == 0)
            log_fmt("store: {}", saved.error());
        store.next_try = now + 1000;
        return;
    }
    store.changed = 0;
    if (store.failed_writes != 0)
        log_fmt("store: written again after {} failed write(s)", store.failed_writes);
    store.failed_writes = 0;
}
} // namespace

void store_write_back(Store& store, u64 now) {
    if (store.changed != 1 || now < store.next_try)
        return;
    // Each put renews last_change, so writing waits for a pause of 1000 since the last one. A
    // clock behind last_change counts as no time passed rather than wrapping round.
    u64 since = now > store.last_change ? now - store.last_change : 0;
    if (since < 1000)
        return;
    note_write(store, store_save(store), now);
}

Status store_set(ModCell& cell, u64 now, std::string_view key, std::string_view value) {
    auto ctx = cell.borrow();
    return store_put(ctx->store, now, key, value);
}
Status store_set_u8(ModCell& cell, u64 now, std::string_view key, u8 value) {
    return store_set(cell, now, key, decimal(static_cast<unsigned>(value)));
}
Status store_set_u32(ModCell& cell, u64 now, std::string_view key, u32 value) {
    return store_set(cell, now, key, decimal(value));
}
Status store_set_i64(ModCell& cell, u64 now, std::string_view key, i64 value) {
    return store_set(cell, now, key, decimal(value));
}
Status store_set_u64(ModCell& cell, u64 now, std::string_view key, u64 value) {
    return store_set(cell, now, key, decimal(value));
}

std::optional<std::string> store_get(ModCell& cell, std::string_view key) {
    auto ctx = cell.borrow();
    const std::string* v = store_find(ctx->store, key);
    if (!v)
        return std::nullopt;
    // Copied while the context is still borrowed, since `v` points into the store.
    return *v;
}

std::optional<i64> store_get_i64(ModCell& cell, std::string_view key) {
    auto text = store_get(cell, key);
    if (!text)
        return std::nullopt;
    return parse_store_i64(*text);
}

// Takes one optional sign and decimal digits, with white space around them. Anything else, a sign
// alone or a value outside i64 gives nullopt.
std::optional<i64> parse_store_i64(std::string_view text) {
    std::string_view t = trim_white_space(text);
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    if (t.empty())
        return std::nullopt;
    // Gathered unsigned because the lowest i64 has a magnitude of 2^63, one more than the highest
    // i64 can hold.
    u64 magnitude = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return std::nullopt;
        if (__builtin_mul_overflow(magnitude, u64{10}, &magnitude) ||
            __builtin_add_overflow(magnitude, static_cast<u64>(c - '0'), &magnitude))
            return std::nullopt;
    }
    constexpr u64 kMinMagnitude = u64{1} << 63;
    if (negative) {
        if (magnitude > kMinMagnitude)
            return std::nullopt;
        // Negating 2^63 as an i64 would overflow, so that one value is written out:
        // "-9223372036854775808" is accepted, the same digits without the sign are not.
        return magnitude == kMinMagnitude ? static_cast<i64>(-0x7FFFFFFFFFFFFFFF - 1) : -static_cast<i64>(magnitude);
    }
    if (magnitude >= kMinMagnitude)
        return std::nullopt;
    return static_cast<i64>(magnitude);
}

// Writes at once, whether or not anything changed and without waiting for next_try. On failure the
// changed mark stays, so store_write_back can still write later.
Status store_commit(ModCell& cell) {
    auto ctx = cell.borrow();
    Status saved = store_save(ctx->store);
    if (saved.is_ok()) {
        ctx->store.changed = 0;
        if (ctx->store.failed_writes != 0)
            log_fmt("store: written again after {} failed write(s)", ctx->store.failed_writes);
        ctx->store.failed_writes = 0;
    }
    return saved;
}

std::u16string mod_file_path(std::string_view mod_id, std::string_view name) {
    return wide_path(game_directory(), format("mods\\{}\\{}", mod_id, name));
}

std::optional<std::string> read_mod_file(std::string_view mod_id, std::string_view name) {
    return read_file_capped(mod_file_path(mod_id, name), kModFileCap);
}

void store_load(Store& store) {
    if (store.entries)
        return;
    // Filled before the read, so a missing or unreadable file is not read again on every call.
    store.entries.emplace();
    store.file_bytes = kStoreHeader.size();
    std::u16string path = mod_file_path(store.mod_id, kStoreFileName);
    std::optional<std::string> bytes = read_file_capped(path, kModFileCap);
    if (!bytes) {
        // Missing is a new store. A file that is there but cannot be read (or is over
        // the cap) holds the player's state: it is set aside before the first write.
        store.set_aside_pending = path_exists(path).exists;
        return;
    }
    store.file_ours = true;
    // Bytes that are not UTF-8 are replaced before parsing, so one damaged value does not cost the
    // rest of the store.
    usize bad = store_parse(utf8_lossy(*bytes), *store.entries, store.index);
    // Counted from the entries rather than the bytes read, because comments, bad lines and
    // repeated keys are not written back.
    store.file_bytes = kStoreHeader.size();
    for (const auto& [key, value] : *store.entries)
        store.file_bytes += line_bytes(key, value);
    if (bad)
        log_fmt("store: {} unreadable line(s) in {} ignored", bad, kStoreFileName);
}

Status store_save(Store& store) {
    // Without this, saving a store nobody has used yet would write an empty one over the player's
    // file.
    store_load(store);
    std::string text = store_file_text(*store.entries);
    std::u16string folder = wide_path(game_directory(), format("mods\\{}", store.mod_id));
    if (!create_dir(folder))
        return Error::io("can't create the mod's folder");
    const std::u16string path = mod_file_path(store.mod_id, kStoreFileName);
    if (store.set_aside_pending) {
        // The new store is whole on the disk before the unreadable one moves aside.
        if (!replace_file_keeping_old(path, mod_file_path(store.mod_id, format("{}.bad", kStoreFileName)), text))
            return Error::io("can't set the unreadable store file aside");
        log_fmt("store: {} could not be read; kept it as {}.bad and started a new one", kStoreFileName, kStoreFileName);
        store.set_aside_pending = false;
        store.file_ours = true;
        // The replacement already wrote `text`, so no further write follows.
        return {};
    }
    if (!store.file_ours) {
        // Found missing: the store is only created. A file there now is one that could
        // not be read: the next write sets it aside.
        if (write_new_file_atomic(path, text)) {
            store.file_ours = true;
            return {};
        }
        if (path_exists(path).exists)
            store.set_aside_pending = true;
        return Error::io("can't write the file");
    }
    // Overwriting is allowed only here, once the file has been read or written by this store.
    if (!write_file_atomic(path, text))
        return Error::io("can't write the file");
    return {};
}

} // namespace ormel
