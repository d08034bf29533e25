// The game's own language table, and the check that the game's code is the build
// whose language settings the framework knows how to change.
#pragma once

#include <optional>

#include "ormel-rt/base.h"

namespace ormel {

struct LanguageBuildCheck {
    bool matches = false;
    u64 base = 0; // 0 when the host link block is not filled or has no image base
};
// Compares the game's code once, on the first call with a filled link block and an
// image base, and keeps the answer for the life of the process; a mismatch is
// logged once.
LanguageBuildCheck check_game_build_for_language();

// A usable table: 1 to 256 rows, a power of two, at an address in the user range;
// none without an image base.
struct LanguageTable {
    u64 rows = 0;
    u32 count = 0;
};
std::optional<LanguageTable> game_language_table(u64 base);

// The first row with the key; none for key 0 or an unusable table.
std::optional<u64> find_language_row(u64 base, u32 key);
// The edition flags of the current language's row (the default language's when the
// current key is 0, has no row, or the build check fails); none when they are 0.
std::optional<u8> current_language_flags(u64 base);

#if ORMEL_TEST_SEAMS
namespace testing_only {
void reset_language_build_check();
} // namespace testing_only
#endif

} // namespace ormel
