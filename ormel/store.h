// The per-mod persistent key/value store, kept in "store.txt" in the mod's folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"
#include "ormel-rt/text/text_index.h"

namespace ormel {

class ModCell;

struct Store {
    explicit Store(std::string id) : mod_id(std::move(id)) {}

    u32 changed = 0;
    u64 last_change = 0;
    // Write-backs that failed since the last good write; the next try is not before
    // `next_try` (a second after the failed one).
    u64 failed_writes = 0;
    u64 next_try = 0;
    std::string mod_id;
    // Absent until first use; then the entries in insertion order, keys unique.
    std::optional<std::vector<std::pair<std::string, std::string>>> entries;
    // The position of every key in `entries`.
    TextIndex index;
    // Bytes of the file text the entries make; a set that would take it past the
    // reader's cap is refused, since the file would then not load at all.
    u64 file_bytes = 0;
    // Set when an existing file could not be read: it is moved aside before the
    // first write replaces it, so an unreadable store never silently loses the data.
    bool set_aside_pending = false;
    // Whether the file at the store's path is known to be ours: it was read, or written
    // by this store. Until then a write only creates the file, never replaces one (a
    // file that could neither be read nor seen is not taken for a missing one).
    bool file_ours = false;
};

inline constexpr std::string_view kStoreFileName = "store.txt";
inline constexpr u64 kModFileCap = 16 * 1024 * 1024;

// Operations through the mod's context (each borrows it exclusively). A set that
// the file could not give back unchanged is refused with InvalidArgument and
// changes nothing: an empty key, a key beginning with `#` (read as a comment),
// text that is not UTF-8, or a file that would pass the 16 MiB cap.
Status store_set(ModCell& cell, u64 now, std::string_view key, std::string_view value);
Status store_set_u8(ModCell& cell, u64 now, std::string_view key, u8 value);
Status store_set_u32(ModCell& cell, u64 now, std::string_view key, u32 value);
Status store_set_i64(ModCell& cell, u64 now, std::string_view key, i64 value);
Status store_set_u64(ModCell& cell, u64 now, std::string_view key, u64 value);
std::optional<std::string> store_get(ModCell& cell, std::string_view key);
std::optional<i64> store_get_i64(ModCell& cell, std::string_view key);
// The integer read of store_get_i64 on a text: white space trimmed, an optional sign,
// decimal digits, within the signed 64-bit range.
std::optional<i64> parse_store_i64(std::string_view text);
Status store_commit(ModCell& cell);

// On the store itself (the caller holds the borrow).
void store_load(Store& store);
Status store_put(Store& store, u64 now, std::string_view key, std::string_view value);
const std::string* store_find(Store& store, std::string_view key);
Status store_save(Store& store);
// The tick's write-back: 1000 ms after the last change. A failed write keeps the store
// changed and is tried again a second later; the first failure of a run of them is
// logged, and the write that gets through after them.
void store_write_back(Store& store, u64 now);

// Text form of the file, and reading it back (bad lines counted).
std::string store_escape(std::string_view text);
std::optional<std::string> store_unescape(std::string_view text);
std::string store_file_text(const std::vector<std::pair<std::string, std::string>>& entries);
usize store_parse(std::string_view text, std::vector<std::pair<std::string, std::string>>& entries);
// The same with the index of `entries`, which grows with them.
usize store_parse(std::string_view text, std::vector<std::pair<std::string, std::string>>& entries, TextIndex& index);

// Files of a mod: "mods\{id}\{name}" under the game folder.
std::u16string mod_file_path(std::string_view mod_id, std::string_view name);
std::optional<std::string> read_mod_file(std::string_view mod_id, std::string_view name);

// Splits off the next line at LF (the LF not included); false when the text is used up.
bool next_line(std::string_view& text, std::string_view& line);

} // namespace ormel
