// File operations every part of the library uses: the game folder, paths, and
// reads and writes through the host's file functions and the game's imports.
// None of them logs; callers report failures in their own words.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "ormel-rt/base.h"

namespace ormel {

// Longest game executable path taken, in UTF-16 units (a longer one may have been cut).
inline constexpr u32 kGamePathCapacity = 520;

// The folder of the game executable with its trailing separator; empty when the
// host cannot tell (files are then looked for relative to the current folder).
std::u16string game_directory();

// Either slash separates the parts of a path.
inline bool is_path_separator(char16_t c) { return c == u'\\' || c == u'/'; }
// `path` without the separators at its end.
std::u16string_view drop_trailing_separators(std::u16string_view path);
// The part of `path` up to and with its last separator; empty when it has none.
std::u16string_view folder_part(std::u16string_view path);
// `folder` with a separator at its end unless it ends in one; an empty folder stays empty.
std::u16string with_trailing_separator(std::u16string_view folder);

// The pieces, then the UTF-8 tail, with no separator added: tails carry their own.
std::u16string wide_path(std::initializer_list<std::u16string_view> pieces, std::string_view tail);
inline std::u16string wide_path(std::u16string_view piece, std::string_view tail) { return wide_path({piece}, tail); }

// The host's CreateFileW with full sharing and normal attributes; null when it fails.
void* create_file(const std::u16string& path, u32 access, u32 disposition);

struct PathState {
    bool exists = false;
    u32 attributes = 0;
};
// Missing as well when the game's GetFileAttributesW is unavailable.
PathState path_exists(const std::u16string& path);

// True when the path is a folder afterwards; only the last level is created.
bool create_dir(const std::u16string& path);

// Deletes the file and answers whether the path still exists afterwards.
bool delete_file(const std::u16string& path);

// The whole file, or none when it is missing, unreadable or longer than `cap` bytes.
std::optional<std::string> read_file_capped(const std::u16string& path, u64 cap);

// Writes to path + ".tmp" and moves that over the target. When the temporary cannot be
// created, written or moved, an existing target is left as it was (it is never opened
// for writing) and the answer is false; a target that is not there yet is then written
// directly. No ".tmp" is left behind.
bool write_file_atomic(const std::u16string& path, std::string_view bytes);

// The same, but an existing target is never replaced: the answer is then false and the
// file stays as it is (a file the caller found missing is only ever created).
bool write_new_file_atomic(const std::u16string& path, std::string_view bytes);

// Writes the bytes to path + ".tmp", moves the file at `path` to `aside` (replacing an
// older one there), then moves the temporary to `path`. When the last move fails the old
// file goes back to `path`; false, with the old file where it was, when any step fails.
bool replace_file_keeping_old(const std::u16string& path, const std::u16string& aside, std::string_view bytes);

// Creates the file with the bytes only when nothing is at the path yet; an existing
// file is never opened for writing. A new file whose write fails is deleted again.
bool write_new_file(const std::u16string& path, std::string_view bytes);

} // namespace ormel
