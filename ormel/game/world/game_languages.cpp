/*
 * Reads the game's language table from memory and checks whether the game's code bytes are the
 * expected ones. The verdict is kept in one process-wide byte and decides whether the current
 * language key is read at all. A lookup goes from the image base to the table, to a row and to its
 * flags, and each step can answer none.
 */
#include "ormel/game/world/game_languages.h"

#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/language.h"
#include "ormel-rt/host/link.h"
#include "ormel-rt/host/log.h"

namespace ormel {

namespace gb = game_build;

namespace {

// 0 not compared yet, 1 the game matches, 2 it differs.
constinit u8 g_build_check = 0;


bool spots_match(u64 base) {
    for (const gb::CodeSpot& spot : gb::kLanguageCodeSpots)
        for (usize i = 0; i < spot.bytes.size(); ++i)
            if (game_read<u8>(base + spot.offset + i) != spot.bytes[i])
                return false;
    return true;
}

} // namespace

LanguageBuildCheck check_game_build_for_language() {
    if (!link_ready())
        return {};
    // A filled block whose image base is not there yet has no code to compare: it
    // counts as unlinked, and nothing is kept.
    const u64 base = game_image_base();
    if (!game_address_ok(base))
        return {};
    if (g_build_check == 0) {
        g_build_check = spots_match(base) ? 1 : 2;
        if (g_build_check == 2)
            log_line("language: game code differs from the measured build; language switching stays off");
    }
    // The base is returned on a mismatch too; callers must look at matches, not at a non-zero
    // base.
    return {g_build_check == 1, base};
}

std::optional<LanguageTable> game_language_table(u64 base) {
    if (!game_address_ok(base))
        return std::nullopt;
    const u32 count = game_read<u32>(base + gb::kLanguageRowCount);
    const u64 rows = game_read<u64>(base + gb::kLanguageRowsPointer);
    // count & (count - 1) clears the lowest set bit, so only a power of two leaves 0: 8 & 7 is 0,
    // but 12 & 11 is 8. The upper bound also limits the scan in find_language_row.
    if (count < 1 || count > gb::kLanguageRowsMax || (count & (count - 1)) != 0 || !game_user_pointer_ok(rows))
        return std::nullopt;
    return LanguageTable{rows, count};
}

std::optional<u64> find_language_row(u64 base, u32 key) {
    if (key == 0)
        return std::nullopt;
    const std::optional<LanguageTable> table = game_language_table(base);
    if (!table)
        return std::nullopt;
    for (u32 i = 0; i < table->count; ++i) {
        const u64 row = table->rows + gb::kLanguageRowBytes * i;
        if (game_read<u32>(row + gb::kLanguageRowKeyField) == key)
            return row;
    }
    return std::nullopt;
}

std::optional<u8> current_language_flags(u64 base) {
    if (!game_address_ok(base))
        return std::nullopt;
    // The default key stands unless the build check passes, because the current key's offset is
    // relied on only in the matching build.
    u32 key = gb::kDefaultLanguageKey;
    if (check_game_build_for_language().matches) {
        const u32 current = game_read<u32>(base + gb::kCurrentLanguageKey);
        if (current != 0)
            key = current;
    }
    std::optional<u64> row = find_language_row(base, key);
    // A current key without a row falls back to the default language here.
    if (!row)
        row = find_language_row(base, gb::kDefaultLanguageKey);
    if (!row)
        return std::nullopt;
    const u8 flags = game_read<u8>(*row + gb::kLanguageRowFlagsField);
    if (flags == 0)
        return std::nullopt;
    return flags;
}

#if ORMEL_TEST_SEAMS
namespace testing_only {
void reset_language_build_check() { g_build_check = 0; }
} // namespace testing_only
#endif

} // namespace ormel
